// The saved-game file: a world made in code saved, changed and loaded back; the head's bytes; the
// scenario read again only for a save of another one; hostile saves refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/game_saves/SavedTablesDiff.h"

namespace {

using namespace game_saves;
using TBytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error.
TBytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The save's tables by name, in directory order.
struct TSavedFile {
  std::vector<std::string> Names;
  std::vector<TDatFileEntry> Entries;
  std::vector<TBytes> Data;

  // Fills three parallel vectors, where index i means the same table in each. The container is
  // closed before the constructor returns, so the tests may overwrite or delete the file while
  // they still hold its contents.
  explicit TSavedFile(const std::string& path) {
    TDatFile file;
    file.Init();
    EXPECT_TRUE(file.Open(path)) << Engine_ErrorText();
    for (int32_t i = 0; i < file.EntryCount(); ++i) {
      Names.push_back(file.Entry(i).NameText());
      Entries.push_back(file.Entry(i));
      // The slot is added before the read, so a table that fails to read leaves empty data and the
      // indexes still match.
      Data.emplace_back();
      EXPECT_TRUE(file.ReadEntry(i, Data.back()));
    }
    file.Done();
  }
  // Returns -1 for a missing table, which the tests use to check absence. The result may be used
  // as an index only for a table known to be there.
  int32_t Find(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) return int32_t(i);
    return -1;
  }
  // Needs a GameHead table of at least sizeof(TSaveGameHead) bytes; the head is copied out as raw
  // bytes.
  TSaveGameHead Head() const {
    TSaveGameHead head;
    std::memcpy(&head, Data[size_t(Find("GameHead"))].data(), sizeof head);
    return head;
  }
};

// Copies the bytes instead of casting the pointer, so the offset need not suit T's alignment. The
// caller keeps offset + sizeof(T) within the buffer.
template <typename T>
T At(const TBytes& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A save of the world whose tables pass through change first (the head as bytes).
void WriteChanged(TSaveWorld& world, const std::string& path,
                  const std::function<void(std::vector<std::string>&, std::vector<TDatFileEntry>&,
                                           std::vector<TBytes>&)>& change) {
  // The good save is written to the same path first and replaced at the end, so the change starts
  // from real tables.
  world.Save(path);
  TSavedFile saved(path);
  change(saved.Names, saved.Entries, saved.Data);
  TDatFile file;
  file.Init();
  // The container is built anew from the three vectors, so the change may rename, drop or add
  // tables as long as it keeps the vectors the same length.
  for (size_t i = 0; i < saved.Names.size(); ++i) {
    const TDatFileEntry& entry = saved.Entries[i];
    file.AddEntry(saved.Names[i]);
    // The element count comes from the data's size divided by the entry's ElementSize. Shrinking
    // the data is therefore enough to lower the count, but a change of record size must also set
    // ElementSize. An empty table gets its directory entry and no block.
    if (!saved.Data[i].empty()) {
      ASSERT_TRUE(file.WriteBlock(saved.Names[i], saved.Data[i].data(), entry.ElementSize,
                                  int32_t(saved.Data[i].size() / size_t(entry.ElementSize))));
    }
  }
  ASSERT_TRUE(file.Save(0x30, path));
  file.Done();
}

void ChangeHead(TSaveWorld& world, const std::string& path,
                const std::function<void(TSaveGameHead&)>& change) {
  WriteChanged(world, path, [&](auto& names, auto&, auto& data) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == "GameHead") {
        // The head goes through a local struct, so a change can set fields by name while the table
        // stays plain bytes.
        TSaveGameHead head;
        std::memcpy(&head, data[i].data(), sizeof head);
        change(head);
        std::memcpy(data[i].data(), &head, sizeof head);
      }
  });
}

// Keeps the first `keep` map armies of a save's army tables (army 0 included), each table still
// whole in itself: a save of a smaller world under the same head.
void KeepArmies(std::vector<std::string>& names, std::vector<TDatFileEntry>& entries,
                std::vector<TBytes>& data, size_t keep) {
  // Returns a reference, so callers resize the save's own data. A missing table is reported as a
  // failure, and the first table is returned just to have something valid to refer to.
  auto table = [&](const char* name) -> TBytes& {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return data[i];
    ADD_FAILURE() << name;
    return data[0];
  };
  // A copy, because the army table is cut below while the old size and records are still needed.
  const TBytes armies = table("GameArmy");
  const size_t all = armies.size() / sizeof(TGameArmy);
  // The table holds one row per army with one record per building, entry 0 included in both: 35
  // records over 7 armies give 5.
  const size_t buildings = table("GameArmyTarget").size() / sizeof(TBuildingRelation) / all;
  size_t items = 0;
  // Each army record has its item count at byte 200. The items of all armies lie one after another
  // in army order, so the sum over the kept armies is the length of the part to keep.
  for (size_t a = 0; a < keep; ++a) items += size_t(At<int32_t>(armies, a * sizeof(TGameArmy) + 200));
  table("GameArmy").resize(keep * sizeof(TGameArmy));
  // Each army has 15 unit slots, used or not.
  table("GameArmyUnits").resize(keep * 15 * sizeof(TUnit));
  // This table is a square of army by army, so cutting its end is not enough: each kept row must
  // lose its last columns too. With 7 armies and keep = 3 the rows give records 0 to 2, 7 to 9 and
  // 14 to 16, nine in all.
  TBytes& move = table("GameArmyMove");
  TBytes moves;
  for (size_t r = 0; r < keep; ++r)
    moves.insert(moves.end(), move.begin() + std::ptrdiff_t(r * all * sizeof(TArmyRelation)),
                 move.begin() + std::ptrdiff_t((r * all + keep) * sizeof(TArmyRelation)));
  move = moves;
  // The number of buildings is unchanged, so here whole rows drop off the end and a plain resize
  // is right.
  table("GameArmyTarget").resize(keep * buildings * sizeof(TBuildingRelation));
  table("GameArmyItems").resize(items * 4);
  (void)entries;
}

