// The decision log's replayer over small hand-written logs of the sample world: a start, steps and
// an event answered. A dropped or reordered action gives another state, an unknown one stops the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "battle/BattleSides.h"
#include "campaign/PathGrid.h"
#include "game/Camp/CampModel.h"
#include "game/Map/MapPassability.h"
#include "game/Widgets/ItemActions.h"
#include "landscape/Surface.h"
#include "tests/game/DecisionReplay.h"

namespace {

// A start of "Sample" with the knight at difficulty 2 from a fixed generator state.
constexpr char kStart[] = "start 0 20261214 50000 50000 1 2 0 0 sample\n";

// A log written line by line against a replay of itself, so that each line carries the clock
// the game would have had there.
struct TLogWriter {
  decision_replay::TReplay Probe;
  std::string Text;

  void Add(const std::string& verb, const std::string& words) {
    TDecisionLine line;
    line.Verb = verb;
    line.Clock = Probe.Session ? Probe.Session->State.GameClock : 0;
    std::string error;
    std::vector<TDecisionLine> parsed;
    const std::string text = verb + " " + std::to_string(line.Clock) + " " + words + "\n";
    ASSERT_TRUE(DecisionLog_Parse(text, parsed, error)) << error;
    ASSERT_TRUE(Probe.Run(parsed)) << Probe.Error;
    Text += text;
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Add("step", "100000 0");
  }
  const TGameArmy& Hero() { return Probe.Session->State.ArmyTable[0]; }
};

// The start and a few steps; the story's "Smoke over Millbrook" (UID 2) started and answered by
// its first choice, as the map's event window does it.
std::string Started(std::string& answer) {
  TLogWriter log;
  log.Add("start", "20261214 50000 50000 1 2 0 0 sample");
  log.Steps(3);
  const TMapState& map = log.Probe.Session->Map;
  int32_t event = 0;
  for (int32_t e = 1; e <= map.StoryEventCount && size_t(e) < map.StoryEvents.size(); ++e)
    if (map.StoryEvents[size_t(e)].UID == 2) event = e;
  EXPECT_GT(event, 0);
  const std::string e = std::to_string(event);
  answer = "eventstart 0 " + e + "\nanswer 0 " + e + " 0\nmapresults 0\n";
  return log.Text;
}

std::string Steps(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "step 0 100000 0\n";
  return lines;
}

struct TOutcome {
  std::string Hash;
  int32_t Fired = 0;  // the times the story's events ran
};

// The log with each step's clock set from the replay itself; the outcome at its end.
TOutcome Replay(const std::string& log) {
  std::vector<TDecisionLine> lines;
  std::string error;
  EXPECT_TRUE(DecisionLog_Parse(log, lines, error)) << error;
  decision_replay::TReplay replay;
  for (TDecisionLine& line : lines) {
    if (line.Verb == "step") line.Clock = replay.Session ? replay.Session->State.GameClock : 0;
    if (!replay.Run(std::vector<TDecisionLine>{line})) {
      ADD_FAILURE() << replay.Error;
      return {};
    }
  }
  if (!replay.Session) return {};
  TOutcome outcome{replay.Hash()};
  for (const auto& state : replay.Session->State.StoryEventStates) outcome.Fired += state.FireCount;
  return outcome;
}

TEST(DecisionReplay, AnAnswerChangesTheStateOnlyWhereItStandsInTheLog) {
  std::string answer;
  const std::string start = Started(answer);
  const std::string answered = start + answer + Steps(24);
  const TOutcome played = Replay(answered);
  // The same log twice: the same state.
  EXPECT_EQ(played.Hash, Replay(answered).Hash);
  const TOutcome none = Replay(start + Steps(24));
  const TOutcome late = Replay(start + Steps(24) + answer);
  // The answer ran the event.
  EXPECT_GT(played.Fired, none.Fired);
  // Dropped, or run after the steps instead of before them: another state.
  EXPECT_NE(played.Hash, none.Hash);
  EXPECT_NE(played.Hash, late.Hash);
}

// The armies that started a turn at the start show it turned as far as the logged milliseconds
// say: the same milliseconds give the same state, others another.
TEST(DecisionReplay, TurnsFollowTheLoggedMilliseconds) {
  const std::string start = "ms 0 1000\n" + std::string(kStart);
  const std::string at = start + "ms 0 1100\n" + Steps(1);
  const TOutcome played = Replay(at);
  EXPECT_EQ(played.Hash, Replay(at).Hash);
  EXPECT_NE(played.Hash, Replay(start + "ms 0 1300\n" + Steps(1)).Hash);
}

TEST(DecisionReplay, MarkersKeepTheGamesHashBesideTheReplays) {
  decision_replay::TReplay replay;
  ASSERT_TRUE(replay.Run(std::string(kStart) + "save 0 12345 somewhere.sav\n")) << replay.Error;
  ASSERT_EQ(replay.Marks.size(), 1u);
  EXPECT_EQ(replay.Marks[0].Verb, "save");
  EXPECT_EQ(replay.Marks[0].Logged, "12345");
  EXPECT_EQ(replay.Marks[0].Replayed, replay.Hash());
  // As the game's save, the marker's tables hold the scenario's building numbers.
  const TCampaignState& state = replay.Session->State;
  ASSERT_GE(state.BuildingCount, 1);
  for (int32_t b = 1; b <= state.BuildingCount; ++b)
    EXPECT_EQ(state.BuildingStateTable[size_t(b)].ScenarioValue392, replay.Map->MapBuildings[size_t(b)].UID)
        << b;
}

// A log's outcome is pinned, so every build that runs this (plain, address sanitizer) must reach
// the same state from it: a float or an order that differs between builds moves the hash.
TEST(DecisionReplay, TheSameLogGivesThePinnedStateInEveryBuild) {
  std::string answer;
  const std::string log = Started(answer) + answer + Steps(24);
  const TOutcome played = Replay(log);
  // Pinned from the plain build; moved only by a change to the rules, the world or the replay.
  EXPECT_EQ(played.Hash, "8004227676176213488");
  EXPECT_GT(played.Fired, 0);
}

// The replay stands the armies where the game's map stands them: on a bridge's deck (read from the
// model file the game's scene draws) where the bridge covers the vertex, on the ground elsewhere.
TEST(DecisionReplay, ArmiesStandOnTheBridgesDeckAsInTheGame) {
  decision_replay::TReplay replay;
  ASSERT_TRUE(replay.Run(kStart)) << replay.Error;
  TMapState& map = *replay.Map;
  int32_t bridge = 0;
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b)
    if (map.MapBuildings[size_t(b)].Category == BRIDGE_CATEGORY) bridge = b;
  ASSERT_GT(bridge, 0) << "Sample has a bridge";
  const TMapBuilding& record = map.MapBuildings[size_t(bridge)];
  const int32_t x = int32_t(std::lrint(record.X)), z = int32_t(std::lrint(record.Z));
  const auto& place = replay.Session->Strategic.Services.Land_PointOnSurface;
  ASSERT_TRUE(place);
  const float ground = SetXYpointToLandscape(map, Vec3_Make(float(x), 0, float(z)), true).y;
  float uncovered[3] = {float(x), 50, float(z)};
  place(uncovered);
  EXPECT_FLOAT_EQ(uncovered[1], ground);
  map.MapVertices(x, z).CoveringBuilding = uint16_t(bridge);
  float covered[3] = {float(x), 0, float(z)};
  place(covered);
  EXPECT_GT(covered[1], ground + 0.5f);
  EXPECT_GT(covered[1], float(map.MapVertices(x, z).WaterHeight)) << "the deck is above the river";
}

