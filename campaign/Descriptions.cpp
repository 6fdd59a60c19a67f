/*
 * Builds display texts from the rules tables and from unit and map data. Description templates
 * hold bracketed tokens; FillTemplate cuts them out and a callback turns each into a number. The
 * spell callback scales the token by a percentage, the bonus callback multiplies or divides the
 * bonus's rule value by it. Both results pass through Text_Compose for the name and separator. The
 * captions work apart from this and return narrow strings, while the descriptions are UTF-16.
 */
#include "campaign/Descriptions.h"

#include <cmath>

#include "platform/System/CodePage.h"

namespace {

using B = TBonusType;

// Widens char by char, which is right only for ASCII input such as digits.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }
std::u16string Number(int64_t value) { return Ascii(std::to_string(value)); }

// Copies the template, replacing each bracketed token by fill(token).
template <typename Fill>
std::u16string FillTemplate(std::u16string_view text, Fill fill) {
  std::u16string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find(u'[', at);
    if (open == std::u16string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const size_t close = text.find(u']', open + 1);
    if (close == std::u16string_view::npos) {
      // No closing bracket: an empty token, and the text after it stays.
      out.append(fill(std::u16string_view()));
      out.append(text.substr(open + 1));
      break;
    }
    out.append(fill(text.substr(open + 1, close - open - 1)));
    at = close + 1;
  }
  return out;
}

const TBonusTTX* BonusEntry(const TRulesTables& rules, uint8_t bonus) {
  if (bonus >= BonusTypeCount) return nullptr;
  // The index table gives a group and a place, both counted from 1, and these select the entry. A
  // pair outside the table gives null, which BonusText turns into an error text.
  const TBonusPlace& at = rules.BonusTypeIndex[bonus];
  if (at.Group < 1 || at.Group > BonusGroups || at.Place < 1 || at.Place > BonusPlaces) return nullptr;
  return &rules.BonusTTXTable[at.Group][at.Place];
}

std::u16string BonusText(const TUnitRules& rules, uint8_t bonus, bool withUnit, int64_t unitValue) {
  if (bonus == 0) return u"Error! Attempt show empty bonus";
  const TBonusTTX* entry = BonusEntry(rules.Rules, bonus);
  if (!entry) {
    const std::string_view name = bonus < BonusTypeCount ? BonusTypeNames[bonus] : std::string_view("?");
    return u"Error! Incorrect bonus " + Ascii(name);
  }
  const int64_t value = rules.BV(int32_t(bonus));
  const std::u16string text = FillTemplate(entry->Descript, [&](std::u16string_view token) {
    // With a unit, a token starting with % shows the unit's own number, and so does any token when
    // the rule value is 0.
    if (withUnit && ((!token.empty() && token[0] == u'%') || value == 0)) return Number(unitValue);
    int64_t n = Text_TokenValue(token.empty() || token[0] != u'#' ? token : token.substr(1));
    // A token that reads 0 or has no digits counts as 1, which also keeps the division below off
    // zero. With a rule value of 20, [] gives 20, [3] gives 60 and [#4] gives 5.
    if (n == 0) n = 1;
    if (!token.empty() && token[0] == u'#') return Number(RoundRatio(value, n));
    return Number(value * n);
  });
  return Text_Compose(entry->Name, text);
}

}  // namespace

std::u16string Text_Compose(std::u16string_view name, std::u16string_view text) {
  return std::u16string(name) + u"<br>----------------<br>" + std::u16string(text);
}

int64_t Text_TokenValue(std::u16string_view token) {
  while (!token.empty() && token.front() < 33) token.remove_prefix(1);
  while (!token.empty() && token.back() < 33) token.remove_suffix(1);
  // Non-digits are skipped, so "-1a2" reads -12; a minus counts only as the first character left
  // after trimming. Unsigned arithmetic lets an overlong number wrap without undefined behaviour,
  // and the mask then clears the sign bit.
  uint64_t value = 0;
  for (char16_t c : token)
    if (c >= u'0' && c <= u'9') value = value * 10 + uint64_t(c - u'0');
  const int64_t signedValue = int64_t(value & 0x7FFFFFFFFFFFFFFFull);
  return !token.empty() && token.front() == u'-' ? -signedValue : signedValue;
}