// A world of Valley (6 armies, 4 buildings) three days into its game.
struct SaveGame : ::testing::Test {
  // The world is named after the running test, which tells the worlds of different tests apart.
  TSaveWorld World{::testing::UnitTest::GetInstance()->current_test_info()->name()};

  // The scenario file has to be written before StartNew can read it. The three days of play move
  // the tables away from the scenario's initial values.
  void SetUp() override {
    Engine_ClearErrorText();
    auto scenario = MakeScenario(6, 4);
    World.WriteScenario(*scenario, "Valley");
    World.StartNew("Valley");
    World.Run(3);
  }
  void TearDown() override { Engine_ClearErrorText(); }
  TGameSession& Session() { return *World.Session; }
  // For tests that care only whether the load succeeds; the speed and hero name it returns are
  // dropped.
  bool Load(const std::string& path) {
    float speed = 0;
    std::u16string hero;
    return SaveGame_Read(Session(), path, speed, hero);
  }
};

TEST_F(SaveGame, TheTablesReadBackAsTheyWereSavedAndTheGameGoesOn) {
  const std::string path = World.Path("a.sav");
  World.Save(path);
  const uint64_t atSave = SavedTables_Hash(Session().Campaign);
  World.Run(4);
  // The game must really have changed since the save, or the equal hash after the load would prove
  // nothing.
  ASSERT_NE(SavedTables_Hash(Session().Campaign), atSave);

  // The tables as read, before the campaign rebuilds what derives from them.
  {
    TDatFile file;
    file.Init();
    ASSERT_TRUE(file.Open(path));
    TSaveGameData data;
    // Reading is split in two: SaveGame_ReadData fills a separate TSaveGameData from the
    // container, and SaveGame_Apply then puts it into the session. The data no longer needs the
    // container, which is closed in between.
    ASSERT_TRUE(SaveGame_ReadData(file, data)) << Engine_ErrorText();
    file.Done();
    SaveGame_Apply(Session(), data);
    // The start matches the saved event states to the scenario's events; here they are taken as they are.
    Session().State.StoryEventStates = Session().State.SavedEventStates;
    EXPECT_EQ(SavedTables_Hash(Session().Campaign), atSave);
  }

  // The whole load, twice from different running states, comes to the same game, which goes on.
  World.Run(1);
  float speed = 0;
  std::u16string hero;
  ASSERT_TRUE(SaveGame_Read(Session(), path, speed, hero)) << Engine_ErrorText();
  // The speed and the hero's name come back through the reference arguments, with the values
  // World.Save uses when a test gives none.
  EXPECT_EQ(speed, 1.5f);
  EXPECT_EQ(hero, u"Hero");
  // The full load is compared with a second full load and not with atSave, because starting the
  // campaign also recomputes derived values. The two days run in between give the second load a
  // different state to replace.
  const uint64_t loaded = SavedTables_Hash(Session().Campaign);
  World.Run(2);
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(SavedTables_Hash(Session().Campaign), loaded);
  // The mark is compared within its day, so the check does not depend on which day the save was
  // made.
  EXPECT_EQ(Session().State.DailyMark % TicksPerDay, 9 * 60 * 10000);
  World.Run(2);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

// A game saved and loaded again holds what it held when it saved; where not, the message names
// each table that differs, the first first, with its fields and the records they differ in. The
// counts of every army and garrison and the units' strength ratings, which the load recomputes,
// must be as the running game kept them.
// Left out is what the save does not hold and the load makes anew: the load plans a fresh path
// for every active army, which turns the army towards its first way point (Heading) and sets the
// cells left before its next re-plan (ReplanCountdown), and it marks every army's relations for
// recomputation, which the fresh plans then clear or keep (the relations' Recompute marks).
TEST_F(SaveGame, TheLoadedGameHashesAsTheGameDidWhenItSaved) {
  // Each entry gives a table, a byte offset in its record and a size. A field listed here is
  // ignored in every record, so the list should hold nothing that the save is meant to keep.
  const std::vector<TLeftOutField> newPaths = {
      {"GameArmy", offsetof(TGameArmy, Heading), sizeof(TGameArmy::Heading)},
      {"GameArmy", offsetof(TGameArmy, ReplanCountdown), sizeof(TGameArmy::ReplanCountdown)},
      {"GameArmyMove", offsetof(TArmyRelation, Recompute), sizeof(TArmyRelation::Recompute)}};
  const std::string path = World.Path("again.sav");
  World.Save(path);
  std::vector<TSavedTableBytes> saved = SavedTables_Bytes(Session().Campaign);
  // Moves the game past the save, so that equality can only come from the load putting the values
  // back.
  World.Run(1);
  ASSERT_TRUE(Load(path)) << Engine_ErrorText();
  std::vector<TSavedTableBytes> loaded = SavedTables_Bytes(Session().Campaign);
  // Two empty lists would also compare as equal; this makes sure there are tables to compare.
  ASSERT_GE(saved.size(), 10u);
  SavedTables_LeaveOut(saved, newPaths);
  SavedTables_LeaveOut(loaded, newPaths);
  EXPECT_EQ(SavedTables_Diff(saved, loaded, Session().State), "");
}

TEST_F(SaveGame, TheHeadHoldsEveryFieldAtItsOffset) {
  TCampaignState& state = Session().State;
  // The camera is stored as 13 floats from byte 36 to byte 87. Number 3 lies at 36 + 3 * 4 = 48
  // and number 12 at 84; the speed follows at 88.
  Session().Camera = {1, 2, 3, -4, -5, -6, 7, 8, 9, 100, 0, 0.5236f, 0.5236f};
  Session().Context.Campaign_Difficulty = 3;
  Session().Context.PlayerPersonalization = true;
  GameSaveKey = "Player1234";
  state.DailyBattleCount = 7;
  const std::string path = World.Path("head.sav");
  World.Save(path, u"Day three", u"Sir Knight", 2.0f);

  const TSavedFile saved(path);
  const std::vector<std::string> order = {
      "GameHead",          "GameScenario",  "GameScenarioFolder", "GameBuilding",
      "GameArmy",          "GameArmyUnits", "GameArmyMove",       "GameArmyTarget",
      "GameDiplomacy",     "GameArmyItems", "GameGarrison",       "GameGarrisonUnits",
      "GameGarrisonItems", "GameEvent",     "GameVariables",      "GamePoint"};
  // Comparing the whole list checks the order as well as the absence of the optional tables.
  EXPECT_EQ(saved.Names, order);  // no pictures, no tutorials, no telemetry
  const TBytes& h = saved.Data[0];
  // ASSERT, because the checks below read as far as byte 615 and must not run on a shorter table.
  ASSERT_EQ(h.size(), 616u);
  EXPECT_EQ(saved.Entries[0].ElementSize, 616);
  EXPECT_EQ(At<int32_t>(h, 0), 4);
  EXPECT_EQ(At<int32_t>(h, 4), World.Map->MapInitRecord.SizeCode);
  EXPECT_EQ(At<int64_t>(h, 8), state.GameClock);
  EXPECT_EQ(At<int32_t>(h, 16), 600);
  EXPECT_EQ(At<int32_t>(h, 20), 1);
  EXPECT_EQ(At<int32_t>(h, 24), state.ArmyTable[0].Gold);
  EXPECT_EQ(At<int32_t>(h, 32), state.ArmyTable[0].UnitCount);
  EXPECT_EQ(At<float>(h, 36 + 3 * 4), -4.0f);
  EXPECT_EQ(At<float>(h, 36 + 12 * 4), 0.5236f);
  EXPECT_EQ(At<float>(h, 88), 2.0f);
  // The scenario name is stored as a length byte followed by its characters, and in lower case
  // although the file was written as "Valley". The save key at 428 has the same form: 10, then the
  // ten characters of "Player1234".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[92]), 7), "\x06valley");
  // The display name and hero name are UTF-16 with their length behind the text. The display name
  // starts at 158 and has room for 63 units, so its length lies at 158 + 126 = 284; the hero name
  // starts at 286 and has its length at 412.
  EXPECT_EQ(At<char16_t>(h, 158), u'D');
  EXPECT_EQ(At<uint16_t>(h, 284), 9);
  EXPECT_EQ(At<char16_t>(h, 286 + 2 * 9), u't');
  EXPECT_EQ(At<uint16_t>(h, 412), 10);
  EXPECT_EQ(At<int32_t>(h, 416), state.GameSeed);
  EXPECT_EQ(At<int32_t>(h, 420), World.Map->ScenarioHeader.SaveCounter);
  EXPECT_EQ(At<int32_t>(h, 424), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[428]), 11), "\x0APlayer1234");
  EXPECT_EQ(At<int32_t>(h, 496), 3);
  // The 24 gold values fill the bytes from 500 to 595.
  for (int32_t slot = 0; slot < 24; ++slot)
    EXPECT_EQ(At<int32_t>(h, 500 + 4 * size_t(slot)), state.GoldHistory[size_t(slot)]);
  EXPECT_EQ(h[604], 1);
  // Bytes between the fields must be zero, so that the same game gives the same file. Byte 157,
  // for one, is left over between the scenario name's 64 characters after byte 92 and the display
  // name at 158.
  for (size_t reserved :
       {28, 29, 30, 31, 157, 414, 415, 493, 494, 495, 596, 599, 600, 603, 605, 607, 608, 615})
    EXPECT_EQ(h[reserved], 0) << reserved;

  // The texts, and the counts of a world of n = 6 armies and b = 4 buildings.
  EXPECT_EQ(saved.Data[1], TBytes({'S', 'a', 'v', 'e', 'd', ' ', 'V', 'a', 'l', 'l', 'e', 'y', 13, 10}));
  // Text tables end in a carriage return and a line feed. A lone backslash stands for the program
  // folder itself, as opposed to a mod's folder.
  EXPECT_EQ(saved.Data[2], TBytes({'\\', 13, 10}));
  // Armies and buildings are counted with an unused entry 0: 6 + 1 = 7 armies, 7 * 7 = 49 army
  // pairs and 7 * 5 = 35 pairs of army and building. Garrisons have no entry 0, so 4 buildings
  // with 15 slots each give 60 units.
  EXPECT_EQ(saved.Entries[size_t(saved.Find("GameArmy"))].ElementCount, 7);
  EXPECT_EQ(saved.Entries[size_t(saved.Find("GameArmyMove"))].ElementCount, 49);
  EXPECT_EQ(saved.Entries[size_t(saved.Find("GameArmyTarget"))].ElementCount, 35);
  EXPECT_EQ(saved.Entries[size_t(saved.Find("GameGarrisonUnits"))].ElementCount, 60);
}

