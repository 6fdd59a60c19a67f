// The personage statistics and signs panels over units and rules built in code, and a frame with
// an army panel and a statistics panel written to build/test-frames/panels-01.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/PersPanels.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/game_widgets/PanelTestSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

// Fixture for both panels: SetUp fills the rules tables, a test calls MakePanels when it needs
// widgets, and TearDown frees them. The name test does without panels, so both pointers may still
// be null at the end.
class PersPanels : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // Every bonus type in group 1 at its own place with an icon and its rules name; two spells.
    for (int32_t b = 1; b <= BonusPlaces; ++b) {
      // Type number and place are equal here, so a test reaches the record of a type through
      // BonusTTXTable[1][Bt(type)] without a lookup.
      rules_->BonusTypeIndex[size_t(b)] = {1, b};
      TBonusTTX& ttx = rules_->BonusTTXTable[1][b];
      ttx.Type = uint8_t(b);
      // The icon number carries the type, which lets a test work out the expected sprite: type 5
      // gives 1005.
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
    // The panels go before the base class tears down, as they were set up on its Screen. The two
    // hooks below are globals and would otherwise reach into the next test.
    if (Signs) Signs->Free();
    if (Stats) Stats->Free();
    Signs.reset();
    Stats.reset();
    PersPanels_HeroName = nullptr;
    PersPanels_UpgradePageOpen = nullptr;
    PanelFixture::TearDown();
  }

  void MakePanels(const std::string& window = "piw_Window", int32_t width = 800, int32_t height = 600,
                  bool guiScene = false) {
    StartScreen(window, width, height, guiScene);
    // StartScreen comes first because Init is handed the Screen, and Rules is set before Init so
    // that the panel already has the test's tables by then.
    Stats = std::make_unique<TPersStatsPanel>();
    Stats->Rules = rules_.get();
    Stats->Init(Screen.get());
    Signs = std::make_unique<TPersSignsPanel>();
    Signs->Rules = rules_.get();
    Signs->Init(Screen.get());
  }

  // One bit per bonus type, lowest bit first: type 23 is bit 7 of byte 2.
  static void SetBonus(TUnit& unit, int32_t b) { unit.BonusSet[b / 8] |= uint8_t(1u << (b % 8)); }

  // Gives the kind and value of each sign that has an icon, in array order, so one comparison
  // checks order, content and omissions together.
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
  // Setting the hook does not change type 9, so the unit's type decides whether the chosen name is
  // used; types 1 and 6 are tried below.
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
  // A character makes one quad, so counting quads tells the two texts apart without reading
  // pixels.
  EXPECT_EQ(Render->Sprite_Get(Stats->Texts[TPersStatsPanel::TextAttack])->QuadCount(), 2);  // "30"
  // The battle counts as open through this entry in GUI_Windows. The window lives on the stack, so
  // its pointer has to leave the global list before the test ends.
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
    // The order array runs down column 1 and then column 2, so i < 3 picks the column and i % 3
    // the row. Distance defence, i = 4, stands at 200 + 138 = 338 and 100 + 135 = 235.
    EXPECT_EQ(hint.X, 200 + (i < 3 ? 19 : 138)) << i;
    EXPECT_EQ(hint.Y, 100 + kPopupRows[i % 3]) << i;
    EXPECT_TRUE(hint.Visible && hint.Input) << i;
  }
  // The third argument picks the layout: 0 is the pop-up, 1 the camp. The same widgets are moved,
  // so i = 4 now stands at 258 and 172.
  Stats->Place(10, 20, 1);
  for (int32_t i = 0; i < 6; ++i) {
    const TGUI_Object& hint = *Stats->Hints[size_t(order[i])];
    EXPECT_EQ(hint.X, 10 + (i < 3 ? 131 : 248)) << i;
    EXPECT_EQ(hint.Y, 20 + kCampRows[i % 3]) << i;
  }
  EXPECT_EQ(Stats->NameList->X, (GuiWidth - 340) / 2);
  // The camp's upgrade page hides the figures and their hints.
  PersPanels_UpgradePageOpen = [] { return true; };
  // The arguments are those of the call before, so only the hook can account for the figures
  // disappearing.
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
  // Active splits the bonuses: Stability comes out as kind 2 in every fill below, while Terrible,
  // left inactive, appears as kind 4 only with a second argument of 2 or 3.
  rules_->BonusTTXTable[1][Bt(TBonusType::Stability)].Active = true;
  // bHealthy and bHeavyArmor are set but never listed, and bSword comes once, among the weapons.
  // The armour sign follows the Armor field, where 3 gives bLightArmor in spite of the bHeavyArmor
  // bit.
  for (TBonusType b : {TBonusType::Stability, TBonusType::Terrible, TBonusType::bHealthy, TBonusType::bSword,
                       TBonusType::bLightArmor, TBonusType::eFear, TBonusType::bHeavyArmor})
    SetBonus(unit, Bt(b));
  unit.SpellBook[2].Spell = 3;
  unit.SpellBook[5].Spell = 40;  // no icon: left out
  unit.Effects[1].Spell = 9;
  unit.Effects[1].Value = 75;

  using P = std::pair<uint8_t, int32_t>;
  // The first number is the kind, and kinds come in rising order: 1 for gear, 2 for active
  // bonuses, 3 for spells from the book. Shield value 2 gives both shield signs.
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
  // eFear is a bonus bit, yet it goes to the effects as kind 5. The spell effect follows as kind 6
  // and carries its value 75 in Extra.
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
  // Types 1 to 34 are active and 35 to 60 are not, which offers more than either list can hold.
  for (int32_t b = 1; b <= 34; ++b) rules_->BonusTTXTable[1][b].Active = true, SetBonus(unit, b);
  for (int32_t b = 35; b <= 60; ++b) SetBonus(unit, b);
  Signs->Fill(unit, 3, 0);
  EXPECT_EQ(Signs->SignsUsed, 24);
  EXPECT_EQ(Signs->EffectsUsed, 20);
  EXPECT_EQ(Signs->Signs[0].Value, Bt(TBonusType::bClothes));  // no armour: clothes
  // Clothes take index 0, so bonus types 1 to 23 fill indexes 1 to 23 and type 24 finds no place.
  // The effects begin with type 35, and 35 + 19 = 54 is the last to fit.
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
  // X and Y are set before Fill because Fill itself places the widgets.
  Signs->X = 600, Signs->Y = 300;
  Signs->Fill(unit, 2, 1);
  // Group 0: five signs in rows of two; group 1 starts a block below, group 2 another.
  const std::pair<int32_t, int32_t> camp[] = {{415, 300}, {600, 300}, {415, 334}, {600, 334},
                                              {415, 368}, {415, 419}, {415, 470}};
  // The left column is 185 left of X and rows are 34 apart. A new group starts 51 below the last
  // row: 368 + 51 = 419, then 470. Clothes are the fifth sign of group 0, Stability is group 1 and
  // Terrible group 2.
  for (size_t i = 0; i < std::size(camp); ++i) {
    EXPECT_EQ(Signs->Signs[i].Widget->X, camp[i].first) << i;
    EXPECT_EQ(Signs->Signs[i].Widget->Y, camp[i].second) << i;
    // The name is centred in the 150 pixels right of the icon.
    EXPECT_EQ(Signs->Signs[i].Label->X, camp[i].first + 34 + 75) << i;
  }
  // The pop-up layout is one row with no gaps between groups: 33 pixels a sign, from 600 - 247 =
  // 353 to 551 for the seventh, 25 above Y.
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

