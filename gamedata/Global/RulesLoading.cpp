#include "gamedata/Global/RulesLoading.h"

#include <unordered_map>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/RulesGraphics.h"

namespace {
TRulesGraphics* installedGraphics = nullptr;

TIniFile* VariantWithSection(const TRulesFile& file, int32_t language, const std::string& section) {
  if (language < 0 || language >= static_cast<int32_t>(file.Variants.size())) return nullptr;
  TIniFile* variant = file.Variants[static_cast<size_t>(language)];
  if (variant == nullptr || !variant->SelectSection(section)) return nullptr;
  return variant;
}
}  // namespace

void RulesGraphics_Set(TRulesGraphics* graphics) { installedGraphics = graphics; }
TRulesGraphics* RulesGraphics_Get() { return installedGraphics; }

bool Rules_OpenFile(TGameData& data, std::string_view name, TIniFile& ini, TRulesFile& file) {
  if (!Config_LoadIni(data, ini, name)) return false;
  file.FileName = std::string(name);
  file.Base = &ini;
  for (int32_t language = 0; language < LanguageCount; ++language)
    file.Variants[static_cast<size_t>(language)] = data.LanguagePresent[static_cast<size_t>(language)]
                                                       ? data.LanguageIni[static_cast<size_t>(language)].get()
                                                       : nullptr;
  file.TextLanguage = data.TextLanguage;
  file.FallbackLanguage = data.FallbackLanguage;
  return true;
}

void Rules_LocalizeTexts(const TRulesFile& file, const std::string& section, std::u16string& name,
                         std::u16string* descript) {
  name = file.Base->ReadWideString("Name");
  if (descript != nullptr) *descript = file.Base->ReadWideString("Descript");
  TIniFile* text = VariantWithSection(file, file.TextLanguage, section);
  if (text == nullptr) return;
  name = text->ReadWideString("Name");
  if (descript != nullptr) *descript = text->ReadWideString("Descript");
  const bool needFallback = name.empty() || (descript != nullptr && descript->empty());
  if (!needFallback) return;
  TIniFile* fallback = VariantWithSection(file, file.FallbackLanguage, section);
  if (fallback == nullptr) return;
  if (name.empty()) name = fallback->ReadWideString("Name");
  if (descript != nullptr && descript->empty()) *descript = fallback->ReadWideString("Descript");
}

void Rules_Error(std::string_view routine, const TRulesFile& file, std::string_view section,
                 std::string_view reason) {
  std::string argument = file.FileName;
  if (!section.empty()) argument += " [" + std::string(section) + "]";
  Engine_AppendError(routine, argument, reason);
}

int32_t Rules_ReadBonus(TIniFile& ini, std::string_view key, int32_t item, std::string_view routine,
                        const TRulesFile& file, std::string_view section) {
  const std::string text = ini.ReadString(key, item);
  if (text.empty() || text == "No" || text == "NoBonus") return 0;
  const int32_t bonus = static_cast<int32_t>(BonusType_FromName(text));
  if (bonus == 0)
    Rules_Error(routine, file, section, "UNKNOWN BONUS " + text + " OF KEY " + std::string(key));
  return bonus;
}

void Rules_CheckListLength(TIniFile& ini, std::string_view key, int32_t capacity, std::string_view routine,
                           const TRulesFile& file, std::string_view section) {
  const int32_t count = ini.ValueCount(key);
  if (count > capacity)
    Rules_Error(routine, file, section,
                "TOO MANY LIST ITEMS IN " + std::string(key) + ", " + std::to_string(count) + " FOR " +
                    std::to_string(capacity));
}

std::string Rules_LowerBaseName(std::string_view path) { return LowerStr(ExtractBaseName(path)); }

TStringArray Rules_ListInterfaceFiles(const TGameData& data, const std::string& relativeFolder,
                                      const std::string& mask) {
  TStringArray names;
  FindFilesList(data.Folders.InterfaceFolder + relativeFolder + mask, names, false);
  for (const std::string& mod : data.ModList)
    FindFilesList(data.ProgramFolder + "Mods\\" + (mod.empty() ? std::string() : mod + "\\") + "Interface\\" +
                      relativeFolder + mask,
                  names, true);
  std::vector<std::string> keys(names.size());
  std::unordered_map<std::string, size_t> lastOf;
  for (size_t i = 0; i < names.size(); ++i) {
    keys[i] = Rules_LowerBaseName(names[i]);
    lastOf[keys[i]] = i;
  }
  TStringArray kept;
  for (size_t i = 0; i < names.size(); ++i)
    if (lastOf[keys[i]] == i) kept.push_back(names[i]);
  return kept;
}
