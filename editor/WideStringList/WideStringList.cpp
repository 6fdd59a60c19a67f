#include "editor/WideStringList/WideStringList.h"

#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

void TWideStringList::AddUtf8(std::string_view text, int32_t tag) {
  // Most lines of a rules file are ASCII keys and numbers: they widen byte by byte.
  if (IsAscii(text))
    items_.push_back({std::u16string(text.begin(), text.end()), tag});
  else
    items_.push_back({Utf8_ToWide(text), tag});
}

void TWideStringList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

std::u16string TWideStringList::GetText() const {
  size_t size = 0;
  for (const TStringItemW& item : items_) size += item.Text.size() + 2;
  std::u16string text;
  text.reserve(size);
  for (const TStringItemW& item : items_) {
    text += item.Text;
    text += u"\r\n";
  }
  return text;
}

std::string TWideStringList::Bytes(uint8_t format) const {
  if (format == 2) {
    size_t size = 0;
    for (const TStringItemW& item : items_) size += item.Text.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const TStringItemW& item : items_) {
      // ASCII lines are copied unit by unit; a line with any other character is encoded whole.
      const size_t mark = bytes.size();
      bytes.resize(mark + item.Text.size());
      char* out = bytes.data() + mark;
      bool ascii = true;
      for (const char16_t unit : item.Text) {
        if (unit >= 0x80) {
          ascii = false;
          break;
        }
        *out++ = static_cast<char>(unit);
      }
      if (!ascii) {
        bytes.resize(mark);
        bytes += Wide_ToUtf8(item.Text);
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
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool TWideStringList::SaveToFile(std::string_view fileName, uint8_t format) const {
  const std::string bytes = Bytes(format);
  return Platform_WriteFileAtomic(fileName, bytes.data(), bytes.size());
}
