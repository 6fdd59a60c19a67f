#pragma once
// The engine's sectioned configuration file. A file is loaded whole and only cut into sections
// and raw lines; a line is split into its name and values when it is first looked up, and lines
// never touched (comments, blank lines, unknown keys) are written back as they were read, trimmed.
// Values are lists split at "," except inside double quotes, (), [] and {}. Values are bytes:
// narrow reads return them as stored, wide reads decode them as UTF-8.
//
// Duplicate sections and keys are all kept and saved; lookups find the first. Names compare
// case-sensitively. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Tv6_System/Types.h"

class TIniFile {
 public:
  TIniFile();
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // Replaces all content with the file. A missing file leaves the object empty (nothing is
  // created on disk) and still counts as loaded, so Save("") later creates it. False, with an
  // error line, when the file exists but cannot be read.
  bool Load(std::string_view path);
  // The same over bytes in memory; the path is only remembered for Save("").
  void LoadFromBuffer(const void* data, size_t size, std::string_view path = {});
  // Writes everything to path, or to the last loaded path when path is empty, through a
  // temporary file and a rename. False, with an error line, when it cannot be written.
  bool Save(std::string_view path = {});
  // The bytes Save writes: CR LF between lines, no final line break.
  std::string SaveToBuffer() const;
  void Clear();

  int32_t SectionCount() const;
  std::string SectionName(int32_t index) const;
  bool SelectSection(std::string_view name);
  bool SelectSectionIndex(int32_t index);

  int32_t KeyCount() const;
  int32_t KeyIndex() const;
  bool KeyExists(std::string_view name) const;
  int32_t FindKey(std::string_view name) const;

  // index -1: the whole value; n >= 1: item n of the list; anything else gives an empty text.
  std::string ReadString(std::string_view name, int32_t index = -1);
  std::u16string ReadWideString(std::string_view name, int32_t index = -1);
  int32_t ValueCount(std::string_view name);
  int32_t ReadInteger(std::string_view name, int32_t index, int32_t defaultValue);
  float ReadFloat(std::string_view name, int32_t index, float defaultValue);
  bool ReadBool(std::string_view name, int32_t index, bool defaultValue);

  void WriteString(std::string_view name, std::string_view value, int32_t index = -1);
  void WriteInteger(std::string_view name, int64_t value, int32_t index = -1);
  void WriteFloat(std::string_view name, float value, int32_t index = -1);
  void WriteBool(std::string_view name, bool value, int32_t index = -1);

  // The raw text of the line at the key cursor when it is unparsed and not blank, else empty;
  // the cursor advances either way. Walks a section's lines as free text.
  std::string NextLine();
  std::u16string NextLineW();

  void ParseLine(int32_t keyIndex, bool split);
  void ClearSection(int32_t index);

  static TByteArray TrimBytes(const TByteArray& bytes);
  static std::string BytesToStr(const TByteArray& bytes);
  static std::u16string BytesToWide(const TByteArray& bytes);
  static TByteArray StrToBytes(std::string_view text);

 private:
  // A line stays a pair of offsets into the loaded bytes for as long as possible: unparsed, and
  // after a whole-value read (name and value are parts of the line). Items and written values
  // need storage of their own.
  enum class TKeyState : uint8_t { Blank, Raw, Viewed, Owned };
  struct TIniOwned {
    std::string name;
    std::vector<std::string> values;
  };
  struct TIniKey {
    uint32_t rawOffset = 0;  // Raw: the trimmed line; Viewed: the trimmed value
    uint32_t rawLength = 0;
    uint32_t nameOffset = 0;  // Viewed: the trimmed name
    uint32_t nameLength = 0;
    TKeyState state = TKeyState::Blank;
    std::unique_ptr<TIniOwned> owned;  // Owned: name and values
  };
  struct TIniSection {
    std::string name;
    std::string after;  // bytes behind "]" on the header line
    std::vector<TIniKey> keys;
  };
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void Parse(std::string_view path);
  std::string_view Bytes(uint32_t offset, uint32_t length) const;
  std::string_view Raw(const TIniKey& key) const { return Bytes(key.rawOffset, key.rawLength); }
  static bool IsParsed(const TIniKey& key) { return key.state >= TKeyState::Viewed; }
  std::string_view KeyName(const TIniKey& key) const;
  size_t KeyValueCount(const TIniKey& key) const;
  std::string_view KeyValue(const TIniKey& key, size_t item) const;
  // Gives a parsed key storage of its own, so its values can change.
  TIniOwned& Own(TIniKey& key);
  TIniSection* Current();
  const TIniSection* Current() const;
  void RebuildIndex();

  std::vector<TIniSection> sections_;
  std::vector<uint8_t> buffer_;  // the loaded file; unparsed lines point into it
  // First section of each name, so selecting by name stays fast on big rules files.
  std::unordered_map<std::string, int32_t, TNameHash, std::equal_to<>> sectionIndex_;
  bool indexValid_ = true;
  int32_t currentSection_ = -1;
  int32_t keyCursor_ = -1;
  std::string folder_;
  std::string fileName_;
};