// A grid file written beside the test's temporary folder.
std::string GridFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / ("replay-" + name + ".grid");
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(DecisionReplay, ALoggedGridStandsForThePassWithTheBuildings) {
  decision_replay::TReplay started;
  ASSERT_TRUE(started.Run(kStart)) << started.Error;
  const std::string bytes = MapPassability_GridBytes(*started.Map);
  ASSERT_EQ(bytes.size(), MapPassability_GridSize(Land_MapSide(*started.Map)));
  // The vertex the hero stands on, blocked in the file (no move cost either, so that an event point
  // round it does not open it again): the path grid has it blocked after the line.
  const TGameArmy& hero = started.Session->State.ArmyTable[0];
  const int32_t x = int32_t(std::lrint(hero.Position[0])), z = int32_t(std::lrint(hero.Position[2]));
  const uint32_t cell = MapPoint_Pack(x, z);
  ASSERT_NE(PathMap_GetCell(started.Session->State, cell), 0);
  const int32_t n = Land_MapSide(*started.Map);
  std::string blocked = bytes;
  const size_t at = 8 + (size_t(x) * size_t(n + 1) + size_t(z)) * MapPassability_GridVertexBytes;
  blocked[at] = blocked[at + 1] = blocked[at + 2] = 0;
  decision_replay::TReplay replay;
  ASSERT_TRUE(replay.Run(std::string(kStart) + "grid 0 " + GridFile("blocked", blocked) + "\n"))
      << replay.Error;
  EXPECT_EQ(PathMap_GetCell(replay.Session->State, cell), 0);
  EXPECT_EQ(replay.Map->MapVertices(x, z).PassabilityCopy, 0);

  // A file that does not fit the map is refused: short, long, of another side, not a grid, missing.
  std::string otherSide = bytes;
  otherSide[4] = char(uint8_t(otherSide[4]) ^ 1);
  std::string notGrid = bytes;
  notGrid[0] = 'X';
  for (const auto& [name, file] :
       {std::pair{"short", GridFile("short", bytes.substr(0, bytes.size() - 1))},
        std::pair{"long", GridFile("long", bytes + '\0')}, std::pair{"side", GridFile("side", otherSide)},
        std::pair{"magic", GridFile("magic", notGrid)},
        std::pair{"missing", GridFile("missing", "") + ".none"}}) {
    decision_replay::TReplay refused;
    EXPECT_FALSE(refused.Run(std::string(kStart) + "grid 0 " + file + "\n")) << name;
    EXPECT_NE(refused.Error.find("grid"), std::string::npos) << name << ": " << refused.Error;
  }
}