std::u16string Text_ScaleNumbers(const TRulesTables& rules, int32_t spell, int32_t percent) {
  if (spell < 1 || spell > std::min(rules.SpellCount, MaxSpells)) return std::u16string();
  const TSpell& s = rules.SpellTable[spell];
  const std::u16string text = FillTemplate(s.Descript, [&](std::u16string_view token) {
    const int64_t value = Text_TokenValue(token);
    // A token of 20 at 50 percent gives 20 * 150 / 100 = 30.
    return Number(RoundRatio(value * (100 + int64_t(percent)), 100));
  });
  return Text_Compose(s.Name, text);
}

std::u16string Unit_AbilityDescription(const TUnitRules& rules, int32_t a, const TUnit& unit, bool bySpell) {
  if (a == 0) return std::u16string();
  int32_t spell = a;
  if (!bySpell) {
    if (a < 1 || a > UnitSpellBookSize) return std::u16string();
    // Entries count from 1, the array from 0. An entry holding spell 0 ends as an empty text,
    // since Text_ScaleNumbers rejects it.
    spell = unit.SpellBook[a - 1].Spell;
  }
  // The same number scales a spell described by entry and by spell: the unit's MP.
  int32_t percent = unit.CurrentStats.MagicPower;
  const uint8_t weapon = unit.CurrentBonus[2];
  // The range test relies on the wand bonuses having consecutive numbers. Whichever of them is in
  // slot 2, the value of bWand is added.
  if (weapon >= uint8_t(B::bWand) && weapon <= uint8_t(B::bWand5)) percent += rules.BV(B::bWand);
  return Text_ScaleNumbers(rules.Rules, spell, percent);
}

std::u16string Bonus_Description(const TUnitRules& rules, uint8_t bonus) {
  return BonusText(rules, bonus, false, 0);
}

std::u16string Bonus_DescriptionPercent(const TUnitRules& rules, uint8_t bonus, const TUnit& unit) {
  // Stays 0 for bonuses without a case below, whose % tokens then show 0.
  int64_t u = 0;
  switch (B(bonus)) {
    case B::eEncouragement:
      u = int64_t(unit.SideKills) * rules.BV(B::eEncouragement);
      break;
    case B::eRage:
      u = int64_t(rules.BV(B::tRage)) * unit.HitsSinceActed;
      break;
    case B::eCastleDefense:
      u = unit.SiegeDefence;
      break;
    case B::eCohesion:
      u = int64_t(unit.CohesionAllies) * rules.BV(B::tCohesion);
      break;
    default:
      break;
  }
  return BonusText(rules, bonus, true, u);
}

std::vector<uint8_t> Unit_BonusList(const uint8_t (&set)[BonusSetBytes]) {
  std::vector<uint8_t> list;
  for (int b = 1; b < BonusTypeCount; ++b)
    if (BonusSet_Has(set, b)) list.push_back(uint8_t(b));
  return list;
}

std::string Army_Caption(const TCampaign& campaign, int32_t index, uint8_t textLanguage) {
  const bool russian = textLanguage == 0;
  if (index == HeroArmy) return russian ? Wide_ToNarrow(u"#0 Армия героя") : "#0 Hero army";
  if (index < 0) return russian ? Wide_ToNarrow(u"нет армии") : "no army";
  const int32_t armies = campaign.State.ArmyCount;
  if (index <= armies) {
    const auto& texts = campaign.Map.ArmyTexts;
    return "#" + std::to_string(index) + " " +
           (size_t(index) < texts.size() ? texts[size_t(index)].Name : "");
  }
  // Indexes above ArmyCount stand for buildings: with 40 armies, 43 is building 3, though the
  // caption keeps #43. A missing text leaves just the number.
  const int64_t building = int64_t(index) - armies;
  const auto& texts = campaign.Map.BuildingTexts;
  return "#" + std::to_string(index) + " " +
         (size_t(building) < texts.size() ? texts[size_t(building)].Name : "");
}

std::string Building_Caption(const TCampaign& campaign, int32_t building) {
  const auto& texts = campaign.Map.BuildingTexts;
  const bool known = building >= 0 && size_t(building) < texts.size();
  return "#" + std::to_string(building) + " " + (known ? texts[size_t(building)].Name : "");
}
