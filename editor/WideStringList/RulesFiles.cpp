/*
 * Moves the editor's rules data into the configuration files and reads its per-language names
 * back. A TRulesFileSet comes first: its constructor settles the folders and which languages have
 * a list, the caller then fills the lists, and Save replaces the files as one set. Problems do not
 * stop the caller but gather as lines in its TRulesSave; the set keeps references to that and to
 * the game data, so both must outlive it. The other functions shape single lines and texts for
 * those lists.
 */
#include "editor/WideStringList/RulesFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Config.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSet.h"
#include "platform/System/FileSystem.h"

// The editor and the game number languages separately; the language code links the two.
int32_t EditorLanguage_GameIndex(int32_t editorLanguage) {
  const std::string_view code = EditorLanguage_Code(editorLanguage);
  return code.empty() ? -1 : Language_FromCode(code);
}

TRulesFileSet::TRulesFileSet(const TGameData& data, int32_t textLanguage, TRulesSave& result)
    : data_(data), result_(result) {
  // Room for a large base file up front; a longer one still grows.
  Base.Reserve(4096, 131072);
  const std::string config = data.ProgramFolder + data.CurrentModPath + "Config\\";
  // A failure is only noted. The listing below then finds nothing, so no language gets a list from
  // it.
  if (!DirExists(config) && !Platform_CreateDirs(config))
    result.Errors.push_back("CreateDir(" + config + ") -> FAILED");
  // One listing of the folder answers for every language, in any letter case.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Platform_NativePath(config), error)) {
    if (!entry.is_directory(error)) continue;
    const std::string name = entry.path().filename().string();
    for (int32_t k = 0; k < EditorLanguageCount; ++k) {
      const std::string_view code = EditorLanguage_Code(k);
      // Or-ing keeps an earlier match while the remaining folders are compared. The size test
      // comes first because std::equal would otherwise read past a shorter code.
      present_[static_cast<size_t>(k)] |=
          name.size() == code.size() &&
          std::equal(name.begin(), name.end(), code.begin(), [](char a, char b) {
            // The casts are needed: tolower is undefined for a negative char.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          });
    }
  }
  // Only the text language gets a missing folder made. This follows the listing, so a folder
  // spelled in another letter case is used instead of a second one being created.
  if (textLanguage >= 0 && textLanguage < EditorLanguageCount &&
      !present_[static_cast<size_t>(textLanguage)]) {
    const std::string folder = config + std::string(EditorLanguage_Code(textLanguage)) + "\\";
    if (!Platform_CreateDirs(folder)) result.Errors.push_back("CreateDir(" + folder + ") -> FAILED");
    present_[static_cast<size_t>(textLanguage)] = DirExists(folder);
  }
}

TWideStringList* TRulesFileSet::Language(int32_t editorLanguage) {
  if (editorLanguage < 0 || editorLanguage >= EditorLanguageCount) return nullptr;
  // The pointer leads into the set's own array and lives as long as the set.
  return present_[static_cast<size_t>(editorLanguage)] ? &lists_[static_cast<size_t>(editorLanguage)]
                                                       : nullptr;
}

namespace {

// The staged name of a file of the set: hidden beside it.
std::string StagedPath(const std::string& path) {
  // "Config\a.ini" becomes "Config\.saving_a.ini"; a path without a separator just gets the
  // prefix.
  const size_t slash = path.find_last_of("\\/");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + ".saving_" + path.substr(start);
}

}  // namespace

// Works in stages: collect the paths, open the journal, write each list beside its target, then
// swap them all in. Until Commit the old files are untouched.
void TRulesFileSet::Save(std::string_view name, bool languages) {
  struct TFile {
    const TWideStringList* List;
    std::string Path, Meant;
  };
  std::vector<TFile> files{
      {&Base, Config_GetPath(data_, name, CONFIG_WRITE), Config_GetPath(data_, name, -1)}};
  // With languages false the loop makes no round and only the base file is saved.
  for (int32_t k = 0; languages && k < EditorLanguageCount; ++k) {
    if (!present_[static_cast<size_t>(k)]) continue;
    const int32_t game = EditorLanguage_GameIndex(k);
    files.push_back({&lists_[static_cast<size_t>(k)], Config_GetLangPath(data_, name, game, CONFIG_WRITE),
                     Config_GetLangPath(data_, name, game, -1)});
  }
  // The base file and its texts are replaced as one set: a save killed at any point leaves the
  // old files or the new ones once the set is recovered (by the next save or load).
  const std::string journal = Config_SaveJournal(data_, name);
  TFileSetCommit set(journal);
  // Holds pointers into files, which must not grow from here on.
  std::vector<const TFile*> taken;
  for (const TFile& file : files) {
    if (file.Path.empty()) {
      // A file without a folder drops out alone; the rest of the set is still saved.
      result_.Errors.push_back("TWideStringList.SaveToFile(" + file.Meant + ") -> NO FOLDER, NOT WRITTEN");
    } else if (Platform_DirExists(file.Path)) {
      // A folder in the file's place: there is no old file to keep in step with.
      result_.Errors.push_back("TWideStringList.SaveToFile(" + file.Path +
                               ") -> NOT WRITTEN, THE OLD FILE IS KEPT");
    } else {
      set.Add(StagedPath(file.Path), file.Path);
      taken.push_back(&file);
    }
  }
  if (taken.empty()) return;
  std::string error;
  // Begin must succeed before the first staged file is written.
  if (!set.Begin(error)) {
    result_.Errors.push_back(error + " -> NOTHING WRITTEN, THE OLD FILES ARE KEPT");
    return;
  }
  // Errors may already hold lines from the constructor or from files skipped above, so only growth
  // past this count means a failed write.
  const size_t before = result_.Errors.size();
  for (const TFile* file : taken)
    if (!file->List->SaveToFile(StagedPath(file->Path), 2))
      result_.Errors.push_back("TWideStringList.SaveToFile(" + file->Path +
                               ") -> NOT WRITTEN, THE OLD FILE IS KEPT");
  // Every list has been tried by now, so each failure has its own line. One is enough to give up
  // the whole set, which keeps the base file and its names in step.
  if (result_.Errors.size() != before) {
    set.Abandon();
    result_.Errors.push_back(std::string(name) + " -> NOTHING OF THE SAVE WRITTEN, THE OLD FILES ARE KEPT");
    return;
  }
  if (!set.Commit(error)) result_.Errors.push_back(error + " -> THE NEXT SAVE OR LOAD FINISHES IT");
}

// For a file that stands alone, without a journal. Lines are only appended, so several calls can
// share one result.
void RulesSave_File(TRulesSave& result, const TWideStringList& list, const std::string& path,
                    const std::string& meant) {
  if (path.empty()) {
    result.Errors.push_back("TWideStringList.SaveToFile(" + meant + ") -> NO FOLDER, NOT WRITTEN");
    return;
  }
  if (!list.SaveToFile(path, 2))
    result.Errors.push_back("TWideStringList.SaveToFile(" + path + ") -> NOT WRITTEN, THE OLD FILE IS KEPT");
}

bool RulesNames_Read(
    TGameData& data, std::string_view fileName,
    const std::function<int32_t(TIniFile& base, int32_t section)>& slotOf,
    const std::function<void(int32_t slot, int32_t editorLanguage, TNamesLang&& texts)>& put) {
  TIniFile base;
  if (!Config_LoadIni(data, base, fileName)) return false;
  for (int32_t s = 0; s < base.SectionCount(); ++s) {
    if (!base.SelectSectionIndex(s)) continue;
    const int32_t slot = slotOf(base, s);
    if (slot < 0) continue;
    // The other languages are searched by section name, since their sections may stand in a
    // different order.
    const std::string name = base.SectionName(s);
    for (int32_t k = 0; k < EditorLanguageCount; ++k) {
      const int32_t game = EditorLanguage_GameIndex(k);
      if (game < 0 || !data.LanguagePresent[static_cast<size_t>(game)]) continue;
      TIniFile* variant = data.LanguageIni[static_cast<size_t>(game)].get();
      if (variant == nullptr || !variant->SelectSection(name)) continue;
      put(slot, k, TNamesLang{variant->ReadWideString("Name", -1), variant->ReadWideString("Descript", -1)});
    }
  }
  // Comes after the last put, because the language variants read above are held in data.
  Config_FreeIni(data, base);
  return true;
}

// With capacity 4, loaded "Swords" and narrow "Swor" return "Swords", as the record was merely
// cut. A narrow "Axe" was edited and is widened itself.
std::u16string RulesText_Wide(const std::u16string& loaded, const std::string& narrow, size_t capacity) {
  const std::string converted = Wide_ToNarrow(loaded);
  if (converted == narrow) return loaded;
  // The narrow text must fill the field exactly: "Swor" in a field of 10 is a user's shortening,
  // not a cut, and wins over "Swords".
  if (narrow.size() == capacity && converted.size() > capacity && converted.compare(0, capacity, narrow) == 0)
    return loaded;
  return Narrow_ToWide(narrow);
}

void RulesList_Add(TWideStringList& list, std::string_view key, std::string_view value) {
  // Texts are kept as the loader read them, UTF-8 bytes; bytes that are no UTF-8 (typed in the
  // code page) are converted, so the file stays readable text.
  bool ascii = true;
  for (const char c : value) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Bytes that survive the trip to UTF-16 and back unchanged were valid UTF-8; pure ASCII skips
  // the test.
  if (ascii || Wide_ToUtf8(Utf8_ToWide(value)) == value)
    list.AddKey(key, value);
  else
    list.AddKey(key, Narrow_ToWide(value));
}

void RulesList_Add(TWideStringList& list, std::string_view key, int64_t value) {
  // The longest int64_t takes 20 characters with its sign. to_chars adds no terminator, so the
  // length comes from its end pointer.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  RulesList_Add(list, key, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void RulesList_AddWide(TWideStringList& list, std::string_view key, std::u16string_view value) {
  list.AddKey(key, value);
}

void RulesList_Section(TWideStringList& list, int64_t number) {
  list.AddUtf8("[" + std::to_string(number) + "]");
}

std::string RulesText_NumberAndName(int64_t number, const std::string& name) {
  std::string text = std::to_string(number);
  if (name.empty()) return text;
  // 12 with "Elf" gives "12,Elf", but with "Elf2" only "12", since the loader would read 122.
  for (const char c : name)
    if (c >= '0' && c <= '9') return text;
  return text + "," + name;
}

std::string RulesFiles_FindPicture(const TGameData& data, std::initializer_list<std::string> candidates) {
  for (const std::string& candidate : candidates) {
    // The order of the candidates is their priority. The resolved path is checked on disk before
    // it is accepted.
    std::string path = Mods_FindFile(data, data.Folders.InterfaceFolder + candidate);
    if (Platform_FileExists(path)) return path;
  }
  return {};
}
