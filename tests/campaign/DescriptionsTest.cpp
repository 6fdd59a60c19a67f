/*
 * Checks the texts composed for spells, abilities, bonuses, armies and buildings. Spell and bonus
 * texts join a name, a separator and a description whose bracketed numbers are replaced by values
 * worked out from the rules tables and the unit. Those tests fill the entries they need with
 * AddSpell and DefineBonus, then compare the whole text or, through Body, the part after the
 * separator.
 */
#include <gtest/gtest.h>

#include "campaign/Descriptions.h"
#include "platform/System/CodePage.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class DescriptionsTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  int32_t AddSpell(std::u16string name, std::u16string text) {
    const int32_t n = ++Rules->SpellCount;
    Rules->SpellTable[n].Name = std::move(name);
    Rules->SpellTable[n].Descript = std::move(text);
    return n;
  }
  void DefineBonus(B bonus, int32_t value, std::u16string text) {
    // A bonus leads to its text through this index, while its value is kept apart in
    // BonusValueByType. Bonuses 100 apart would share one entry.
    Rules->BonusTypeIndex[size_t(bonus)] = {1, 1 + int32_t(bonus) % 100};
    TBonusTTX& entry = Rules->BonusTTXTable[1][1 + int32_t(bonus) % 100];
    entry.Name = u"Name";
    entry.Descript = std::move(text);
    Rules->BonusValueByType[size_t(bonus)] = value;
  }
  static std::u16string Body(const std::u16string& composed) {
    const std::u16string separator = u"<br>----------------<br>";
    const size_t at = composed.find(separator);
    return at == std::u16string::npos ? u"?" : composed.substr(at + separator.size());
  }
};