// Sample's bandits, prepared for the field as the loading screen prepares them, beaten by the hero:
// the logged sides put the result on the campaign. A file not of two sides, or an assault's end,
// is refused.
TEST(DecisionReplay, ALoggedBattleEndBeatsTheLoser) {
  constexpr int32_t kBandits = 10;
  decision_replay::TReplay started;
  ASSERT_TRUE(started.Run(kStart)) << started.Error;
  const auto sides = std::make_unique<TBattleArmy[]>(2);
  Battle_PrepareSide(started.Session->Campaign, *started.Rules, HeroArmy, false, sides[0]);
  Battle_PrepareSide(started.Session->Campaign, *started.Rules, kBandits, true, sides[1]);
  sides[0].Outcome = 0;
  sides[1].Outcome = 3;
  const std::string bytes(reinterpret_cast<const char*>(sides.get()), 2 * sizeof(TBattleArmy));
  const std::string line = "battle 0 " + std::to_string(kBandits) + " 1 ";
  decision_replay::TReplay replay;
  ASSERT_TRUE(replay.Run(std::string(kStart) + line + "0 " + GridFile("battle", bytes) + "\n"))
      << replay.Error;
  const TGameArmy& bandits = replay.Session->State.ArmyTable[kBandits];
  EXPECT_EQ(+bandits.Defeated, 1);
  EXPECT_EQ(bandits.Victor, HeroArmy);
  EXPECT_EQ(started.Session->State.ArmyTable[kBandits].Defeated, 0);

  for (const std::string& words :
       {"0 " + GridFile("half", bytes.substr(0, sizeof(TBattleArmy))), "1 " + GridFile("assault", bytes),
        "0 " + GridFile("none", "") + ".none"}) {
    decision_replay::TReplay refused;
    EXPECT_FALSE(refused.Run(std::string(kStart) + line + words + "\n")) << words;
    EXPECT_NE(refused.Error.find("battle"), std::string::npos) << words << ": " << refused.Error;
  }
}

