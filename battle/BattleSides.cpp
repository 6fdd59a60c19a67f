/*
 * Turns campaign records into what a battle works on: roster units become battle units, an army or
 * garrison becomes one side, and an assault gathers its defenders' volley. Battle_PrepareSide
 * passes each fit unit through Unit_BattleCopy and translates the formation from roster places to
 * battle unit numbers, so Army_ArrangeFormation has to run first. Units, roster places, columns
 * and rows count from 1, with 0 for none, so unit and formation arrays are read at the number less
 * one.
 */
#include "battle/BattleSides.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "battle/BattleField.h"
#include "campaign/Equipment.h"

namespace {

constexpr int32_t ItemKindPitchfork = 6;
constexpr int32_t ItemKindSpear = 7;
constexpr int32_t ItemKindPike = 11;
constexpr int32_t ItemKindBow = 15;
constexpr int32_t ItemKindArbalet = 16;
constexpr int32_t ItemKindShield = 23;
constexpr int32_t ItemKindPotion = 29;

// The main kind of the item in the slot's reference; -1 for an empty slot (0 or less).
int32_t SlotKind(const TRulesTables& rules, int32_t reference) {
  return reference > 0 ? Item_Kind(rules, reference) : -1;
}

// A negative count in the record restarts at 0, and once the list is full a further bonus is
// dropped silently, so the order of the calls decides which abilities survive.
void ListAbility(TUnit& unit, TBonusType bonus) {
  if (unit.AbilityCount < 0) unit.AbilityCount = 0;
  if (unit.AbilityCount >= UnitAbilitySlots) return;
  unit.Abilities[unit.AbilityCount++] = static_cast<uint8_t>(bonus);
}

// Numbers above ArmyCount are garrisons: with 40 armies, 43 is the garrison of building 3, while
// 40 is still an army.
bool IsGarrison(const TCampaignState& state, int32_t army) { return army > state.ArmyCount; }

}  // namespace

// The whole record is copied first and the battle fields are set on top. Counters and lists left
// from an earlier battle come along with the copy, so they have to be reset here one by one.
void Unit_BattleCopy(const TRulesTables& rules, const TUnit& unit, TUnit& battleUnit) {
  TUnit source;
  std::memcpy(&source, &unit, sizeof(TUnit));  // the source and the target may be one record
  TUnit& b = battleUnit;
  std::memcpy(&b, &source, sizeof(TUnit));

  std::memcpy(b.BattleStatsCopy, &b.CurrentStats, sizeof(b.BattleStatsCopy));
  b.BattleStartHealth = b.Health;
  std::memcpy(b.BattleBonusSet, b.BonusSet, BonusSetBytes);
  b.Mounted = BonusSet_Has(b.BonusSet, int(TBonusType::bLance)) ? 1 : 0;
  b.HorseHitsInBattle = b.HorseHits;
  b.ExtraActionUsed = 0;

  // Places 0 and 1 are the right and left hand; their kinds decide the weapon flags here and the
  // conditional abilities below.
  const int32_t rightKind = SlotKind(rules, b.Equipment[0]);
  const int32_t leftKind = SlotKind(rules, b.Equipment[1]);
  b.HasShield = leftKind == ItemKindShield ? 1 : 0;
  b.HasSpearWeapon =
      (rightKind == ItemKindPitchfork || rightKind == ItemKindSpear || rightKind == ItemKindPike) ? 1 : 0;

  b.Mana = b.CurrentStats.MagicPower;
  b.ActionsPerRound = 1;
  b.ActionsLeft = 1;
  b.WoundedInBattle = 0;
  b.HitsSinceActed = 0;

  b.AbilityCount = 0;
  std::memset(b.Abilities, 0, sizeof(b.Abilities));
  const TItems* shield = b.HasShield ? Item_Of(rules, b.Equipment[1]) : nullptr;
  const bool bowInHand = rightKind == ItemKindBow;
  // Places count from 1, and the clamp keeps a bad group count inside the table. With conditional
  // set, some abilities are listed only if the gear in hand suits them; otherwise only tAimedShot
  // is treated specially.
  auto walkGroup = [&](int32_t group, bool conditional) {
    const int32_t places = std::clamp(rules.BonusGroupCounts[group], 0, BonusPlaces);
    for (int32_t place = 1; place <= places; ++place) {
      const TBonusTTX& definition = rules.BonusTTXTable[group][place];
      if (!definition.Active || !BonusSet_Has(b.BonusSet, definition.Type)) continue;
      const auto type = static_cast<TBonusType>(definition.Type);
      if (conditional) {
        bool listed = true;
        switch (type) {
          case TBonusType::pCounterSpear:
            listed = b.HasSpearWeapon != 0;
            break;
          case TBonusType::pAimedShot:
            listed = bowInHand;
            break;
          case TBonusType::pPiercingShot:
            listed = rightKind == ItemKindArbalet;
            break;
          case TBonusType::pCover:
            // Cover asks for a shield of subtype 2, while pDefense takes any shield.
            listed = b.HasShield && shield && shield->SubType == 2;
            break;
          case TBonusType::pDefense:
            listed = b.HasShield != 0;
            break;
          default:
            break;
        }
        if (listed) ListAbility(b, type);
      } else if (type == TBonusType::tAimedShot) {
        // The one bonus is listed under the ability that fits the weapon: a bow gives pAimedShot,
        // anything else in the right hand pPiercingShot.
        ListAbility(b, bowInHand ? TBonusType::pAimedShot : TBonusType::pPiercingShot);
      } else {
        ListAbility(b, type);
      }
    }
  };
  // Groups 1 to 8 go first, so they keep their places when the unit has more abilities than the
  // list holds.
  for (int32_t group = 1; group <= 8; ++group) walkGroup(group, true);
  for (int32_t group = 14; group <= 21; ++group) walkGroup(group, false);

  b.PotionSlotCount = 0;
  // Battle entry clears the eight bytes of the potion places list.
  std::memset(reinterpret_cast<uint8_t*>(&b) + offsetof(TUnit, PotionBeltSlot), 0, 8);
  // The list is packed: if only the second belt place holds a potion, entry 0 becomes 2 and the
  // count 1.
  for (int16_t n = 1; n <= 2; ++n)
    if (SlotKind(rules, b.Equipment[7 + n]) == ItemKindPotion) b.PotionBeltSlot[b.PotionSlotCount++] = n;
}

