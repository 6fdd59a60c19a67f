#pragma once
// Shared steps of the rules loaders: one rules file with its language variants, the localized
// texts, name matching and the error lines that name the file and the section.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesNames.h"

// One rules file as the loaders read it: the base file, and the game data context whose language
// files (Config_LoadIni) localize its names.
struct TRulesFile {
  std::string FileName;  // "Units.Ini"; names the file in error lines
  TIniFile* Base = nullptr;
  TGameData* Data = nullptr;
};

// The keys of one section of a rules file, read once. A rules section is read key by key, most of
// its keys and many list items, so the lines are indexed by name instead of searched per read.
// Reads follow the engine's INI rules: the first line of a name counts, the whole value is the
// trimmed text after "=", list items are split at commas outside quotes and brackets and trimmed.
// Build it on the file's current section before anything else reads that section's lines.
class TRulesSection {
 public:
  explicit TRulesSection(TIniFile& ini);
  // The keys point into the lines it holds.
  TRulesSection(const TRulesSection&) = delete;
  TRulesSection& operator=(const TRulesSection&) = delete;

  bool KeyExists(std::string_view name) const { return Find(name) != nullptr; }
  // index -1: the whole value; n >= 1: item n of the list; anything else gives an empty text.
  std::string_view ReadView(std::string_view name, int32_t index = -1) const;
  std::string ReadString(std::string_view name, int32_t index = -1) const {
    return std::string(ReadView(name, index));
  }
  std::u16string ReadWideString(std::string_view name, int32_t index = -1) const;
  int32_t ValueCount(std::string_view name) const;
  int32_t ReadInteger(std::string_view name, int32_t index, int32_t defaultValue) const;
  float ReadFloat(std::string_view name, int32_t index, float defaultValue) const;
  bool ReadBool(std::string_view name, int32_t index, bool defaultValue) const;

 private:
  struct TKey {
    std::string_view Name;
    std::string_view Value;
    mutable uint32_t FirstItem = 0;  // in items_, once split
    mutable int32_t ItemCount = -1;  // -1 until split
  };
  const TKey* Find(std::string_view name) const;
  std::span<const std::string_view> ItemsOf(const TKey& key) const;

  std::string text_;            // the section's lines, one after another
  std::vector<TKey> keys_;      // in line order
  std::vector<int32_t> slots_;  // open-addressed hash of the first key of each name; -1 empty
  mutable std::vector<std::string_view> items_;  // the split values' items, each key's together
};

// Opens a rules file of the configuration folder with its language variants (Config_LoadIni);
// false when the file is in neither folder. Config_FreeIni (data, ini) lets them go.
bool Rules_OpenFile(TGameData& data, std::string_view name, TIniFile& ini, TRulesFile& file);

// Name (and Descript when descript is given) of base section k by the localization rule of
// Config_LocalizedTexts; the base texts alone when the file has no game data context.
void Rules_LocalizeTexts(const TRulesFile& file, int32_t section, std::u16string& name,
                         std::u16string* descript);

// One error line: routine(file [section]) -> reason!
void Rules_Error(std::string_view routine, const TRulesFile& file, std::string_view section,
                 std::string_view reason);

// The index of the key's text in the table (last equal entry); 0 for an empty or missing text,
// and 0 with an error line for a text the table does not hold.
template <size_t N>
int32_t Rules_ReadName(const TRulesSection& ini, std::string_view key, int32_t item,
                       const std::array<std::string_view, N>& table, std::string_view routine,
                       const TRulesFile& file, std::string_view section) {
  const std::string_view text = ini.ReadView(key, item);
  if (text.empty()) return 0;
  const int32_t index = Names_Find(table, text);
  if (index == 0 && table[0] != text)
    Rules_Error(routine, file, section, "UNKNOWN NAME " + std::string(text) + " OF KEY " + std::string(key));
  return index;
}

// A bonus type by name with the same error rule; "No" and "NoBonus" mean none.
int32_t Rules_ReadBonus(const TRulesSection& ini, std::string_view key, int32_t item,
                        std::string_view routine, const TRulesFile& file, std::string_view section);

// An error line when the key lists more items than its field holds.
void Rules_CheckListLength(const TRulesSection& ini, std::string_view key, int32_t capacity,
                           std::string_view routine, const TRulesFile& file, std::string_view section);

// The file names matching the mask in an interface sub-folder ("Common\Icons\Items\"), then in
// the same folder of every listed mod; of names with one lower-cased base name only the last
// stays, at its own position.
TStringArray Rules_ListInterfaceFiles(const TGameData& data, const std::string& relativeFolder,
                                      const std::string& mask);

// Lower-cased base name (no folder, no extension) of a path.
std::string Rules_LowerBaseName(std::string_view path);
