/*
 * Turns one cell of the field and the unit on it into a card of ready values. BattleField_Card
 * reads the cell's entry in the unit map, whose sign picks the side and whose magnitude picks the
 * unit, then has the Fill helpers write texts, values and icons into the card. An empty cell gets
 * only its colour scheme. The small functions compute icon numbers, number formats and the marker
 * from their arguments, and nothing here keeps state between calls.
 */
#include "editor/AIBattle_Test/BattleFieldView.h"

#include <algorithm>
#include <cmath>

#include "battle/AIForecasts.h"
#include "battle/BattleField.h"
#include "campaign/Equipment.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/Colors/Colors.h"
#include "gamedata/Global/RulesNames.h"
#include "platform/System/CodePage.h"

// Rows run downwards from 3, so row 3 has top 5 and row -3 has top 6 x 116 + 5 = 701.
TBattleCardPos BattleField_CardPos(int32_t x, int32_t y) {
  return {(3 - x) * BattleCardHeight + 5, (y - 1) * BattleCardWidth + 5};
}

int32_t BattleField_CardLeft(int32_t x, int32_t y) {
  // The remainder of a negative odd row is -1, so the test is against 0 and not 1. Cell (-1, 1)
  // lands at 5 + 75 = 80.
  return BattleField_CardPos(x, y).Left + (x % 2 != 0 ? 75 : 0);
}

int32_t BattleField_HealthIcon(int32_t health, int32_t hitPoints, bool undead, bool invincible) {
  if (undead) return 3;
  if (invincible) return 4;
  // Integer thirds as the comparisons are strict: at exactly a third the unit is not below it.
  if (int64_t(health) * 3 < int64_t(hitPoints)) return 2;
  // At 20 of 60 hit points the first test compares 60 with 60 and fails, the second compares 60
  // with 120 and gives 1; at 40 both fail and the result is 0. The 64-bit products cannot
  // overflow.
  if (int64_t(health) * 3 < int64_t(hitPoints) * 2) return 1;
  return 0;
}

int32_t BattleField_ConditionIcon(bool insanity, bool immobility, bool paralysation, int32_t counter) {
  // Insanity hides immobility, which hides paralysation. Each picture is followed by its variant
  // for a positive counter, so paralysation with counter 2 gives 12.
  const int32_t icon = insanity ? 7 : immobility ? 9 : paralysation ? 11 : 5;
  return icon + (counter > 0 ? 1 : 0);
}

int32_t BattleField_LevelIcon(int32_t level) { return level < 0 || level > 7 ? BattleIconEmpty : 82 + level; }

int32_t BattleField_LanceIcon(bool lance, bool secondFlag, bool fear) {
  return (lance ? 74 : 78) + (secondFlag ? 2 : 0) + (fear ? 1 : 0);
}

TBattleWeaponCodes BattleField_WeaponCodes(const TRulesTables& rules, const TUnit& unit) {
  const auto code = [&](int32_t slot) {
    const int32_t kind = Item_Kind(rules, unit.Equipment[slot - 1]);
    return kind >= 0 && kind <= BattleIconShieldType ? BattleWeaponCodeBase + kind : 0;
  };
  TBattleWeaponCodes c;
  c.Main = code(1);
  c.Off = code(2);
  c.OffIsShield = Item_Kind(rules, unit.Equipment[1]) == BattleIconShieldType;
  c.Third = Item_Kind(rules, unit.Equipment[12]) >= 0 ? BattleWeaponCodeBase + 32 : 0;
  return c;
}