// The side is zeroed first, so whatever is not set below stays 0. An army outside the tables gives
// a side without units, yet still with its experience factors and AI settings.
void Battle_PrepareSide(const TCampaign& campaign, const TRulesTables& rules, int32_t army, bool rightSide,
                        TBattleArmy& side) {
  const TCampaignState& state = campaign.State;
  std::memset(&side, 0, sizeof(TBattleArmy));
  side.ArmyId = army;
  std::array<int32_t, RosterPlaces + 1> battleNumber{};  // roster place -> battle unit

  const bool player = army == 0;
  const int32_t building = army - state.ArmyCount;
  if (player) {
    const TMapStory& header = campaign.Map.ScenarioHeader;
    // A zero in the scenario header means unset and stands for 100 percent here, or for level 24
    // in the caps below.
    const double percent = header.HeroExperienceFactor == 0 ? 100.0 : double(header.HeroExperienceFactor);
    const TDifficultyRules& difficulty = campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty);
    // A header factor of 150 with a difficulty percentage of 80 gives 1.5 x 80 / 100 = 1.2.
    side.HeroExpFactor = static_cast<float>(percent / 100.0 * difficulty.HeroExperiencePercent / 100.0);
    side.HeroExpBonus = difficulty.HeroExperienceAddition;
    side.HeroLevelCap = header.HeroEndLevel == 0 ? 24 : header.HeroEndLevel;
    side.UnitLevelCap = header.UnitEndLevel == 0 ? 24 : header.UnitEndLevel;
    side.ExpFactor = 1.0f;
  } else if (IsGarrison(state, army)) {
    side.HeroExpFactor = 1.0f;
    const auto& buildings = campaign.Map.MapBuildings;
    const uint8_t level =
        building >= 1 && size_t(building) < buildings.size() ? buildings[size_t(building)].Percentage : 0;
    side.ExpFactor = static_cast<float>(level / 100.0);
    side.HeroLevelCap = 25;
    side.UnitLevelCap = 25;
  } else {
    side.HeroExpFactor = 1.0f;
    const auto& armies = campaign.Map.MapArmies;
    const uint8_t level =
        army >= 1 && size_t(army) < armies.size() ? armies[size_t(army)].ExperienceModifier : 0;
    side.ExpFactor = static_cast<float>(level / 100.0);
  }

  const bool known =
      army >= 0 && size_t(army) < state.ArmyTable.size() && size_t(army) < state.ArmyUnitsTable.size();
  if (known) {
    const TGameArmy& gameArmy = state.ArmyTable[size_t(army)];
    const TArmyUnits& roster = state.ArmyUnitsTable[size_t(army)];
    const int32_t count = std::min<int32_t>(gameArmy.UnitCount, RosterPlaces);
    for (int32_t i = 1; i <= count; ++i) {
      const TUnit& unit = roster.Place(i);
      // Units with 1 health or less stay out, and so do those with unpaid upkeep, except in place
      // 1. Battle numbers have no gaps: if place 2 is left out, place 3 fights as unit 2, and
      // RosterSlots leads back to place 3.
      if (unit.Health <= 1 || (i != 1 && unit.UnpaidUpkeep != 0)) continue;
      const int32_t k = ++side.LiveCount;
      Unit_BattleCopy(rules, unit, side.Units[k - 1]);
      side.RosterSlots[k - 1] = i;
      side.LiveUnits[k - 1] = k;
      battleNumber[size_t(i)] = k;
    }
    for (int32_t c = 1; c <= 3; ++c)
      for (int32_t r = 1; r <= 6; ++r) {
        // Formation cells name roster places, which battleNumber turns into battle units; the cell
        // of a unit left out stays 0.
        const int32_t p = gameArmy.Formation[c - 1][r - 1];
        if (p < 1 || p > RosterPlaces || battleNumber[size_t(p)] == 0) continue;
        const int32_t k = battleNumber[size_t(p)];
        side.Formation[c - 1][r - 1] = k;
        TUnit& unit = side.Units[k - 1];
        // Only the unit's own column is mirrored: column 2 becomes -2 on the left side and 2 on
        // the right, while side.Formation keeps 1 to 3 for both.
        unit.FormationColumn = rightSide ? c : -c;
        unit.FormationRow = r;
        unit.PikeBraced = unit.CurrentBonus[2] == uint8_t(TBonusType::bPike) && c == 1 ? 1 : 0;
      }
  }

  if (IsGarrison(state, army) && building >= 1 && size_t(building) < state.BuildingStateTable.size()) {
    const TGameBuilding& b = state.BuildingStateTable[size_t(building)];
    side.SiegeValue = b.SiegeValue;
    side.SiegeLevel = b.SiegeLevel;
    side.SiegeVolley = b.SiegeVolley;
  }

  // The player's side takes its settings from the fixed entry 4, other sides from the campaign's
  // difficulty.
  const TDifficultyRules& ai = player ? campaign.Rules.DifficultyRules[4]
                                      : campaign.Rules.Difficulty(campaign.Context.Campaign_Difficulty);
  side.KillTarget = ai.BattleKillTarget ? 1 : 0;
  side.CureTarget = ai.BattleCureTarget ? 1 : 0;
  side.AIAction = ai.BattleAction ? 1 : 0;
}