// The roster place of the hero's army whose unit's line leads on to the type; 0 when none.
int32_t PlaceLeadingTo(const decision_replay::TReplay& replay, int32_t type) {
  for (int32_t p = 2; p <= RosterPlaces; ++p)
    if (const TUnit* unit = replay.Session->Units.Place(HeroArmy, p))
      if (unit->TypeIndex != 0 && std::count(std::begin(unit->NextUnit), std::end(unit->NextUnit), type) > 0)
        return p;
  return 0;
}

// What the console, the victory and the camp change, each logged line replayed on its own after the
// start (a first step at the start's clock where one is needed): the state is another than the
// start's and the change is the one the line names.
TEST(DecisionReplay, TheConsolesAndTheCampsLinesChangeWhatTheyName) {
  constexpr int32_t kSpearman = 8;  // the rules' unit type a militia man's tree leads to first
  decision_replay::TReplay started;
  ASSERT_TRUE(started.Run(kStart)) << started.Error;
  const int32_t militia = PlaceLeadingTo(started, kSpearman);
  ASSERT_GT(militia, 0);
  const TUnit hero = *started.Session->Units.Place(HeroArmy, 1);
  // A rider of Sample's second army, whose horse the camp's switch takes or leaves.
  constexpr int32_t kRiders = 2, kRider = 2;
  const TUnit rider = *started.Session->Units.Place(kRiders, kRider);
  ASSERT_NE(rider.Equipment[12], 0);
  const std::string m = std::to_string(militia);
  const std::string experience = "addexp 0 0 " + m + " 400\n";
  const std::string levelUp = experience + "levelup 0 " + m + " " + std::to_string(kSpearman) + "\n";
  decision_replay::TReplay experienced;
  ASSERT_TRUE(experienced.Run(kStart + experience)) << experienced.Error;
  using TCheck = std::function<void(const TGameSession&)>;
  const auto unitAt = [](const TGameSession& game, int32_t place) {
    return *game.Units.Place(HeroArmy, place);
  };
  const std::vector<std::pair<std::string, TCheck>> cases = {
      {"addgold 0 0 750\n",
       [&](const TGameSession& game) {
         EXPECT_EQ(game.State.ArmyTable[0].Gold, started.Session->State.ArmyTable[0].Gold + 750);
       }},
      {experience,
       [&](const TGameSession& game) {
         EXPECT_GT(unitAt(game, militia).PendingUpgrades, unitAt(*started.Session, militia).PendingUpgrades);
         EXPECT_EQ(unitAt(game, 1).ExperienceLevel, hero.ExperienceLevel) << "only the place named";
       }},
      // Every place of the army counted by the first step.
      {"step 5400000 100000 0\naddexp 0 0 0 400\n",
       [&](const TGameSession& game) {
         // A level-up takes its experience: the levels show what was added.
         EXPECT_GT(unitAt(game, militia).ExperienceLevel, unitAt(*started.Session, militia).ExperienceLevel);
         EXPECT_GT(unitAt(game, 1).ExperienceLevel, hero.ExperienceLevel) << "every place";
       }},
      // The victory's Continue: the levels the experience brought count as seen.
      {experience + "levelsseen 0\n",
       [&](const TGameSession& game) {
         EXPECT_EQ(unitAt(*experienced.Session, militia).NewLevelUnseen, 1);
         for (const TUnit& unit : game.State.ArmyUnitsTable[HeroArmy].Places)
           EXPECT_EQ(unit.NewLevelUnseen, 0);
       }},
      {"setlevel 0 4\n", [](const TGameSession& game) { EXPECT_EQ(game.Context.Campaign_Difficulty, 4); }},
      {levelUp,
       [&](const TGameSession& game) {
         EXPECT_EQ(unitAt(game, militia).TypeIndex, kSpearman);
         EXPECT_EQ(unitAt(game, militia).PendingUpgrades + 1,
                   unitAt(*experienced.Session, militia).PendingUpgrades);
       }},
      {"takehorse 0 2 2\n",
       [&](const TGameSession& game) {
         EXPECT_NE(Unit_IsMounted(*game.Units.Place(kRiders, kRider)), Unit_IsMounted(rider));
       }},
      // The camp closed over a roster changed in it: the armies weigh the hero anew.
      {"step 5400000 100000 0\ncampopen 0\n" + levelUp + "campclose 0 1 1 0\n",
       [&](const TGameSession& game) {
         decision_replay::TReplay open;
         ASSERT_TRUE(open.Run(std::string(kStart) + "step 5400000 100000 0\ncampopen 0\n" + levelUp))
             << open.Error;
         const auto& marked = game.State.ArmyRelationTable;
         const auto& before = open.Session->State.ArmyRelationTable;
         int32_t newly = 0;
         for (size_t a = 1; a < marked.size() && a < before.size(); ++a) {
           EXPECT_EQ(marked[a][0].Recompute, 1) << a;
           newly += before[a][0].Recompute == 0;
         }
         EXPECT_GT(newly, 0) << "marked by the closing";
       }},
  };
  for (const auto& [lines, check] : cases) {
    decision_replay::TReplay replay;
    ASSERT_TRUE(replay.Run(std::string(kStart) + lines)) << lines << replay.Error;
    EXPECT_NE(replay.Hash(), started.Hash()) << lines;
    SCOPED_TRACE(lines);
    check(*replay.Session);
  }
  // The story variables the console sets, where the scenario has any.
  if (started.Session->Map.EventVariableCount >= 1) {
    decision_replay::TReplay replay;
    ASSERT_TRUE(replay.Run(std::string(kStart) + "varset 0 1 77\n")) << replay.Error;
    // The console's variable 1 is the story's first, kept at index 0.
    EXPECT_EQ(replay.Session->Map.EventVariableValues[0], 77);
  }
}

