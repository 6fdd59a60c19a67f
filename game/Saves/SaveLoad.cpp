/*
 * Keeps the lists of manual and automatic saves in step with the save folder and starts the saves
 * that fill them. A new save gets its row at once, while the file is still being written, and
 * Pending remembers which row that was. SaveLoad_Poll later takes the writer's result and keeps
 * the row, restores the old one or removes it. Functions that start a save or clear the lists call
 * SaveLoad_WaitWriter first, because there is one writer and one Pending.
 */
#include "game/Saves/SaveLoad.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Saves/Options.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/GameSession.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

// Supplies the folder, the base name, the session and the optional callbacks used below. It has to
// be filled in before the folder is listed or a save is started.
TSaveLoadPlace SaveLoad_Place;
TSaveLoadRowHooks SaveLoad_RowHooks;
TSavedGameArr SaveLoad_ManualList;
TSavedGameArr SaveLoad_AutoList;
int32_t SaveLoad_Mode = 0;
int32_t SaveLoad_Selected = -1;
int32_t QuickSaveCounter = 0;
bool SaveLoad_Listed = false;

namespace {

// The save the writer is busy with, so that its result reaches its row.
struct TPendingSave {
  // True from StartWrite until SaveLoad_Poll has taken the result.
  bool Active = false;
  bool Manual = true;
  bool Counted = true;  // the placeholder is no save of the player's
  std::string FileName;
  bool Replacing = false;  // over a listed row, whose old values come back on failure
  TSavedGameEntry Old;
};
TPendingSave Pending;
std::string PlaceholderFile;

// Joined without a separator, so SaveLoad_Place.Folder has to end with one.
std::string FolderPath(std::string_view fileName) { return SaveLoad_Place.Folder + std::string(fileName); }

// The names of the folder's files whose name ends in the (lower-case) extension, in any case.
std::vector<std::string> FilesEndingIn(std::string_view extension) {
  std::vector<std::string> names;
  // Errors end the loop instead of throwing: a folder that is missing or cannot be opened gives an
  // empty list.
  std::error_code error;
  std::filesystem::directory_iterator it(Platform_NativePath(SaveLoad_Place.Folder), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Has its own error variable, so one entry whose type cannot be read is skipped and does not
    // end the listing.
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::string name = it->path().filename().string();
    if (LowerStr(name).ends_with(extension)) names.push_back(std::move(name));
  }
  return names;
}

bool Exists(std::string_view fileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(Platform_NativePath(FolderPath(fileName)), error);
}

// A file that is already gone or cannot be removed is passed over silently.
void RemoveFile(std::string_view fileName) {
  std::error_code ignored;
  std::filesystem::remove(Platform_NativePath(FolderPath(fileName)), ignored);
}

// Pads with zeros to three digits: 7 becomes "007".
std::u16string Digits3(int32_t number) { return Narrow_ToWide(Int64ToStrZero(3, number)); }

std::u16string Lower(std::u16string_view text) { return LowerWideStr(text); }

// The file name alone decides which list a save belongs to, in any case of letters.
// SaveLoad_AutoSaveName puts in the mark that is looked for here.
bool IsAutoSaveFile(std::string_view fileName) {
  return LowerStr(fileName).find("(autosave)") != std::string::npos;
}

// Sets FileTime and the split local time together. Sorting uses the first and the other fields
// follow from it, so they should not be set apart.
void SetTime(TSavedGameEntry& entry, int64_t nanoseconds) {
  entry.FileTime = nanoseconds;
  const TSaveLoadTime t = SaveLoad_SplitTime(nanoseconds);
  entry.Millisecond = t.Millisecond;
  entry.Second = t.Second;
  entry.Minute = t.Minute;
  entry.Hour = t.Hour;
  entry.Day = t.Day;
  entry.Month = t.Month;
  entry.Year = t.Year;
}

int64_t FileTimeOf(std::string_view fileName) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(Platform_NativePath(FolderPath(fileName)), error);
  if (error) return 0;
  // The file clock may count from another epoch than the system clock. Converted, the time can be
  // compared with what SaveLoad_Now puts into new rows.
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
}

