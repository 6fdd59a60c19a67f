#include "engine/Tv6_System/IniFile.h"

#include <cstring>
#include <limits>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char kFieldSeparator = '=';
constexpr char kListSeparator = ',';

bool IsBlankByte(unsigned char c) { return c < 33; }

std::string_view TrimView(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlankByte(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && IsBlankByte(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

// Cuts a value into items at list separators outside quotes and brackets. Runs do not nest; an
// unclosed run lasts to the end. Quotes and brackets stay in the items.
std::vector<std::string> SplitValue(std::string_view raw) {
  std::vector<std::string> items;
  if (raw.empty()) return items;
  size_t itemStart = 0;
  char closing = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (closing) {
      if (c == closing) closing = 0;
      continue;
    }
    switch (c) {
      case '"':
        closing = '"';
        break;
      case '(':
        closing = ')';
        break;
      case '[':
        closing = ']';
        break;
      case '{':
        closing = '}';
        break;
      case kListSeparator:
        items.emplace_back(TrimView(raw.substr(itemStart, i - itemStart)));
        itemStart = i + 1;
        break;
      default:
        break;
    }
  }
  if (itemStart < raw.size()) items.emplace_back(TrimView(raw.substr(itemStart)));
  return items;
}

void SplitPath(std::string_view path, std::string& folder, std::string& name) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos) {
    folder.clear();
    name.assign(path);
  } else {
    folder.assign(path.substr(0, slash + 1));
    name.assign(path.substr(slash + 1));
  }
}

}  // namespace

TIniFile::TIniFile() = default;

TIniFile::~TIniFile() { Clear(); }

bool TIniFile::Load(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(path, bytes) && Platform_FileExists(path)) {
    // The file is there but unreadable: keep no path, so a later Save("") cannot replace it.
    Clear();
    folder_.clear();
    fileName_.clear();
    Engine_AppendError("TIniFile.Load", path, "FILE NOT FOUND");
    return false;
  }
  SplitPath(path, folder_, fileName_);
  Clear();
  buffer_ = std::move(bytes);
  Parse(path);
  return true;
}

void TIniFile::LoadFromBuffer(const void* data, size_t size, std::string_view path) {
  SplitPath(path, folder_, fileName_);
  Clear();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  buffer_.assign(bytes, bytes + size);
  Parse(path);
}