// A place of the hero's army with an item of its own (not a default) in an equipment slot.
struct TWorn {
  int32_t Place = 0, Slot = 0, Item = 0;
};
TWorn FirstWornItem(const TUnitContext& units) {
  for (int32_t p = 2; p <= RosterPlaces; ++p)
    if (const TUnit* unit = units.Place(HeroArmy, p); unit && unit->TypeIndex > 0)
      for (int32_t s = 1; s <= UnitEquipSlots; ++s)
        if (const int32_t item = unit->Equipment[s - 1];
            item > 0 && (s > 4 || item != unit->DefaultEquipment[s - 1]) && unit->ImportantNPC == 0)
          return {p, s, item};
  return {};
}

int32_t InventoryCount(const TGameSession& game, int32_t item) {
  const auto& list = game.State.ArmyItemsTable[HeroArmy];
  const int32_t count = game.State.ArmyTable[HeroArmy].ItemCount;
  return int32_t(std::count(list.begin() + 1, list.begin() + 1 + count, item));
}

std::string FactorOne() { return std::to_string(std::bit_cast<uint32_t>(1.0f)); }

// What the camp's and the building's drops and buttons change, each logged line replayed after the
// start and a set-up made on the replay's campaign: the state is another than before the line and
// the change is the one the line names.
TEST(DecisionReplay, TheItemAndUnitMovesChangeWhatTheyName) {
  decision_replay::TReplay started;
  ASSERT_TRUE(started.Run(kStart)) << started.Error;
  const TUnitContext& units = started.Session->Units;
  const TWorn worn = FirstWornItem(units);
  ASSERT_GT(worn.Place, 0) << "a unit of the hero's army wears an item of its own";
  // Another personage of the army, made in the set-ups a copy of the wearer without the item (in
  // its own cell), so that it may wear it.
  int32_t wearer = 0;
  for (int32_t p = 2; p <= RosterPlaces && wearer == 0; ++p)
    if (const TUnit* unit = units.Place(HeroArmy, p); p != worn.Place && unit && unit->TypeIndex > 0)
      wearer = p;
  ASSERT_GT(wearer, 0);
  const auto copyWearer = [&](TGameSession& game) {
    TUnit& target = *game.Units.Place(HeroArmy, wearer);
    TUnit copy = *game.Units.Place(HeroArmy, worn.Place);
    copy.Equipment[worn.Slot - 1] = worn.Slot <= 4 ? copy.DefaultEquipment[worn.Slot - 1] : 0;
    copy.FormationColumn = target.FormationColumn, copy.FormationRow = target.FormationRow;
    target = copy;
    ASSERT_EQ(Unit_CanEquip(game.Rules, target, worn.Item, 0), EquipAllowed);
  };
  // An empty cell of the hero's formation.
  int32_t emptyCell = -1;
  for (int32_t place = 0; place < PanelPlaces && emptyCell < 0; ++place) {
    int32_t column = 0, row = 0;
    if (PanelPlace_Cell(place, column, row) && Army_UnitAtPanelPlace(units, HeroArmy, place) == 0)
      emptyCell = place;
  }
  ASSERT_GE(emptyCell, 0);
  const std::string army = "0 ", p = std::to_string(worn.Place), s = std::to_string(worn.Slot),
                    w = std::to_string(wearer);
  const std::string off = "unequip 0 " + army + p + " " + s + "\n";
  const auto unitAt = [](const TGameSession& game, int32_t place) {
    return *game.Units.Place(HeroArmy, place);
  };
  const auto wears = [](const TUnit& unit, int32_t item) {
    return std::count(std::begin(unit.Equipment), std::end(unit.Equipment), item) > 0;
  };
  const TUnit before = unitAt(*started.Session, worn.Place);
  const int32_t units0 = started.Session->State.ArmyTable[0].UnitCount;
  const int32_t gold0 = started.Session->State.ArmyTable[0].Gold;
  using TSetUp = std::function<void(TGameSession&)>;
  using TCheck = std::function<void(const TGameSession&)>;
  struct TCase {
    std::string Lines;
    TSetUp SetUp;
    TCheck Check;
  };
  const std::vector<TCase> cases = {
      {off, nullptr,
       [&](const TGameSession& game) {
         EXPECT_NE(unitAt(game, worn.Place).Equipment[worn.Slot - 1], worn.Item);
         EXPECT_EQ(InventoryCount(game, worn.Item), InventoryCount(*started.Session, worn.Item) + 1);
       }},
      {"equip 0 " + army + w + " " + std::to_string(worn.Item) + " 0 " + FactorOne() + "\n",
       [&](TGameSession& game) {
         copyWearer(game);
         ASSERT_TRUE(Army_UnequipToInventory(game.Units, HeroArmy, worn.Place, worn.Slot));
       },
       [&](const TGameSession& game) {
         EXPECT_TRUE(wears(unitAt(game, wearer), worn.Item));
         EXPECT_EQ(InventoryCount(game, worn.Item), InventoryCount(*started.Session, worn.Item));
       }},
      {"moveequipped 0 " + army + p + " " + s + " " + w + " 0 " + FactorOne() + "\n", copyWearer,
       [&](const TGameSession& game) {
         EXPECT_TRUE(wears(unitAt(game, wearer), worn.Item));
         EXPECT_NE(unitAt(game, worn.Place).Equipment[worn.Slot - 1], worn.Item);
       }},
      {"moveunit 0 " + army + p + " 0 " + std::to_string(emptyCell) + "\n", nullptr,
       [&](const TGameSession& game) {
         int32_t column = 0, row = 0;
         PanelPlace_Cell(emptyCell, column, row);
         EXPECT_EQ(unitAt(game, worn.Place).FormationColumn, column);
         EXPECT_EQ(unitAt(game, worn.Place).FormationRow, row);
         EXPECT_EQ(game.State.ArmyTable[0].Formation[column - 1][row - 1], worn.Place);
       }},
      // The unit leaves, what it wore stays with the army.
      {"banish 0 " + army + p + "\n", nullptr,
       [&](const TGameSession& game) {
         EXPECT_EQ(game.State.ArmyTable[0].UnitCount, units0 - 1);
         EXPECT_EQ(InventoryCount(game, worn.Item), InventoryCount(*started.Session, worn.Item) + 1);
       }},
      {"pay 0 " + army + p + "\n",
       [&](TGameSession& game) { game.Units.Place(HeroArmy, worn.Place)->UnpaidUpkeep = 12; },
       [&](const TGameSession& game) {
         EXPECT_EQ(unitAt(game, worn.Place).UnpaidUpkeep, 0);
         EXPECT_EQ(game.State.ArmyTable[0].Gold, gold0 - 12);
       }},
      // A unit that lost its cell gets one again.
      {"arrange 0 0\n",
       [&](TGameSession& game) {
         TUnit& unit = *game.Units.Place(HeroArmy, worn.Place);
         game.State.ArmyTable[0].Formation[unit.FormationColumn - 1][unit.FormationRow - 1] = 0;
         unit.FormationColumn = unit.FormationRow = 0;
       },
       [&](const TGameSession& game) {
         const TUnit& unit = unitAt(game, worn.Place);
         ASSERT_GE(unit.FormationColumn, 1);
         ASSERT_GE(unit.FormationRow, 1);
         EXPECT_EQ(game.State.ArmyTable[0].Formation[unit.FormationColumn - 1][unit.FormationRow - 1],
                   worn.Place);
       }},
  };
  ASSERT_GE(before.FormationColumn, 1);
  ASSERT_GT(gold0, 12);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    decision_replay::TReplay replay;
    ASSERT_TRUE(replay.Run(kStart)) << replay.Error;
    if (c.SetUp) c.SetUp(*replay.Session);
    const std::string set = replay.Hash();
    ASSERT_TRUE(replay.Run(c.Lines)) << replay.Error;
    EXPECT_NE(replay.Hash(), set);
    c.Check(*replay.Session);
  }
}

