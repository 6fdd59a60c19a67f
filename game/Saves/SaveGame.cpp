/*
 * Packs a running game into a named-table container, writes it on a thread of its own, and reads
 * such a container back into a session. Saving builds everything on the caller's thread, lets the
 * writer pack it, and needs a join that returns SaveGame_State to 0 before the next save is
 * accepted. Loading collects the save in a TSaveGameData, checks it by itself and against its
 * scenario, and only then hands it to SaveGame_Apply. The save list takes a shorter way through
 * ReadHead, which leaves the campaign tables unread.
 */
#include "game/Saves/SaveGame.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "campaign/Buildings.h"
#include "campaign/CampaignClock.h"
#include "campaign/CampaignDriver.h"
#include "campaign/PathGrid.h"
#include "campaign/SavedTables.h"
#include "campaign/ScenarioStart.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::string_view ReadRoutine = "SaveGame_Read";

// The container in flight and where it goes; only the writer thread touches them while
// SaveGame_State is 1.
TDatFile SaveFile;
std::string SavePath;

// Copies without a terminating NUL and returns the count for the length field beside the array.
// Longer text is cut: 70 bytes offered to a 64-byte field are stored as 64.
template <size_t N>
uint8_t PutNarrow(char (&out)[N], std::string_view text) {
  const size_t n = std::min(N, text.size());
  std::memcpy(out, text.data(), n);
  return uint8_t(n);
}

// Counts UTF-16 units, not bytes, so the stored length can be compared with SaveGame_NameLength
// when the save is read.
uint16_t PutWide(char16_t (&out)[SaveGame_NameLength], std::u16string_view text) {
  const size_t n = std::min(size_t(SaveGame_NameLength), text.size());
  std::copy_n(text.begin(), n, out);
  return uint16_t(n);
}

// The scenario's data root below the program folder: what lies between it and "Scenarios\".
std::string DataFolderOf(std::string_view scenarioFolder, std::string_view programFolder) {
  // With the program folder "C:\Game\", "C:\Game\Mods\X\Scenarios\" becomes "Mods\X\", and
  // "C:\Game\Scenarios\" shrinks to nothing and is given as "\".
  std::string folder(scenarioFolder);
  // A scenario folder outside the program folder is also recorded as "\", because a save can name
  // only places below that folder.
  if (programFolder.empty() || !LowerStr(folder).starts_with(LowerStr(programFolder))) return "\\";
  folder.erase(0, programFolder.size());
  constexpr std::string_view scenarios = "scenarios\\";
  if (LowerStr(folder).ends_with(scenarios)) folder.erase(folder.size() - scenarios.size());
  return folder.empty() ? "\\" : folder;
}

// A stored name must stay one file name, a stored folder a folder below the program folder:
// the program folder itself ("\\") or one mod's folder ("Mods\\<name>\\"); nothing else can hold
// a scenario the game reads.
bool IsDataFolder(std::string_view folder) {
  if (folder.empty() || folder == "\\") return true;
  constexpr std::string_view mods = "mods\\";
  // At least one character has to stand between the prefix and the closing backslash: "Mods\a\"
  // has 7 characters and passes the length test, while 6 characters would leave an empty name.
  if (folder.size() <= mods.size() + 1 || LowerStr(folder.substr(0, mods.size())) != mods ||
      folder.back() != '\\')
    return false;
  const std::string_view name = folder.substr(mods.size(), folder.size() - mods.size() - 1);
  return IsOneFileName(name);
}

// Returns false so that a check can report its reason and leave in one statement.
bool Refuse(const TDatFile& file, std::string_view reason) {
  Engine_AppendError(ReadRoutine, file.FileName, reason);
  return false;
}

