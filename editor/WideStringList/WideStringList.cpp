/*
 * Builds a text file in memory as one run of UTF-16 text plus a table of line spans, then encodes
 * and writes it whole. Each adder notes the end of the run, appends its text and closes the line
 * with EndLine, so the spans lie end to end without gaps. Line ends are not stored; GetText and
 * Bytes put them in.
 */
#include "editor/WideStringList/WideStringList.h"

#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

bool IsAscii(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as ASCII.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

void TWideStringList::AppendUtf8(std::string_view text) {
  // ASCII widens byte by byte.
  if (IsAscii(text))
    text_.append(text.begin(), text.end());
  else
    text_ += Utf8_ToWide(text);
}

void TWideStringList::Add(std::u16string_view text, int32_t tag) {
  const size_t start = text_.size();
  text_ += text;
  EndLine(start, tag);
}

void TWideStringList::AddUtf8(std::string_view text, int32_t tag) {
  const size_t start = text_.size();
  AppendUtf8(text);
  EndLine(start, tag);
}

void TWideStringList::AddKey(std::string_view key, std::string_view value) {
  // The start is taken before appending, as EndLine derives the length from it: "Name=Elf" added
  // at 10 gives start 10, length 8.
  const size_t start = text_.size();
  AppendUtf8(key);
  text_ += u'=';
  AppendUtf8(value);
  EndLine(start, 0);
}

void TWideStringList::AddKey(std::string_view key, std::u16string_view value) {
  const size_t start = text_.size();
  AppendUtf8(key);
  text_ += u'=';
  text_ += value;
  EndLine(start, 0);
}

void TWideStringList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  // A copy, because the entry is erased before its length is last used.
  const TLine gone = lines_[static_cast<size_t>(index)];
  text_.erase(gone.Start, gone.Length);
  lines_.erase(lines_.begin() + index);
  // Closes the gap: with lines of 2, 3 and 1 units, deleting the second moves the third from 5 to
  // 2.
  for (size_t i = static_cast<size_t>(index); i < lines_.size(); ++i) lines_[i].Start -= gone.Length;
}

void TWideStringList::Clear() {
  text_.clear();
  lines_.clear();
}

void TWideStringList::Reserve(int32_t lines, size_t characters) {
  lines_.reserve(static_cast<size_t>(lines));
  text_.reserve(characters);
}

TStringItemW TWideStringList::Item(int32_t index) const {
  // Unlike Delete, a bad index throws std::out_of_range here; a negative one turns into a huge
  // size_t.
  const TLine& line = lines_.at(static_cast<size_t>(index));
  return {std::u16string(Line(line)), line.Tag};
}

std::u16string TWideStringList::GetText() const {
  std::u16string text;
  text.reserve(text_.size() + 2 * lines_.size());
  for (const TLine& line : lines_) {
    text += Line(line);
    text += u"\r\n";
  }
  return text;
}

std::string TWideStringList::Bytes(uint8_t format) const {
  if (format == 2) {
    std::string bytes;
    // Exact for ASCII text, with two bytes per line for CR LF; other characters make it grow.
    bytes.reserve(text_.size() + 2 * lines_.size());
    for (const TLine& line : lines_) {
      // ASCII lines are copied unit by unit; a line with any other character is encoded whole.
      const std::u16string_view text = Line(line);
      const size_t mark = bytes.size();
      // Assumes one byte per unit, which holds only for ASCII.
      bytes.resize(mark + text.size());
      char* out = bytes.data() + mark;
      bool ascii = true;
      for (const char16_t unit : text) {
        if (unit >= 0x80) {
          ascii = false;
          break;
        }
        *out++ = static_cast<char>(unit);
      }
      if (!ascii) {
        // Drops the partly copied line before encoding it anew, or its first characters would
        // appear twice.
        bytes.resize(mark);
        bytes += Wide_ToUtf8(text);
      }
      bytes += "\r\n";
    }
    return bytes;
  }
  const std::u16string text = GetText();
  if (format != 1) return Wide_ToNarrow(text);
  std::string bytes("\xFF\xFE", 2);
  bytes.reserve(2 + text.size() * 2);
  for (const char16_t unit : text) {
    // Low byte first whatever the machine's order: "A" becomes 41 00.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool TWideStringList::SaveToFile(std::string_view fileName, uint8_t format) const {
  // The whole content is encoded before the file system is touched.
  const std::string bytes = Bytes(format);
  return Platform_WriteFileAtomic(fileName, bytes.data(), bytes.size());
}