TEST_F(DescriptionsTest, SpellNumbersScaleByPercentWithHalvesToEven) {
  const int32_t spell = AddSpell(u"Fire", u"Deals [10] damage.");
  const int32_t open = AddSpell(u"Open", u"Heals [12 and more");
  const int32_t plain = AddSpell(u"Plain", u"No numbers here.");
  const int32_t signs = AddSpell(u"Signs", u"[-4] and [a7b] and []");
  EXPECT_EQ(Text_ScaleNumbers(*Rules, spell, 50), u"Fire<br>----------------<br>Deals 15 damage.");
  // A number n becomes n x (100 + percent) / 100: 10 at 25 gives 12.5, rounded to 12. Letters are
  // skipped, so [a7b] reads as 7 and gives 10.5, rounded to 10. A bracket that is never closed
  // turns into 0 and the text after it stays.
  struct {
    int32_t spell, percent;
    std::u16string body;
  } const cases[] = {
      {spell, 25, u"Deals 12 damage."},  {spell, 0, u"Deals 10 damage."},  {spell, -100, u"Deals 0 damage."},
      {open, 50, u"Heals 012 and more"}, {plain, 80, u"No numbers here."}, {signs, 50, u"-6 and 10 and 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(Text_ScaleNumbers(*Rules, c.spell, c.percent)), c.body);
  EXPECT_EQ(Text_ScaleNumbers(*Rules, 0, 50), u"");
  EXPECT_EQ(Text_ScaleNumbers(*Rules, 77, 50), u"");
}

TEST_F(DescriptionsTest, AbilitiesScaleByTheUnitsMagicPowerAndWand) {
  const int32_t spell = AddSpell(u"Fire", u"[10]");
  TUnit unit{};
  unit.CurrentStats.MagicPower = 50;
  unit.SpellBook[1] = {spell, 1};
  EXPECT_EQ(Body(Unit_AbilityDescription(CampaignRules(), spell, unit, true)), u"15");
  // With false the number is a place in the spell book counted from 1, so 2 reads SpellBook[1].
  EXPECT_EQ(Body(Unit_AbilityDescription(CampaignRules(), 2, unit, false)), u"15");
  EXPECT_EQ(Unit_AbilityDescription(CampaignRules(), 0, unit, false), u"");
  EXPECT_EQ(Unit_AbilityDescription(CampaignRules(), 9, unit, false), u"");
  Rules->BonusValueByType[size_t(B::bWand)] = 50;
  // The unit carries bWand3 but the value is read from bWand; 50 magic power and 50 from the wand
  // add up to 100 percent, so 10 becomes 20.
  unit.CurrentBonus[2] = uint8_t(B::bWand3);
  EXPECT_EQ(Body(Unit_AbilityDescription(CampaignRules(), 2, unit, false)), u"20");
}

TEST_F(DescriptionsTest, BonusTokensMultiplyDivideOrTakeTheUnitsValue) {
  // With the value 30, [2] multiplies to 60, [#3] divides to 10 and [0] gives the value itself.
  DefineBonus(B::Regeneration, 30, u"[2], [#3], [0]");
  EXPECT_EQ(Bonus_Description(CampaignRules(), uint8_t(B::Regeneration)),
            u"Name<br>----------------<br>60, 10, 30");
  EXPECT_EQ(Bonus_Description(CampaignRules(), 0), u"Error! Attempt show empty bonus");
  EXPECT_EQ(Bonus_Description(CampaignRules(), uint8_t(B::Poisoned)), u"Error! Incorrect bonus Poisoned");

  DefineBonus(B::eCohesion, 5, u"[%1] of [2]");
  // [%1] comes from the unit: tCohesion 3 x 4 allies = 12. [2] still uses the bonus's own value, 5
  // x 2 = 10.
  Rules->BonusValueByType[size_t(B::tCohesion)] = 3;
  TUnit unit{};
  unit.CohesionAllies = 4;
  EXPECT_EQ(Body(Bonus_DescriptionPercent(CampaignRules(), uint8_t(B::eCohesion), unit)), u"12 of 10");
  // The value is 0, so both sevens come from SiegeDefence, and the 2 does not double it.
  DefineBonus(B::eCastleDefense, 0, u"[%1] and [2]");
  unit.SiegeDefence = 7;
  EXPECT_EQ(Body(Bonus_DescriptionPercent(CampaignRules(), uint8_t(B::eCastleDefense), unit)), u"7 and 7");
}

TEST_F(DescriptionsTest, BonusListsHoldTheSetInOrder) {
  uint8_t set[BonusSetBytes] = {};
  EXPECT_TRUE(Unit_BonusList(set).empty());
  // Number 0 goes in but is not listed; the rest come out ascending, whatever the order of adding.
  BonusSet_Include(set, 0);
  BonusSet_Include(set, 203);
  BonusSet_Include(set, 9);
  BonusSet_Include(set, 2);
  EXPECT_EQ(Unit_BonusList(set), (std::vector<uint8_t>{2, 9, 203}));
}

TEST_F(DescriptionsTest, CaptionsOfArmiesAndBuildings) {
  Game.MakeArmies(2, 2);
  Game.Map.ArmyTexts.assign(3, TTextInfo{});
  Game.Map.BuildingTexts.assign(3, TTextInfo{});
  Game.Map.ArmyTexts[2].Name = "Raiders";
  Game.Map.BuildingTexts[1].Name = "Mill";
  const uint8_t english = 1;
  EXPECT_EQ(Army_Caption(Game.Campaign, -1, english), "no army");
  EXPECT_EQ(Army_Caption(Game.Campaign, 0, english), "#0 Hero army");
  EXPECT_EQ(Army_Caption(Game.Campaign, 2, english), "#2 Raiders");
  // There are two armies, so number 3 is the garrison of building 1 and takes that building's
  // name.
  EXPECT_EQ(Army_Caption(Game.Campaign, 3, english), "#3 Mill");
  EXPECT_EQ(Army_Caption(Game.Campaign, 40, english), "#40 ");
  EXPECT_EQ(Building_Caption(Game.Campaign, 1), "#1 Mill");
  EXPECT_EQ(Building_Caption(Game.Campaign, -4), "#-4 ");
  // Russian runs with the Cyrillic code page.
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  EXPECT_EQ(Narrow_ToWide(Army_Caption(Game.Campaign, -1, 0)), u"нет армии");
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

}  // namespace