// A table the reader unpacks holds at most maxBytes: a few packed bytes may declare any size.
bool Bounded(TDatFile& file, std::string_view name, int64_t maxBytes) {
  // A missing table passes, so a caller that needs the table has to test for it separately.
  if (!file.FindEntry(name)) return true;
  const TDatFileEntry& entry = *file.CurrentEntry();
  // Negative figures are refused first, since two of them would multiply to a positive size. The
  // product is taken in 64 bits: 65536 x 65536 gives 4294967296 there, where 32 bits would wrap to
  // 0.
  if (entry.ElementSize < 0 || entry.ElementCount < 0 ||
      int64_t{entry.ElementSize} * entry.ElementCount > maxBytes) {
    Engine_AppendError(ReadRoutine, file.FileName + ", " + std::string(name),
                       "TABLE LARGER THAN ITS RECORDS CAN HOLD");
    return false;
  }
  return true;
}

// The head (a stored record of another size fills the start of a zeroed one) and the folder.
bool ReadHead(TDatFile& file, TSaveGameData& data) {
  std::vector<uint8_t> bytes;
  if (!file.FindEntry("GameHead")) return Refuse(file, "HEAD MISSING");
  // Tested on the declared figures before LoadEntry unpacks anything. A smaller record is
  // accepted, a larger one is not.
  if (file.CurrentEntry()->ElementCount > 1 || file.CurrentEntry()->ElementSize > int32_t(sizeof data.Head))
    return Refuse(file, "HEAD LARGER THAN ITS RECORD");
  // A damaged table gets the container's own line, naming the file and the table.
  if (!file.LoadEntry("GameHead") || !file.ReadEntry(file.Current, bytes)) return false;
  const TDatFileEntry& entry = *file.CurrentEntry();
  if (entry.ElementCount < 1 || entry.ElementSize < 1) return Refuse(file, "HEAD MISSING");
  std::memset(&data.Head, 0, sizeof data.Head);
  // The smallest of the bytes read, the declared size and the record limits the copy, so neither
  // side is overrun. A stored head of 600 bytes leaves the last 16 of the 616 at zero.
  std::memcpy(&data.Head, bytes.data(),
              std::min({bytes.size(), size_t(entry.ElementSize), sizeof data.Head}));
  const TSaveGameHead& head = data.Head;
  // Later code builds text views straight from these lengths, for example the hero name in
  // SaveGame_Read. A length above the array's size would make such a view run into the fields
  // behind it.
  if (head.ScenarioNameLength > SaveGame_KeyLength || head.SaveKeyLength > SaveGame_KeyLength ||
      head.DisplayNameLength > SaveGame_NameLength || head.HeroNameLength > SaveGame_NameLength)
    return Refuse(file, "NAME LENGTH OUT OF RANGE");
  // A name with a NUL or another control character would name another file than it shows.
  if (!IsOneFileName(data.ScenarioBaseName())) return Refuse(file, "SCENARIO NAME IS NO FILE NAME");
  // The restart copy's file is named after the key.
  if (!data.SaveKey().empty() && !IsOneFileName(data.SaveKey()))
    return Refuse(file, "SAVE KEY IS NO FILE NAME");
  if (!GameClock_InRange(head.GameClock)) return Refuse(file, "GAME CLOCK OUT OF RANGE");
  if (!Bounded(file, "GameScenarioFolder", SaveGame_MaxTextBytes)) return false;
  // A save without a folder entry is not refused here; an entry that is present but cannot be
  // loaded is.
  if (file.FindEntry("GameScenarioFolder") && !file.LoadEntry("GameScenarioFolder")) return false;
  // Cut before it is checked, so the text that IsDataFolder judges is exactly the text later used
  // to build the path.
  data.ScenarioFolder = file.ReadLine("GameScenarioFolder").substr(0, SaveGame_FolderLength);
  if (!IsDataFolder(data.ScenarioFolder)) return Refuse(file, "SCENARIO FOLDER OUTSIDE THE PROGRAM FOLDER");
  return true;
}