TEST_F(SaveGame, NamesOfSeventyCharactersAreStoredAsTheirFirstSixtyThree) {
  // Two blanks and 68 letters make 70 characters, so this tests both the cut to 63 and the
  // trimming.
  const std::u16string seventy = u"  " + std::u16string(68, u'x');
  const std::string path = World.Path("names.sav");
  World.Save(path, seventy, seventy);
  const TSaveGameHead head = TSavedFile(path).Head();
  EXPECT_EQ(head.DisplayNameLength, 63);
  EXPECT_EQ(head.HeroNameLength, 63);
  // The name is cut but not trimmed when it is saved, so the two blanks are still among the 63
  // units. The load trims them, which leaves 63 - 2 = 61 letters.
  EXPECT_EQ(std::u16string(head.HeroName, 63), seventy.substr(0, 63));
  float speed = 0;
  std::u16string hero;
  ASSERT_TRUE(SaveGame_Read(Session(), path, speed, hero));
  EXPECT_EQ(hero, std::u16string(61, u'x'));  // trimmed
}

TEST_F(SaveGame, ASecondSaveWhileOneIsWrittenIsDropped) {
  const std::string first = World.Path("first.sav"), second = World.Path("second.sav");
  // Called directly and not through World.Save, because the test needs the moment between the
  // start of the write and SaveGame_Finish.
  SaveGame_Write(Session(), u"1", first, u"Hero", nullptr, nullptr, 1.0f);
  EXPECT_NE(SaveGame_State.load(), 0);
  // This call comes while SaveGame_State is not 0, so it returns without a file, and the request
  // is not queued for later either.
  SaveGame_Write(Session(), u"2", second, u"Hero", nullptr, nullptr, 1.0f);
  SaveGame_Finish();
  EXPECT_EQ(SaveGame_State.load(), 0);
  EXPECT_TRUE(std::filesystem::exists(World.Root / "first.sav"));
  EXPECT_FALSE(std::filesystem::exists(World.Root / "second.sav"));
  World.Save(second);  // idle again: the next one is written
  EXPECT_TRUE(std::filesystem::exists(World.Root / "second.sav"));
  // Apart from folders, only .sav files may remain, so a temporary file left by the writer would
  // be found here.
  for (const auto& entry : std::filesystem::directory_iterator(World.Root))
    EXPECT_TRUE(entry.is_directory() || entry.path().extension() == ".sav") << entry.path();
}