// The moves as the camp's and the building's widgets make them, with the log open: the log the
// calls wrote replays to the same state, and a refused move writes nothing.
TEST(DecisionReplay, TheLoggedItemAndUnitMovesReplayToTheSameState) {
  const std::string path = GridFile("moves", "") + ".log";
  decision_replay::TReplay played;
  ASSERT_TRUE(played.Run(kStart)) << played.Error;
  const TUnitContext& units = played.Session->Units;
  const TWorn worn = FirstWornItem(units);
  ASSERT_GT(worn.Place, 0);
  ASSERT_TRUE(DecisionLog_Open(path));
  struct TClosing {
    ~TClosing() { DecisionLog_Close(); }
  } closing;
  {
    EXPECT_FALSE(Army_UnequipToInventory(units, HeroArmy, 14, 1));  // no unit: no line
    EXPECT_TRUE(Army_UnequipToInventory(units, HeroArmy, worn.Place, worn.Slot));
    EXPECT_EQ(Army_EquipFromInventory(units, HeroArmy, worn.Place, worn.Item, 0, 1.0f), EquipAllowed);
    const TUnit& wearer = *units.Place(HeroArmy, worn.Place);
    const int32_t slot =
        int32_t(std::find(std::begin(wearer.Equipment), std::end(wearer.Equipment), worn.Item) -
                wearer.Equipment) +
        1;
    EXPECT_EQ(Army_MoveEquipped(units, HeroArmy, worn.Place, slot, worn.Place, 0, 0.75f), EquipAllowed);
    int32_t empty = 0;
    while (empty < PanelPlaces && Army_UnitAtPanelPlace(units, HeroArmy, empty) != 0) ++empty;
    EXPECT_TRUE(Army_MoveUnit(units, HeroArmy, worn.Place, HeroArmy, empty));
    units.Place(HeroArmy, worn.Place)->UnpaidUpkeep = 3;
    const std::string debt = played.Hash();
    EXPECT_TRUE(Army_PayUpkeep(units, HeroArmy, worn.Place));
    EXPECT_FALSE(Army_BanishUnit(units, HeroArmy, 1));  // the hero stays
    EXPECT_TRUE(Army_BanishUnit(units, HeroArmy, worn.Place));
    DecisionLog_Close();
    // The debt was set by hand, not by a line: the replay is given it before the payment's line.
    std::ifstream file(path);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // One line of each, none of the refused ones.
    const std::string lines = "\n" + text;
    for (const char* verb :
         {"\nunequip ", "\nequip ", "\nmoveequipped ", "\nmoveunit ", "\npay ", "\nbanish "}) {
      const size_t at = lines.find(verb);
      EXPECT_NE(at, std::string::npos) << verb;
      EXPECT_EQ(lines.find(verb, at + 1), std::string::npos) << verb;
    }
    const size_t pay = text.find("\npay ");
    ASSERT_NE(pay, std::string::npos);
    decision_replay::TReplay upToPay;
    ASSERT_TRUE(upToPay.Run(kStart + text.substr(0, pay + 1))) << upToPay.Error;
    EXPECT_NE(upToPay.Hash(), debt);
    upToPay.Session->Units.Place(HeroArmy, worn.Place)->UnpaidUpkeep = 3;
    EXPECT_EQ(upToPay.Hash(), debt);
    ASSERT_TRUE(upToPay.Run(text.substr(pay + 1))) << upToPay.Error;
    EXPECT_EQ(upToPay.Hash(), played.Hash());
  }
}