// A save holds the tables of the scenario it names: other counts would leave its armies,
// buildings, factions or points out of range. The scenario may have gained buildings since.
bool FitsScenario(const TSaveGameData& data, const TMapScenario& map, std::string_view path) {
  const TCampaignState& saved = *data.Tables;
  const auto refuse = [path](std::string_view what, size_t stored, int32_t scenario) {
    Engine_AppendError(ReadRoutine, path,
                       "SAVE HOLDS " + std::to_string(stored) + " " + std::string(what) + ", ITS SCENARIO " +
                           std::to_string(std::max(scenario, 0)));
    return false;
  };
  // Armies have to match exactly. A negative scenario count is taken as 0.
  if (saved.ArmyCount != std::max(map.MapArmyCount, 0))
    return refuse("ARMIES", size_t(saved.ArmyCount), map.MapArmyCount);
  // Fewer buildings than the scenario has are accepted, because SaveGame_Apply adds the
  // difference; more would have no place on the map.
  if (saved.BuildingCount > std::max(map.MapBuildingCount, 0))
    return refuse("BUILDINGS", size_t(saved.BuildingCount), map.MapBuildingCount);
  // The table has a row 0 besides the scenario's groups: 5 groups need 6 rows. An empty table is
  // accepted, and the message takes the extra row off again.
  const size_t groups = saved.FactionRelationTable.size();
  if (groups > 0 && groups != size_t(std::max<int32_t>(map.ScenarioHeader.GroupCount, 0)) + 1)
    return refuse("FACTIONS", groups - 1, map.ScenarioHeader.GroupCount);
  // Sized like the faction table, with one entry more than the scenario has points. An empty table
  // is let through because SaveGame_Apply then fills in zeroed states.
  const size_t points = saved.PointStates.size();
  if (points > 0 && points != size_t(std::max(map.MapPointCount, 0)) + 1)
    return refuse("MAP POINTS", points - 1, map.MapPointCount);
  return true;
}

}  // namespace

std::string TSaveGameData::ScenarioBaseName() const {
  // The field has no terminator, so the length alone decides where the name ends. It is clamped
  // here as well, which keeps the method within the array on a head that ReadHead has not checked.
  return std::string(Head.ScenarioName, std::min<size_t>(Head.ScenarioNameLength, SaveGame_KeyLength));
}

std::string TSaveGameData::SaveKey() const {
  return std::string(Head.SaveKey, std::min<size_t>(Head.SaveKeyLength, SaveGame_KeyLength));
}

std::string SaveGame_ScenarioPath(std::string_view programFolder, std::string_view folder,
                                  std::string_view baseName) {
  // "C:\Game\", "Mods\X\" and "abc" give "C:\Game\Mods\X\Scenarios\abc.Zvl". The parts are joined
  // as they are, so both folders must end in a backslash.
  std::string path(programFolder);
  if (!folder.empty() && folder != "\\")
    path.append(folder).append("Scenarios\\");
  else
    path.append("Scenarios\\");
  return path.append(baseName).append(".Zvl");
}

