#pragma once
// What the editor's rules-data writers share: the lists of one save (the base file in the current
// mod's "Config\" and one names file per editor language whose folder is there), the messages of
// files left unwritten, the per-language texts read beside the game's loaders, and the text forms
// of the keys.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Option/EditorSettings.h"
#include "editor/WideStringList/WideStringList.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"

// The outcome of a save: one line per file or folder that could not be written (its old file is
// left whole); empty when everything was written.
struct TRulesSave {
  std::vector<std::string> Errors;
  bool Ok() const { return Errors.empty(); }
};

// The game's language index of an editor language (0 Rus .. 8 Ukr); -1 outside 0..8.
int32_t EditorLanguage_GameIndex(int32_t editorLanguage);

// The lists of one save. Making it creates the mod's "Config\" folder and the text language's
// folder in it when they are missing; every editor language whose folder then exists gets a list.
class TRulesFileSet {
 public:
  TRulesFileSet(const TGameData& data, int32_t textLanguage, TRulesSave& result);

  TWideStringList Base;
  // Null for a language without a folder.
  TWideStringList* Language(int32_t editorLanguage);
  // For each language with a list whose name of the entry (nameOf(language)) is not empty: the
  // section, its name and an empty line.
  template <typename TNameOf>
  void AddLanguageNames(int64_t section, TNameOf&& nameOf) {
    for (int32_t k = 0; k < EditorLanguageCount; ++k) {
      TWideStringList* list = Language(k);
      if (list == nullptr) continue;
      const std::u16string& name = nameOf(k);
      if (name.empty()) continue;
      list->AddUtf8("[" + std::to_string(section) + "]");
      list->AddKey("Name", name);
      list->Add(u"");
    }
  }
  // The base list to Config\name, each language's to Config\<code>\name with the code as its
  // extension; each through a temporary file.
  void Save(std::string_view name, bool languages = true);

 private:
  const TGameData& data_;
  TRulesSave& result_;
  std::array<bool, EditorLanguageCount> present_{};
  std::array<TWideStringList, EditorLanguageCount> lists_;
};

// Writes one list to the path; an empty path (its folder is missing) or a failed write adds a
// line naming the file (shown is the path that was meant).
void RulesSave_File(TRulesSave& result, const TWideStringList& list, const std::string& path,
                    const std::string& meant);

// The texts of every editor language for the sections of a rules file, read as the game's loaders
// read its language variants (Config_LoadIni): slotOf is asked once per base section, in file
// order, with that section selected, and answers the table place it fills (-1: none); put then
// gets the Name and Descript of the section of the same name in each language that has one.
// False when the file is in neither configuration folder.
bool RulesNames_Read(
    TGameData& data, std::string_view fileName,
    const std::function<int32_t(TIniFile& base, int32_t section)>& slotOf,
    const std::function<void(int32_t slot, int32_t editorLanguage, TNamesLang&& texts)>& put);

// The wide form of a record's narrow text (a field of capacity bytes): the loader's wide text when
// the record still holds its narrow form, whole or cut at the capacity (nothing is lost to the code
// page or the field), else the narrow text through the code page.
std::u16string RulesText_Wide(const std::u16string& loaded, const std::string& narrow, size_t capacity);

// The stat order of the key families (Hits, ..., Will).
inline constexpr std::array<std::string_view, 8> RulesStatKeys = {
    "Hits", "Initiative", "AttackBlow", "AttackShot", "MagicPower", "Defense", "Protect", "Will"};

// The word of a keyword table at the value; out of the table: empty, with an error line naming
// the file, the section and the key.
template <size_t N>
std::string_view RulesList_Word(const std::array<std::string_view, N>& table, int64_t value,
                                TRulesSave& check, std::string_view where, std::string_view key) {
  if (value >= 0 && value < static_cast<int64_t>(N)) return table[static_cast<size_t>(value)];
  check.Errors.push_back(std::string(where) + " -> " + std::string(key) + " " + std::to_string(value) +
                         " OUTSIDE ITS TABLE, NOTHING WRITTEN");
  return {};
}

// "key=value" lines. A narrow value is written as it is when it is UTF-8, else through the code
// page.
void RulesList_Add(TWideStringList& list, std::string_view key, std::string_view value);
void RulesList_Add(TWideStringList& list, std::string_view key, int64_t value);
void RulesList_AddWide(TWideStringList& list, std::string_view key, std::u16string_view value);
// "[n]".
void RulesList_Section(TWideStringList& list, int64_t number);
// "n,name" for a key that the loader reads whole as a number, which takes every digit of the line:
// the name only when there is one and it holds no digit.
std::string RulesText_NumberAndName(int64_t number, const std::string& name);

// One record's step of the language button: its shown texts become the old language's, then it
// shows the new language's. A record without a name in the new language keeps its texts, so an
// untranslated record is never saved nameless (its place would be lost).
inline void RulesTexts_Switch(TNamesLang& shown, TNamesLang& old, const TNamesLang& next) {
  old = shown;
  if (!next.Name.empty()) shown = next;
}
// Whether both are editor languages.
inline bool RulesTexts_Languages(int32_t from, int32_t to) {
  return from >= 0 && from < EditorLanguageCount && to >= 0 && to < EditorLanguageCount;
}

// The first of the pictures found (each a path under the interface folder, the mod's first);
// empty when none is. The rules windows' previews look their icons up with it.
std::string RulesFiles_FindPicture(const TGameData& data, std::initializer_list<std::string> candidates);
