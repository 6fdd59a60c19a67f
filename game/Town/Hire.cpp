/*
 * Fills, lays out and scrolls the rows of units a building offers, and carries out a purchase.
 * Hire_Fill copies the offered slots into the folder's rows, Open sets the scroll range from their
 * number, and Hire_LayoutRows turns the bar position into row places. Rows only mirror the
 * campaign: prices, stock and refusals are looked up again through a row's Building and HireSlot,
 * so these two must stay right. Hire_Buy changes the army and the slot's stock, then has
 * Hire_Refresh judge the rows again.
 */
#include "game/Town/Hire.h"

#include <algorithm>
#include <cmath>

#include "campaign/ArmyMovement.h"
#include "campaign/Buildings.h"
#include "campaign/Descriptions.h"
#include "campaign/EconomySupport.h"
#include "campaign/Equipment.h"
#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Slot codes from here on draw the unit from a random pool.
constexpr int32_t RandomPoolCodes = 250;

// The scenario's fixed entry for a 1-based slot; null for an unknown building or a slot out of
// range.
const THireEntry* ScenarioSlot(const TUnitContext& context, int32_t building, int32_t slot) {
  const TMapBuilding* scenario = Economy_ScenarioBuilding(context.Campaign, building);
  return scenario && slot >= 1 && slot <= BuildingHireSlots ? &scenario->Hire[slot - 1] : nullptr;
}

// The changing side of the same slot. The pointer leads into the campaign state itself, so
// lowering Available through it changes the game, not a copy.
THireSlotState* SlotOf(const TUnitContext& context, int32_t building, int32_t slot) {
  TGameBuilding* state = Economy_BuildingState(context.Campaign.State, building);
  return state && slot >= 1 && slot <= BuildingHireSlots ? &state->HireSlots[slot - 1] : nullptr;
}

bool HiringOpen(const TUnitContext& context, int32_t building) {
  const TGameBuilding* state = Economy_BuildingState(context.Campaign.State, building);
  return state && state->HiringOpen != 0;
}

void PlaceRow(THireFolder& folder, THireUnit& row, int32_t k) {
  const int32_t y = Hire_RowY(folder, k);
  row.PortraitX = folder.HireX + 24;
  // Its picture (80 high, 5 above the widget) and the widget end above the cost plate at y + 95:
  // at y + 28 they covered the plate's top and the price on it.
  row.PortraitY = y + 15;
  // MoveTo switches the row on unconditionally; SetRowY must follow, as it decides from the height
  // whether the row stays on.
  row.MoveTo(folder.HireX, y, true);
  row.SetRowY(y, folder.WindowY);
}

}  // namespace

// Wipes the whole row, abilities and hire slot included. Slot is the row's own 1-based number and
// is unrelated to HireSlot, the building's slot shown in it.
void THireUnit::Init(int32_t row) {
  *this = THireUnit{};
  Slot = row;
}

void THireUnit::ClearAbilities() {
  Abilities = {};
  AbilityCount = 0;
}

// Appends one icon. An id without a picture takes no place, so the icons stay without gaps; once
// HireAbilities are held, further ones are dropped.
void THireUnit::AddAbility(const TRulesTables& rules, int32_t id, uint8_t kind) {
  if (AbilityCount >= HireAbilities) return;
  int32_t picture = 0;
  if (kind == 3)
    picture = TRangeArray<TSpell, 1, MaxSpells>::InRange(id) ? rules.SpellTable[id].WindowIcon : 0;
  else
    picture = Bonus_Icon(rules, id);
  if (picture <= 0) return;
  Abilities[size_t(AbilityCount++)] = {kind, id, picture};
}

// Appends to what the row already holds, so ClearAbilities has to come first when the mode or unit
// changes. Mode 1 lists equipment and spells, mode 2 the bonuses; another mode adds nothing.
void THireUnit::ShowAbilities(const TRulesTables& rules, const TUnit& unit, int32_t mode) {
  using B = TBonusType;
  if (mode == 1) {
    const TItemKindSet kinds = Unit_WeaponKinds(unit);
    for (int32_t kind = 0; kind < int32_t(ItemTypeNames.size()); ++kind)
      if (ItemKindSet_Has(kinds, kind))
        if (const uint8_t bonus = ItemType_WeaponBonus(kind)) AddAbility(rules, bonus, 1);
    if (unit.Dagger != 0) AddAbility(rules, int32_t(B::bDagger), 1);
    // Armour classes 0..2 fight in cloth, 3..5 in light, medium and heavy armour.
    if (unit.Armor <= 5) AddAbility(rules, int32_t(B::bClothes) + std::max(0, unit.Armor - 2), 1);
    if (unit.Shield == 2) AddAbility(rules, int32_t(B::BigShield), 1);
    // A big shield (2) adds both shield icons, a small one (1) only this one.
    if (unit.Shield == 1 || unit.Shield == 2) AddAbility(rules, int32_t(B::SmallShield), 1);
    for (const TUnitSpell& spell : unit.SpellBook)
      if (spell.Spell > 0) AddAbility(rules, spell.Spell, 3);
  } else if (mode == 2) {
    for (uint8_t bonus : Unit_BonusList(unit.BonusSet))
      if (((bonus >= 1 && bonus <= 104) || (bonus >= 106 && bonus <= 112) ||
           (bonus >= 167 && bonus <= 169)) &&
          !Bonus_Hidden(bonus))
        AddAbility(rules, bonus, 4);
  }
}