TEST_F(SaveGame, PicturesTutorialsAndTelemetryOnlyWhenTheyAreThere) {
  // The session asks these functions for the extra tables when it saves. Telemetry is written
  // whenever there is some; tutorial flags also need a scenario marked as a tutorial.
  Session().TutorialFlags = [] { return TBytes{1, 0, 1}; };
  Session().StatData = [] { return TBytes{9, 8, 7, 6}; };
  std::vector<TBytes> shown;
  Session().SetTutorialFlags = [&shown](const TBytes& flags) { shown.push_back(flags); };
  const std::string path = World.Path("extras.sav");
  World.Save(path);  // the scenario has no tutorial flag
  {
    const TSavedFile saved(path);
    EXPECT_EQ(saved.Find("TutorialsData"), -1);
    EXPECT_EQ(saved.Find("ImageScreen"), -1);
    EXPECT_EQ(saved.Find("ImageMap"), -1);
    ASSERT_EQ(saved.Names.back(), "StatData");
    EXPECT_EQ(saved.Data.back(), TBytes({9, 8, 7, 6}));
  }
  ASSERT_TRUE(Load(path));
  // Without a TutorialsData table the load does not call the setter at all, not even with an empty
  // list.
  EXPECT_TRUE(shown.empty());

  // Set on the map in memory and not in the scenario file. The load below keeps the same scenario
  // without reading it again, so the mark is still there when the flags are handed back.
  World.Map->ScenarioHeader.Tutorial = 1;
  // 2 by 3 pixels of 32 bits take 2 * 3 * 4 = 24 bytes, which is also the element size expected
  // below.
  TSavePicture screen{2, 3, 32, TBytes(24, 5)};
  SaveGame_Write(Session(), u"x", path, u"Hero", nullptr, &screen, 1.0f);
  SaveGame_Finish();
  {
    const TSavedFile saved(path);
    const std::vector<std::string> tail(saved.Names.end() - 3, saved.Names.end());
    EXPECT_EQ(tail, std::vector<std::string>({"ImageScreen", "TutorialsData", "StatData"}));
    EXPECT_EQ(saved.Entries[size_t(saved.Find("ImageScreen"))].ElementSize, 24);
  }
  ASSERT_TRUE(Load(path)) << Engine_ErrorText();
  EXPECT_EQ(shown, std::vector<TBytes>({TBytes{1, 0, 1}}));
  // An empty list of flags writes no table, even in a tutorial scenario.
  Session().TutorialFlags = [] { return TBytes{}; };
  World.Save(path);
  EXPECT_EQ(TSavedFile(path).Find("TutorialsData"), -1);
}