// A picture of a soldier for the portraits: a dark field, a shield and a helmeted head.
TTestPicture Soldier(uint32_t tunic) {
  TTestPicture p(70, 80);
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 70; ++x) {
      const float head = std::hypot(float(x) - 35, float(y) - 24), body = std::fabs(float(x) - 35);
      uint32_t c = y < 40 ? 0x2A3A4A : 0x1E2A36;
      // Later lines paint over earlier ones, so their order matters. The tunic widens downwards:
      // at y = 60 it reaches 6 + 20 * 0.45 = 15 pixels to each side.
      if (y > 40 && body < 6 + float(y - 40) * 0.45f) c = tunic;
      if (head < 12) c = 0xE8C8A0;
      // The helmet covers the head above y = 22 only, so the skin colour stays visible at the
      // point (35, 26) that the frame test samples.
      if (head < 13 && y < 22) c = 0x9098A0;
      p.Set(x, y, c, 1);
    }
  return p;
}

TEST_F(PersPanels, AFrameWithAnArmyPanelAndAStatsPanel) {
  MakePanels("piw_Window", 1500, 1050, true);
  Shell_SetLanguage("ENG");
  TextsIni = std::make_unique<TIniFile>();
  TextsIni->Load(NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Config/Texts.Ini"));
  Stats->Init(Screen.get());  // the caption reads its text

  // The backdrop: a parchment page.
  TTestPicture page(120, 84);
  for (int32_t y = 0; y < page.Height; ++y)
    for (int32_t x = 0; x < page.Width; ++x) {
      const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.7f + float(y) * 0.3f);
      const uint32_t r = uint32_t(214 + 14 * grain), g = uint32_t(190 + 12 * grain),
                     b = uint32_t(140 + 8 * grain);
      page.Set(x, y, (r << 16) | (g << 8) | b, 1);
    }
  Write("page.tga", page.Tga());
  const int32_t backdrop = Sprite_Load(EngineFile("page.tga"), true);
  Render->Sprite_Get(backdrop)->SetSize(-1, 1500, 1050);

  // Place frames: a bronze rim round a dark well; empty places show a dimmer well.
  auto frame = [&](const std::string& name, uint32_t rim, uint32_t well) {
    TTestPicture p(81, 98);
    for (int32_t y = 0; y < 98; ++y)
      for (int32_t x = 0; x < 81; ++x) {
        const bool edge = x < 3 || y < 3 || x > 77 || y > 94;
        p.Set(x, y, edge ? rim : well, 1);
      }
    Write(name, p.Tga());
    return Sprite_Load(EngineFile(name), true);
  };
  TSharedSprites& s = SharedSprites;
  s.ArmySlots = {frame("slot.tga", 0x9C7A3C, 0x1A1410), frame("slot_active.tga", 0xF0D060, 0x1A1410),
                 frame("slot_melee.tga", 0x6A5A3A, 0x3A3028), frame("slot_range.tga", 0x5A6A3A, 0x303A28),
                 frame("slot_support.tga", 0x3A5A6A, 0x28303A)};
  s.ArmySelection[0] = Solid("glow.tga", 95, 75, 0xFFE0A0, 0.35f);
  s.InventoryMarks = {Solid("dead.tga", 18, 18, 0x202020), Solid("wounded.tga", 18, 18, 0xC03020),
                      Solid("nomoney.tga", 18, 18, 0xD0B020)};
  s.StatusIcons[0] = Solid("woundmark.tga", 8, 12, 0xB00000);
  s.StatusIcons[7] = Solid("mercenary.tga", 22, 22, 0xD8B040);
  s.NewLevelSign = Solid("newlevel.tga", 20, 20, 0x40E0FF);
  const uint32_t iconColours[9] = {0xB0B0C0, 0x8A6A3A, 0x6040C0, 0xC02020, 0x20A060,
                                   0xE0C040, 0x707080, 0x5070A0, 0x9050B0};
  for (size_t i = 0; i < 9; ++i)
    s.StatIcons[i] = Solid("stat" + std::to_string(i) + ".tga", 32, 32, iconColours[i]);
  s.NoIcon = Solid("noicon.tga", 32, 32, 0x707070);
  Stats->Init(Screen.get());  // the hint widgets take the icons

  // Portraits of type 1 in the game's rules table.
  TRulesTables& gameRules = GameRules();
  // This table is not the fixture's rules_, and a later test in the same run would see the change,
  // so the old portrait is kept and put back after drawing.
  const int32_t savedPortrait = gameRules.UnitTypeTable[1].PortraitSmall;
  Write("soldier.tga", Soldier(0x8A2A20).Tga());
  gameRules.UnitTypeTable[1].PortraitSmall = Sprite_Load(EngineFile("soldier.tga"), true);

  const int32_t bar = Solid("bar.tga", 64, 8, 0x30C040), red = Solid("red.tga", 64, 8, 0xC03020),
                gray = Solid("gray.tga", 64, 8, 0x808080);
  Panel = std::make_unique<TArmyPanel>();
  Panel->Session = session_.get();
  Panel->Init(Screen.get(), PersIconArmy);
  // Each place gets its own clones, so the bars of one unit can be sized apart from another's. The
  // order is two green, two gray, two red.
  for (TPersIcon& icon : Panel->Places)
    icon.Bars = {Sprite_Clone(bar),  Sprite_Clone(bar), Sprite_Clone(gray),
                 Sprite_Clone(gray), Sprite_Clone(red), Sprite_Clone(red)};
  Panel->Place(120, 120, 40, 110);
  // The reference is used again after four more AddUnit calls, so those must not move the units
  // already added.
  TUnit& hero = AddUnit(0, 1, 1, 3);
  hero.HireClass = 0;
  TUnit& veteran = AddUnit(0, 2, 1, 2, 11);
  veteran.HeavyWounds = 2, veteran.CurrentStats.Hits = 15, veteran.PendingUpgrades = 1;
  AddUnit(0, 3, 1, 4, 1);
  TUnit& hireling = AddUnit(0, 4, 2, 3, 16);
  hireling.HireClass = 1, hireling.UnpaidUpkeep = 3;
  AddUnit(0, 5, 3, 3, 0);
  Panel->SetArmy(0);
  Panel->SelectedPlace = 2;

  hero.Name.Set("Aldis of Thornvale#hero");
  hero.TypeName.Set("Knight");
  hero.Experience = 340, hero.NextLevelExperience = 600, hero.ExperienceLevel = 2;
  hero.AttackClass = 4;
  hero.CurrentBonus[2] = uint8_t(Bt(TBonusType::bSword));
  hero.CurrentStats = {20, 14, 9, 0, 0, 7, 5, 6};
  Stats->Fill(hero);
  Stats->Place(820, 120, 0);

  Now = 20000;
  T3D_Overlay& overlay = Render->Scene_Get(Layer)->Overlay;
  // Items left from earlier are dropped, and the backdrop is then drawn before the panels so that
  // it lies beneath them.
  overlay.Items.clear();
  Render->Scene_DrawSprite(Layer, backdrop, 0, 0, -1);
  Panel->Draw();
  Stats->Draw();
  Screen->Draw();
  Render->Scene_Get(Layer)->Render(false);
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadBack(width, height);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/panels-01.png", width, height, rgb);
  gameRules.UnitTypeTable[1].PortraitSmall = savedPortrait;
  TextsIni.reset();

  auto at = [&](int32_t x, int32_t y) {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The hero's portrait (place 2): the face in the middle of the picture, the full green bar.
  const TGUI_Object& heroPlace = *Panel->Places[2].Widget;
  // Integer division makes (81 - 70) / 2 equal 5, so the picture starts 3 right of and 8 below the
  // place's corner.
  const int32_t px = heroPlace.X + (81 - 70) / 2 - 2, py = heroPlace.Y + 98 - 90;
  const auto face = at(px + 35, py + 26);
  EXPECT_GT(face[0], 180);
  EXPECT_GT(face[1], 150);
  const auto full = at(heroPlace.X + 3 + 60, heroPlace.Y + 89 + 4);
  EXPECT_GT(full[1], 150);
  EXPECT_LT(full[0], 100);
  // The veteran's bar: green, then red lost health, then the gray wound part at the right end.
  const TGUI_Object& veteranPlace = *Panel->Places[1].Widget;
  const auto lost = at(veteranPlace.X + 3 + 40, veteranPlace.Y + 89 + 4);
  EXPECT_GT(lost[0], 150);
  EXPECT_LT(lost[1], 100);
  // Gray means red and green nearly equal; in the green and red bars these two channels differ by
  // 144.
  const auto wound = at(veteranPlace.X + 3 + 62, veteranPlace.Y + 89 + 6);
  EXPECT_NEAR(wound[0], wound[1], 30);
  // Some dark text on the page in the stats panel's figures.
  bool text = false;
  // The page's red and green are never under 190, so the backdrop cannot meet the limit of 60. The
  // scan stops at the first dark pixel.
  for (int32_t y = 120 + 103; y < 120 + 200 && !text; ++y)
    for (int32_t x = 820 + 50; x < 820 + 260 && !text; ++x) text = at(x, y)[0] < 60 && at(x, y)[1] < 60;
  EXPECT_TRUE(text);
}

}  // namespace