// Cells stay with the place, not the unit, so a formation that names roster places remains right
// after the swap. The column and row of b are saved before the buffer, which carries those of a,
// overwrites them.
void Unit_Swap(TUnit& a, TUnit& b) {
  if (&a == &b) return;
  TUnit buffer;
  std::memcpy(&buffer, &a, sizeof(TUnit));
  const int32_t bColumn = b.FormationColumn;
  const int32_t bRow = b.FormationRow;
  std::memcpy(&a, &b, sizeof(TUnit));
  a.FormationColumn = buffer.FormationColumn;
  a.FormationRow = buffer.FormationRow;
  std::memcpy(&b, &buffer, sizeof(TUnit));
  b.FormationColumn = bColumn;
  b.FormationRow = bRow;
}

void Army_ArrangeFormation(TCampaignState& state, int32_t army) {
  if (army < 0 || size_t(army) >= state.ArmyTable.size() || size_t(army) >= state.ArmyUnitsTable.size())
    return;
  TGameArmy& gameArmy = state.ArmyTable[size_t(army)];
  TArmyUnits& roster = state.ArmyUnitsTable[size_t(army)];
  auto filled = [&](int32_t p) { return p >= 1 && p <= RosterPlaces && roster.Place(p).TypeIndex != 0; };

  // The grid overrules the units' own cells. A place named by two cells keeps the later one, and
  // the next pass clears the other: for place 4 at column 1 row 2 and column 2 row 5, the second
  // stays.
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t r = 1; r <= 6; ++r) {
      int32_t& cell = gameArmy.Formation[c - 1][r - 1];
      if (filled(cell)) {
        roster.Place(cell).FormationColumn = c;
        roster.Place(cell).FormationRow = r;
      } else {
        cell = 0;
      }
    }
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t r = 1; r <= 6; ++r) {
      int32_t& cell = gameArmy.Formation[c - 1][r - 1];
      if (cell != 0 && (roster.Place(cell).FormationColumn != c || roster.Place(cell).FormationRow != r))
        cell = 0;
    }
  // Units that no cell named still hold their old column and row; those out of range are given a
  // cell by Unit_PlaceInFormation.
  for (int32_t k = 1; k <= RosterPlaces; ++k) {
    if (!filled(k)) continue;
    TUnit& unit = roster.Place(k);
    if (unit.FormationRow < 1 || unit.FormationRow > 6 || unit.FormationColumn < 1 ||
        unit.FormationColumn > 3)
      Unit_PlaceInFormation(gameArmy.Formation, unit, k,
                            [](int32_t column, int32_t row) { return Hex_CellValid(column, row, 0); });
    else
      gameArmy.Formation[unit.FormationColumn - 1][unit.FormationRow - 1] = k;
  }
  // Each unit moves down by the number of empty places before it, and its cell's number drops by
  // as much: places 1, 3, 5 become 1, 2, 3. Going upward, the target place is already empty, so no
  // unit is overwritten.
  int32_t gaps = 0;
  for (int32_t k = 1; k <= RosterPlaces; ++k) {
    if (!filled(k)) {
      ++gaps;
      continue;
    }
    if (gaps == 0) continue;
    TUnit& unit = roster.Place(k);
    if (unit.FormationColumn >= 1 && unit.FormationColumn <= 3 && unit.FormationRow >= 1 &&
        unit.FormationRow <= 6)
      gameArmy.Formation[unit.FormationColumn - 1][unit.FormationRow - 1] -= gaps;
    std::memcpy(&roster.Place(k - gaps), &unit, sizeof(TUnit));
    std::memset(&unit, 0, sizeof(TUnit));
  }
  int32_t count = 0;
  for (int32_t k = 1; k <= RosterPlaces; ++k) count += filled(k);
  gameArmy.UnitCount = static_cast<uint8_t>(count);
}