std::string BattleField_OneDecimal(int64_t tenths) {
  const bool negative = tenths < 0;
  // Negating as unsigned keeps the lowest int64_t correct, where a signed negation would overflow.
  const uint64_t magnitude = negative ? 0 - uint64_t(tenths) : uint64_t(tenths);
  std::string whole = std::to_string(magnitude / 10);
  // Working from the right keeps the remaining positions valid: 1234567 gets its first comma at 4
  // and the next at 1, giving 1,234,567.
  for (int64_t at = int64_t(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
  return (negative ? "-" : "") + whole + "." + std::to_string(magnitude % 10);
}

std::string BattleField_ScoreText(int64_t scaled) {
  // Tenths of the value, rounded half to even like the system's float formatting.
  return BattleField_OneDecimal(int64_t(std::nearbyint(double(scaled) / 1000.0)));
}

std::string BattleField_ValueText(int64_t value) { return BattleField_OneDecimal(value * 10); }

// The order of the rules matters: blue must follow green, as a threat below half the health meets
// both. With 30 before the turn, 60 during it, a blow of 80 and health 100, green is set first,
// then 30 + 80 reaches 100 and turns it orange; neither 30 nor 80 alone does, so orange stays.
int32_t BattleField_MarkerColour(int32_t threatBefore, int32_t threatDuring, int32_t blow, int32_t health) {
  const auto rgb = [](int32_t r, int32_t g, int32_t b) { return r | g << 8 | b << 16; };
  const int64_t a = threatBefore, b = threatDuring, c = blow, h = health;
  int32_t colour = 0;
  if (b < h) colour = rgb(0, 128, 0);
  if (2 * b < h) colour = rgb(0, 0, 255);
  if (b >= h) colour = rgb(208, 208, 0);
  if (a + c >= h) colour = rgb(208, 128, 0);
  if (a >= h) colour = rgb(208, 0, 0);
  if (c >= h) colour = rgb(255, 0, 0);
  return colour;
}

namespace {

std::string Signed(int32_t n) { return (n > 0 ? "+" : "") + std::to_string(n); }
std::string Num(int64_t n) { return std::to_string(n); }

void FillTexts(TBattleCard& card, const TUnit& u, int32_t x, int32_t y, int32_t entry) {
  const TUnitStats& s = u.CurrentStats;
  card.Texts[0] =
      Num(x) + "." + Num(y) + " " + Signed(entry) + " " + Wide_ToUtf8(Narrow_ToWide(u.Name.Get()));
  card.Texts[1] = Num(u.Health) + "/" + Num(s.Hits);
  card.Texts[2] = Num(s.Initiative);
  if (u.AttackClass == AttackMelee)
    card.Texts[3] = Num(s.AttackBlow);
  else if (u.AttackClass == AttackRanged)
    card.Texts[3] = Num(s.AttackShot);
  else if (u.AttackClass == AttackMagic)
    card.Texts[3] = Num(u.Mana) + "/" + Num(s.MagicPower);
  card.AttackTextSet =
      u.AttackClass == AttackMelee || u.AttackClass == AttackRanged || u.AttackClass == AttackMagic;
  card.Texts[4] = Num(s.Defense) + "/" + Num(s.Protect);
  card.Texts[5] = Num(s.Will);
}

void FillValues(TBattleCard& card, const TUnit& u, bool estimates, bool english) {
  if (!estimates) {
    card.Values[0] = "Exp: <" + Num(u.Experience) + ">";
    card.Values[1] = "Str: <" + Num(u.Strength) + ">";
    return;
  }
  const TBattleForecast f = BattleUnit_Forecast(u);
  const int32_t a = f.ThreatBeforeTurn, b = f.Threat, c = f.ActingDamage;
  const int32_t d1 = f.FirstStrikeValue, d2 = f.FirstStrikeSaving;
  // Built from the back: with 12 before the turn, 20 during it, an acting blow of 8 and first
  // strike figures 3 and 0, it grows from "12 (20)" to "8+12 (20)" to "3(0) 8+12 (20)".
  std::string v = Num(a) + " (" + Num(b) + ")";
  if (c > 0) v = Num(c) + "+" + v;
  if (d1 >= 1 || d2 >= 1) v = Num(d1) + "(" + Num(d2) + ") " + v;
  card.Values[0] = v;
  const TBattleTestTexts& t = BattleTest_Texts(english);
  card.ValueHint =
      (c < 1 ? std::string() : std::string(t.ActingBlow) + Num(c) + "\n") + std::string(t.BeforeTurn) +
      Num(a) + "(" + Num(f.ThreatBeforeTurnCount) + std::string(t.Infantry) + Num(f.MeleeThreatBeforeTurn) +
      "(" + Num(f.MeleeThreatBeforeTurnCount) + ")" + std::string(t.DuringTurn) + Num(b) + "(" +
      Num(f.ThreatCount) + std::string(t.Infantry) + Num(f.MeleeThreat) + "(" + Num(f.MeleeThreatCount) + ")";
  card.Values[1] = BattleField_ScoreText(f.Value);
  card.Values[2] = BattleField_ScoreText(f.Scratch8);
  card.Values[3] = BattleField_ScoreText(f.Scratch16);
  card.Values[4] = BattleField_ValueText(f.AttackValue);
  card.ValuesSet = true;
}

void FillIcons(TBattleCard& card, const TRulesTables* rules, const TUnit& u) {
  const auto has = [&](TBonusType b) { return BonusSet_Has(u.BonusSet, int(b)); };
  const int32_t health = BattleField_HealthIcon(u.Health, u.CurrentStats.Hits, has(TBonusType::bUndead),
                                                has(TBonusType::bInvincible));
  const int32_t condition = BattleField_ConditionIcon(
      has(TBonusType::eInsanity), has(TBonusType::eImmobility), has(TBonusType::eParalysation), u.StunLevel);
  const TBattleWeaponCodes codes = rules ? BattleField_WeaponCodes(*rules, u) : TBattleWeaponCodes{};
  const bool armed =
      u.AttackClass == AttackMelee || u.AttackClass == AttackRanged || u.AttackClass == AttackMagic;
  // Taking 100 from a code gives its picture: type 5 has code 118 and picture 18. A unit of no
  // listed attack class repeats its condition here.
  const int32_t weapon = armed ? codes.Main - 100 : condition;
  // An empty off hand repeats the weapon's picture; a shield has code 136 and shows 36 + 3 = 39.
  const int32_t off = codes.Off == 0 ? weapon : codes.Off - 100 + (codes.OffIsShield ? 3 : 0);
  const int32_t third = codes.Third == 0 || codes.Third == 170 ? BattleIconEmpty : off;
  card.Icons = {
      {health, 0, 0},
      {condition, 0, 16},
      {weapon, 0, 32},
      {off, 0, 48},
      {third, 0, 64},
      {BattleField_LanceIcon(has(TBonusType::bLance), u.PikeBraced != 0, has(TBonusType::eFear)), 18, 82},
      {BattleField_LevelIcon(u.ExperienceLevel), 37, 82}};
  card.FacingFirstFlag = u.Engaged != 0;
  // Facing holds radians x 10000. At 0 the line is (0, 7); at 15708, a quarter turn, it is (-7,
  // 0).
  const double angle = double(u.Facing) / 10000.0;
  card.FacingDX = -int32_t(std::lrint(7 * std::sin(angle)));
  card.FacingDY = int32_t(std::lrint(7 * std::cos(angle)));
}

}  // namespace

TBattleCard BattleField_Card(const TBattleFieldSource& source, const TBattleFieldMarks& marks, int32_t x,
                             int32_t y) {
  TBattleCard card;
  if (!Hex_CellValid(x, y, 0) || !source.UnitMap) return card;
  // Rows of six from x = -3: cell (-3, 1) is 0, (0, 1) is 18 and (3, 6) is 41. The formula holds
  // only for valid cells, hence the check before it.
  const size_t index = size_t((x + 3) * 6 + (y - 1));
  const int32_t entry = (*source.UnitMap)[index];
  const int32_t side = entry > 0 ? 1 : 2;
  const int64_t number = entry < 0 ? -int64_t(entry) : entry;
  const TBattleArmy* army = side == 1 ? source.Side1 : source.Side2;
  // A side that is not supplied is treated like an empty cell. Entry 0 was given side 2 above, and
  // this test stops it before the unit lookup.
  if (entry == 0 || number > BattleUnitsPerSide || !army) {
    card.Scheme = x == marks.X && y == marks.Y                              ? TCardScheme::Grass
                  : source.Disposition && (*source.Disposition)[index] == 1 ? TCardScheme::Sun
                                                                            : TCardScheme::Silver;
    return card;
  }
  const TUnit& u = army->Units[number - 1];
  card.Occupied = true;
  card.Scheme = side == 1 ? TCardScheme::Sky : TCardScheme::Rose;
  card.FillInverted = side == 2;
  card.Acting = side == marks.ActingSide && number == marks.ActingUnit;
  card.Bevel = card.Acting ? 3 : 1;
  card.Target = side == marks.TargetSide && number == marks.TargetUnit;
  if (source.BattleMode && source.ActionMap) {
    const uint8_t a = (*source.ActionMap)[index];
    card.ActionCell = a != 0 && a != mPoint;
  }
  FillTexts(card, u, x, y, entry);
  if (source.Rules && source.Rules->UnitTypeTable.InRange(u.TypeIndex))
    card.Portrait = source.Rules->UnitTypeTable[u.TypeIndex].TypeIndex;
  FillValues(card, u, source.BattleMode && !source.Ended, source.English);
  const TBattleForecast f = BattleUnit_Forecast(u);
  card.Marker = BattleField_MarkerColour(f.ThreatBeforeTurn, f.Threat, f.ActingDamage, u.Health);
  FillIcons(card, source.Rules, u);
  return card;
}

std::vector<std::pair<int32_t, int32_t>> BattleField_CellsToDraw(const TBattleFieldMarks& marks) {
  if (marks.ActingSide == 0 && marks.Y >= 1) {
    if (!Hex_CellValid(marks.X, marks.Y, 0)) return {};
    return {{marks.X, marks.Y}};
  }
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y)
      if (Hex_CellValid(x, y, 0)) cells.emplace_back(x, y);
  return cells;
}

// Goes over every place of the side, used or not, so a place without a unit must hold strength 0
// for the total to be right.
int32_t BattleField_StrengthTotal(const TBattleArmy& side) {
  int32_t total = 0;
  for (const TUnit& u : side.Units) total += u.Strength;
  return total;
}