// A log file with a line the replay cannot read as its kind: refused, the error naming the file
// and the line.
TEST(DecisionReplay, AMalformedLineIsRefusedNamingTheFile) {
  const std::string start(kStart);
  // Words missing, too many or not numbers; a place without a unit or a horse; a difficulty, a
  // variable or an amount that does not exist; a camp closed that was not opened; a move the
  // campaign refuses (no unit, an item not in the inventory, the hero banished, no debt).
  for (const char* bad :
       {"addgold 0 0\n", "addgold 0 0 ten\n", "addexp 0 0 1 400 9\n", "addexp 0 0 1 -5\n", "setlevel 0 9\n",
        "varset 0 0 1\n", "levelup 0 14 8\n", "levelup 0 x 8\n", "takehorse 0 0 14\n", "levelsseen 0 1\n",
        "campopen 0 1\n", "campclose 0 1 1 0\n", "campopen 0\ncampclose 0 1 1\n",
        // An item or unit move, a banish or a payment the campaign refuses, or its words amiss.
        "equip 0 0 2 5 0\n", "equip 0 0 2 5 0 x\n", "equip 0 0 2 5 0 -1\n",
        "equip 0 0 2 99999 0 1065353216\n", "unequip 0 0 14 1\n", "unequip 0 0 2\n",
        "moveequipped 0 0 2 1 3 0\n", "moveequipped 0 0 14 1 2 0 0\n", "moveunit 0 0 1 0\n",
        "moveunit 0 0 14 0 5\n", "banish 0 0 1\n", "banish 0 0\n", "pay 0 0 2\n", "pay 0 0 2 1\n",
        "arrange 0 999\n", "arrange 0\n"}) {
    const std::string path = GridFile("malformed", start + bad);
    decision_replay::TReplay replay;
    EXPECT_FALSE(replay.RunFile(path)) << bad;
    EXPECT_EQ(replay.Error.rfind(path + ": line ", 0), 0u) << bad << replay.Error;
  }
  decision_replay::TReplay missing;
  EXPECT_FALSE(missing.RunFile(GridFile("missing", "") + ".none"));
  EXPECT_NE(missing.Error.find(".none: "), std::string::npos) << missing.Error;
}

TEST(DecisionReplay, RefusesWhatItCannotRepeat) {
  for (const std::string& log : {std::string("hire 0 1 1\n"),                  // no game started
                                 std::string(kStart) + "teleport 0 1 2\n",     // unknown action
                                 std::string(kStart) + "step 999 100000 0\n",  // another clock
                                 std::string("grid 0 somewhere.grid\n"),       // no game started
                                 std::string("start x\n")}) {                  // no clock
    decision_replay::TReplay replay;
    EXPECT_FALSE(replay.Run(log)) << log;
    EXPECT_FALSE(replay.Error.empty()) << log;
  }
}

}  // namespace
