// The personage statistics and signs panels over units and rules built in code, and a frame with
// an army panel and a statistics panel written to build/test-frames/panels-01.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/PersPanels.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/game_widgets/PanelTestSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

class PersPanels : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // Every bonus type in group 1 at its own place with an icon and its rules name; two spells.
    for (int32_t b = 1; b <= BonusPlaces; ++b) {
      rules_->BonusTypeIndex[size_t(b)] = {1, b};
      TBonusTTX& ttx = rules_->BonusTTXTable[1][b];
      ttx.Type = uint8_t(b);
      ttx.WindowIcon = 1000 + b;
      const std::string_view name = BonusTypeNames[size_t(b)];
      ttx.Name = std::u16string(name.begin(), name.end());
    }
    for (int32_t s : {3, 9}) {
      rules_->SpellTable[s].WindowIcon = 2000 + s;
      rules_->SpellTable[s].Name = s == 3 ? u"Mend" : u"Call of the Ancient Grey Wolves";
    }
  }
  void TearDown() override {
    Signs.reset();
    Stats.reset();
    PersPanels_HeroName = nullptr;
    PersPanels_UpgradePageOpen = nullptr;
    PanelFixture::TearDown();
  }

  void MakePanels(const std::string& window = "piw_Window", int32_t width = 800, int32_t height = 600) {
    StartScreen(window, width, height);
    Stats = std::make_unique<TPersStatsPanel>();
    Stats->Rules = rules_.get();
    Stats->Init(Screen.get());
    Signs = std::make_unique<TPersSignsPanel>();
    Signs->Rules = rules_.get();
    Signs->Init(Screen.get());
  }

  static void SetBonus(TUnit& unit, int32_t b) { unit.BonusSet[b / 8] |= uint8_t(1u << (b % 8)); }

  std::vector<std::pair<uint8_t, int32_t>> SignList(bool effects) const {
    std::vector<std::pair<uint8_t, int32_t>> out;
    for (const TPersSign& sign :
         effects ? std::span<const TPersSign>(Signs->Effects) : std::span<const TPersSign>(Signs->Signs))
      if (sign.HasIcon()) out.emplace_back(sign.Kind, sign.Value);
    return out;
  }

  std::unique_ptr<TPersStatsPanel> Stats;
  std::unique_ptr<TPersSignsPanel> Signs;
};

constexpr int32_t Bt(TBonusType b) { return static_cast<int32_t>(b); }

TEST_F(PersPanels, NamesCutAtHashAndHeroesShowTheChosenName) {
  TUnit unit{};
  unit.TypeIndex = 9;
  unit.Name.Set("Bertram the Tall#captain");
  EXPECT_EQ(TPersStatsPanel::ShownName(unit), u"Bertram the Tall");
  PersPanels_HeroName = [] { return std::u16string(u"Aldis"); };
  EXPECT_EQ(TPersStatsPanel::ShownName(unit), u"Bertram the Tall");
  for (int32_t type : {1, 6}) {
    unit.TypeIndex = type;
    EXPECT_EQ(TPersStatsPanel::ShownName(unit), u"Aldis") << type;
  }
  unit.TypeIndex = 0;
  EXPECT_EQ(TPersStatsPanel::ShownName(unit), u"");
}

TEST_F(PersPanels, MagicUnitsShowTheirManaOnlyWhileTheBattleIsOpen) {
  MakePanels();
  TUnit unit{};
  unit.TypeIndex = 9;
  unit.AttackClass = 16;
  unit.Mana = 12;
  unit.CurrentStats.MagicPower = 30;
  Stats->Fill(unit);
  EXPECT_EQ(Render->Sprite_Get(Stats->Texts[TPersStatsPanel::TextAttack])->QuadCount(), 2);  // "30"
  TGUI_Window battle(Render, "Battle_Window");
  battle.IsOpen = 1;
  GUI_Windows.push_back(&battle);
  Stats->Fill(unit);
  GUI_Windows.pop_back();
  EXPECT_EQ(Render->Sprite_Get(Stats->Texts[TPersStatsPanel::TextAttack])->QuadCount(), 5);  // "12/30"
  EXPECT_EQ(Stats->Hints[TPersStatsPanel::HintWeapon]->Tag, 0);  // no hand bonus described: no icon

  // A melee unit's weapon icon is its weapon kind's bonus, with the kind as tag.
  unit.AttackClass = 4;
  unit.CurrentBonus[2] = uint8_t(Bt(TBonusType::bAxe));
  Stats->Fill(unit);
  EXPECT_EQ(Stats->Hints[TPersStatsPanel::HintWeapon]->Tag, Bt(TBonusType::bAxe));
  EXPECT_EQ(Stats->Hints[TPersStatsPanel::HintWeapon]->Sprite, 1000 + Bt(TBonusType::bAxe));
}