bool SaveGame_Build(TGameSession& session, TDatFile& file, std::u16string_view displayName,
                    std::u16string_view heroName, const TSavePicture* mapPicture,
                    const TSavePicture* screenPicture, float mapSpeed) {
  // Reads the live session, so it belongs on the thread that runs the game. Once it returns, the
  // writer thread works from file alone and play can go on.
  TCampaignState& state = session.State;
  const TMapState& map = session.Map;
  const TGameContext& context = session.Context;
  TSaveGameHead head;
  // Zeroes the reserved fields and the unused ends of the text arrays too, since the record goes
  // to disk byte for byte.
  std::memset(&head, 0, sizeof head);
  head.Version = SaveGame_Version;
  head.MapSizeCode = map.MapInitRecord.SizeCode;
  head.GameClock = state.GameClock;
  head.DateOrigin = state.GameStartMinute;
  head.HeroType = context.HeroType;
  // These two are for the save list. SaveGame_Apply does not read them back; the loaded army table
  // brings its own values.
  if (!state.ArmyTable.empty()) {
    head.Gold = state.ArmyTable[0].Gold;
    head.UnitCount = state.ArmyTable[0].UnitCount;
  }
  std::copy(session.Camera.begin(), session.Camera.end(), head.Camera);
  head.MapSpeed = mapSpeed;
  head.ScenarioNameLength = PutNarrow(head.ScenarioName, LowerStr(map.ScenarioBaseName));
  head.DisplayNameLength = PutWide(head.DisplayName, displayName);
  head.HeroNameLength = PutWide(head.HeroName, heroName);
  head.GameSeed = state.GameSeed;
  head.SaveCounter = map.ScenarioHeader.SaveCounter;
  head.DailyBattleCount = state.DailyBattleCount;
  head.SaveKeyLength = PutNarrow(head.SaveKey, GameSaveKey);
  head.Difficulty = context.Campaign_Difficulty;
  std::copy(state.GoldHistory.begin(), state.GoldHistory.end(), head.GoldHistory);
  head.Personalization = context.PlayerPersonalization ? 1 : 0;

  if (!file.WriteBlock("GameHead", &head, int32_t(sizeof head), 1) ||
      !file.WriteStr("GameScenario", Wide_ToNarrow(map.ScenarioTexts.Name)) ||
      !file.WriteStr("GameScenarioFolder", DataFolderOf(map.ScenarioFolder, session.ProgramFolderPath())))
    return false;
  // The copies are brought up to date from state and map first, because SavedTables_Write stores
  // the state as it finds it.
  SavedTables_RefreshCopies(state, map);
  if (!SavedTables_Write(file, state, map.EventVariableValues)) return false;

  for (const auto& [name, picture] :
       {std::pair{"ImageScreen", screenPicture}, std::pair{"ImageMap", mapPicture}}) {
    // A picture that is absent or has no usable size is left out and the save goes on without it.
    // Only a failed WriteBlock ends the build.
    if (!picture || picture->Width <= 0 || picture->Height <= 0 || picture->Bits < 8) continue;
    // 800 x 600 at 32 bits makes 1,920,000 bytes. The product is formed in 64 bits, then has to
    // fit WriteBlock's 32-bit size and the pixels really held.
    const int64_t size = int64_t(picture->Width) * picture->Height * (picture->Bits / 8);
    if (size > INT32_MAX || size_t(size) > picture->Pixels.size()) continue;
    if (!file.WriteBlock(name, picture->Pixels.data(), int32_t(size), 1)) return false;
  }
  // No hook or no flags means no entry, and loading such a save leaves the session's tutorial
  // flags alone.
  if (map.ScenarioHeader.Tutorial != 0 && session.TutorialFlags) {
    const std::vector<uint8_t> flags = session.TutorialFlags();
    if (!flags.empty() && !file.WriteBlock("TutorialsData", flags.data(), int32_t(flags.size()), 1))
      return false;
  }
  if (session.StatData) {
    const std::vector<uint8_t> stream = session.StatData();
    if (!stream.empty() && !file.WriteBlock("StatData", stream.data(), int32_t(stream.size()), 1))
      return false;
  }
  return true;
}

bool SaveGame_Write(TGameSession& session, std::u16string_view displayName, std::string_view path,
                    std::u16string_view heroName, const TSavePicture* mapPicture,
                    const TSavePicture* screenPicture, float mapSpeed) {
  // State 3 refuses as well: a finished writer must be joined first. A refused call leaves
  // SaveFile, SavePath and SaveGame_Failed untouched, since the writer may be using them.
  if (SaveGame_State.load() != 0) return false;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier thread is
  // joined before SaveGame_Thread is set again.
  if (SaveGame_Thread.joinable()) SaveGame_Thread.join();
  SaveGame_Failed = false;
  // Kept as a copy, because path is only a view and the writer outlives this call.
  SavePath = path;
  SaveFile.Init();
  SaveFile.Workers = 1;  // packed on the writer thread, leaving the pool to the frame
  if (!SaveGame_Build(session, SaveFile, displayName, heroName, mapPicture, screenPicture, mapSpeed)) {
    SaveFile.Done();
    SaveGame_Failed = true;
    return false;
  }
  // Set before the thread exists, so a caller that looks right after the return finds 1 or 3. A 0
  // there tells it that the build failed.
  SaveGame_State = 1;
  SaveGame_Thread = std::thread(SaveGame_WriteThread);
  if (DecisionLog_On())
    DecisionLog_Line("save", session.State.GameClock, SavedTables_Hash(session.Campaign), std::string(path));
  return true;
}