void MakeRow(TSavedGameEntry& entry, bool manual, int32_t index) {
  // A row without a usable scenario name takes the running scenario's. This happens before the
  // hook, which therefore sees the final text.
  if (entry.ScenarioName.size() < 2 && SaveLoad_Place.Session)
    entry.ScenarioName = SaveLoad_Place.Session->Map.ScenarioTexts.Name;
  if (SaveLoad_RowHooks.Made) SaveLoad_RowHooks.Made(entry, manual, index);
}

void FreeRow(TSavedGameEntry& entry) {
  // The hook runs while Button and Sprites are still set, so it can release what they refer to.
  // The entry itself stays in its list; erasing it is up to the caller.
  if (SaveLoad_RowHooks.Freed) SaveLoad_RowHooks.Freed(entry);
  entry.Button = nullptr;
  entry.Sprites = {-1, -1, -1};
}

std::u16string HeroName() { return SaveLoad_Place.HeroName ? SaveLoad_Place.HeroName() : std::u16string(); }
float MapSpeed() { return SaveLoad_Place.MapSpeed ? SaveLoad_Place.MapSpeed() : 1.0f; }

// Starts the writer on the folder's fileName; the result is taken at SaveLoad_Poll.
bool StartWrite(std::string_view fileName, std::u16string_view displayName, bool manual, bool counted,
                const TSavedGameEntry* replaced) {
  // False means there is no session. True does not promise a file: a failed save is reported
  // through SaveLoad_Poll and the SaveFailed hook.
  if (!SaveLoad_Place.Session) return false;
  // Replaces whatever was pending, so the callers wait for the writer first; otherwise the earlier
  // save's result would never reach its row. It is filled before SaveGame_Write because the poll
  // below may need it at once.
  Pending = TPendingSave{};
  Pending.Active = true;
  Pending.Manual = manual;
  Pending.Counted = counted;
  Pending.FileName = fileName;
  if (replaced) {
    Pending.Replacing = true;
    Pending.Old = *replaced;
  }
  SaveGame_Write(*SaveLoad_Place.Session, displayName, FolderPath(fileName), HeroName(), nullptr, nullptr,
                 MapSpeed());
  // A save that could not even start is answered at once.
  if (SaveGame_State.load() == 0) SaveLoad_Poll();
  return true;
}

// The entry of a new save under name: a free file name (or the replaced row's own), the time now,
// the running game's values; then its row, written.
bool FillEntry(std::u16string_view name, TSavedGameArr& list, bool manual, int32_t index,
               std::string_view reuseFile, bool counted) {
  TSavedGameEntry& entry = list[size_t(index)];
  // Taken before the entry is reset. When a file is reused, this copy is what SaveLoad_Poll puts
  // back if the write fails.
  const TSavedGameEntry old = entry;
  entry = TSavedGameEntry{};
  entry.FileName = !reuseFile.empty()
                       ? std::string(reuseFile)
                       : SaveLoad_FreeFileName(SaveLoad_Place.Folder, SaveLoad_CleanName(name));
  SetTime(entry, SaveLoad_Now());
  entry.DisplayName = name;
  if (TGameSession* session = SaveLoad_Place.Session) {
    const TCampaignState& state = session->State;
    entry.ScenarioName = session->Map.ScenarioTexts.Name;
    if (!state.ArmyTable.empty()) {
      entry.Gold = state.ArmyTable[0].Gold;
      entry.UnitCount = state.ArmyTable[0].UnitCount;
    }
    entry.GameMinutes = SaveLoad_GameMinutes(state.GameClock, state.GameStartMinute);
  }
  MakeRow(entry, manual, index);
  // A copy, because StartWrite can remove the row, and its file name with it, when the save fails
  // at once.
  const std::string fileName = entry.FileName;
  // Remembered before the write starts, so that a poll reporting an immediate failure can clear it
  // again.
  if (!counted) PlaceholderFile = fileName;
  return StartWrite(fileName, Narrow_ToWide(fileName), manual, counted, reuseFile.empty() ? nullptr : &old);
}

TSavedGameArr* ListOf(bool manual) { return manual ? &SaveLoad_ManualList : &SaveLoad_AutoList; }

// Compares the names exactly. The -1 for a missing row can go straight to SaveLoad_DeleteRow,
// which ignores it.
int32_t FindRow(const TSavedGameArr& list, std::string_view fileName) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].FileName == fileName) return int32_t(i);
  return -1;
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