TEST_F(PersPanels, StatHintWidgetsStandInTheLayoutsColumnsAndRows) {
  MakePanels();
  // Health, weapon, initiative in column 1; melee, distance, magic defence in column 2.
  const int32_t order[6] = {TPersStatsPanel::HintHealth,          TPersStatsPanel::HintWeapon,
                            TPersStatsPanel::HintInitiative,      TPersStatsPanel::HintMeleeDefence,
                            TPersStatsPanel::HintDistanceDefence, TPersStatsPanel::HintMagicDefence};
  constexpr int32_t kPopupRows[3] = {103, 135, 168}, kCampRows[3] = {110, 152, 194};
  Stats->Place(200, 100, 0);
  EXPECT_TRUE(Stats->Shown);
  for (int32_t i = 0; i < 6; ++i) {
    const TGUI_Object& hint = *Stats->Hints[size_t(order[i])];
    EXPECT_EQ(hint.X, 200 + (i < 3 ? 19 : 138)) << i;
    EXPECT_EQ(hint.Y, 100 + kPopupRows[i % 3]) << i;
    EXPECT_TRUE(hint.Visible && hint.Input) << i;
  }
  Stats->Place(10, 20, 1);
  for (int32_t i = 0; i < 6; ++i) {
    const TGUI_Object& hint = *Stats->Hints[size_t(order[i])];
    EXPECT_EQ(hint.X, 10 + (i < 3 ? 131 : 248)) << i;
    EXPECT_EQ(hint.Y, 20 + kCampRows[i % 3]) << i;
  }
  EXPECT_EQ(Stats->NameList->X, (GuiWidth - 340) / 2);
  // The camp's upgrade page hides the figures and their hints.
  PersPanels_UpgradePageOpen = [] { return true; };
  Stats->Place(10, 20, 1);
  EXPECT_FALSE(Stats->Shown);
  EXPECT_FALSE(Stats->Hints[0]->Visible);
  Stats->HideHints();
  for (const auto& hint : Stats->Hints) EXPECT_FALSE(hint->Visible || hint->Input);
}

TEST_F(PersPanels, SignsComeInTheirOrderWithoutHiddenKinds) {
  MakePanels();
  TUnit unit{};
  unit.TypeIndex = 9;
  unit.Weapon[0] = 24;  // one-handed: sword, axe, crowbill, mace
  unit.Dagger = 1;
  unit.Armor = 3;
  unit.Shield = 2;
  rules_->BonusTTXTable[1][Bt(TBonusType::Stability)].Active = true;
  for (TBonusType b : {TBonusType::Stability, TBonusType::Terrible, TBonusType::bHealthy, TBonusType::bSword,
                       TBonusType::bLightArmor, TBonusType::eFear, TBonusType::bHeavyArmor})
    SetBonus(unit, Bt(b));
  unit.SpellBook[2].Spell = 3;
  unit.SpellBook[5].Spell = 40;  // no icon: left out
  unit.Effects[1].Spell = 9;
  unit.Effects[1].Value = 75;

  using P = std::pair<uint8_t, int32_t>;
  const std::vector<P> weapons = {{1, Bt(TBonusType::bSword)},    {1, Bt(TBonusType::bAxe)},
                                  {1, Bt(TBonusType::bCrowbill)}, {1, Bt(TBonusType::bMace)},
                                  {1, Bt(TBonusType::bDagger)},   {1, Bt(TBonusType::bLightArmor)},
                                  {1, Bt(TBonusType::BigShield)}, {1, Bt(TBonusType::SmallShield)},
                                  {2, Bt(TBonusType::Stability)}, {3, 3}};
  Signs->Fill(unit, 0, 0);
  EXPECT_EQ(SignList(false), weapons);
  EXPECT_TRUE(SignList(true).empty());

  std::vector<P> camp = weapons;
  camp.push_back({4, Bt(TBonusType::Terrible)});
  Signs->Fill(unit, 2, 1);
  EXPECT_EQ(SignList(false), camp);
  EXPECT_TRUE(SignList(true).empty());

  Signs->Fill(unit, 3, 0);
  EXPECT_EQ(SignList(false), camp);
  EXPECT_EQ(SignList(true), (std::vector<P>{{5, Bt(TBonusType::eFear)}, {6, 9}}));
  EXPECT_EQ(Signs->Effects[1].Extra, 75);
  // A long name is drawn with tighter spacing; the pop-up moves the labels out of sight.
  EXPECT_EQ(Signs->Effects[1].Label->GetText(), u"Call of the Ancient Grey Wolves");
  EXPECT_EQ(Signs->Effects[1].Label->Spacing, -1);
  EXPECT_EQ(Signs->Signs[0].Label->Spacing, 0);
  EXPECT_EQ(Signs->Signs[0].Label->X, -500);
}