void THireUnit::SetActive(bool on) { Active = Shown = on; }

void THireUnit::MoveTo(int32_t x, int32_t y, bool on) {
  X = x;
  Y = y;
  SetActive(on);
}

// Both bounds are exclusive: with y0 = 0 a row at 381 is active, one at 380 or 980 is not.
void THireUnit::SetRowY(int32_t y, int32_t y0) {
  Y = y;
  SetActive(y0 + 380 < y && y < y0 + 980);
}

// True for a row in the top or bottom 150 pixels of the band, where it is only partly in view.
bool THireUnit::Clipped(int32_t y0) const {
  return (y0 + 380 < Y && Y < y0 + 530) || (y0 + 830 < Y && Y <= y0 + 980);
}

// The order matters: Hire_StatIconAt places entries 0..2 in the left column and 3..5 in the right.
// The three attack values are summed into one figure.
std::array<int32_t, 6> Hire_RowStats(const TUnit& unit) {
  const TUnitStats& s = unit.CurrentStats;
  return {unit.Health,  int32_t(s.AttackBlow) + s.AttackShot + s.MagicPower,
          s.Initiative, s.Defense,
          s.Protect,    s.Will};
}

// For example i = 4 is the right column's second line: x + 182, y + 35.
std::array<int32_t, 2> Hire_StatIconAt(int32_t x, int32_t y, int32_t i) {
  return {x + (i < 3 ? 130 : 213) - 31, y + 8 - 3 + (i % 3) * 30};
}

int32_t Hire_AttackIcon(const TUnit& unit) {
  const int32_t weaponKind = unit.CurrentBonus[2];
  for (int32_t type = 0; weaponKind != 0 && type <= 21; ++type)
    if (ItemType_WeaponBonus(type) == weaponKind) return type <= 13 ? 0 : type <= 18 ? 1 : 2;
  return unit.AttackClass == 13 ? 1 : unit.AttackClass == 16 ? 2 : 0;
}

// Three icons to a line, 31 pixels apart: n = 4 lands at x + 296, y + 39.
std::array<int32_t, 2> Hire_AbilityAt(int32_t x, int32_t y, int32_t n) {
  return {x + (n % 3) * 31 + 265, y + (n / 3) * 31 + 8};
}

bool THireUnit::IconShown(int32_t iconY, int32_t y0) { return y0 + 500 < iconY && iconY < y0 + 975; }

THireFolder::THireFolder() {
  for (int32_t i = 0; i < HireRows; ++i) Rows[size_t(i)].Init(i + 1);
}

void THireFolder::Open(int32_t offered, int32_t rowHeight) {
  Offered = std::clamp(offered, 0, HireRows);
  RowHeight = rowHeight;
  // Negative when fewer rows are offered than fit. With none it is exactly -HireVisibleRows *
  // rowHeight, the mark Hire_LayoutRows looks for.
  ScrollRange = (Offered - HireVisibleRows) * rowHeight;
  BarPosition = 0;
  BarVisible = Offered > HireVisibleRows;
}

// Rows count from 1; k = 0 gives the first row's unscrolled place, whatever the bar position.
int32_t Hire_RowY(const THireFolder& folder, int32_t k) {
  if (k == 0) return folder.WindowY + 380 + HireRowStep;
  const int32_t scrolled = std::max(0, int32_t(std::lrint(folder.ScrollRange * folder.BarPosition)));
  return folder.WindowY + 380 + HireRowStep * k - scrolled;
}

bool Hire_LayoutRows(THireFolder& folder) {
  if (folder.Offered <= 0) {
    folder.BarPosition = 0;
    folder.BarVisible = false;
    // True only while the range is still as Open left it for an empty folder. The range is zeroed
    // next, so the caller is told once and later calls return false.
    const bool cleared = folder.ScrollRange == -HireVisibleRows * folder.RowHeight;
    folder.ScrollRange = 0;
    return cleared;
  }
  if (folder.Offered <= HireVisibleRows) {
    folder.BarPosition = 0;
    folder.ScrollRange = 0;
    folder.BarVisible = false;
  }
  for (int32_t k = 1; k <= folder.Offered; ++k) PlaceRow(folder, folder.Rows[size_t(k - 1)], k);
  return false;
}

void Hire_WheelScroll(THireFolder& folder, int32_t delta) {
  if (folder.Offered <= HireVisibleRows) return;
  // One notch moves the list by one row height: with two rows too many the step is 0.5 of a range
  // of two row heights. A negative delta scrolls towards the end.
  const double step = 1.0 / (folder.Offered - HireVisibleRows);
  if (delta < 0)
    folder.BarPosition = std::min(1.0, folder.BarPosition + step);
  else if (delta > 0)
    folder.BarPosition = std::max(0.0, folder.BarPosition - step);
  Hire_LayoutRows(folder);
}