// Ranged units add their full shot, melee units with pGuard a third of their blow, rounded down:
// shots of 20 and 25 and a guard's blow of 20 add 51. The sum is clamped because Volley has 16
// bits and would wrap.
void Siege_AddShooters(const TCampaignState& state, int32_t army, TSiegeInfo& siege) {
  if (army < 0 || size_t(army) >= state.ArmyTable.size() || size_t(army) >= state.ArmyUnitsTable.size())
    return;
  const TGameArmy& gameArmy = state.ArmyTable[size_t(army)];
  if (!gameArmy.Alive) return;
  const TArmyUnits& roster = state.ArmyUnitsTable[size_t(army)];
  int64_t sum = 0;
  const int32_t count = std::min<int32_t>(gameArmy.UnitCount, RosterPlaces);
  for (int32_t i = 1; i <= count; ++i) {
    const TUnit& unit = roster.Place(i);
    if (unit.AttackClass == AttackRanged)
      sum += unit.CurrentStats.AttackShot;
    else if (unit.AttackClass == AttackMelee && BonusSet_Has(unit.BonusSet, int(TBonusType::pGuard)))
      sum += unit.CurrentStats.AttackBlow / 3;
  }
  siege.Volley = static_cast<uint16_t>(std::clamp<int64_t>(siege.Volley + sum, 0, 65535));
}

void Siege_AddShooters(TCampaignState& state, int32_t army) {
  Siege_AddShooters(state, army, state.SiegeInfo);
}

// Volley is set from the building before any shooters are added, since Siege_AddShooters only adds
// to what is there.
void Siege_Begin(const TCampaignState& state, int32_t army, int32_t building, const TRelationGet& relationGet,
                 TSiegeInfo& siege) {
  siege.Attacker = army;
  siege.AttackerSide = army;
  if (building >= 1 && size_t(building) < state.BuildingStateTable.size()) {
    const TGameBuilding& b = state.BuildingStateTable[size_t(building)];
    siege.SiegeValue = b.SiegeValue;
    siege.SiegeLevel = b.SiegeLevel;
    siege.Volley = b.SiegeVolley;
  }
  Siege_AddShooters(state, Target_Index(state, building), siege);
  if (!relationGet) return;
  // Stopping at ArmyCount leaves out the garrisons, so the one added above is not counted twice.
  const int32_t last = std::min<int32_t>(state.ArmyCount, int32_t(state.ArmyTable.size()) - 1);
  for (int32_t j = 0; j <= last; ++j) {
    const TGameArmy& other = state.ArmyTable[size_t(j)];
    if (j == army || !other.Alive || other.Building != building || !other.Stationary) continue;
    if (relationGet(j, army, 0) < 0) Siege_AddShooters(state, j, siege);
  }
}

void Siege_Begin(TCampaignState& state, int32_t army, int32_t building, const TRelationGet& relationGet) {
  Siege_Begin(state, army, building, relationGet, state.SiegeInfo);
}