TEST_F(SaveGame, DifficultyAndDateOriginFallBack) {
  struct TCase {
    int32_t Saved, Option, Loaded;
  };
  // A saved difficulty from 1 to 4 wins over the option. Otherwise the option is used if it is
  // valid, and 2 if it is not: saved 0 with option 3 gives 3, but saved 0 with option 7 gives 2.
  for (const TCase& c : {TCase{0, 3, 3}, TCase{0, 7, 2}, TCase{5, 0, 2}, TCase{4, 1, 4}, TCase{1, 3, 1}}) {
    SCOPED_TRACE(c.Saved * 10 + c.Option);
    Session().Context.Campaign_Difficulty = c.Saved;
    const int32_t origin = Session().State.GameStartMinute;
    // Zero is put into the state just for the save and then taken back, so the file holds no date
    // origin while the running game keeps its own. The load must then take the scenario's
    // StartDate.
    Session().State.GameStartMinute = 0;
    World.Save(World.Path("level.sav"));
    Session().State.GameStartMinute = origin;
    // Set after the save, since the option matters only when the save is loaded.
    Session().DifficultyOption = c.Option;
    ASSERT_TRUE(Load(World.Path("level.sav")));
    EXPECT_EQ(Session().Context.Campaign_Difficulty, c.Loaded);
    EXPECT_EQ(Session().State.GameStartMinute, World.Map->ScenarioHeader.StartDate);
  }
}

// The map scene's steps in the order a load calls them.
struct TSceneLog {
  std::vector<std::string> Calls;
  // The hooks capture this log by pointer, so it must stay alive and in place while the session
  // may call them.
  void Bind(TGameSession& session) {
    TGameSceneHooks& scene = session.Scene;
    // The old hook is copied before it is replaced. The test world's BuildTerrain does work that a
    // load relies on, so the new hook logs and then calls it; the other hooks only log.
    const std::function<void()> terrain = scene.BuildTerrain;
    scene.ClearArmies = [this] { Calls.push_back("ClearArmies"); };
    scene.ClearMap = [this] { Calls.push_back("ClearMap"); };
    scene.BuildTerrain = [this, terrain] {
      Calls.push_back("BuildTerrain");
      terrain();
    };
    scene.SetArmyCount = [this](int32_t n) { Calls.push_back("SetArmyCount " + std::to_string(n)); };
    scene.AddLandscape = [this] { Calls.push_back("AddLandscape"); };
    scene.AddArmies = [this] { Calls.push_back("AddArmies"); };
    scene.UpdateArmy = [this](int32_t a) { Calls.push_back("UpdateArmy " + std::to_string(a)); };
    scene.SortScene = [this] { Calls.push_back("SortScene"); };
  }
};

TEST_F(SaveGame, TheSameScenarioIsKeptAndTheSceneRefreshesItsArmies) {
  const std::string path = World.Path("same.sav");
  World.Save(path);
  TSceneLog log;
  log.Bind(Session());
  // ScenarioReads counts how often the scenario file is read; an unchanged count proves that the
  // map in memory was reused.
  const int32_t reads = World.ScenarioReads;
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(World.ScenarioReads, reads);
  EXPECT_FALSE(World.Map->ScenarioFileChanged);
  // The campaign's start may place armies it plans a path for on the way; the load then places
  // every army once more, in order, before sorting.
  const std::vector<std::string>& calls = log.Calls;
  // The checks below take the first 2 and the last 8 calls, so fewer than 10 would make them
  // overlap or run off the list.
  ASSERT_GE(calls.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
            std::vector<std::string>({"ClearArmies", "SetArmyCount 6"}));
  std::vector<std::string> last;
  // Armies 0 to 6 give seven calls, and SortScene makes the eighth.
  for (int32_t a = 0; a <= 6; ++a) last.push_back("UpdateArmy " + std::to_string(a));
  last.push_back("SortScene");
  EXPECT_EQ(std::vector<std::string>(calls.end() - 8, calls.end()), last);
  for (size_t i = 2; i + 8 < calls.size(); ++i) EXPECT_EQ(calls[i].rfind("UpdateArmy ", 0), 0u) << calls[i];
}

