#pragma once
// The engine's XML reader: the subset that exported model files use (a declaration, comments,
// elements with double-quoted attributes, nested elements and plain text) read into a tree.
// No validation, no character or entity references, no CDATA, no namespaces. Malformed text
// never fails: unclosed tags end at the end of the text, missing parts read as none or empty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TXMLParam {
  std::string Name;
  std::string Value;
};

class TXMLParams {
 public:
  // Parses name = value pairs; values may be double-quoted and then hold spaces.
  explicit TXMLParams(std::string_view text);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Empty name and value for an index out of range.
  const TXMLParam& Item(int32_t index) const;
  // The first attribute of exactly this name; empty name and value when none.
  TXMLParam Find(std::string_view name) const;

 private:
  std::vector<TXMLParam> items_;
};

struct TXMLScan;

class TXML {
 public:
  // Reads the file's first element. A missing file records "TXML.Create(path) -> FILE NOT
  // FOUND!" in the error text and halts the program.
  static std::unique_ptr<TXML> Create(std::string_view path);
  // Like Create, but returns none (after the same error line) instead of halting.
  static std::unique_ptr<TXML> Load(std::string_view path);
  // Parses one element whose "<" is at or after start.
  static std::unique_ptr<TXML> CreateFromText(std::string_view text, size_t start = 0);

  int32_t Count() const { return static_cast<int32_t>(children_.size()); }
  // The child by index; none out of range.
  TXML* Items(int32_t index) const;
  // The first child of exactly this name (case-sensitive), or none.
  TXML* Child(std::string_view name) const;
  bool HasChild(std::string_view name) const { return Child(name) != nullptr; }
  // The first child of this name with an attribute of that name whose value equals (exact) or
  // contains the given value. A child without attributes never matches.
  TXML* FindChild(std::string_view name, std::string_view attribute, std::string_view value,
                  bool exact) const;
  bool HasAttribute(std::string_view name) const;

  std::string Name;
  std::string Text;      // the element's text pieces, each trimmed, joined without separator
  int32_t Consumed = 0;  // characters from the start position to the end of the closing tag
  std::unique_ptr<TXMLParams> Attributes;  // none when the start tag has no attribute part

 private:
  size_t Parse(std::string_view text, size_t start, int depth, TXMLScan& scan);

  std::vector<std::unique_ptr<TXML>> children_;
};