// Packs the offered slots into consecutive rows and resets the rest, so row number and slot number
// can differ: if slot 1 is not offered, slot 2 fills row 1. The number of filled rows is returned;
// Offered is left unchanged.
int32_t Hire_Fill(THireFolder& folder, const TUnitContext& context, int32_t building) {
  const bool open = HiringOpen(context, building);
  int32_t k = 0;
  for (int32_t s = 1; s <= BuildingHireSlots; ++s) {
    if (!Building_HireSlotOffered(context.Campaign, building, s, true)) continue;
    THireUnit& row = folder.Rows[size_t(k++)];
    row.ClearAbilities();
    const THireSlotState& slot = *SlotOf(context, building, s);
    row.Template = slot.UnitType;
    row.Building = building;
    row.HireSlot = s;
    row.Price = Building_CalkHirePrice(context, building, s, HeroArmy);
    row.Count = open ? slot.Available : 0;
    row.RandomPicture =
        slot.Available == 0 && ScenarioSlot(context, building, s)->UnitType >= RandomPoolCodes;
    PlaceRow(folder, row, k);
  }
  for (int32_t i = k; i < HireRows; ++i) folder.Rows[size_t(i)].Init(i + 1);
  return k;
}

// Gives the first obstacle in a fixed order: stock, gold, recruit limit, places. A sold-out slot
// therefore reports HireNothingLeft even when the gold is short too. The recruit limit counts only
// for RecruitMode 0.
int32_t Hire_SlotStateFor(const TUnitContext& context, int32_t building, int32_t slot) {
  const THireSlotState* offer = SlotOf(context, building, slot);
  const THireEntry* entry = ScenarioSlot(context, building, slot);
  const TGameArmy* army = context.Army(HeroArmy);
  if (!offer || !entry || !army || offer->Available == 0) return HireNothingLeft;
  if (army->Gold < Building_CalkHirePrice(context, building, slot, HeroArmy)) return HireNoGold;
  if (entry->RecruitMode == 0 && !Army_HasRoom(context, HeroArmy)) return HireLimitReached;
  if (army->UnitCount >= HireablePlaces) return HireNoPlace;
  return HireAvailable;
}

// Returns true, without a new layout, when the active rows have no stock left and keep is false.
// With keep set the rows are always laid out and the result is false.
bool Hire_Refresh(THireFolder& folder, const TUnitContext& context, bool keep) {
  int32_t total = 0;
  for (int32_t i = 0; i < HireRows; ++i) {
    const THireUnit& row = folder.Rows[size_t(i)];
    if (!row.Active) continue;  // rows outside the band keep their state
    if (const THireSlotState* offer = SlotOf(context, row.Building, row.HireSlot)) total += offer->Available;
    folder.SlotState[size_t(i)] = Hire_SlotStateFor(context, row.Building, row.HireSlot);
  }
  if (total <= 0 && !keep) return true;
  Hire_LayoutRows(folder);
  return false;
}

// Takes a 1-based row. A failed condition returns the untouched outcome; HireChecked means all
// conditions held but no unit joined, HireDone that one did and was paid for.
THireOutcome Hire_Buy(THireFolder& folder, const TUnitContext& context, int32_t row) {
  THireOutcome outcome;
  TGameArmy* army = context.Army(HeroArmy);
  if (row < 1 || row > HireRows || !army || !HiringOpen(context, army->Building)) return outcome;
  THireUnit& shown = folder.Rows[size_t(row - 1)];
  const THireEntry* entry = ScenarioSlot(context, shown.Building, shown.HireSlot);
  THireSlotState* offer = SlotOf(context, shown.Building, shown.HireSlot);
  if (!entry || !offer) return outcome;
  const int32_t price = Building_CalkHirePrice(context, shown.Building, shown.HireSlot, HeroArmy);
  // Gold equal to the price is enough: 100 gold buys at 100 and leaves 0.
  if (army->Gold < price || army->UnitCount >= HireablePlaces) return outcome;
  if (entry->RecruitMode == 0 && army->LivingRecruits >= army->RecruitLimit) return outcome;
  outcome.Result = HireChecked;
  if (offer->Available > 0) {
    // The unit first: a slot that yields nobody takes no gold and keeps its count.
    outcome.Place = Army_HireUnit(context, HeroArmy, shown.Building, shown.HireSlot);
    if (outcome.Place > 0) {
      // A negative price is charged as 0, so hiring never adds gold.
      army->Gold -= std::max(0, price);
      --offer->Available;
      shown.Count = HiringOpen(context, shown.Building) ? offer->Available : 0;
      outcome.Result = HireDone;
    }
  }
  // Counts and limits come before the refresh, because the slot states are judged on the army's
  // figures. Keep is true, so buying the last unit still lays out the rows.
  Army_UpdateCounts(context.Campaign.State, HeroArmy);
  Army_RecalcLimits(context, HeroArmy, -1);
  Hire_Refresh(folder, context, true);
  return outcome;
}
