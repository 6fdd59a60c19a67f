#pragma once
// The lines of a text file as UTF-16 strings, written out whole in one of three encodings. Every
// rules-data writer of the editor builds its files with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line and its tag.
struct TStringItemW {
  std::u16string Text;
  int32_t Tag = 0;  // kept, never written
};

class TWideStringList {
 public:
  void Add(std::u16string_view text, int32_t tag = 0);
  // An ASCII or UTF-8 line, as most lines of a rules file are.
  void AddUtf8(std::string_view text, int32_t tag = 0);
  // "key=value", the value in UTF-8 or UTF-16.
  void AddKey(std::string_view key, std::string_view value);
  void AddKey(std::string_view key, std::u16string_view value);
  // An index outside 0..Count()-1 changes nothing.
  void Delete(int32_t index);
  void Clear();
  void Reserve(int32_t lines, size_t characters);
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  TStringItemW Item(int32_t index) const;

  // Every line followed by CR LF, the last one too; empty for an empty list.
  std::u16string GetText() const;
  // The file's bytes: format 1 UTF-16 LE after FF FE, 2 UTF-8 without a byte-order mark, any other
  // the current narrow code page.
  std::string Bytes(uint8_t format) const;
  // Writes the file through a temporary one, so a failed save keeps the old file whole; false when
  // nothing was written.
  bool SaveToFile(std::string_view fileName, uint8_t format) const;

 private:
  struct TLine {
    size_t Start;
    size_t Length;
    int32_t Tag;
  };
  // The lines lie one after another in one text: a rules file of thousands of short lines costs
  // a few allocations, not one per line.
  std::u16string text_;
  std::vector<TLine> lines_;

  void AppendUtf8(std::string_view text);
  void EndLine(size_t start, int32_t tag) { lines_.push_back({start, text_.size() - start, tag}); }
  std::u16string_view Line(const TLine& line) const {
    return std::u16string_view(text_).substr(line.Start, line.Length);
  }
};
