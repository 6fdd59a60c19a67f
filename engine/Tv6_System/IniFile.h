#pragma once
// The engine's sectioned configuration file. A file is loaded whole and only cut into sections
// and raw lines; a line is split into its name and values when it is first looked up, and lines
// never touched (comments, blank lines, unknown keys) are written back as they were read, trimmed.
// Values are lists split at "," except inside double quotes, (), [] and {}. Values are bytes:
// narrow reads return them as stored, wide reads decode them as UTF-8.
//
// Duplicate sections and keys are all kept and saved; lookups find the first. Names compare
// case-sensitively. Used by one thread at a time.
//
// Memory: the loaded bytes are the storage. A section is one offset into them, a line is found
// by walking its section's bytes, and a read key keeps only two bits; only keys the program
// writes get storage of their own. So a file costs a small multiple of its size whatever its
// shape (blank lines, empty sections, long lists).
#include <cstddef>
#include <cstdint>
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
  // error line, when the file exists but cannot be read or held in memory.
  bool Load(std::string_view path);
  // The same over bytes in memory; the path is only remembered for Save(""). False, with an
  // error line, when there is no memory for them.
  bool LoadFromBuffer(const void* data, size_t size, std::string_view path = {});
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
  // Makes the section of this name current (key cursor at its start): the first of that name,
  // else the first nameless section without lines, named now, else a new one at the end.
  void AddSection(std::string_view name);

  int32_t KeyCount() const;
  int32_t KeyIndex() const;
  bool KeyExists(std::string_view name) const;
  int32_t FindKey(std::string_view name) const;

  // index -1: the whole value; n >= 1: item n of the list; anything else gives an empty text.
  std::string ReadString(std::string_view name, int32_t index = -1);
  std::u16string ReadWideString(std::string_view name, int32_t index = -1);
  int32_t ValueCount(std::string_view name);
  // The 1-based position of the last item of the key's list that equals value exactly; 0 when no
  // section is selected, the key is missing or nothing matches.
  int32_t ValueIndex(std::string_view name, std::string_view value);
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
  // A line of the file: where it starts, its trimmed text (whose offset is the line's identity),
  // where the next begins (0 when the line came from the line table).
  struct TLine {
    uint32_t Start = 0;
    uint32_t Id = 0;
    std::string_view Text;
    uint32_t Next = 0;
  };
  // Keys the program changed or added: their own name and values.
  struct TIniOwned {
    std::string Name;
    std::vector<std::string> Values;
  };
  // What the program did to a section: renamed it, cleared it, added keys at its end.
  struct TSectionEdit {
    bool Renamed = false;
    bool Cleared = false;
    std::string Name, After;
    std::vector<TIniOwned> Added;
  };
  enum class TState : uint8_t { Blank, Raw, Whole, Split, Owned };
  // One line of the current section as the operations see it.
  struct TKeyRef {
    TState State = TState::Blank;
    uint32_t Start = 0;     // file lines: the line's identity
    std::string_view Text;  // file lines: the trimmed line
    TIniOwned* Owned = nullptr;
  };

  static constexpr uint32_t kLeading = 0xFFFFFFFEu;  // the nameless section before any header
  static constexpr uint32_t kAdded = 0xFFFFFFFFu;    // a section the program added

  void Parse();
  bool LineAt(uint32_t pos, uint32_t end, TLine& line) const;
  std::string_view HeaderName(int32_t index) const;
  std::string_view NameOf(int32_t index) const;
  std::string_view AfterOf(int32_t index) const;
  void BodyOf(int32_t index, uint32_t& begin, uint32_t& end) const;
  int32_t FileLineCount(int32_t index) const;
  int32_t LineCountOf(int32_t index) const;
  const TSectionEdit* EditOf(int32_t index) const;
  TSectionEdit& Edit(int32_t index);

  void Enter(int32_t index);
  int32_t FileLines() const;
  bool EnsureTable() const;
  bool TableLine(int32_t key, TLine& line) const;
  bool KeyNameIs(int32_t index, std::string_view name) const;
  bool BuildKeySlots() const;
  bool Locate(int32_t key, TLine& line) const;
  TKeyRef Key(int32_t key) const;
  bool KeyMatches(const TLine& line, std::string_view name) const;
  TState StateOf(const TLine& line) const;
  void SetBits(uint32_t start, bool whole, bool split);
  std::string_view NameOfKey(const TKeyRef& key) const;
  std::string_view ValueOfLine(const TKeyRef& key) const;
  bool ItemOf(const TKeyRef& key, size_t item, std::string_view& out) const;
  size_t ItemCountOf(const TKeyRef& key) const;
  bool HasOneItem(const TKeyRef& key) const;
  TIniOwned& Own(int32_t key);
  void AppendKey(std::string& out, const TKeyRef& key) const;

  std::string_view Bytes() const { return std::string_view(buffer_.data(), buffer_.size()); }
  void RebuildIndex();
  int32_t LookupName(std::string_view name) const;

  std::vector<char> buffer_;                         // the loaded file; everything else points into it
  uint32_t bodyStart_ = 0;                           // behind a byte-order mark
  std::vector<uint32_t> sections_;                   // each: start of its header line, kLeading or kAdded
  int32_t fileSections_ = 0;                         // sections that came from the file (they come first)
  std::vector<uint64_t> wholeBits_;                  // per byte: the line starting there was read whole
  std::vector<uint64_t> splitBits_;                  // per byte: the line starting there was split into items
  std::unordered_map<uint32_t, TIniOwned> owned_;    // file lines the program changed
  std::unordered_map<int32_t, TSectionEdit> edits_;  // sections the program changed
  // First section of each name: an open-addressed table of section index + 1 (0 = free).
  std::vector<uint32_t> nameSlots_;
  bool indexValid_ = false;

  int32_t currentSection_ = -1;
  int32_t keyCursor_ = -1;
  // The current section: its body, its file lines, the last line found (walks go on from it).
  uint32_t bodyBegin_ = 0, bodyEnd_ = 0;
  mutable int32_t fileLines_ = -1;  // counted when first needed
  // Begin and end of each line's trimmed text, when the lines are long enough on average that
  // the table costs at most the section's own bytes (else lines are found by walking); see
  // EnsureTable.
  mutable std::vector<uint32_t> lineTable_;
  // Section key index + 1 by name (0 = free), for sections with a line table; see BuildKeySlots.
  mutable std::vector<uint32_t> keySlots_;
  mutable int32_t keyLookups_ = 0;
  mutable bool tableRefused_ = false, slotsRefused_ = false;
  mutable int32_t seenKey_ = -1;
  mutable TLine seenLine_;
  // The last key found by name, until a line changes its state: a list read item by item looks
  // its key up once, however long the line.
  mutable std::string_view foundName_;  // in the loaded bytes
  mutable int32_t foundKey_ = -1;
  // The last item found in a split value, so reading a list item by item walks it once.
  mutable uint32_t itemLine_ = 0xFFFFFFFFu;
  mutable size_t itemIndex_ = 0, itemOffset_ = 0;

  std::string folder_;
  std::string fileName_;
};