void SaveGame_WriteThread() {
  SaveGame_State = 1;
  // A file that could not be written leaves the old one; the caller learns it from SaveGame_Failed.
  SaveGame_Failed = !SaveFile.Save(0x30, SavePath);
  SaveFile.Done();
  // Comes after Done and after the result is stored: from 3 on, another thread may join this one
  // and set up SaveFile for the next save.
  SaveGame_State = 3;
}

void SaveGame_Finish() {
  // Returns at once when nothing is being written. The outcome stays in SaveGame_Failed for the
  // caller to read afterwards.
  while (SaveGame_State.load() == 1 || SaveGame_State.load() == 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (SaveGame_Thread.joinable()) SaveGame_Thread.join();
  SaveGame_State = 0;
}

bool SaveGame_ReadData(TDatFile& file, TSaveGameData& data) {
  if (!ReadHead(file, data)) return false;
  // Tested here and not in ReadHead, so a save with such a hero type can still be shown in the
  // save list but cannot be loaded.
  if (data.Head.HeroType < 1 || data.Head.HeroType > 6) return Refuse(file, "HERO TYPE OUT OF RANGE");
  // The directory is checked before the loop below unpacks the tables it describes.
  if (!SavedTables_CheckDirectory(file) || !Bounded(file, "TutorialsData", SaveGame_MaxTutorialPages))
    return false;
  // A table the save lacks is passed over here and left to SavedTables_Read.
  for (std::string_view name : SavedTable_Names)
    if (file.FindEntry(name) && !file.LoadEntry(name)) return false;
  if (!SavedTables_Read(file, *data.Tables, data.Variables)) return false;
  // Cleared first, so a data object used a second time does not keep the flags of the earlier
  // save.
  data.HasTutorials = false;
  data.Tutorials.clear();
  // A damaged tutorial table leaves the pages' flags as they are.
  if (file.FindEntry("TutorialsData") && file.CurrentEntry()->ElementCount > 0)
    data.HasTutorials = file.ReadEntry(file.Current, data.Tutorials);
  return true;
}

void SaveGame_Apply(TGameSession& session, TSaveGameData& data) {
  TCampaignState& state = session.State;
  TMapState& map = session.Map;
  TGameContext& context = session.Context;
  const TSaveGameHead& head = data.Head;

  // The read tables replace the whole running game; only the hero's carry-over stays.
  for (TPF_Tracker& tracker : state.Paths.ArmyTrackerTable) tracker.Done();
  TCampaignState& loaded = *data.Tables;
  // The carry-over moves into the loaded tables before they replace state; afterwards the running
  // game's copy would be gone. The move also empties data.Tables, so data can be applied once.
  loaded.HeroCarryOver = std::move(state.HeroCarryOver);
  loaded.CarryOverPresent = state.CarryOverPresent;
  state = std::move(loaded);

  // The head's values go in after the move above, which would otherwise overwrite those kept in
  // state.
  context.SaveVersion = head.Version;
  state.GameClock = head.GameClock;
  state.GameStartMinute = head.DateOrigin != 0 ? head.DateOrigin : map.ScenarioHeader.StartDate;
  context.HeroType = head.HeroType;
  std::copy(std::begin(head.Camera), std::end(head.Camera), session.Camera.begin());
  state.GameSeed = head.GameSeed;
  state.DailyBattleCount = head.DailyBattleCount;
  GameSaveKey = data.SaveKey();
  const auto valid = [](int32_t level) { return level >= 1 && level <= 4; };
  // The first level within 1 to 4 wins: a stored 0 with the option at 3 gives 3, and with the
  // option at 0 as well it gives 2.
  context.Campaign_Difficulty = valid(head.Difficulty)            ? head.Difficulty
                                : valid(session.DifficultyOption) ? session.DifficultyOption
                                                                  : 2;
  std::copy(std::begin(head.GoldHistory), std::end(head.GoldHistory), state.GoldHistory.begin());
  context.PlayerPersonalization = head.Personalization != 0;

  // Buildings the scenario gained since the save: empty garrisons and their initial state.
  const int32_t stored = state.BuildingCount;
  const int32_t buildings = std::max(map.MapBuildingCount, 0);
  if (buildings > stored) {
    // One row for index 0, one for each army, then one for each building: 10 armies and 22
    // buildings need 33 rows. New garrisons are appended at the end, so the rows already loaded
    // keep their indices.
    const size_t all = size_t(state.ArmyCount) + 1 + size_t(buildings);
    state.BuildingCount = buildings;
    state.ArmyTable.resize(all);
    state.ArmyUnitsTable.resize(all);
    state.ArmyItemsTable.resize(all, std::vector<int32_t>(1, 0));
    state.BuildingStateTable.resize(size_t(buildings) + 1);
    for (std::vector<TBuildingRelation>& row : state.BuildingRelationTable) row.resize(size_t(buildings) + 1);
  }
  CampaignState_SizeTables(state);
  // Runs after the tables have grown and touches just the added buildings; the saved ones keep
  // their loaded state.
  for (int32_t b = stored + 1; b <= buildings; ++b) Building_InitState(session.Units, b);

  if (state.PointStates.empty())
    state.PointStates.assign(size_t(std::max(map.MapPointCount, 0)) + 1, TPointState{0, 0});
  // Sized by the scenario, not by the save. With 5 variables there are 6 slots: a save holding 4
  // values fills slots 0 to 3 and leaves the rest 0, and surplus values are dropped.
  std::vector<int32_t>& values = map.EventVariableValues;
  values.assign(size_t(std::max(map.EventVariableCount, 0)) + 1, 0);
  std::copy_n(data.Variables.begin(), std::min(values.size(), data.Variables.size()), values.begin());
  if (data.HasTutorials && session.SetTutorialFlags) session.SetTutorialFlags(data.Tutorials);
  if (session.Scene.SetArmyCount) session.Scene.SetArmyCount(state.ArmyCount);
}

bool SaveGame_Read(TGameSession& session, std::string_view path, float& mapSpeed, std::u16string& heroName) {
  TDatFile file;
  file.Init();
  if (!FileFound(path)) {
    Engine_AppendError(ReadRoutine, path, "FILE NOT FOUND");
    return false;
  }
  TSaveGameData data;
  // Everything is read and checked before the running game changes.
  const bool read = file.Open(path) && SaveGame_ReadData(file, data);
  file.Done();
  if (!read) return false;

  const TGameSceneHooks& scene = session.Scene;
  TMapState& map = session.Map;
  const std::string baseName = data.ScenarioBaseName();
  const bool reread = baseName != map.ScenarioBaseName;
  // The scenario is read (into the running map only when whole) before the scene lets go of
  // anything: a refused load leaves the running game, or the menu, as it was.
  if (reread) {
    const std::string scenario =
        SaveGame_ScenarioPath(session.ProgramFolderPath(), data.ScenarioFolder, baseName);
    // The error text is remembered so that a failed read can be told apart: if the text has not
    // changed, the reader reported nothing and the line about the missing scenario is added here.
    const bool reported = Engine_HasErrors();
    const std::string before = reported ? Engine_ErrorText() : std::string();
    TScenarioReadContext context = GameSession_ReplacingRead(session);
    // Runs on the freshly read scenario before it replaces the map, so a save that does not fit is
    // refused while the old map is still in place.
    context.Accept = [&data, path](const TMapScenario& fresh) { return FitsScenario(data, fresh, path); };
    if (!Map_ReadScenario(map, scenario, context)) {
      // A missing scenario is no error of the reader's: the save names it.
      if (Engine_HasErrors() == reported && Engine_ErrorText() == before)
        Engine_AppendError(ReadRoutine, path, "SCENARIO " + scenario + " NOT FOUND");
      return false;
    }
  } else if (!FitsScenario(data, map, path)) {
    return false;
  }
  // From here on nothing refuses the load, so session fields and the caller's output values may
  // change.
  session.ScenarioDataFolder = data.ScenarioFolder;
  // A re-read scenario cleared the old scene just before it replaced the map.
  if (!reread && scene.ClearArmies) scene.ClearArmies();
  if (reread) {
    if (scene.BuildTerrain) scene.BuildTerrain();
  } else {
    // The map was not read again, so the marks of an earlier change must not stand.
    map.ScenarioFileChanged = false;
    map.MapSizeChanged = false;
  }

  mapSpeed = data.Head.MapSpeed;
  heroName = TrimWideStr(std::u16string_view(data.Head.HeroName, data.Head.HeroNameLength));
  SaveGame_Apply(session, data);
  if (reread && scene.AddLandscape) scene.AddLandscape();
  // The order matters: the path grid and the strategic start work on the tables and the seed that
  // SaveGame_Apply has just put in place.
  PathMap_Rebuild(session.Campaign);
  AI_StartScenario(session.Strategic, 1, session.State.GameSeed);
  if (reread) {
    if (scene.AddArmies) scene.AddArmies();
  } else if (scene.UpdateArmy) {
    // Starts at 0, because row 0 of the army table is an army too.
    for (int32_t a = 0; a <= session.State.ArmyCount; ++a) scene.UpdateArmy(a);
  }
  if (scene.SortScene) scene.SortScene();
  // Follows SaveGame_Apply, as the marks are set from the restored clock.
  GameClock_SetMarks(session.State);
  if (DecisionLog_On())
    DecisionLog_Line("load", session.State.GameClock, SavedTables_Hash(session.Campaign), std::string(path));
  return true;
}

bool SaveGame_ReadInfo(std::string_view path, std::string_view programFolder, TSaveGameHead& head,
                       std::string& scenarioName) {
  TDatFile file;
  file.Init();
  TSaveGameData data;
  bool read = FileFound(path) && file.Open(path) && ReadHead(file, data);
  if (read) {
    // Handed over before the remaining checks, so the caller has the head, and with it the save
    // key, even when the scenario file turns out to be missing.
    head = data.Head;
    read = Bounded(file, "GameScenario", SaveGame_MaxTextBytes) &&
           (!file.FindEntry("GameScenario") || file.LoadEntry("GameScenario"));
    scenarioName = read ? file.ReadLine("GameScenario") : std::string();
  }
  file.Done();
  const std::string_view program =
      programFolder.empty() ? std::string_view(Engine_ProgramFolder) : programFolder;
  return read && FileFound(SaveGame_ScenarioPath(program, data.ScenarioFolder, data.ScenarioBaseName()));
}

bool SaveGame_ScenarioExists(std::string_view path, std::string_view programFolder) {
  TSaveGameHead head;
  std::string scenario;
  return SaveGame_ReadInfo(path, programFolder, head, scenario);
}

// Runs 0, 1, 3 and back to 0. It is atomic because the writer thread sets it while the game's
// thread polls it; the waiting code treats 2 like 1.
std::atomic<int32_t> SaveGame_State{0};
std::atomic<bool> SaveGame_Failed{false};
std::thread SaveGame_Thread;
// Stored in the head by SaveGame_Build and replaced by the save's own key in SaveGame_Apply.
std::string GameSaveKey;
int32_t SavesSinceStart = 0;
