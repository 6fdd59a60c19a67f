/*
 * Tests how campaign armies are turned into battle sides, and how rosters, formation cells and
 * siege volleys are kept consistent. The fixture sets up armies 0 to 2 and one building whose
 * garrison is army 3; Give fills rosters, AddItem and AddDefinition fill the rule tables, and the
 * tests then call the battle functions on that state. Roster places and formation cells count from
 * 1 while the Formation array counts from 0, so cell (c, r) is Formation[c - 1][r - 1]. The last
 * test fixes the byte layout of the side and roster records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/BattleSides.h"
#include "tests/campaign/CampaignTables.h"

namespace {

struct BattleSidesTest : ::testing::Test, TCampaignTables {
  void SetUp() override {
    State.ArmyCount = 2;
    State.BuildingCount = 1;
    CampaignState_SizeTables(State);
    // Siege_AddShooters passes over an army that is not alive, so each army starts alive and a
    // test kills one on purpose.
    for (TGameArmy& army : State.ArmyTable) army.Alive = 1;
  }
  // A unit in roster place p of army a at formation cell (c, r).
  TUnit& Give(int32_t a, int32_t p, int32_t c, int32_t r, int16_t health = 10) {
    TGameArmy& army = State.ArmyTable[size_t(a)];
    // The count grows to the highest place given, so rosters can have gaps: places 1, 3 and 5 make
    // a count of 5.
    army.UnitCount = std::max<uint8_t>(army.UnitCount, uint8_t(p));
    TUnit& unit = State.ArmyUnitsTable[size_t(a)].Place(p);
    // Must not be 0, the type that a place emptied by Army_ArrangeFormation shows.
    unit.TypeIndex = 1;
    unit.Health = health;
    unit.CurrentStats.Hits = 10;
    unit.FormationColumn = c;
    unit.FormationRow = r;
    // The formation stores the roster place, not the unit. A cell outside the 3 by 6 field is
    // written to the unit alone, which is how a test makes a stray.
    if (c >= 1 && c <= 3 && r >= 1 && r <= 6) army.Formation[c - 1][r - 1] = p;
    return unit;
  }
  TItems& AddItem(int32_t index, uint8_t kind, int32_t subType = 0) {
    Rules->ItemCount = std::max(Rules->ItemCount, index);
    Rules->ItemTable[index].MainType = kind;
    Rules->ItemTable[index].SubType = subType;
    return Rules->ItemTable[index];
  }
  void AddDefinition(int32_t group, int32_t place, TBonusType type, bool active = true) {
    // The group's count is its highest place in use, so definitions may be added in any order.
    Rules->BonusGroupCounts[group] = std::max(Rules->BonusGroupCounts[group], place);
    Rules->BonusTTXTable[group][place].Type = uint8_t(type);
    Rules->BonusTTXTable[group][place].Active = active;
  }
};

TEST_F(BattleSidesTest, SidesTakeFightingUnitsIntoTheirCells) {
  Give(1, 1, 1, 2).UnpaidUpkeep = 5;  // the leader fights even with upkeep owed
  Give(1, 2, 1, 3, 1);                // health 1 stays out
  Give(1, 3, 2, 3).UnpaidUpkeep = 1;  // owed upkeep: out
  TUnit& pike = Give(1, 4, 1, 4);
  pike.CurrentBonus[2] = uint8_t(TBonusType::bPike);
  Give(1, 5, 3, 4).CurrentBonus[2] = uint8_t(TBonusType::bPike);
  auto side = std::make_unique<TBattleArmy>();
  Battle_PrepareSide(Campaign, *Rules, 1, false, *side);
  EXPECT_EQ(side->ArmyId, 1);
  EXPECT_EQ(side->LiveCount, 3);
  // Places 2 and 3 stay out, so the side renumbers its units without gaps: 1, 2, 3 stand for
  // roster places 1, 4, 5. The side's Formation holds these new numbers, and cell (1, 3) of the
  // unit left out reads 0.
  EXPECT_EQ((std::vector<int32_t>(side->RosterSlots, side->RosterSlots + 3)),
            (std::vector<int32_t>{1, 4, 5}));
  EXPECT_EQ((std::vector<int32_t>(side->LiveUnits, side->LiveUnits + 3)), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(side->Formation[0][1], 1);
  EXPECT_EQ(side->Formation[0][2], 0);
  EXPECT_EQ(side->Formation[0][3], 2);
  EXPECT_EQ(side->Formation[2][3], 3);
  // With false the side stands on the negative columns: formation column 1 becomes -1 and column 3
  // becomes -3, while rows are unchanged. With true, further down, the columns stay positive.
  EXPECT_EQ(side->Units[1].FormationColumn, -1);
  EXPECT_EQ(side->Units[2].FormationColumn, -3);
  EXPECT_EQ(side->Units[2].FormationRow, 4);
  EXPECT_EQ(side->Units[1].PikeBraced, 1);  // front column only
  EXPECT_EQ(side->Units[2].PikeBraced, 0);
  EXPECT_EQ(side->HeroLevelCap, 0);
  EXPECT_FLOAT_EQ(side->HeroExpFactor, 1.0f);
  Battle_PrepareSide(Campaign, *Rules, 1, true, *side);
  EXPECT_EQ(side->Units[1].FormationColumn, 1);
  EXPECT_EQ(side->Units[2].FormationColumn, 3);
}

TEST_F(BattleSidesTest, SideSettingsByKindOfArmy) {
  Map->ScenarioHeader.HeroExperienceFactor = 150;
  Map->ScenarioHeader.UnitEndLevel = 12;
  Map->MapArmies[2].ExperienceModifier = 80;
  Map->MapBuildings[1].Percentage = 50;
  // Selects entry 2 of DifficultyRules. Entry 4 is filled with different flags so that the checks
  // can tell which entry a side was given.
  Context.Campaign_Difficulty = 2;
  AI.DifficultyRules[2] = TDifficultyRules{};
  AI.DifficultyRules[2].HeroExperiencePercent = 90;
  AI.DifficultyRules[2].HeroExperienceAddition = 7;
  AI.DifficultyRules[2].BattleKillTarget = true;
  AI.DifficultyRules[4].BattleCureTarget = true;
  AI.DifficultyRules[4].BattleAction = true;
  State.BuildingStateTable[1].SiegeValue = 40;
  State.BuildingStateTable[1].SiegeLevel = 2;
  State.BuildingStateTable[1].SiegeVolley = 65000;
  auto side = std::make_unique<TBattleArmy>();

  Battle_PrepareSide(Campaign, *Rules, 0, false, *side);
  // 150 percent from the scenario times 90 percent from the difficulty: 1.5 x 0.9 = 1.35.
  EXPECT_FLOAT_EQ(side->HeroExpFactor, 1.35f);
  EXPECT_EQ(side->HeroExpBonus, 7);
  // Twice the scenario's UnitEndLevel of 12; the garrison below has 25 for both caps instead.
  EXPECT_EQ(side->HeroLevelCap, 24);
  EXPECT_EQ(side->UnitLevelCap, 12);
  EXPECT_FLOAT_EQ(side->ExpFactor, 1.0f);
  // The player's side carries difficulty 4's opponent settings.
  EXPECT_EQ(side->KillTarget, 0);
  EXPECT_EQ(side->CureTarget, 1);
  EXPECT_EQ(side->AIAction, 1);
  EXPECT_EQ(side->AIControlled, 0);

  Battle_PrepareSide(Campaign, *Rules, 2, true, *side);
  // The map army's modifier of 80 percent. The hero bonus of 7 belongs to the player's side, so
  // here it is 0, and the flags now come from entry 2.
  EXPECT_FLOAT_EQ(side->ExpFactor, 0.8f);
  EXPECT_EQ(side->HeroExpBonus, 0);
  EXPECT_EQ(side->KillTarget, 1);
  EXPECT_EQ(side->CureTarget, 0);
  EXPECT_EQ(side->SiegeValue, 0);

  // The garrison's number follows the two armies: 2 + 1 = 3. Its factor is the building's 50
  // percent, and only this side takes over the building's siege values.
  Battle_PrepareSide(Campaign, *Rules, 3, true, *side);  // garrison of building 1
  EXPECT_FLOAT_EQ(side->ExpFactor, 0.5f);
  EXPECT_EQ(side->HeroLevelCap, 25);
  EXPECT_EQ(side->UnitLevelCap, 25);
  EXPECT_EQ(side->SiegeValue, 40);
  EXPECT_EQ(side->SiegeLevel, 2);
  // 65000 fits 16 bits only when unsigned; a signed field would turn it negative.
  EXPECT_EQ(side->SiegeVolley, 65000);

  // An army number past every table gives an empty side.
  Battle_PrepareSide(Campaign, *Rules, 99, true, *side);
  EXPECT_EQ(side->LiveCount, 0);
  Battle_PrepareSide(Campaign, *Rules, -5, true, *side);
  EXPECT_EQ(side->LiveCount, 0);
}

TEST_F(BattleSidesTest, BattleFormOfAUnit) {
  AddItem(1, 23, 2);  // shield of sub-type 2
  AddItem(2, 16);     // crossbow
  AddItem(3, 7);      // spear
  AddItem(4, 29);     // potion
  // The ability list follows the group and place of these definitions, not the order in which a
  // unit gained its bonuses.
  AddDefinition(1, 1, TBonusType::pCounterSpear);
  AddDefinition(1, 2, TBonusType::pCover);
  AddDefinition(1, 3, TBonusType::pDefense);
  AddDefinition(1, 4, TBonusType::pAimedShot);
  AddDefinition(2, 1, TBonusType::pGuard, false);  // not active
  AddDefinition(14, 1, TBonusType::tAimedShot);
  AddDefinition(9, 1, TBonusType::pParry);  // groups 9..13 are not walked
  TUnit unit{};
  unit.TypeIndex = 3;
  unit.Health = 8;
  unit.CurrentStats.MagicPower = 6;
  unit.HorseHits = 4;
  unit.ExtraActionUsed = 1;
  unit.WoundedInBattle = 1;
  unit.HitsSinceActed = 5;
  unit.Equipment[0] = 2;
  unit.Equipment[1] = 1;
  unit.Equipment[9] = 4;
  // A fill pattern that shows how far the copy clears: entry 0 is wiped, entry 1 keeps its bytes.
  std::memset(unit.PotionItemsUsed, 0x11, sizeof(unit.PotionItemsUsed));
  // Eight bonuses leave three abilities: pCounterSpear lacks a spear, pAimedShot a bow, pGuard is
  // inactive, pParry sits in a group that is not walked, and bLance has no definition here.
  for (TBonusType b :
       {TBonusType::pCounterSpear, TBonusType::pCover, TBonusType::pDefense, TBonusType::pAimedShot,
        TBonusType::pGuard, TBonusType::tAimedShot, TBonusType::pParry, TBonusType::bLance})
    BonusSet_Include(unit.BonusSet, int(b));
  TUnit battle{};
  Unit_BattleCopy(*Rules, unit, battle);
  EXPECT_EQ(battle.TypeIndex, 3);
  EXPECT_EQ(battle.HasShield, 1);
  EXPECT_EQ(battle.HasSpearWeapon, 0);
  EXPECT_EQ(battle.Mounted, 1);
  EXPECT_EQ(battle.HorseHitsInBattle, 4);
  EXPECT_EQ(battle.Mana, 6);
  EXPECT_EQ(battle.BattleStartHealth, 8);
  EXPECT_EQ(battle.ActionsPerRound, 1);
  EXPECT_EQ(battle.ActionsLeft, 1);
  EXPECT_EQ(battle.ExtraActionUsed, 0);
  EXPECT_EQ(battle.WoundedInBattle, 0);
  EXPECT_EQ(battle.HitsSinceActed, 0);
  // These two copies hold the battle start values from which BattleUnit_CalkStats later rebuilds
  // the unit.
  EXPECT_EQ(std::memcmp(battle.BattleStatsCopy, &unit.CurrentStats, 32), 0);
  EXPECT_EQ(std::memcmp(battle.BattleBonusSet, unit.BonusSet, BonusSetBytes), 0);
  // Cover and defence need the shield; aimed shot a bow; tAimedShot with a crossbow pierces.
  ASSERT_EQ(battle.AbilityCount, 3);
  EXPECT_EQ(battle.Abilities[0], uint8_t(TBonusType::pCover));
  EXPECT_EQ(battle.Abilities[1], uint8_t(TBonusType::pDefense));
  EXPECT_EQ(battle.Abilities[2], uint8_t(TBonusType::pPiercingShot));
  EXPECT_EQ(battle.PotionSlotCount, 1);
  EXPECT_EQ(battle.PotionBeltSlot[0], 2);
  EXPECT_EQ(battle.PotionItemsUsed[0], 0);       // inside the cleared eight bytes
  EXPECT_EQ(battle.PotionItemsUsed[1], 0x1111);  // past them

  // A spear-bearer: pCounterSpear counts.
  unit.Equipment[0] = 3;
  // Without the shield pCover and pDefense drop out of the list.
  unit.Equipment[1] = 0;
  Unit_BattleCopy(*Rules, unit, battle);
  EXPECT_EQ(battle.HasSpearWeapon, 1);
  ASSERT_EQ(battle.AbilityCount, 2);
  EXPECT_EQ(battle.Abilities[0], uint8_t(TBonusType::pCounterSpear));
  EXPECT_EQ(battle.Abilities[1], uint8_t(TBonusType::pPiercingShot));

  // A copy onto itself works from the original.
  Unit_BattleCopy(*Rules, unit, unit);
  EXPECT_EQ(unit.AbilityCount, 2);
}

// The unit holds seven defined abilities but the list has room for five. The first five by place
// in the group stay, and tStream and tAlchemy are dropped.
TEST_F(BattleSidesTest, AbilitiesStopAtFive) {
  const TBonusType abilities[] = {TBonusType::tCommander, TBonusType::tEncouragement, TBonusType::tCohesion,
                                  TBonusType::tLeader,    TBonusType::tRage,          TBonusType::tStream,
                                  TBonusType::tAlchemy};
  TUnit unit{};
  int32_t place = 0;
  for (TBonusType b : abilities) {
    AddDefinition(15, ++place, b);
    BonusSet_Include(unit.BonusSet, int(b));
  }
  unit.Reserved1625 = 0x5A;
  TUnit battle{};
  Unit_BattleCopy(*Rules, unit, battle);
  EXPECT_EQ(battle.AbilityCount, 5);
  EXPECT_EQ(battle.Abilities[4], uint8_t(TBonusType::tRage));
  EXPECT_EQ(battle.Reserved1625, 0x5A);  // the byte after the list is untouched
}

TEST_F(BattleSidesTest, SwapKeepsEachPlacesCell) {
  TUnit& a = Give(1, 1, 1, 2);
  TUnit& b = Give(1, 2, 3, 4);
  a.Experience = 11;
  b.Experience = 22;
  // The army's Formation names roster places, so the cell must stay with the place while the rest
  // of the record moves; otherwise the unit and the Formation would disagree.
  Unit_Swap(a, b);
  EXPECT_EQ(a.Experience, 22);
  EXPECT_EQ(b.Experience, 11);
  EXPECT_EQ(a.FormationColumn, 1);
  EXPECT_EQ(a.FormationRow, 2);
  EXPECT_EQ(b.FormationColumn, 3);
  EXPECT_EQ(b.FormationRow, 4);
  // Swapping a unit with itself must not wipe it.
  Unit_Swap(a, a);
  EXPECT_EQ(a.Experience, 22);
}

TEST_F(BattleSidesTest, ArrangeFormationClosesRosterGaps) {
  Give(1, 1, 1, 1).Experience = 1;
  Give(1, 3, 2, 2).Experience = 3;
  Give(1, 5, 3, 3).Experience = 5;
  TGameArmy& army = State.ArmyTable[1];
  army.Formation[0][4] = -1;  // held free
  army.Formation[1][4] = 9;   // names an empty place
  // Places 1, 3 and 5 move up to 1, 2 and 3, and the cells that named 3 and 5 are renumbered along
  // with them.
  Army_ArrangeFormation(State, 1);
  const TArmyUnits& roster = State.ArmyUnitsTable[1];
  EXPECT_EQ(army.UnitCount, 3);
  EXPECT_EQ(roster.Place(2).Experience, 3);
  EXPECT_EQ(roster.Place(3).Experience, 5);
  // The vacated places are emptied, or the moved units would stand in the roster twice.
  EXPECT_EQ(roster.Place(4).TypeIndex, 0);
  EXPECT_EQ(roster.Place(5).TypeIndex, 0);
  EXPECT_EQ(army.Formation[0][0], 1);
  EXPECT_EQ(army.Formation[1][1], 2);
  EXPECT_EQ(army.Formation[2][2], 3);
  EXPECT_EQ(army.Formation[0][4], 0);
  EXPECT_EQ(army.Formation[1][4], 0);
}

TEST_F(BattleSidesTest, ArrangeFormationKeepsTheLaterOfTwoCellsAndPlacesStrays) {
  Give(1, 1, 1, 1);
  TGameArmy& army = State.ArmyTable[1];
  army.Formation[2][5] = 1;         // the same place again, later in column-major order
  TUnit& stray = Give(1, 2, 0, 0);  // no valid cell
  Army_ArrangeFormation(State, 1);
  EXPECT_EQ(army.Formation[2][5], 1);
  // The unit's own cell follows the cell that won: Formation[2][5] is column 3, row 6.
  EXPECT_EQ(State.ArmyUnitsTable[1].Place(1).FormationColumn, 3);
  // The stray takes the first free cell on the field: (1, 1), freed by place 1.
  EXPECT_EQ(stray.FormationColumn, 1);
  EXPECT_EQ(stray.FormationRow, 1);
  EXPECT_EQ(army.Formation[0][0], 2);
  Army_ArrangeFormation(State, 77);  // nothing to arrange
}

TEST_F(BattleSidesTest, SiegeVolleyCountsShootersAndGuardsAndSaturates) {
  TUnit& guard = Give(3, 1, 1, 1);
  guard.AttackClass = 4;
  guard.CurrentStats.AttackBlow = 10;
  BonusSet_Include(guard.BonusSet, int(TBonusType::pGuard));
  TUnit& archer = Give(3, 2, 1, 2);
  archer.AttackClass = 13;
  archer.CurrentStats.AttackShot = 7;
  Give(3, 3, 1, 3).AttackClass = 4;  // melee without pGuard: nothing
  State.BuildingStateTable[1].SiegeVolley = 100;
  State.BuildingStateTable[1].SiegeValue = 30;
  // Army 2 stands inside and is hostile to army 1; army 0 is inside but friendly.
  TUnit& helper = Give(2, 1, 1, 1);
  helper.AttackClass = 13;
  helper.CurrentStats.AttackShot = 20;
  State.ArmyTable[2].Building = 1;
  State.ArmyTable[2].Stationary = 1;
  Give(0, 1, 1, 1).AttackClass = 13;
  State.ArmyTable[0].Building = 1;
  State.ArmyTable[0].Stationary = 1;
  // The relation rule answers -1 for army 2 and 1 for the others; a negative answer marks an army
  // as hostile, so its shooters join the volley.
  Siege_Begin(State, 1, 1, [](int32_t a, int32_t, uint8_t) { return a == 2 ? -1 : 1; });
  EXPECT_EQ(State.SiegeInfo.Attacker, 1);
  EXPECT_EQ(State.SiegeInfo.AttackerSide, 1);
  EXPECT_EQ(State.SiegeInfo.SiegeValue, 30);
  // The building's 100, 3 from the guard's blow of 10, 7 from the garrison archer and 20 from the
  // helper make 130.
  EXPECT_EQ(State.SiegeInfo.Volley, 100 + 3 + 7 + 20);
  // Without the relation rule only the garrison shoots.
  Siege_Begin(State, 1, 1, {});
  // The second call starts again from the building's 100 instead of adding to the 130: 100 + 3 + 7
  // = 110.
  EXPECT_EQ(State.SiegeInfo.Volley, 110);
  // A dead army adds nothing; the 16-bit volley stops at 65,535.
  State.SiegeInfo.Volley = 65530;
  // The garrison adds 10, and 65530 + 10 = 65540 would wrap to 4 in 16 bits.
  Siege_AddShooters(State, 3);
  EXPECT_EQ(State.SiegeInfo.Volley, 65535);
  State.ArmyTable[3].Alive = 0;
  State.SiegeInfo.Volley = 1;
  Siege_AddShooters(State, 3);
  EXPECT_EQ(State.SiegeInfo.Volley, 1);
  // No value is compared here; the call with a number past the tables just has to return.
  Siege_AddShooters(State, 1000);
}

TEST(BattleRecordTest, SidesAndRostersKeepEveryByte) {
  static_assert(sizeof(TBattleArmy) == 26024);
  // Fifteen unit records of 1,712 bytes each: 15 x 1712 = 25680.
  static_assert(sizeof(TArmyUnits) == 25680);
  // Bytes written out and read back into a fresh record are the same, reserved bytes included.
  auto side = std::make_unique<TBattleArmy>();
  auto* bytes = reinterpret_cast<uint8_t*>(side.get());
  // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a field read from a
  // slightly wrong offset shows up.
  for (size_t i = 0; i < sizeof(TBattleArmy); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  std::vector<uint8_t> file(bytes, bytes + sizeof(TBattleArmy));
  auto back = std::make_unique<TBattleArmy>();
  std::memcpy(back.get(), file.data(), file.size());
  EXPECT_EQ(std::memcmp(back.get(), side.get(), sizeof(TBattleArmy)), 0);
  // Units start at byte 144, so unit 14 starts at 144 + 14 x 1712 = 24112 and its HorseHits lies
  // at 25793.
  EXPECT_EQ(back->Units[14].HorseHits, bytes[144 + 14 * 1712 + 1681]);
}

}  // namespace
