/*
 * Writes a campaign state into the tables of a save, reads it back and compares, then gives the
 * reader altered tables and the writer states that contradict themselves. MakeState fills the
 * records with repeatable noise but keeps the counts consistent, and BuildFile copies a good save
 * while changing one table. A refused read must leave state and variables as they were and add a
 * single error line naming the table. The last tests cover the state hash, which depends on
 * writing the same tables, and the scenario numbers copied in before saving.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "campaign/Campaign.h"
#include "campaign/CampaignDriver.h"
#include "campaign/CampaignState.h"
#include "campaign/SavedTables.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/MapTables.h"
#include "tests/support/TestSupport.h"

namespace {

// Every byte of the records, reserved ones included, from a simple sequence.
template <typename Record>
void Scramble(Record& record, uint32_t& seed) {
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof(Record); ++i) {
    // The seed is a reference, so the next record continues the sequence instead of starting again
    // with the same bytes. Bits 16 to 23 are taken because the lowest bits of such a generator
    // repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    bytes[i] = uint8_t(seed >> 16);
  }
}

// A state of armies 0..armies, garrisons of buildings 1..buildings and factions 0..groups.
std::unique_ptr<TCampaignState> MakeState(int32_t armies, int32_t buildings, int32_t groups) {
  auto state = std::make_unique<TCampaignState>();
  TCampaignState& s = *state;
  // The seed depends on the counts alone, so equal arguments build equal states: 3, 2 and 2 give
  // 322.
  uint32_t seed = uint32_t(armies * 100 + buildings * 10 + groups);
  s.ArmyCount = armies;
  s.BuildingCount = buildings;
  s.GroupCount = groups;
  // The tables are sized from the three counts, which therefore have to be set first.
  CampaignState_SizeTables(s);
  for (size_t a = 0; a < s.ArmyTable.size(); ++a) {
    Scramble(s.ArmyTable[a], seed);
    for (TUnit& unit : s.ArmyUnitsTable[a].Places) Scramble(unit, seed);
    const int32_t items = int32_t(a % 3);
    // Scrambling left noise in ItemCount, and the writer refuses a count that disagrees with the
    // items held, so it is set again here. The remainder gives 0, 1, 2, 0 and so on; army 2, for
    // example, holds 201 and -202.
    s.ArmyTable[a].ItemCount = items;
    for (int32_t i = 1; i <= items; ++i)
      s.ArmyItemsTable[a].push_back(int32_t(a * 100 + i) * (i % 2 ? 1 : -1));
  }
  for (auto& row : s.ArmyRelationTable)
    for (TArmyRelation& cell : row) Scramble(cell, seed);
  for (auto& row : s.BuildingRelationTable)
    for (TBuildingRelation& cell : row) Scramble(cell, seed);
  // Index 0 is a faction too, so two groups need a table of 3 by 3.
  s.FactionRelationTable.assign(size_t(groups + 1), std::vector<int32_t>(size_t(groups + 1)));
  for (auto& row : s.FactionRelationTable)
    for (int32_t& cell : row) Scramble(cell, seed);
  for (TGameBuilding& building : s.BuildingStateTable) Scramble(building, seed);
  s.StoryEventStates.resize(4);
  for (TStoryEventState& event : s.StoryEventStates) Scramble(event, seed);
  s.PointStates.resize(3);
  for (TPointState& point : s.PointStates) Scramble(point, seed);
  return state;
}

const std::vector<int32_t> Variables = {0, 5, -7, 123456};

void ExpectSameTables(const TCampaignState& read, const TCampaignState& written) {
  // The reader starts from a fresh state, so equal counts mean that it recovered them from the
  // file.
  EXPECT_EQ(read.ArmyCount, written.ArmyCount);
  EXPECT_EQ(read.BuildingCount, written.BuildingCount);
  EXPECT_EQ(read.GroupCount, written.GroupCount);
  EXPECT_TRUE(read.ArmyTable == written.ArmyTable);
  EXPECT_TRUE(read.ArmyUnitsTable == written.ArmyUnitsTable);
  EXPECT_EQ(read.ArmyItemsTable, written.ArmyItemsTable);
  EXPECT_TRUE(read.ArmyRelationTable == written.ArmyRelationTable);
  EXPECT_TRUE(read.BuildingRelationTable == written.BuildingRelationTable);
  EXPECT_EQ(read.FactionRelationTable, written.FactionRelationTable);
  EXPECT_TRUE(read.BuildingStateTable == written.BuildingStateTable);
  // Loaded event states wait in SavedEventStates, because they are matched to the scenario's
  // events by identifier when the scenario starts.
  EXPECT_TRUE(read.SavedEventStates == written.StoryEventStates);
  EXPECT_TRUE(read.PointStates == written.PointStates);
}

TEST(SavedTablesTest, EveryTableComesBackByteForByteThroughAFile) {
  TTestFolder folder("SavedTables");
  // The second shape has no army but the hero, and the second and third have no buildings, so
  // empty tables make the trip as well.
  for (auto [armies, buildings, groups] : {std::tuple{3, 2, 2}, std::tuple{0, 0, 0}, std::tuple{5, 0, 1}}) {
    const auto written = MakeState(armies, buildings, groups);
    TDatFile out;
    out.Init();
    ASSERT_TRUE(SavedTables_Write(out, *written, Variables));
    const std::string path = folder.File("game.sav");
    ASSERT_TRUE(out.Save(0x30, path));
    out.Done();

    TDatFile in;
    in.Init();
    ASSERT_TRUE(in.Open(path));
    // The tables lie in the file in the order and with the record sizes of a saved game.
    ASSERT_EQ(in.EntryCount(), int32_t(SavedTable_Names.size()));
    const int32_t sizes[] = {344, 320, 1712, 24, 24, 4, 4, 320, 1712, 4, 32, 4, 2};
    for (int32_t i = 0; i < in.EntryCount(); ++i) {
      EXPECT_EQ(in.Entry(i).NameText(), SavedTable_Names[size_t(i)]);
      if (in.Entry(i).ElementCount > 0) {
        EXPECT_EQ(in.Entry(i).ElementSize, sizes[i]) << i;
      }
    }
    // An army takes 15 unit records whether its places are used or not: three armies and the hero
    // make 60. Garrisons have no entry 0, so their table below holds one record per building.
    EXPECT_EQ(in.Entry(2).ElementCount, (armies + 1) * 15);
    EXPECT_EQ(in.Entry(7).ElementCount, buildings);

    auto read = std::make_unique<TCampaignState>();
    std::vector<int32_t> variables;
    ASSERT_TRUE(SavedTables_Read(in, *read, variables));
    ExpectSameTables(*read, *written);
    EXPECT_EQ(variables, Variables);
    in.Done();
  }
}

// The tables of a good save with one table replaced, left out or added.
struct TAltered {
  std::string name;
  std::string refused;  // the table the error line names
  int32_t size = 0;     // 0: leave the table out
  int32_t count = 0;
  std::function<void(std::vector<uint8_t>&)> bytes;  // the stored bytes; empty: count x size zeros
};

// Writes a good save in memory and copies it entry by entry, in the same order, into file,
// swapping or dropping the table that altered names. It initialises file itself, and the caller
// ends with Done. It returns void because the ASSERT macros need that; a failed one leaves only
// this helper, not the calling test.
void BuildFile(TDatFile& file, const TCampaignState& state, const TAltered& altered) {
  TDatFile good;
  good.Init();
  ASSERT_TRUE(SavedTables_Write(good, state, Variables));
  file.Init();
  for (int32_t i = 0; i < good.EntryCount(); ++i) {
    const std::string name = good.Entry(i).NameText();
    std::vector<uint8_t> data;
    ASSERT_TRUE(good.ReadEntry(i, data));
    if (name != altered.name) {
      file.WriteBlock(name, data.data(), good.Entry(i).ElementSize, good.Entry(i).ElementCount);
      continue;
    }
    // Size 0 drops the table, while a real size with count 0 still writes an empty one. The reader
    // has to refuse both for GameArmy.
    if (altered.size == 0) continue;
    data.assign(size_t(altered.size) * size_t(altered.count), 0);
    if (altered.bytes) altered.bytes(data);
    file.WriteBlock(name, data.data(), altered.size, altered.count);
  }
  good.Done();
}

TEST(SavedTablesTest, TablesThatDoNotFitAreRefusedAndTheStateIsLeftAlone) {
  const auto state = MakeState(3, 2, 2);
  // Builds an edit that puts one army's item count at byte 200 of its 320-byte record; for army 2
  // that is byte 840. The other counts stay zero, since the edit is applied to a zeroed table.
  auto setItemCount = [](int32_t army, int32_t count) {
    return
        [=](std::vector<uint8_t>& bytes) { std::memcpy(bytes.data() + size_t(army) * 320 + 200, &count, 4); };
  };
  // The good save has 4 armies with the hero and 3 building rows with row 0. That makes 60 unit
  // records, 16 army relations and 4 x 3 = 12 building relations, so 59, 15 and 13 do not fit. The
  // armies hold 0, 1, 2 and 0 items, so 3 are stored against the 5 that one case claims. 257 x 257
  // is a square and is refused for its size.
  const TAltered cases[] = {
      {"GameArmy", "GameArmy", 0, 0, {}},      // missing
      {"GameArmy", "GameArmy", 320, 0, {}},    // no hero
      {"GameArmy", "GameArmy", 400, 4, {}},    // larger records than ours
      {"GameArmy", "GameArmy", 320, 252, {}},  // more armies than a scenario holds
      {"GameArmy", "GameArmyItems", 320, 4, setItemCount(1, -1)},
      {"GameArmy", "GameArmyItems", 320, 4, setItemCount(2, 70000)},
      {"GameArmy", "GameArmyItems", 320, 4, setItemCount(3, 5)},  // the items table holds fewer
      {"GameGarrison", "GameGarrison", 320, 1501, {}},
      {"GameBuilding", "GameBuilding", 344, 2, {}},  // B + 1 = 3
      {"GameArmyUnits", "GameArmyUnits", 1712, 59, {}},
      {"GameArmyMove", "GameArmyMove", 24, 15, {}},
      {"GameArmyTarget", "GameArmyTarget", 24, 13, {}},
      {"GameArmyTarget", "GameArmyTarget", 25, 12, {}},
      {"GameDiplomacy", "GameDiplomacy", 4, 8, {}},  // not a square
      {"GameDiplomacy", "GameDiplomacy", 4, 257 * 257, {}},
      {"GameArmyItems", "GameArmyItems", 4, 2, {}},
      {"GameGarrisonItems", "GameGarrisonItems", 4, 9, {}},
      {"GamePoint", "GamePoint", 2, 252, {}},
      {"GameEvent", "GameEvent", 40, 4, {}},
  };
  for (const TAltered& c : cases) {
    TDatFile file;
    BuildFile(file, *state, c);
    // The running state has other counts than the file, so even a partly applied read would show
    // in the comparison.
    auto running = MakeState(1, 1, 1);
    const TCampaignState before = *running;
    std::vector<int32_t> variables = {42};
    Engine_ClearErrorText();
    EXPECT_FALSE(SavedTables_Read(file, *running, variables)) << c.name << " " << c.size << " x " << c.count;
    EXPECT_TRUE(*running == before) << c.name;
    EXPECT_EQ(variables, std::vector<int32_t>{42});
    const std::string errors = Engine_ErrorText();
    EXPECT_NE(errors.find("SavedTables_Read(" + c.refused + ")"), std::string::npos) << errors;
    // The inner search finds the first error line and the outer one starts just behind it, so this
    // holds only if there is no second line.
    EXPECT_EQ(errors.find("SavedTables_Read", errors.find("SavedTables_Read") + 1), std::string::npos)
        << errors;
    file.Done();
  }
  Engine_ClearErrorText();
}

TEST(SavedTablesTest, SmallerRecordsFillTheStartOfZeroedRecords) {
  const auto state = MakeState(1, 0, 0);
  TDatFile file;
  // Two records, for the hero and army 1, each cut to 300 bytes. The item count at byte 200 is
  // still inside the cut, so the items table keeps matching.
  BuildFile(file, *state, {"GameArmy", "GameArmy", 300, 2, [&](std::vector<uint8_t>& bytes) {
                             for (size_t a = 0; a < 2; ++a)
                               std::memcpy(bytes.data() + a * 300, &state->ArmyTable[a], 300);
                           }});
  auto read = std::make_unique<TCampaignState>();
  std::vector<int32_t> variables;
  ASSERT_TRUE(SavedTables_Read(file, *read, variables));
  for (size_t a = 0; a < 2; ++a) {
    TGameArmy expected = state->ArmyTable[a];
    // Records have 320 bytes and the file gave 300, so the last 20 must read as zero.
    std::memset(reinterpret_cast<uint8_t*>(&expected) + 300, 0, 20);
    EXPECT_TRUE(read->ArmyTable[a] == expected);
  }
  file.Done();
}

TEST(SavedTablesTest, StateWithoutFactionsComesBackWithout) {
  auto state = MakeState(1, 1, 0);
  state->FactionRelationTable.clear();
  TDatFile file;
  file.Init();
  ASSERT_TRUE(SavedTables_Write(file, *state, Variables));
  auto read = std::make_unique<TCampaignState>();
  std::vector<int32_t> variables;
  ASSERT_TRUE(SavedTables_Read(file, *read, variables));
  EXPECT_TRUE(read->FactionRelationTable.empty());
  EXPECT_EQ(read->GroupCount, 0);
  file.Done();
}

TEST(SavedTablesTest, AbsentRelationTablesComeBackZeroedAtTheirSize) {
  const auto state = MakeState(2, 1, 1);
  TDatFile file;
  BuildFile(file, *state, {"GameArmyMove", "GameArmyMove", 0, 0, {}});
  auto read = std::make_unique<TCampaignState>();
  std::vector<int32_t> variables;
  ASSERT_TRUE(SavedTables_Read(file, *read, variables));
  // Unlike the army table, a relation table may be absent. Its size then follows from the other
  // tables: the hero and two armies give 3 by 3.
  ASSERT_EQ(read->ArmyRelationTable.size(), 3u);
  for (const auto& row : read->ArmyRelationTable) {
    ASSERT_EQ(row.size(), 3u);
    for (const TArmyRelation& cell : row) EXPECT_TRUE(cell == TArmyRelation{});
  }
  EXPECT_TRUE(read->BuildingRelationTable == state->BuildingRelationTable);
  file.Done();
}

TEST(SavedTablesTest, WriterRefusesStatesThatBreakTheirCountsOrATableWrittenTwice) {
  auto state = MakeState(2, 1, 0);
  // Army 1 holds one item, so a count of 9 contradicts its inventory.
  state->ArmyTable[1].ItemCount = 9;
  TDatFile file;
  file.Init();
  Engine_ClearErrorText();
  EXPECT_FALSE(SavedTables_Write(file, *state, Variables));
  // The refusal comes before anything is written, which is why the same file can take the
  // corrected state below.
  EXPECT_EQ(file.EntryCount(), 0);
  state->ArmyTable[1].ItemCount = 1;
  EXPECT_TRUE(SavedTables_Write(file, *state, Variables));
  // The first write already put these table names into the file, and a name may be written only
  // once.
  EXPECT_FALSE(SavedTables_Write(file, *state, Variables));
  EXPECT_NE(Engine_ErrorText().find("TABLE ALREADY WRITTEN"), std::string::npos);
  Engine_ClearErrorText();
  file.Done();
}

// The golden runs pin this hash: tables that cannot be written must stop the run, not hash as
// an empty file.
TEST(SavedTablesTest, TheStateHashFailsLoudlyWhenItsTablesCannotBeWritten) {
  auto state = MakeState(2, 1, 0);
  auto context = std::make_unique<TGameContext>();
  auto map = std::make_unique<TMapState>();
  const TMainAIOptions rules{};
  const TCampaignHooks hooks{};
  // The campaign refers to the state and does not copy it, so the changes to ItemCount below reach
  // the next hash.
  const TCampaign campaign{*state, *context, rules, *map, hooks};
  const uint64_t hash = SavedTables_Hash(campaign);
  EXPECT_EQ(SavedTables_Hash(campaign), hash);
  state->ArmyTable[1].ItemCount = 9;  // more items than its inventory holds
  Engine_ClearErrorText();
  EXPECT_THROW(SavedTables_Hash(campaign), std::runtime_error);
  Engine_ClearErrorText();
  state->ArmyTable[1].ItemCount = 1;
  // With the count restored the hash is the old one, so the failed attempt left nothing behind.
  EXPECT_EQ(SavedTables_Hash(campaign), hash);
}

TEST(SavedTablesTest, CopiesOfTheScenarioNumbersAreRefreshedBeforeSaving) {
  auto state = MakeState(2, 2, 0);
  auto scenario = std::make_unique<TMapScenario>();
  scenario->MapBuildings[2].UID = 77;
  scenario->MapArmies[1].UID = 88;
  // MakeState gives four event states, and the scenario's events are sized to match so that index
  // 3 exists in both.
  scenario->StoryEvents.resize(4);
  scenario->StoryEvents[3].UID = 99;
  SavedTables_RefreshCopies(*state, *scenario);
  EXPECT_EQ(state->BuildingStateTable[2].ScenarioValue392, 77);
  EXPECT_EQ(state->ArmyTable[1].ScenarioValue192, 88);
  EXPECT_EQ(state->StoryEventStates[3].Identifier, 99);
}

}  // namespace