TEST_F(SaveGame, AnotherScenarioIsReadFromTheSavesFolderOrTheDefaultOne) {
  // Far lies in a mod's folder only; Valley in the default one.
  auto far = MakeScenario(3, 2);
  far->ScenarioTexts.Name = u"Far Hills";
  World.WriteScenario(*far, "Far", "Mods\\Extra\\");
  const std::string valleySave = World.Path("valley.sav");
  // The Valley save must be made before StartNew replaces the session's game with Far.
  World.Save(valleySave);
  World.StartNew("Far", "Mods\\Extra\\");
  const std::string farSave = World.Path("far.sav");
  World.Save(farSave);
  const TSavedFile saved(farSave);
  EXPECT_EQ(saved.Data[2], TBytes({'M', 'o', 'd', 's', '\\', 'E', 'x', 't', 'r', 'a', '\\', 13, 10}));
  EXPECT_TRUE(SaveGame_ScenarioExists(farSave, World.Program));
  EXPECT_TRUE(SaveGame_ScenarioExists(valleySave, World.Program));
  {
    // The form with one argument looks below Engine_ProgramFolder. That global is pointed at the
    // test world for one call and then put back.
    const std::string program = Engine_ProgramFolder;
    Engine_ProgramFolder = World.Program;
    EXPECT_TRUE(SaveGame_ScenarioExists(farSave));
    Engine_ProgramFolder = program;
  }

  TSceneLog log;
  log.Bind(Session());
  // As the map screen's does, the clear empties the map's item tables: the new map's must survive.
  Session().Scene.ClearMap = [&log, this] {
    log.Calls.push_back("ClearMap");
    World.Map->MapArmyCount = 0;
    World.Map->MapBuildingCount = 0;
  };
  int32_t reads = World.ScenarioReads;
  ASSERT_TRUE(Load(valleySave)) << Engine_ErrorText();
  EXPECT_EQ(World.Map->MapArmyCount, 6);
  EXPECT_EQ(World.ScenarioReads, reads + 1);
  EXPECT_EQ(World.Map->ScenarioBaseName, "valley");
  EXPECT_EQ(World.Map->ScenarioFolder, World.Path("Scenarios\\"));
  EXPECT_EQ(Session().ScenarioDataFolder, "\\");
  EXPECT_EQ(Session().State.ArmyCount, 6);
  // A changed scenario rebuilds the whole scene: the old armies and map are cleared before the
  // terrain is built, and the armies are added in one step instead of being updated one by one.
  EXPECT_EQ(log.Calls, std::vector<std::string>({"ClearArmies", "ClearMap", "BuildTerrain", "SetArmyCount 6",
                                                 "AddLandscape", "AddArmies", "SortScene"}));

  reads = World.ScenarioReads;
  ASSERT_TRUE(Load(farSave)) << Engine_ErrorText();
  EXPECT_EQ(World.ScenarioReads, reads + 1);
  EXPECT_EQ(World.Map->ScenarioTexts.Name, u"Far Hills");
  EXPECT_EQ(World.Map->ScenarioFolder, World.Path("Mods\\Extra\\Scenarios\\"));
  // The folder kept in the save becomes the session's data folder, so data is looked up in the mod
  // that the scenario came from.
  EXPECT_EQ(Session().ScenarioDataFolder, "Mods\\Extra\\");
  EXPECT_EQ(Session().State.ArmyCount, 3);
  World.Run(1);

  // With the scenario file deleted, an intact save is reported as having no scenario. A save that
  // does not exist gives the same answer.
  std::filesystem::remove(World.Root / "Mods" / "Extra" / "Scenarios" / "Far.Zvl");
  EXPECT_FALSE(SaveGame_ScenarioExists(farSave, World.Program));
  EXPECT_FALSE(SaveGame_ScenarioExists(World.Path("none.sav"), World.Program));
}