TSaveLoadTime SaveLoad_SplitTime(int64_t nanoseconds) {
  // 1,500,000,000 nanoseconds are 1500 milliseconds, split into second 1 and millisecond 500. The
  // result is in local time; tm counts years from 1900 and months from 0, hence the additions.
  const int64_t milliseconds = nanoseconds / 1000000;
  const std::time_t seconds = std::time_t(milliseconds / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return {
      local.tm_year + 1900,        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
      int32_t(milliseconds % 1000)};
}

int64_t SaveLoad_Now() {
  // The hook replaces the system clock and has to give nanoseconds since the same epoch, as its
  // value is compared with file times.
  if (SaveLoad_Place.Now) return SaveLoad_Place.Now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::u16string SaveLoad_AutoSaveName(int32_t number) {
  return SaveLoad_Place.Base + u" " + Digits3(number) + u" (autosave)";
}

std::u16string SaveLoad_QuickSaveName() {
  // Counts up on each call, whether or not a save follows, so it should be called once per quick
  // save. After a highest number of 7 the next name carries 008.
  ++QuickSaveCounter;
  return SaveLoad_Place.Base + u" " + Digits3(QuickSaveCounter) + u" (quicksave)";
}

std::u16string SaveLoad_DefaultName() {
  const TSaveLoadTime t = SaveLoad_SplitTime(SaveLoad_Now());
  // Hour and minute are joined with a hyphen, as a colon would be replaced in the file name
  // anyway. Two saves within one minute get the same name, and SaveLoad_FreeFileName tells their
  // files apart.
  const std::string date = Int64ToStrZero(4, t.Year) + "-" + Int64ToStrZero(2, t.Month) + "-" +
                           Int64ToStrZero(2, t.Day) + " " + Int64ToStrZero(2, t.Hour) + "-" +
                           Int64ToStrZero(2, t.Minute);
  return SaveLoad_Place.Base + u" (" + Narrow_ToWide(date) + u")";
}

std::u16string SaveLoad_CleanName(std::u16string_view name) {
  std::u16string cleaned(name);
  // Only a trailing extension goes: "a.save game" keeps its letters.
  if (Lower(cleaned).ends_with(u".sav")) cleaned.resize(cleaned.size() - 4);
  for (char16_t& c : cleaned) {
    if (c == u':')
      c = u'-';
    else if (c == u'"' || c == u'\'' || c == u'/' || c == u'\\' || c == u'|' || c < 32)
      c = u'_';
  }
  return cleaned;
}

std::string SaveLoad_FreeFileName(std::string_view folder, std::u16string_view cleaned) {
  const std::string base = Wide_ToNarrow(cleaned);
  std::string name = base + ".sav";
  const auto taken = [&](const std::string& candidate) {
    std::error_code error;
    return std::filesystem::exists(Platform_NativePath(std::string(folder) + candidate), error);
  };
  // Tries "x.sav", then "x[1].sav", "x[2].sav" and so on. It looks only at what is on disk, so a
  // save still being written has to be finished before the next name is chosen.
  for (int32_t c = 1; taken(name); ++c) name = base + "[" + std::to_string(c) + "].sav";
  return name;
}

int32_t SaveLoad_GameMinutes(int64_t clock, int32_t origin) {
  const int32_t m = BetaLog_GameMinutesOf(clock);
  // Adds whole days of both values but takes the time of day from the clock alone. A clock at 1500
  // minutes and an origin of 3000 give (1 + 2) * 1440 + 60 = 4380.
  return (m / 1440 + origin / 1440) * 1440 + m % 1440;
}

int32_t SaveLoad_QuickSaveNumber(const TSavedGameArr& manual, std::u16string_view base) {
  // Stays 0 when no name matches, so the first quick save is numbered 001.
  int32_t highest = 0;
  for (const TSavedGameEntry& entry : manual) {
    const std::u16string_view name = entry.DisplayName;
    if (base.empty() || name.find(base) == std::u16string_view::npos ||
        name.find(u"(quicksave)") == std::u16string_view::npos)
      continue;
    // The second space-separated field: "<base> 007 (quicksave)".
    const size_t first = name.find(u' ');
    if (first == std::u16string_view::npos) continue;
    const size_t end = name.find(u' ', first + 1);
    const std::string field = Wide_ToNarrow(name.substr(first + 1, end - first - 1));
    // Nine digits at most keep std::stoi within an int: 999999999 fits, while a longer field could
    // overflow and throw.
    if (field.empty() || field.size() > 9 || !std::all_of(field.begin(), field.end(), ::isdigit)) continue;
    highest = std::max(highest, std::stoi(field));
  }
  return highest;
}

// ---- The lists -----------------------------------------------------------------------------------

void SaveLoad_ReadHeader(std::string_view fileName, TSavedGameEntry& entry) {
  entry.FileName = fileName;
  TSaveGameHead head{};
  std::string scenario;
  // A damaged save is a row of the list, not an error of the game's.
  const std::string errors = Engine_ErrorText();
  const bool found = SaveGame_ReadInfo(FolderPath(fileName), SaveLoad_Place.Program, head, scenario);
  if (Engine_ErrorText() != errors) {
    Engine_ClearErrorText();
    if (errors.size() > 2) Engine_AppendErrorLine(std::string_view(errors).substr(2));
  }
  // Taken even when the save is not usable: the head is filled as soon as it has passed its
  // checks, so a save whose scenario file is missing still protects its restart copy from
  // deletion. Without a readable head the key stays empty.
  entry.SaveKey = std::string(head.SaveKey, std::min<size_t>(head.SaveKeyLength, SaveGame_KeyLength));
  if (found) {
    SetTime(entry, FileTimeOf(fileName));
    entry.DisplayName = TrimWideStr(std::u16string_view(head.DisplayName, head.DisplayNameLength));
    // A save without a display name is shown under its file name without the extension.
    if (entry.DisplayName.empty()) entry.DisplayName = Narrow_ToWide(ExtractBaseName(fileName));
    entry.ScenarioName = Narrow_ToWide(scenario);
    entry.Gold = head.Gold;
    entry.Zero = head.Reserved28;
    entry.UnitCount = head.UnitCount;
    entry.GameMinutes = SaveLoad_GameMinutes(head.GameClock, head.DateOrigin);
  } else {
    // The file stays in the list so that the player can see and delete it. This branch covers a
    // missing scenario file as well as a damaged save.
    SetTime(entry, FileTimeOf(fileName));
    entry.DisplayName = Narrow_ToWide(fileName);
    entry.ScenarioName = SaveLoad_Place.CorruptText;
    // -1 marks values that are not known, as 0 could be a real amount.
    entry.Gold = entry.Zero = entry.UnitCount = -1;
    entry.GameMinutes = SaveLoad_GameMinutes(0, 0);
  }
}

void SaveLoad_AddFile(std::string_view fileName) {
  if (LowerStr(fileName).find(".sav") == std::string::npos) return;
  const bool manual = !IsAutoSaveFile(fileName);
  TSavedGameArr& list = *ListOf(manual);
  // The entry is added first and filled in place, since MakeRow needs its final index.
  list.emplace_back();
  SaveLoad_ReadHeader(fileName, list.back());
  MakeRow(list.back(), manual, int32_t(list.size()) - 1);
}

void SaveLoad_Clear() {
  // The writer's result has to be taken while its row still exists; a poll after the clearing
  // would find nothing to restore or report.
  SaveLoad_WaitWriter();
  for (TSavedGameArr* list : {&SaveLoad_ManualList, &SaveLoad_AutoList}) {
    for (TSavedGameEntry& entry : *list) FreeRow(entry);
    list->clear();
  }
  PlaceholderFile.clear();
  SaveLoad_Selected = -1;
  SaveLoad_Listed = false;
}

void SaveLoad_ListFolder() {
  SaveLoad_Clear();
  std::vector<std::string> names = FilesEndingIn(".sav");
  // A directory is read in no fixed order. Sorting by name makes the rows come out the same each
  // time.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) SaveLoad_AddFile(name);
  // Needs the filled manual list, as the counter goes on from the highest number found in it.
  QuickSaveCounter = SaveLoad_QuickSaveNumber(SaveLoad_ManualList, SaveLoad_Place.Base);
  SaveLoad_Listed = true;
}

void SaveLoad_SortLists() {
  for (TSavedGameArr* list : {&SaveLoad_ManualList, &SaveLoad_AutoList})
    std::stable_sort(list->begin(), list->end(), [](const TSavedGameEntry& a, const TSavedGameEntry& b) {
      return a.FileTime < b.FileTime;
    });
}

std::string SaveLoad_FindLatestIn(const TSavedGameArr& manual, const TSavedGameArr& automatic,
                                  std::u16string_view runningScenario) {
  const auto newest = [&](const TSavedGameArr& list) -> const TSavedGameEntry* {
    const TSavedGameEntry* found = nullptr;
    for (const TSavedGameEntry& entry : list) {
      // An empty runningScenario lets entries of all scenarios compete; otherwise the names have
      // to match exactly.
      if (!runningScenario.empty() && entry.ScenarioName != runningScenario) continue;
      if (!found || entry.FileTime > found->FileTime) found = &entry;
    }
    return found;
  };
  const TSavedGameEntry* own = newest(manual);
  const TSavedGameEntry* autoSave = newest(automatic);
  // A manual save has to be strictly newer to win; at equal times the automatic one is taken. With
  // no entry on either side the result is an empty name.
  if (own && (!autoSave || own->FileTime > autoSave->FileTime)) return own->FileName;
  return autoSave ? autoSave->FileName : std::string();
}

void SaveLoad_DeleteUnusedRestartCopies() {
  constexpr std::string_view extension = ".startscenario";
  // Call this with the folder listed. A copy is kept when the running game or a listed row has its
  // key, so with empty lists just the running game's copy would remain.
  for (const std::string& name : FilesEndingIn(extension)) {
    const std::string key = name.substr(0, name.size() - extension.size());
    const auto saved = [&key](const TSavedGameArr& list) {
      return std::any_of(list.begin(), list.end(),
                         [&key](const TSavedGameEntry& e) { return e.SaveKey == key; });
    };
    if (key != GameSaveKey && !saved(SaveLoad_ManualList) && !saved(SaveLoad_AutoList)) RemoveFile(name);
  }
}

void SaveLoad_DeleteRow(TSavedGameArr& list, int32_t index) {
  // Out-of-range indices, including the -1 from FindRow, do nothing. After a deletion the rows
  // behind it move down by one.
  if (index < 0 || size_t(index) >= list.size()) return;
  TSavedGameEntry& entry = list[size_t(index)];
  // The file goes first, while the entry still holds its name.
  if (Exists(entry.FileName)) RemoveFile(entry.FileName);
  FreeRow(entry);
  list.erase(list.begin() + index);
}

// ---- Saving --------------------------------------------------------------------------------------

bool SaveLoad_CreateSave(std::u16string_view name, bool toManualList, int32_t index) {
  if (name.empty()) return false;
  const std::u16string cut(name.substr(0, SaveLoad_NameMax));
  // The writer takes one save at a time: a second one while it packs would be dropped.
  SaveLoad_WaitWriter();
  TSavedGameArr& list = *ListOf(toManualList);
  // Tested after the wait, because taking the earlier save's result can remove a row. The manual
  // list gets a new row in every case; index counts just for the automatic list.
  if (toManualList || index < 0 || size_t(index) >= list.size()) {
    list.emplace_back();
    return FillEntry(cut, list, toManualList, int32_t(list.size()) - 1, {}, true);
  }
  // Over the row's own file, which stays until the new one is whole.
  FreeRow(list[size_t(index)]);
  // A copy, since FillEntry resets the entry before it reads the name to reuse.
  const std::string file = list[size_t(index)].FileName;
  return FillEntry(cut, list, false, index, file, true);
}

void SaveLoad_AutoSave() {
  if (!OptionSwitches.AutoSave) return;
  // The number is free only once the save before it is on disk.
  SaveLoad_WaitWriter();
  const std::string base = Wide_ToNarrow(SaveLoad_Place.Base);
  int32_t count = 0, oldest = -1;
  // Counts only the automatic saves of the current base name and finds the oldest among them;
  // those of other names are neither counted nor overwritten.
  for (size_t i = 0; i < SaveLoad_AutoList.size(); ++i) {
    const TSavedGameEntry& entry = SaveLoad_AutoList[i];
    if (!entry.FileName.starts_with(base)) continue;
    ++count;
    if (oldest < 0 || entry.FileTime < SaveLoad_AutoList[size_t(oldest)].FileTime) oldest = int32_t(i);
  }
  // At the limit the oldest file is written over and keeps its name and number, so the count stays
  // where it is.
  if (count >= SaveLoad_AutoSaveKeep) {
    const TSavedGameEntry& row = SaveLoad_AutoList[size_t(oldest)];
    SaveLoad_CreateSave(Narrow_ToWide(ExtractBaseName(row.FileName)), false, oldest);
    return;
  }
  // Takes the lowest number without a file, which also fills gaps: with 001 and 003 on disk the
  // new save becomes 002.
  int32_t number = 1;
  while (Exists(Wide_ToNarrow(SaveLoad_AutoSaveName(number)) + ".sav")) ++number;
  SaveLoad_CreateSave(SaveLoad_AutoSaveName(number), false, -1);
}

bool SaveLoad_SaveOver(int32_t index) {
  TSavedGameArr& list = SaveLoad_Mode == 2 ? SaveLoad_AutoList : SaveLoad_ManualList;
  if (index < 0 || size_t(index) >= list.size()) return false;
  SaveLoad_WaitWriter();
  TSavedGameEntry& entry = list[size_t(index)];
  // Copied before the time and the name change, so that a failed write can bring the row back as
  // it was.
  const TSavedGameEntry old = entry;
  SetTime(entry, SaveLoad_Now());
  entry.DisplayName = Narrow_ToWide(ExtractBaseName(entry.FileName));
  return StartWrite(entry.FileName, u"", &list == &SaveLoad_ManualList, true, &old);
}

bool SaveLoad_MakePlaceholder() {
  SaveLoad_WaitWriter();
  SaveLoad_ManualList.emplace_back();
  // Passed as not counted: SavesSinceStart ignores it, and its file name is kept for
  // SaveLoad_RemovePlaceholder.
  return FillEntry(SaveLoad_PlaceholderName, SaveLoad_ManualList, true,
                   int32_t(SaveLoad_ManualList.size()) - 1, {}, false);
}

void SaveLoad_RemovePlaceholder() {
  if (PlaceholderFile.empty()) return;
  // Its file is deleted only once the writer has let go of it.
  SaveLoad_WaitWriter();
  // The wait above may already have dropped a placeholder whose write failed. FindRow then gives
  // -1 and nothing is deleted.
  SaveLoad_DeleteRow(SaveLoad_ManualList, FindRow(SaveLoad_ManualList, PlaceholderFile));
  PlaceholderFile.clear();
}

const std::string& SaveLoad_PlaceholderFile() { return PlaceholderFile; }

// Meant to be called again and again: it returns at once while nothing is pending or the writer is
// busy, and it handles each result once.
void SaveLoad_Poll() {
  if (!Pending.Active) return;
  const int32_t state = SaveGame_State.load();
  if (state == 1 || state == 2) return;
  // A state of 0 goes on as well: the writer never started, or it has already been joined
  // elsewhere.
  if (state == 3) SaveGame_Finish();
  // Pending is emptied before the hooks run, so a hook that starts another save does not have its
  // new entry wiped out here.
  const TPendingSave done = std::move(Pending);
  Pending = TPendingSave{};
  if (!SaveGame_Failed.load()) {
    if (done.Counted) ++SavesSinceStart;
    return;
  }
  TSavedGameArr& list = *ListOf(done.Manual);
  const int32_t row = FindRow(list, done.FileName);
  if (row >= 0) {
    // Copied because the row is about to be restored or erased, while the SaveFailed hook still
    // needs the values of the attempt.
    TSavedGameEntry failed = list[size_t(row)];
    FreeRow(list[size_t(row)]);
    if (done.Replacing) {
      // The old file is still there: so is its row.
      list[size_t(row)] = done.Old;
      // The old copy may still hold the button that FreeRow has just released; MakeRow lets the
      // hook create a new one.
      list[size_t(row)].Button = nullptr;
      MakeRow(list[size_t(row)], done.Manual, row);
    } else {
      // Nothing was written under the new name: there is no file to remove.
      list.erase(list.begin() + row);
    }
    if (done.FileName == PlaceholderFile) PlaceholderFile.clear();
    if (SaveLoad_RowHooks.SaveFailed) SaveLoad_RowHooks.SaveFailed(failed);
  }
}

void SaveLoad_WaitWriter() {
  if (SaveGame_State.load() != 0) SaveGame_Finish();
  // Polls even when the state was already 0, since the thread may have been joined elsewhere with
  // its result not yet taken. Afterwards a new save can be started.
  SaveLoad_Poll();
}
