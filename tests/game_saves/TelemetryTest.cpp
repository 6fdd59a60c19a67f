// The testers' play record: each record's bytes at their offsets, the army snapshots, the runs
// appended one behind the other in the packed file, hostile and absent files, the stream in a
// save, and appends from two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/ZipFile.h"
#include "game/Saves/Telemetry.h"
#include "platform/System/FileSystem.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

using namespace game_saves;
using TBytes = std::vector<uint8_t>;

// Copies through memcpy because the fields sit at unaligned offsets such as 3 or 7. A read that
// would pass the end yields zero instead of failing, so a test expecting 0 has to check the
// record's size as well.
template <typename T>
T At(const TBytes& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The stream cut into its records by their length fields; a broken chain fails the test.
std::vector<TBytes> Records(const TBytes& stream) {
  // The two-byte length counts itself and the kind byte, so 3 is the smallest whole record.
  // Stopping at a smaller one also keeps a length of 0 from looping forever. A single byte left at
  // the end reads as length 0 and is reported as broken too.
  std::vector<TBytes> records;
  size_t at = 0;
  while (at < stream.size()) {
    const uint16_t length = At<uint16_t>(stream, at);
    if (length < 3 || at + length > stream.size()) {
      ADD_FAILURE() << "broken record at " << at;
      break;
    }
    records.emplace_back(stream.begin() + long(at), stream.begin() + long(at + length));
    at += length;
  }
  return records;
}

// The unpacked records of a file as the next run reads it.
TBytes Unpacked(const std::string& path) {
  // The bytes are copied out before Done ends the use of the file object, so the result does not
  // depend on its buffer.
  TZipFile file;
  file.Init();
  EXPECT_TRUE(file.Open(path, 0));
  TBytes data(file.Data(), file.Data() + file.DataSize);
  file.Done();
  return data;
}

// Every month counts as 32 days and every year as 12 such months from 1980: 46 * 384 + 11 * 32 +
// 14 = 18030 days, times 86400, plus 37815 seconds of the day.
constexpr int32_t kStamp = 1557829815;  // 14 December 2026, 10:30:15

// A world of Valley (6 armies, 4 buildings) with the recorder open on its own user folder.
struct Telemetry : ::testing::Test {
  TSaveWorld World{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::string UserFolder;
  std::filesystem::path FilePath;
  std::string TopWindow = "Map_Window";

  // The scenario has to be written before StartNew can use it. The clock, top window and save name
  // are replaced by fixed answers, so the expected bytes do not depend on when or where the test
  // runs. The recorder itself stays closed, because some tests first change the folder or the size
  // limit.
  void SetUp() override {
    Engine_ClearErrorText();
    auto scenario = MakeScenario(6, 4);
    World.WriteScenario(*scenario, "Valley");
    World.StartNew("Valley");
    std::filesystem::create_directories(World.Root / "User");
    UserFolder = World.Program + "User\\";
    FilePath = World.Root / "User" / BetaLog_FileName;
    TBetaLog& log = BetaLog();
    log.Now = [] { return TBetaLogTime{2026, 12, 14, 10, 30, 15}; };
    log.TopWindowName = [this] { return TopWindow; };
    log.SaveBase = [] { return std::u16string(u"Tester"); };
    // The recorder is one object shared by all tests, so a limit of 41 or 60 left by another test
    // must be cleared. Opening with 0 puts the default of 20 MiB in place.
    log.MaxBytes = 0;
  }
  // The top window hook captures this fixture, so it has to be removed before the fixture is
  // destroyed. Closing comes first, since a closed recorder keeps no further records.
  void TearDown() override {
    BetaLog_Close();
    TBetaLog& log = BetaLog();
    log.Now = nullptr;
    log.TopWindowName = nullptr;
    log.SaveBase = nullptr;
    Engine_ClearErrorText();
  }
  TGameSession& Session() { return *World.Session; }
  TCampaignState& State() { return Session().State; }
  void Open() { BetaLog_Open(Session(), UserFolder); }
  std::string FileName() const { return UserFolder + BetaLog_FileName; }

  // The hero's army as three units (places 1, 2, 4; place 3 empty, place 5 beyond the count)
  // and two items among empty inventory entries.
  void ShapeHero() {
    // Each value names its own source, so a field read from the wrong place or slot shows at once:
    // 203 is slot 3 of place 2, and 2003 is the default for that slot. Place 3 is empty only by
    // its type index of 0; its other fields are filled and must still stay out of a snapshot.
    TGameArmy& hero = State().ArmyTable[0];
    TArmyUnits& roster = State().ArmyUnitsTable[0];
    hero.UnitCount = 4;
    hero.Gold = 777;
    for (int32_t place = 1; place <= 5; ++place) {
      TUnit& unit = roster.Place(place);
      unit.TypeIndex = place == 3 ? 0 : place;
      for (int32_t s = 1; s <= UnitEquipSlots; ++s) unit.Equipment[s - 1] = 100 * place + s;
      for (int32_t s = 1; s <= 4; ++s) unit.DefaultEquipment[s - 1] = 1000 * place + s;
      unit.Health = int16_t(-place);
      unit.HireClass = int16_t(place);
      unit.UnpaidUpkeep = int16_t(-10 * place);
    }
    hero.ItemCount = 4;
    // Inventory entries count from 1, so index 0 is unused and an item count of 4 reaches the 9 at
    // the end. Of the four counted entries, the 0 and the -3 are empty, which leaves 7 and 9.
    State().ArmyItemsTable[0] = {0, 7, 0, -3, 9};
  }
};

TEST(TelemetryValues, StampsGameMinutesAndSaveKinds) {
  struct TStampCase {
    TBetaLogTime Time;
    int32_t Stamp;
  };
  // January 1 is day 1, not day 0, hence 86400 for the first case. January 31 is day 31 and
  // February 1 is day 33, because day 32 of the month count is skipped. The 2045 case is 24961
  // days or 2156630400 seconds, which becomes -2138336896 as a signed value.
  for (const TStampCase& c :
       {TStampCase{{1980, 1, 1, 0, 0, 0}, 86400}, TStampCase{{1980, 1, 31, 23, 59, 59}, 31 * 86400 + 86399},
        TStampCase{{1980, 2, 1, 0, 0, 0}, 33 * 86400}, TStampCase{{2026, 12, 14, 10, 30, 15}, kStamp},
        // past 2044 the 32-bit count wraps as the record keeps it
        TStampCase{{2045, 1, 1, 0, 0, 0}, int32_t(uint32_t(65 * 12 * 32 + 1) * 86400u)}})
    EXPECT_EQ(BetaLog_StampOf(c.Time), c.Stamp) << c.Time.Year << "-" << c.Time.Month << "-" << c.Time.Day;

  struct TMinutesCase {
    int64_t Clock;
    int32_t Minutes;
  };
  // A minute is 10000 clock units, and exact halves round to the even minute: 1.5 and 2.5 both
  // give 2, while 3.5 gives 4. One unit past the half, 25001, gives 3. A result too large for 32
  // bits stops at INT32_MAX instead of wrapping.
  for (const TMinutesCase& c :
       {TMinutesCase{15000, 2}, TMinutesCase{25000, 2}, TMinutesCase{35000, 4}, TMinutesCase{24999, 2},
        TMinutesCase{25001, 3}, TMinutesCase{-15000, -2}, TMinutesCase{-25000, -2}, TMinutesCase{-25001, -3},
        TMinutesCase{0, 0}, TMinutesCase{int64_t{1} << 60, INT32_MAX}})
    EXPECT_EQ(BetaLog_GameMinutesOf(c.Clock), c.Minutes) << c.Clock;

  struct TKindCase {
    std::u16string_view Title;
    uint8_t Kind;
  };
  // The quicksave mark wins when both marks are present. A title that begins with the save name
  // but has neither mark is kind 2. The name is compared with case, so the lower-case "tester"
  // falls to kind 3 despite its mark.
  for (const TKindCase& c :
       {TKindCase{u"Tester 001 (autosave) (quicksave)", 0}, TKindCase{u"Tester 002 (autosave)", 1},
        TKindCase{u"Tester (2026-12-14)", 2}, TKindCase{u"tester (QuickSave)", 3}, TKindCase{u"Other", 3}})
    EXPECT_EQ(BetaLog_SaveKind(c.Title, u"Tester"), c.Kind);
}

TEST_F(Telemetry, EachRecordHoldsItsFieldsAtTheirOffsets) {
  Open();
  // 3.5 minutes, rounded to the even 4.
  State().GameClock = 35000;  // 4 minutes
  ShapeHero();
  BetaLog_Settings(2, 500, 1000);
  BetaLog_GuiEvent("Options_Window", GUI_WND_SHOW);
  BetaLog_GuiEvent("Map_Window", GUI_WND_HIDE);
  BetaLog_GuiEvent("Map_Window", GUI_WND_ACTIVE);
  BetaLog_Record(BetaKind_Camera, 100.0f, -1.5f, 0.5236f);
  BetaLog_SessionStart();
  BetaLog_PlayerValue(3, BetaKind_BattleWait, 29);
  BetaLog_ArmyValue(5, 2, BetaKind_BattleAbility, 17);
  BetaLog_PlayerUnitAction(2, BetaLog_UpgradeValue, BetaKind_UnitUpgraded);
  BetaLog_UnitAction(0, 3, 4, BetaKind_UnitMovedToArmy);   // an empty place
  BetaLog_UnitAction(99, 1, 4, BetaKind_UnitMovedToArmy);  // no such army
  BetaLog_HeroSummary(0);
  const std::vector<TBytes> records = Records(BetaLog_StatData());
  ASSERT_EQ(records.size(), 12u);

  // One record holds three settings, each a character '1' to '3' followed by a four-byte value: 2
  // + 3 * (1 + 4) = 17 bytes, with 500 stored as F4 01 00 00.
  EXPECT_EQ(records[0], TBytes({0x11, 0x00, 0x31, 0x02, 0x00, 0x00, 0x00, 0x32, 0xF4, 0x01, 0x00, 0x00, 0x33,
                                0xE8, 0x03, 0x00, 0x00}));
  struct TWindowCase {
    size_t Record;
    uint8_t Kind;
    int32_t Code;
    std::string Name;
  };
  for (const TWindowCase& c :
       {TWindowCase{1, 11, GUI_WND_SHOW, "Options_Window"}, TWindowCase{2, 12, GUI_WND_HIDE, "Map_Window"},
        TWindowCase{3, 13, GUI_WND_ACTIVE, "Map_Window"}}) {
    const TBytes& r = records[c.Record];
    // The fixed part is 2 bytes of length, 1 of kind and 4 each for stamp, minutes and code, 15
    // together; the name and its closing zero follow. "Options_Window" has 14 letters, which makes
    // 30 bytes.
    ASSERT_EQ(r.size(), 16 + c.Name.size()) << c.Name;
    EXPECT_EQ(r[2], c.Kind);
    EXPECT_EQ(At<int32_t>(r, 3), kStamp);
    EXPECT_EQ(At<int32_t>(r, 7), 4);
    EXPECT_EQ(At<int32_t>(r, 11), c.Code);
    EXPECT_EQ(std::string(r.begin() + 15, r.end()), c.Name + '\0');
  }
  EXPECT_EQ(records[1].size(), 30u);

  const TBytes& camera = records[4];
  ASSERT_EQ(camera.size(), 15u);
  EXPECT_EQ(camera[2], 17);
  // Exact comparison is right for these floats, because their bits are copied and not calculated.
  EXPECT_EQ(At<float>(camera, 3), 100.0f);
  EXPECT_EQ(At<float>(camera, 7), -1.5f);
  EXPECT_EQ(At<float>(camera, 11), 0.5236f);

  const TBytes& scenario = records[5];
  EXPECT_EQ(scenario[2], 18);
  EXPECT_EQ(At<int32_t>(scenario, 3), kStamp);
  EXPECT_EQ(std::string(scenario.begin() + 7, scenario.end()), std::string("Saved Valley") + '\0');
  EXPECT_EQ(scenario.size(), 8u + 12u);

  struct TValueCase {
    size_t Record;
    uint8_t Kind;
    int32_t A, B, C;
  };
  // The two player calls name no army, and their records hold 0 in the first field. The unit
  // actions on the empty place and on army 99 are still written, with 0 as the middle value; the
  // army number is kept as given, even when no such army exists.
  for (const TValueCase& c :
       {TValueCase{6, 28, 0, 3, 29}, TValueCase{7, 52, 5, 2, 17}, TValueCase{8, 45, 0, 2, -1073741824},
        TValueCase{9, 48, 0, 0, 4}, TValueCase{10, 48, 99, 0, 4}}) {
    const TBytes& r = records[c.Record];
    ASSERT_EQ(r.size(), 15u) << c.Record;
    EXPECT_EQ(r[2], c.Kind) << c.Record;
    EXPECT_EQ(At<int32_t>(r, 3), c.A) << c.Record;
    EXPECT_EQ(At<int32_t>(r, 7), c.B) << c.Record;
    EXPECT_EQ(At<int32_t>(r, 11), c.C) << c.Record;
  }

  const TGameArmy& hero = State().ArmyTable[0];
  const TBytes& summary = records[11];
  ASSERT_EQ(At<uint16_t>(summary, 0), 15);
  EXPECT_EQ(summary[2], 10);
  EXPECT_EQ(At<int32_t>(summary, 3), 777);
  EXPECT_EQ(At<int32_t>(summary, 7), hero.RecruitLimit);
  // The last field is the net daily result, income less upkeep, and not either figure alone.
  EXPECT_EQ(At<int32_t>(summary, 11), hero.DailyIncome - hero.DailyUpkeep);
}

TEST_F(Telemetry, ItemRecordsTellTheBuildingWindowApart) {
  Open();
  struct TCase {
    std::string Top;
    uint8_t Action;
    int Kind;  // 0: nothing written
  };
  // With the building window on top, the kind is 4 higher than for the same action elsewhere, so
  // 35 becomes 39. The camp window counts as elsewhere. Action 3 has no kind and leaves the stream
  // unchanged.
  for (const TCase& c : {TCase{"Map_Window", 0, 35}, TCase{"Map_Window", 1, 36}, TCase{"Camp_Window", 2, 37},
                         TCase{"Building_Window", 0, 39}, TCase{"Building_Window", 1, 40},
                         TCase{"Building_Window", 2, 41}, TCase{"Map_Window", 3, 0}}) {
    // The hook reads this member at each call, so the change takes effect for the next record
    // without reopening.
    TopWindow = c.Top;
    const size_t before = BetaLog_StatData().size();
    BetaLog_ItemAction(-70000, c.Action);
    const TBytes stream = BetaLog_StatData();
    const TBytes record(stream.begin() + long(before), stream.end());
    if (c.Kind == 0) {
      EXPECT_TRUE(record.empty());
      continue;
    }
    // -70000 is FFFEEE90 in hexadecimal, stored lowest byte first. A value this large shows that
    // the item number keeps all four bytes.
    EXPECT_EQ(record, TBytes({7, 0, uint8_t(c.Kind), 0x90, 0xEE, 0xFE, 0xFF})) << c.Top << int(c.Action);
  }
}

TEST_F(Telemetry, ArmySnapshotsHoldTheCountedUnitsAndItems) {
  Open();
  ShapeHero();
  BetaLog_HeroInCamp();
  BetaLog_ArmySnapshot(-1, BetaKind_Army);  // no such army: an empty one
  State().ArmyTable[0].UnitCount = 0;
  State().ArmyTable[0].ItemCount = 0;
  BetaLog_HeroAfterBattle();
  // The unit's size is 91 although the army's unit count is now 0: the place is read directly,
  // without regard to the count.
  EXPECT_EQ(BetaLog_UnitStats(0, 1, true), 91);
  const size_t before = BetaLog_StatData().size();
  EXPECT_EQ(BetaLog_UnitStats(0, 1, true), 91);
  EXPECT_EQ(BetaLog_StatData().size(), before);  // size only writes nothing
  const std::vector<TBytes> records = Records(BetaLog_StatData());
  ASSERT_EQ(records.size(), 3u);

  const TBytes& s = records[0];
  // The fixed 15 bytes are the length, the kind, the unit count, the item count and the gold.
  // Items start behind the units, so their count lies at 7 + 3 * 91 = 280 and the gold in the last
  // four bytes.
  ASSERT_EQ(s.size(), 296u);  // 15 + 3 x 91 + 2 x 4
  EXPECT_EQ(s[2], 34);
  EXPECT_EQ(At<int32_t>(s, 3), 3);
  const int32_t places[3] = {1, 2, 4};
  for (size_t k = 0; k < 3; ++k) {
    // Each unit is a nested record with its own length and kind 1, and the units follow each other
    // without gaps for skipped places.
    const size_t u = 7 + 91 * k;
    const int32_t p = places[k];
    SCOPED_TRACE(p);
    EXPECT_EQ(At<uint16_t>(s, u), 91);
    EXPECT_EQ(s[u + 2], 1);
    EXPECT_EQ(At<int32_t>(s, u + 3), p);
    struct TField {
      size_t Offset;
      int32_t Value;
    };
    const int32_t e = 100 * p, d = 1000 * p;
    // The equipment is not stored in slot order: slots 5 to 8 come first, then 2, 1, 3, 4, and 2
    // comes before 1 among the defaults as well. Offset 47 holds 0 even though slot 11 was filled.
    // The 16-bit health, hire class and upkeep are widened to four bytes with their sign.
    for (const TField& f :
         {TField{7, e + 5},   TField{11, e + 6},  TField{15, e + 7},  TField{19, e + 8},  TField{23, e + 2},
          TField{27, e + 1},  TField{31, e + 3},  TField{35, e + 4},  TField{39, e + 9},  TField{43, e + 10},
          TField{47, 0},      TField{51, e + 12}, TField{55, e + 13}, TField{59, e + 14}, TField{63, d + 2},
          TField{67, d + 1},  TField{71, d + 3},  TField{75, d + 4},  TField{79, -p},     TField{83, p},
          TField{87, -10 * p}})
      EXPECT_EQ(At<int32_t>(s, u + f.Offset), f.Value) << "offset " << f.Offset;
  }
  EXPECT_EQ(At<int32_t>(s, 280), 2);
  EXPECT_EQ(At<int32_t>(s, 284), 7);
  EXPECT_EQ(At<int32_t>(s, 288), 9);
  EXPECT_EQ(At<int32_t>(s, 292), 777);

  EXPECT_EQ(records[1], TBytes({15, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // An army with no units and no items still carries its gold: 777 is 09 03 00 00.
  EXPECT_EQ(records[2], TBytes({15, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0x03, 0, 0}));
}

TEST_F(Telemetry, CompoundRecordsCarryTheirArmiesBehindThem) {
  Open();
  State().GameClock = 15000;  // 2 minutes
  ShapeHero();
  BetaLog_Event(12, false);
  BetaLog_Event(13, true);
  BetaLog_Battle(0, 3, 200);
  BetaLog_SaveGame(u"Tester 004 (autosave)", 1);
  const std::vector<TBytes> records = Records(BetaLog_StatData());
  std::vector<int> kinds;
  for (const TBytes& r : records) kinds.push_back(r[2]);
  // An event without the flag is a single record, 23. With the flag it is 24, followed by the
  // hero's summary and army. A battle is 25 with both armies behind it, and a save is 20 with the
  // hero's army.
  ASSERT_EQ(kinds, std::vector<int>({23, 24, 10, 2, 25, 2, 2, 20, 2}));

  EXPECT_EQ(At<int32_t>(records[0], 3), 12);
  EXPECT_EQ(At<int32_t>(records[0], 7), kStamp);
  EXPECT_EQ(At<int32_t>(records[0], 11), 2);
  EXPECT_EQ(At<int32_t>(records[1], 3), 13);
  EXPECT_EQ(records[3].size(), 296u);
  EXPECT_EQ(At<int32_t>(records[4], 3), kStamp);
  EXPECT_EQ(At<int32_t>(records[4], 7), 2);
  EXPECT_EQ(At<int32_t>(records[4], 11), 200);
  const TGameArmy& opponent = State().ArmyTable[3];
  // Gold ends a snapshot whatever its unit and item counts, so counting back from the end finds it
  // without knowing them. It shows that the second army behind the battle is the opponent's.
  EXPECT_EQ(At<int32_t>(records[6], records[6].size() - 4), opponent.Gold);
  const TBytes& load = records[7];
  ASSERT_EQ(load.size(), 10u + 12u);
  EXPECT_EQ(load[3], 1);  // the caller's flag
  EXPECT_EQ(load[4], 1);  // autosave
  EXPECT_EQ(At<int32_t>(load, 5), 2);
  EXPECT_EQ(std::string(load.begin() + 9, load.end()), std::string("Saved Valley") + '\0');
}

TEST_F(Telemetry, OverlongTextsAndInventoriesAreCutToFitTheLengthField) {
  Open();
  ShapeHero();
  // The length field holds at most 65535. With three units, 288 bytes are used before the items,
  // so (65535 - 288) / 4 leaves room for 16311 of the 20000 items and the record ends at 65532
  // bytes.
  State().ArmyTable[0].ItemCount = 20000;
  State().ArmyItemsTable[0].assign(20001, 5);
  World.Map->ScenarioTexts.Name = std::u16string(70000, u'n');
  BetaLog_GuiEvent(std::string(70000, 'w'), GUI_WND_SHOW);
  BetaLog_SessionStart();
  BetaLog_HeroInBuilding();
  BetaLog_Settings(1, 2, 3);
  const std::vector<TBytes> records = Records(BetaLog_StatData());
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].size(), 0xFFFFu);
  // The text is shortened, but its closing zero is kept.
  EXPECT_EQ(records[0].back(), 0);
  EXPECT_EQ(records[1].size(), 0xFFFFu);
  const TBytes& snapshot = records[2];
  const int32_t items = At<int32_t>(snapshot, 7 + 3 * 91);
  // The stored item count must be the number written, not the army's 20000, or a reader would run
  // past the record.
  EXPECT_EQ(snapshot.size(), size_t(15 + 3 * 91 + 4 * items));
  EXPECT_GT(snapshot.size(), 0xFFFFu - 4);
  // A record of normal size behind the cut ones shows that their lengths still lead to the next
  // record.
  EXPECT_EQ(records[3][2], '1');
}

TEST_F(Telemetry, RunsAppendBehindEachOtherInThePackedFile) {
  Open();
  EXPECT_TRUE(BetaLog_StatData().empty());  // no file yet
  BetaLog_Settings(1, 10, 20);
  BetaLog_Close();
  // A call on a closed recorder is dropped, not held for the next run; the second run's file has
  // no record of it.
  BetaLog_Settings(4, 0, 0);  // closed: kept nowhere
  EXPECT_TRUE(BetaLog_StatData().empty());
  TBytes packed;
  ASSERT_TRUE(Platform_ReadFile(FileName(), packed));
  ASSERT_GE(packed.size(), 12u);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "Tvpf");
  EXPECT_EQ(packed[6], 1);  // level 1

  Open();
  BetaLog_GuiEvent("MainMenu_Window", GUI_WND_SHOW);
  BetaLog_Close();
  const std::vector<TBytes> records = Records(Unpacked(FileName()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(At<int32_t>(records[0], 3), 1);
  EXPECT_EQ(records[1][2], 11);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

TEST_F(Telemetry, HostileFilesKeepTheirWholeRecordsAndTakeThisRunBehindThem) {
  // The stream is taken before closing, since it is empty afterwards. It holds two records of 17
  // bytes, and the cases below are damaged forms of it or of its packed file.
  TBytes good;
  Open();
  BetaLog_Settings(1, 10, 20);
  BetaLog_Settings(2, 30, 40);
  good = BetaLog_StatData();
  BetaLog_Close();
  TBytes packedGood;
  ASSERT_TRUE(Platform_ReadFile(FileName(), packedGood));
  const TBytes settings3 = {17, 0, '1', 3, 0, 0, 0, '2', 0, 0, 0, 0, '3', 0, 0, 0, 0};

  struct TCase {
    std::string Name;
    TBytes File;
    size_t WholeBytes;  // of the earlier records kept
  };
  TBytes cut = good;
  cut.resize(good.size() - 5);
  TBytes zeroLength = good;
  zeroLength.insert(zeroLength.end(), {0, 0, 9, 9, 9});
  TBytes damaged = packedGood;
  damaged.resize(damaged.size() - 3);
  TBytes lying = packedGood;
  // The unpacked size lies at bytes 8 to 11, lowest byte first, so setting the last of them to 7F
  // claims about 2 billion bytes.
  lying[8] = 0xFF;  // an unpacked size larger than any file
  lying[11] = 0x7F;
  // Raw streams are accepted as well as packed ones, and are kept up to the first broken record:
  // 34 - 5 = 29 bytes hold one whole record of 17, while the zero length behind 34 good bytes
  // costs only the tail. A packed file that fails to unpack keeps nothing, even if some of its
  // records might be intact.
  for (const TCase& c :
       {TCase{"raw, last record cut", cut, 17}, TCase{"raw, zero length", zeroLength, good.size()},
        TCase{"packed, cut short", damaged, 0}, TCase{"packed, size lies", lying, 0},
        TCase{"two bytes", {5, 0}, 0}, TCase{"absent", {}, 0}}) {
    SCOPED_TRACE(c.Name);
    // Closing in the previous case left a file behind, which would otherwise be read in the absent
    // case.
    std::filesystem::remove(FilePath);
    if (!c.File.empty()) {
      ASSERT_TRUE(Platform_WriteFileAtomic(FileName(), c.File.data(), c.File.size()));
    }
    Open();
    BetaLog_Settings(3, 0, 0);
    const TBytes stream = BetaLog_StatData();
    ASSERT_EQ(stream.size(), c.WholeBytes + settings3.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + long(c.WholeBytes), good.begin()));
    EXPECT_TRUE(std::equal(settings3.begin(), settings3.end(), stream.end() - 17));
    BetaLog_Close();
    // Whatever form the earlier file had, closing replaces it with a packed one that holds the
    // full stream.
    EXPECT_EQ(Unpacked(FileName()), stream);
    Engine_ClearErrorText();
  }
}

TEST_F(Telemetry, AMissingFolderCostsOnlyTheRecordsAndIsNotReported) {
  UserFolder = World.Program + "Gone\\";
  Open();
  BetaLog_Settings(1, 2, 3);
  EXPECT_EQ(BetaLog_StatData().size(), 17u);
  BetaLog_Close();
  EXPECT_FALSE(std::filesystem::exists(World.Root / "Gone"));
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

TEST_F(Telemetry, TheStreamNeverGrowsPastWhatANextRunCanRead) {
  // Two settings make 34 bytes, so a third would not fit, but an item record of 7 bytes fills the
  // limit exactly. Reaching the limit is allowed, and a dropped record does not shut out a smaller
  // one after it.
  BetaLog().MaxBytes = 41;
  Open();
  BetaLog_Settings(1, 2, 3);
  BetaLog_Settings(1, 2, 3);
  BetaLog_Settings(1, 2, 3);  // would make 51 bytes
  BetaLog_ItemAction(5, 0);   // 41
  BetaLog_ItemAction(5, 0);   // 48: dropped
  EXPECT_EQ(Records(BetaLog_StatData()).size(), 3u);
  EXPECT_EQ(BetaLog_StatData().size(), 41u);
}

TEST_F(Telemetry, EachRunOpensWithHalfTheRoomFreeDroppingTheOldestRecords) {
  Open();
  EXPECT_EQ(BetaLog().MaxBytes, int64_t{20} << 20);
  BetaLog_Close();
  std::filesystem::remove(FilePath);
  BetaLog().MaxBytes = 60;
  Open();
  // Three records make 51 bytes and the fourth would make 68, so the newest is refused while the
  // run lasts. Old records are removed only on opening.
  for (int32_t run = 1; run <= 4; ++run) BetaLog_Settings(run, 0, 0);  // the fourth is past 60
  ASSERT_EQ(Records(BetaLog_StatData()).size(), 3u);
  BetaLog_Close();
  Open();
  // 51 bytes are more than 30: the two oldest records go.
  const std::vector<TBytes> kept = Records(BetaLog_StatData());
  // Half of 60 is 30. Dropping one record leaves 34, still too much; dropping two leaves 17, so
  // only run 3 remains and there is room for run 5.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(At<int32_t>(kept[0], 3), 3);
  BetaLog_Settings(5, 0, 0);
  BetaLog_Close();
  EXPECT_EQ(Records(Unpacked(FileName())).size(), 2u);
}

TEST_F(Telemetry, SavesCarryTheStreamAndScenarioReadsAreRecorded) {
  Open();
  BetaLog_Settings(2, 500, 1000);
  ASSERT_TRUE(Map_ReadScenario(*World.Map, World.Path("Scenarios\\Valley.Zvl"), Session().Read))
      << Engine_ErrorText();
  // Taken before the save, so the comparison below shows that the save holds exactly the records
  // made up to that moment.
  const TBytes stream = BetaLog_StatData();
  const std::vector<TBytes> records = Records(stream);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][2], 18);

  const std::string path = World.Path("stat.sav");
  World.Save(path);
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(path)) << Engine_ErrorText();
  int32_t found = -1;
  for (int32_t i = 0; i < file.EntryCount(); ++i)
    if (file.Entry(i).NameText() == "StatData") found = i;
  ASSERT_GE(found, 0);
  TBytes saved;
  ASSERT_TRUE(file.ReadEntry(found, saved));
  file.Done();
  EXPECT_EQ(saved, stream);
}

TEST_F(Telemetry, AppendsFromTwoThreadsStayWholeRecords) {
  Open();
  auto many = [](int32_t kind) {
    // The kind is also passed as the first value, so each record can be checked against itself:
    // bytes mixed from two threads would break the length chain or make the two differ. The 4000
    // records of 15 bytes take 60000 bytes, far below the default limit, so none may be missing.
    for (int32_t k = 0; k < 2000; ++k) BetaLog_ArmyValue(kind, k, uint8_t(kind), k);
  };
  std::thread loader(many, 28);
  many(30);
  loader.join();
  const std::vector<TBytes> records = Records(BetaLog_StatData());
  ASSERT_EQ(records.size(), 4000u);
  for (const TBytes& r : records) ASSERT_EQ(At<int32_t>(r, 3), r[2]);
}

}  // namespace