TEST_F(SaveGame, AScenarioThatGainedBuildingsGivesThemTheirInitialState) {
  const std::string path = World.Path("grown.sav");
  World.Save(path);
  // Valley gains two buildings while another scenario is played.
  auto grown = MakeScenario(6, 6);
  // Overwrites Valley's file with the larger scenario.
  World.WriteScenario(*grown, "Valley");
  auto other = MakeScenario(2, 1);
  World.WriteScenario(*other, "Other");
  // Another scenario has to be running, or the load would keep the old Valley from memory and not
  // see the new buildings.
  World.StartNew("Other");

  ASSERT_TRUE(Load(path)) << Engine_ErrorText();
  const TCampaignState& state = Session().State;
  ASSERT_EQ(state.BuildingCount, 6);
  ASSERT_EQ(state.BuildingStateTable.size(), 7u);
  // The table holds armies 0 to 6, then one entry for each building, so building b is at 6 + b.
  // The entries for the new buildings must be there although the save has none.
  ASSERT_EQ(state.ArmyTable.size(), 7u + 6u);
  for (const auto& row : state.BuildingRelationTable) EXPECT_EQ(row.size(), 7u);
  // Buildings 5 and 6 are unknown to the save: their owner comes from the scenario's Group, and
  // their item list is a single 0.
  for (int32_t b = 5; b <= 6; ++b) {
    EXPECT_EQ(state.BuildingStateTable[size_t(b)].OwnerFaction, grown->MapBuildings[size_t(b)].Group) << b;
    EXPECT_EQ(state.ArmyItemsTable[size_t(6 + b)], std::vector<int32_t>({0})) << b;
  }
  World.Run(1);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

// A save of another scenario is checked against that scenario once it is read, before it replaces
// the running one: a save whose tables do not fit it leaves the running game and its map alone.
TEST_F(SaveGame, ASaveThatDoesNotFitTheScenarioItNamesLeavesTheRunningOne) {
  const std::string path = World.Path("small.sav");
  // Keeping 3 entries means army 0 and two real armies, which is why the message below speaks of 2
  // armies.
  WriteChanged(World, path,
               [](auto& names, auto& entries, auto& data) { KeepArmies(names, entries, data, 3); });
  auto other = MakeScenario(2, 1);
  World.WriteScenario(*other, "Other");
  World.StartNew("Other");
  World.Run(1);
  TSceneLog log;
  log.Bind(Session());
  Engine_ClearErrorText();
  const uint64_t before = SavedTables_Hash(Session().Campaign);
  EXPECT_FALSE(Load(path));
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("small.sav"), std::string::npos) << errors;
  EXPECT_NE(errors.find("SAVE HOLDS 2 ARMIES, ITS SCENARIO 6"), std::string::npos) << errors;
  // The search starts at index 1 because the error text may begin with a line break; one further
  // on would mean a second message.
  EXPECT_EQ(errors.find('\n', 1), std::string::npos) << "more than one line: " << errors;
  EXPECT_EQ(Session().Map.ScenarioBaseName, "other");
  // Reading the other scenario must not touch the map in use: it still has Other's two armies, not
  // Valley's six.
  EXPECT_EQ(Session().Map.MapArmyCount, 2);
  EXPECT_EQ(SavedTables_Hash(Session().Campaign), before);
  EXPECT_TRUE(log.Calls.empty());
  Engine_ClearErrorText();
  // Playing on shows that the running game is still usable and not merely equal in its hash.
  World.Run(1);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

TEST_F(SaveGame, HostileSavesAreRefusedWholeWithOneErrorLine) {
  const std::string good = World.Path("good.sav");
  World.Save(good);
  const TBytes bytes = ReadFileBytes(World.Root / "good.sav");
  auto withHead = [this](const std::function<void(TSaveGameHead&)>& change) {
    // The change is captured by value. The argument is a temporary that is gone by the time the
    // case table calls the maker.
    return [this, change](const std::string& path) { ChangeHead(World, path, change); };
  };
  auto withBytes = [this, &bytes](const std::function<void(TBytes&)>& change) {
    return [this, &bytes, change](const std::string& path) {
      // Each case works on its own copy, so damage from one does not reach the next.
      TBytes changed = bytes;
      change(changed);
      // The path is in the engine's form, so only its file name is taken and joined to the world's
      // native root.
      WriteFileBytes(World.Root / ExtractName(path), changed);
    };
  };
  auto withFolder = [this](std::string folder) {
    return [this, folder](const std::string& path) {
      WriteChanged(World, path, [&folder](auto&, auto& entries, auto& data) {
        const std::string text = folder + "\r\n";
        // Index 2 is the GameScenarioFolder table. ElementSize must be set to the new length,
        // because WriteChanged divides by it to get the count.
        data[2].assign(text.begin(), text.end());
        entries[2].ElementSize = int32_t(text.size());
      });
    };
  };
  auto withTable = [this](std::string name, size_t size, size_t count) {
    return [this, name, size, count](const std::string& path) {
      WriteChanged(World, path, [&](auto& names, auto& entries, auto& data) {
        // Removes the table of this name if there is one, then appends a replacement filled with
        // zeros. It ends up last in the directory, so these cases also rely on tables being found
        // by name and not by position.
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == name) {
            names.erase(names.begin() + std::ptrdiff_t(i));
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            data.erase(data.begin() + std::ptrdiff_t(i));
          }
        TDatFileEntry entry;
        entry.ElementSize = int32_t(size);
        names.push_back(name);
        entries.push_back(entry);
        data.push_back(TBytes(size * count, 0));
      });
    };
  };
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
    // This is the answer expected from SaveGame_ScenarioExists, which looks at the head and the
    // folder only. A save can be refused for its other tables and still have its scenario found.
    bool ScenarioFound = false;  // the head and the folder are sound
    // The empty default matches any message, so such a case checks just that the file is named.
    const char* Reason = "";     // a part of the error line
  };
  const std::vector<TCase> cases = {
      {"missing", [](const std::string&) {}},
      {"truncated", withBytes([](TBytes& b) { b.resize(b.size() / 2); })},
      {"shorter than a container", withBytes([](TBytes& b) { b.resize(90); })},
      {"wrong magic", withBytes([](TBytes& b) { b[0] = 'X'; })},
      {"army count lies", withBytes([](TBytes& b) {
         // GameArmy is the fifth directory record: its element count.
         const size_t count = 15 + 4 * 85 + 77;
         // The count lies at byte 15 + 340 + 77 = 432. It now claims 5000 records where 7 are
         // stored.
         const int32_t lie = 5000;
         std::memcpy(&b[count], &lie, 4);
       }),
       true},
      {"name length lies", withHead([](TSaveGameHead& h) { h.HeroNameLength = 200; })},
      {"scenario name length lies", withHead([](TSaveGameHead& h) { h.ScenarioNameLength = 65; })},
      {"scenario name leaves its folder", withHead([](TSaveGameHead& h) {
         // The four characters are copied without an end mark, so the length has to be set as
         // well; otherwise the old length would keep part of "valley" behind them.
         std::memcpy(h.ScenarioName, "..\\x", 4);
         h.ScenarioNameLength = 4;
       })},
      {"hero type", withHead([](TSaveGameHead& h) { h.HeroType = 9; }), true},
      {"no head",
       [this](const std::string& path) {
         WriteChanged(World, path, [](auto& names, auto&, auto&) { names[0] = "GameHeap"; });
       }},
      {"folder outside", withFolder("..\\..\\")},
      // Only the program folder and a mod's folder hold scenarios, even when another has one.
      {"folder of no mod", withFolder("Other\\")},
      {"folder below a mod", withFolder("Mods\\Extra\\Other\\")},
      {"rooted folder", withFolder("\\Mods\\Extra\\")},
      {"garrison count does not fit its buildings",
       [this](const std::string& path) {
         WriteChanged(World, path, [](auto& names, auto& entries, auto& data) {
           // Drops the last garrison record, so three garrisons stand against four buildings.
           for (size_t i = 0; i < names.size(); ++i)
             if (names[i] == "GameGarrison") data[i].resize(data[i].size() - size_t(entries[i].ElementSize));
         });
       },
       true},
      {"scenario gone", withHead([](TSaveGameHead& h) {
         // A valid name with no scenario file behind it. It passes the name checks and fails at
         // the lookup, whose message must give the path.
         std::memcpy(h.ScenarioName, "gone", 4);
         h.ScenarioNameLength = 4;
       })},
      {"two armies under a scenario of six",
       [this](const std::string& path) {
         WriteChanged(World, path,
                      [](auto& names, auto& entries, auto& data) { KeepArmies(names, entries, data, 3); });
       },
       true, "SAVE HOLDS 2 ARMIES, ITS SCENARIO 6"},
      {"game clock at its largest", withHead([](TSaveGameHead& h) { h.GameClock = INT64_MAX; }), false,
       "GAME CLOCK OUT OF RANGE"},
      {"game clock below zero", withHead([](TSaveGameHead& h) { h.GameClock = -10000; }), false,
       "GAME CLOCK OUT OF RANGE"},
      {"scenario name with a NUL", withHead([](TSaveGameHead& h) {
         // Code that stops at the NUL would read "valley" and find a real scenario. The name has
         // to be judged by its stored length of 8, NUL included.
         std::memcpy(h.ScenarioName, "valley\0x", 8);
         h.ScenarioNameLength = 8;
       }),
       false, "SCENARIO NAME IS NO FILE NAME"},
      {"scenario name ending in a NUL", withHead([](TSaveGameHead& h) {
         std::memcpy(h.ScenarioName, "valley\0", 7);
         h.ScenarioNameLength = 7;
       }),
       false, "SCENARIO NAME IS NO FILE NAME"},
      {"save key leaves its folder", withHead([](TSaveGameHead& h) {
         std::memcpy(h.SaveKey, "..\\x", 4);
         h.SaveKeyLength = 4;
       }),
       false, "SAVE KEY IS NO FILE NAME"},
      {"head larger than its record", withTable("GameHead", 1 << 20, 1), false,
       "HEAD LARGER THAN ITS RECORD"},
      {"tutorial table of a megabyte", withTable("TutorialsData", 1 << 20, 1), true,
       "TABLE LARGER THAN ITS RECORDS CAN HOLD"},
      {"more items than the armies count", withTable("GameArmyItems", 4, 100000), true,
       "TABLE LARGER THAN ITS RECORDS CAN HOLD"},
      {"army records larger than ours", withTable("GameArmy", 4096, 7), true, "RECORD SIZE DOES NOT FIT"},
  };
  auto valley = MakeScenario(6, 4);
  // Puts a real scenario into both forbidden folders, so those cases are refused by the folder
  // rule and not because a file is missing.
  World.WriteScenario(*valley, "Valley", "Other\\");
  World.WriteScenario(*valley, "Valley", "Mods\\Extra\\Other\\");
  // Moves the game on from good.sav, so a load that took over tables from a damaged copy of it
  // would change the hash.
  World.Run(1);
  TSceneLog log;
  log.Bind(Session());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = World.Path("hostile.sav");
    // Deletes the file of the case before, or the "missing" case would find that one.
    std::filesystem::remove(World.Root / "hostile.sav");
    c.Make(path);
    Engine_ClearErrorText();
    log.Calls.clear();
    // Taken after the maker has run, because most makers save the running game first and the
    // comparison should cover the load alone.
    const uint64_t before = SavedTables_Hash(Session().Campaign);
    EXPECT_FALSE(Load(path));
    const std::string errors = Engine_ErrorText();
    EXPECT_NE(errors.find("hostile.sav"), std::string::npos) << errors;
    if (std::string(c.Name) == "scenario gone") {
      EXPECT_NE(errors.find("Scenarios\\gone.Zvl"), std::string::npos);
    }
    EXPECT_NE(errors.find(c.Reason), std::string::npos) << errors;
    // Names from the file go into the message, and two of the cases put a NUL into them; it must
    // not reach the error text.
    EXPECT_EQ(errors.find('\0'), std::string::npos);
    EXPECT_EQ(errors.find('\n', 1), std::string::npos) << "more than one line: " << errors;
    // Nothing of the running game or its scene is let go, not even for a missing scenario.
    EXPECT_EQ(SavedTables_Hash(Session().Campaign), before);
    EXPECT_TRUE(log.Calls.empty());
    EXPECT_EQ(Session().ScenarioDataFolder, "\\");
    EXPECT_EQ(SaveGame_ScenarioExists(path, World.Program), c.ScenarioFound);
  }
  Engine_ClearErrorText();
  // After all the refusals the same session still loads the good save, so no failed load has left
  // it stuck.
  EXPECT_TRUE(Load(good));
}

}  // namespace