TEST_F(PersPanels, SignsStopAt24AndEffectsAt20) {
  MakePanels();
  TUnit unit{};
  for (int32_t b = 1; b <= 34; ++b) rules_->BonusTTXTable[1][b].Active = true, SetBonus(unit, b);
  for (int32_t b = 35; b <= 60; ++b) SetBonus(unit, b);
  Signs->Fill(unit, 3, 0);
  EXPECT_EQ(Signs->SignsUsed, 24);
  EXPECT_EQ(Signs->EffectsUsed, 20);
  EXPECT_EQ(Signs->Signs[0].Value, Bt(TBonusType::bClothes));  // no armour: clothes
  EXPECT_EQ(Signs->Signs[23].Value, 23);
  EXPECT_EQ(Signs->Effects[19].Value, 54);
}

TEST_F(PersPanels, SignPositionsOfBothLayouts) {
  MakePanels();
  TUnit unit{};
  unit.Weapon[0] = 24;  // four weapon signs
  unit.Armor = 0;       // clothes
  rules_->BonusTTXTable[1][Bt(TBonusType::Stability)].Active = true;
  SetBonus(unit, Bt(TBonusType::Stability));
  SetBonus(unit, Bt(TBonusType::Terrible));
  Signs->X = 600, Signs->Y = 300;
  Signs->Fill(unit, 2, 1);
  // Group 0: five signs in rows of two; group 1 starts a block below, group 2 another.
  const std::pair<int32_t, int32_t> camp[] = {{415, 300}, {600, 300}, {415, 334}, {600, 334},
                                              {415, 368}, {415, 419}, {415, 470}};
  for (size_t i = 0; i < std::size(camp); ++i) {
    EXPECT_EQ(Signs->Signs[i].Widget->X, camp[i].first) << i;
    EXPECT_EQ(Signs->Signs[i].Widget->Y, camp[i].second) << i;
    EXPECT_EQ(Signs->Signs[i].Label->X, camp[i].first + 34) << i;
  }
  Signs->Fill(unit, 2, 0);
  for (int32_t n = 0; n < 7; ++n) {
    EXPECT_EQ(Signs->Signs[size_t(n)].Widget->X, 600 + n * 33 - 247) << n;
    EXPECT_EQ(Signs->Signs[size_t(n)].Widget->Y, 300 - 25) << n;
  }
  Signs->Show();
  EXPECT_TRUE(Signs->Signs[6].Widget->Visible && Signs->Signs[6].Label->Visible);
  EXPECT_FALSE(Signs->Signs[7].Widget->Visible || Signs->Signs[7].Label->Visible);
  Signs->Hide();
  EXPECT_FALSE(Signs->Signs[0].Widget->Visible || Signs->Signs[0].Widget->Input);
}

}  // namespace