void TIniFile::Parse(std::string_view path) {
  if (buffer_.size() >= std::numeric_limits<uint32_t>::max()) {
    buffer_.clear();
    Engine_AppendError("TIniFile.Load", path, "FILE TOO BIG");
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
  size_t pos = 0;
  // A UTF-8 byte-order mark is stripped at the start of the file only: inside the file the
  // same bytes begin ordinary UTF-8 letters.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  // Lines before the first header go to the unnamed section, created on first need.
  auto currentSection = [this]() -> TIniSection& {
    if (sections_.empty()) sections_.emplace_back();
    return sections_.back();
  };
  while (pos < text.size()) {
    // A final one-byte line adds nothing when it is blank (the tail of a line break); one that
    // holds a character is read like any other line.
    if (pos + 1 == text.size() && IsBlankByte(static_cast<unsigned char>(text[pos]))) break;
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    std::string_view line = TrimView(text.substr(pos, end - pos));
    size_t lineOffset = static_cast<size_t>(line.data() - text.data());
    pos = end;

    if (line.empty()) {
      currentSection().keys.emplace_back();
    } else if (line[0] == '[') {
      // Sections of one file tend to be alike: room for as many lines as the last one had.
      size_t lastKeys = sections_.empty() ? 0 : sections_.back().keys.size();
      TIniSection& section = sections_.emplace_back();
      section.keys.reserve(lastKeys);
      size_t close = line.find(']');
      if (close == std::string_view::npos) {
        section.name.assign(TrimView(line.substr(1)));
      } else {
        section.name.assign(TrimView(line.substr(1, close - 1)));
        section.after.assign(line.substr(close + 1));
      }
    } else {
      TIniKey& key = currentSection().keys.emplace_back();
      key.state = TKeyState::Raw;
      key.rawOffset = static_cast<uint32_t>(lineOffset);
      key.rawLength = static_cast<uint32_t>(line.size());
    }
  }
  indexValid_ = false;
}

std::string TIniFile::SaveToBuffer() const {
  std::string out;
  out.reserve(buffer_.size() + 64);
  for (size_t i = 0; i < sections_.size(); ++i) {
    const TIniSection& section = sections_[i];
    const bool last = i + 1 == sections_.size();
    // A nameless section after written lines came from "[]": its header must survive, or its
    // lines would join the section before it.
    bool header = !section.name.empty() || !section.after.empty() || (!out.empty() && !section.keys.empty());
    if (header) {
      out += '[';
      out += section.name;
      out += ']';
      out += section.after;
      if (!(last && section.keys.empty())) out += "\r\n";
    }
    for (size_t k = 0; k < section.keys.size(); ++k) {
      const TIniKey& key = section.keys[k];
      if (IsParsed(key)) {
        out += KeyName(key);
        out += kFieldSeparator;
        for (size_t v = 0, count = KeyValueCount(key); v < count; ++v) {
          if (v) out += kListSeparator;
          out += KeyValue(key, v);
        }
      } else if (key.state == TKeyState::Raw) {
        out += Raw(key);
      }
      if (!(last && k + 1 == section.keys.size())) out += "\r\n";
    }
  }
  return out;
}

bool TIniFile::Save(std::string_view path) {
  std::string target = path.empty() ? folder_ + fileName_ : std::string(path);
  std::string data = SaveToBuffer();
  if (target.empty() || !Platform_WriteFileAtomic(target, data.data(), data.size())) {
    Engine_AppendError("TIniFile.Save", target, "FILE NOT WRITTEN");
    return false;
  }
  return true;
}

void TIniFile::Clear() {
  for (size_t i = 0; i < sections_.size(); ++i) ClearSection(static_cast<int32_t>(i));
  sections_.clear();
  buffer_.clear();
  buffer_.shrink_to_fit();
  sectionIndex_.clear();
  indexValid_ = true;
  currentSection_ = -1;
  keyCursor_ = -1;
}

int32_t TIniFile::SectionCount() const { return static_cast<int32_t>(sections_.size()); }

std::string TIniFile::SectionName(int32_t index) const {
  if (index < 0 || index >= SectionCount()) return std::string();
  return sections_[index].name;
}

void TIniFile::RebuildIndex() {
  sectionIndex_.clear();
  sectionIndex_.reserve(sections_.size());
  // emplace keeps the first section of each name.
  for (size_t i = 0; i < sections_.size(); ++i)
    sectionIndex_.emplace(sections_[i].name, static_cast<int32_t>(i));
  indexValid_ = true;
}

bool TIniFile::SelectSection(std::string_view name) {
  if (!indexValid_) RebuildIndex();
  auto found = sectionIndex_.find(name);
  if (found == sectionIndex_.end()) return false;
  currentSection_ = found->second;
  keyCursor_ = 0;
  return true;
}

bool TIniFile::SelectSectionIndex(int32_t index) {
  if (index < 0 || index >= SectionCount()) return false;
  currentSection_ = index;
  keyCursor_ = 0;
  return true;
}

TIniFile::TIniSection* TIniFile::Current() {
  return currentSection_ >= 0 && currentSection_ < SectionCount() ? &sections_[currentSection_] : nullptr;
}

const TIniFile::TIniSection* TIniFile::Current() const {
  return currentSection_ >= 0 && currentSection_ < SectionCount() ? &sections_[currentSection_] : nullptr;
}

std::string_view TIniFile::Bytes(uint32_t offset, uint32_t length) const {
  return std::string_view(reinterpret_cast<const char*>(buffer_.data()) + offset, length);
}

std::string_view TIniFile::KeyName(const TIniKey& key) const {
  if (key.state == TKeyState::Viewed) return Bytes(key.nameOffset, key.nameLength);
  if (key.state == TKeyState::Owned) return key.owned->name;
  return std::string_view();
}

size_t TIniFile::KeyValueCount(const TIniKey& key) const {
  if (key.state == TKeyState::Viewed) return 1;
  if (key.state == TKeyState::Owned) return key.owned->values.size();
  return 0;
}

std::string_view TIniFile::KeyValue(const TIniKey& key, size_t item) const {
  if (key.state == TKeyState::Viewed) return Raw(key);
  return key.owned->values[item];
}

TIniFile::TIniOwned& TIniFile::Own(TIniKey& key) {
  if (key.state == TKeyState::Viewed) {
    auto owned = std::make_unique<TIniOwned>();
    owned->name.assign(KeyName(key));
    owned->values.emplace_back(Raw(key));
    key.owned = std::move(owned);
    key.state = TKeyState::Owned;
    key.rawOffset = key.rawLength = key.nameOffset = key.nameLength = 0;
  }
  return *key.owned;
}

int32_t TIniFile::KeyCount() const {
  const TIniSection* section = Current();
  return section ? static_cast<int32_t>(section->keys.size()) : 0;
}

int32_t TIniFile::KeyIndex() const { return keyCursor_; }

bool TIniFile::KeyExists(std::string_view name) const { return FindKey(name) >= 0; }

int32_t TIniFile::FindKey(std::string_view name) const {
  const TIniSection* section = Current();
  if (!section || name.empty()) return -1;
  for (size_t i = 0; i < section->keys.size(); ++i) {
    const TIniKey& key = section->keys[i];
    if (IsParsed(key)) {
      if (KeyName(key) == name) return static_cast<int32_t>(i);
    } else if (key.state == TKeyState::Raw) {
      // The line must start with the name, followed by nothing but blanks up to its first "=".
      std::string_view raw = Raw(key);
      if (raw.size() <= name.size() || std::memcmp(raw.data(), name.data(), name.size()) != 0) continue;
      size_t separator = raw.find(kFieldSeparator);
      if (separator == std::string_view::npos || separator < name.size()) continue;
      bool blanksOnly = true;
      for (size_t j = name.size(); j < separator && blanksOnly; ++j)
        blanksOnly = IsBlankByte(static_cast<unsigned char>(raw[j]));
      if (blanksOnly) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void TIniFile::ParseLine(int32_t keyIndex, bool split) {
  TIniSection* section = Current();
  if (!section || keyIndex < 0 || keyIndex >= static_cast<int32_t>(section->keys.size())) return;
  TIniKey& key = section->keys[keyIndex];
  switch (key.state) {
    case TKeyState::Blank:
      return;
    case TKeyState::Raw: {
      std::string_view raw = Raw(key);
      size_t separator = raw.find(kFieldSeparator);
      if (separator == std::string_view::npos) return;  // never found, stays a free line
      std::string_view name = TrimView(raw.substr(0, separator));
      std::string_view value = TrimView(raw.substr(separator + 1));
      if (split) {
        key.owned = std::make_unique<TIniOwned>(TIniOwned{std::string(name), SplitValue(value)});
        key.state = TKeyState::Owned;
        key.rawOffset = key.rawLength = 0;
      } else {
        const char* base = reinterpret_cast<const char*>(buffer_.data());
        key.nameOffset = static_cast<uint32_t>(name.data() - base);
        key.nameLength = static_cast<uint32_t>(name.size());
        key.rawOffset = static_cast<uint32_t>(value.data() - base);
        key.rawLength = static_cast<uint32_t>(value.size());
        key.state = TKeyState::Viewed;
      }
      return;
    }
    case TKeyState::Viewed:
    case TKeyState::Owned:
      // A key read whole is split on its first item access; lists and empty keys stay as they are.
      if (split && KeyValueCount(key) == 1) {
        TIniOwned& owned = Own(key);
        std::string whole = std::move(owned.values[0]);
        owned.values = SplitValue(whole);
      }
      return;
  }
}

std::string TIniFile::ReadString(std::string_view name, int32_t index) {
  int32_t found = FindKey(name);
  if (found < 0) return std::string();
  TIniKey& key = Current()->keys[found];
  if (!IsParsed(key)) ParseLine(found, index != -1);
  if (KeyValueCount(key) == 1 && index != -1) ParseLine(found, true);
  keyCursor_ = found;
  size_t count = KeyValueCount(key);
  if (index == -1) return count ? std::string(KeyValue(key, 0)) : std::string();
  if (index >= 1 && static_cast<size_t>(index) <= count) return std::string(KeyValue(key, index - 1));
  return std::string();
}

std::u16string TIniFile::ReadWideString(std::string_view name, int32_t index) {
  return Utf8_ToWide(ReadString(name, index));
}

int32_t TIniFile::ValueCount(std::string_view name) {
  int32_t found = FindKey(name);
  if (found < 0) return 0;
  TIniKey& key = Current()->keys[found];
  if (!IsParsed(key)) ParseLine(found, true);
  return static_cast<int32_t>(KeyValueCount(key));
}

int32_t TIniFile::ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseInt64(value);
}

float TIniFile::ReadFloat(std::string_view name, int32_t index, float defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseFloat(value);
}

bool TIniFile::ReadBool(std::string_view name, int32_t index, bool defaultValue) {
  std::string value = ReadString(name, index);
  return value.empty() ? defaultValue : ParseBool(value);
}

void TIniFile::WriteString(std::string_view name, std::string_view value, int32_t index) {
  TIniSection* section = Current();
  if (!section) return;
  int32_t found = FindKey(name);
  if (found < 0) {
    TIniKey& key = section->keys.emplace_back();
    key.state = TKeyState::Owned;
    key.owned = std::make_unique<TIniOwned>();
    key.owned->name.assign(name);
    if (index == -1) {
      key.owned->values.emplace_back(value);
    } else if (index >= 1) {
      key.owned->values.resize(static_cast<size_t>(index));
      key.owned->values.back().assign(value);
    }
    keyCursor_ = static_cast<int32_t>(section->keys.size()) - 1;
    return;
  }
  TIniKey& key = section->keys[found];
  if (!IsParsed(key)) ParseLine(found, index != -1);
  // A value read whole is split before one of its items is written, as reading an item does;
  // otherwise the whole text would stay item 1 and the written item would shift on reload.
  if (index >= 1 && KeyValueCount(key) == 1) ParseLine(found, true);
  if (index == -1) {
    Own(key).values.assign(1, std::string(value));
  } else if (index >= 1) {
    std::vector<std::string>& values = Own(key).values;
    if (values.size() < static_cast<size_t>(index)) values.resize(static_cast<size_t>(index));
    values[index - 1].assign(value);
  }
  keyCursor_ = found;
}

void TIniFile::WriteInteger(std::string_view name, int64_t value, int32_t index) {
  WriteString(name, Int64ToStr(false, value), index);
}

void TIniFile::WriteFloat(std::string_view name, float value, int32_t index) {
  WriteString(name, FloatToStrN(value, -1), index);
}

void TIniFile::WriteBool(std::string_view name, bool value, int32_t index) {
  WriteString(name, BoolToYesNo(value), index);
}

std::string TIniFile::NextLine() {
  const TIniSection* section = Current();
  int32_t at = keyCursor_++;
  if (!section || at < 0 || at >= static_cast<int32_t>(section->keys.size())) return std::string();
  const TIniKey& key = section->keys[at];
  return key.state == TKeyState::Raw ? std::string(Raw(key)) : std::string();
}

std::u16string TIniFile::NextLineW() { return Utf8_ToWide(NextLine()); }

void TIniFile::ClearSection(int32_t index) {
  if (index < 0 || index >= SectionCount()) return;
  TIniSection& section = sections_[index];
  section.keys.clear();
  section.keys.shrink_to_fit();
  section.name.clear();
  section.after.clear();
  indexValid_ = false;
}

TByteArray TIniFile::TrimBytes(const TByteArray& bytes) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string_view trimmed = TrimView(view);
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(trimmed.data());
  return TByteArray(begin, begin + trimmed.size());
}

std::string TIniFile::BytesToStr(const TByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::u16string TIniFile::BytesToWide(const TByteArray& bytes) {
  return Utf8_ToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TByteArray TIniFile::StrToBytes(std::string_view text) { return TByteArray(text.begin(), text.end()); }
