#pragma once
// A read-only sectioned line file: "[Name]" headers and "key = value" lines, kept as text. The
// file may be stored packed or raw. Unlike TIniFile a key resolves to its LAST line in the
// section, and only double quotes protect commas in value lists. Nothing is reported for a
// missing file: it reads as a script without sections.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/Types.h"

struct TScriptSection {
  std::string name;
  int32_t first = 0;  // line after the header
  int32_t last = -1;  // line before the next header; first - 1 when the section is empty
};

class TScript {
 public:
  // With filter, empty lines, lines whose first "=" is their last character and lines starting
  // with "//" are dropped.
  TScript(std::string_view path, bool filter);
  // The same over the file's bytes already in memory (unpacked).
  static TScript FromBuffer(std::string_view bytes, bool filter);

  int32_t LastSectionIndex() const;
  std::string SectionName(int32_t index) const;
  bool SelectSection(std::string_view name);
  bool SelectIndex(int32_t index);

  // The current section's lines (header excluded); a script without sections has none.
  int32_t LineCount() const;
  std::string Line(int32_t n) const;

  bool KeyExists(std::string_view name) const;
  int32_t ValueCount(std::string_view name) const;
  // index <= 0: the whole value, trimmed; n >= 1: item n of the comma list, trimmed, with an
  // outer pair of double quotes removed.
  std::string ReadString(std::string_view name, int32_t index) const;
  int32_t ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) const;
  float ReadFloat(std::string_view name, int32_t index, float defaultValue) const;
  // True for a value starting with "Y" or "y", or equal to "1".
  bool ReadBool(std::string_view name, int32_t index) const;

  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return fileName_; }

 private:
  TScript() = default;
  void Index(std::string_view bytes, bool filter);
  const TScriptSection* Current() const;
  // The value of the last line of the current section whose name matches; false when none.
  bool FindValue(std::string_view name, std::string_view& value) const;

  std::string folder_;
  std::string fileName_;
  TStringArray lines_;
  std::vector<TScriptSection> sections_;
  int32_t currentSection_ = 0;
};
