#pragma once
// The lines of a text file as UTF-16 strings, written out whole in one of three encodings. Every
// rules-data writer of the editor builds its files with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TStringItemW {
  std::u16string Text;
  int32_t Tag = 0;  // kept, never written
};

class TWideStringList {
 public:
  void Add(std::u16string_view text, int32_t tag = 0) { items_.push_back({std::u16string(text), tag}); }
  void Add(std::u16string&& text, int32_t tag = 0) { items_.push_back({std::move(text), tag}); }
  void Add(const char16_t* text, int32_t tag = 0) { Add(std::u16string_view(text), tag); }
  // An ASCII or UTF-8 line, as most keys of a rules file are.
  void AddUtf8(std::string_view text, int32_t tag = 0);
  void Reserve(int32_t lines) { items_.reserve(static_cast<size_t>(lines)); }
  // An index outside 0..Count()-1 changes nothing.
  void Delete(int32_t index);
  void Clear() { items_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TStringItemW& Item(int32_t index) const { return items_[static_cast<size_t>(index)]; }

  // Every line followed by CR LF, the last one too; empty for an empty list.
  std::u16string GetText() const;
  // The file's bytes: format 1 UTF-16 LE after FF FE, 2 UTF-8 without a byte-order mark, any other
  // the current narrow code page.
  std::string Bytes(uint8_t format) const;
  // Writes the file through a temporary one, so a failed save keeps the old file whole; false when
  // nothing was written.
  bool SaveToFile(std::string_view fileName, uint8_t format) const;

 private:
  std::vector<TStringItemW> items_;
};
