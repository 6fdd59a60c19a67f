// The hint texts of items, bonuses, stats and signs, over a small rules table built here and the
// game's own "Texts.ini" in English.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/ItemLists.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

constexpr uint8_t kSwordBonus = static_cast<uint8_t>(TBonusType::bSword);
constexpr uint8_t kStability = static_cast<uint8_t>(TBonusType::Stability);
constexpr int32_t kSwordIcon = 501, kStabilityIcon = 502;

class Descriptions : public HintFixture {
 protected:
  void SetUp() override {
    HintFixture::SetUp();
    Start();
    Shell_SetLanguage("ENG");
    TextsIni = std::make_unique<TIniFile>();
    TextsIni->Load(NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Config/Texts.Ini"));
    savedIcons_ = SharedSprites.StatIcons;
    for (size_t i = 0; i < SharedSprites.StatIcons.size(); ++i) SharedSprites.StatIcons[i] = 101 + int32_t(i);
    rules_ = std::make_unique<TRulesTables>();
    AddBonus(kSwordBonus, 1, 1, u"Swordsman", u"Strikes [2] times as hard, parries [%2], keeps [%0].", 15,
             kSwordIcon);
    AddBonus(kStability, 2, 1, u"Steady", u"", 0, kStabilityIcon);
  }
  void TearDown() override {
    SharedSprites.StatIcons = savedIcons_;
    TextsIni.reset();
    HintFixture::TearDown();
  }

  void AddBonus(uint8_t type, int32_t group, int32_t place, std::u16string name, std::u16string text,
                int32_t value, int32_t icon) {
    rules_->BonusTypeIndex[type] = {group, place};
    TBonusTTX& ttx = rules_->BonusTTXTable[group][place];
    ttx.Type = type, ttx.Name = std::move(name), ttx.Descript = std::move(text), ttx.Value = value;
    ttx.WindowIcon = icon;
  }

  TItems& Item(int32_t index, uint8_t mainType, std::u16string name) {
    rules_->ItemNames[index].Name = std::move(name);
    TItems& item = rules_->ItemTable[index];
    item.MainType = mainType;
    item.Unique = 1;
    return item;
  }

  // Each line that shows something as "<icon>|<label>|<list text>", separators as "---".
  std::vector<std::u16string> Lines(const THint& hint) const {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < hint.Lines.size(); ++i) {
      const THintLine& line = hint.Lines[i];
      if (line.Stretched) {
        out.push_back(u"---");
        continue;
      }
      const std::u16string label = line.Label ? line.Label->GetText() : u"";
      std::u16string list = ListText(hint, i);
      while (!list.empty() && list.back() == u' ') list.pop_back();
      if (line.Icon == 0 && label.empty() && list.empty()) continue;
      const std::string icon = std::to_string(line.Icon);
      out.push_back(std::u16string(icon.begin(), icon.end()) + u"|" + label + u"|" + list);
    }
    return out;
  }

  std::vector<std::u16string> Describe(int32_t item, int32_t gold = 0) {
    THint& hint = HintTable[0];
    hint.Clear();
    hint.AddLine();
    Item_Description(hint, *rules_, item, gold);
    hint.Layout(0);
    return Lines(hint);
  }

  std::unique_ptr<TRulesTables> rules_;
  std::array<int32_t, 9> savedIcons_{};
};

TEST_F(Descriptions, ItemLinesFollowTheModifiersInTheirFormsAndOrder) {
  struct TCase {
    const char* Name;
    std::function<void(TItems&)> Set;
    uint8_t MainType;
    std::vector<std::u16string> Expected;
  };
  const std::vector<TCase> cases = {
      {"health only",
       [](TItems& i) { i.Max.Hits = 10; },
       27,
       {u"0|Charm|", u"0|(Amulet)|", u"104||Health = +10"}},
      {"percent defence",
       [](TItems& i) { i.Prc.Defense = -5; },
       24,
       {u"0|Charm|", u"0|(Helmet)|", u"107||-5% Melee defence"}},
      {"set, plain and percent forms in title order",
       [](TItems& i) {
         i.Max.Will = -2, i.Abs.Initiative = 3, i.Abs.MagicPower = -1, i.Prc.Hits = 7, i.Max.Defense = 4;
       },
       34,
       {u"0|Charm|", u"0|(Item)|", u"107||Melee defence = +4", u"109||Willpower = -2", u"106||+3 Initiative",
        u"103||-1 Spell power", u"104||+7% Health"}},
      {"potions",
       [](TItems& i) { i.dHit = 20, i.dMana = 5, i.dWound = 1; },
       29,
       {u"0|Charm|", u"0|(Potion)|", u"104||+20 health restored", u"105||+1 wounds healed",
        u"103||+5 mana restored"}},
      {"a sword's melee lines show the sword bonus's icon",
       [](TItems& i) { i.Abs.AttackBlow = 4, i.Abs.AttackShot = 1; },
       0,
       {u"0|Charm|", u"0|(Sword)|", u"501||+4 Melee attack", u"102||+1 Ranged attack"}},
      {"bonuses after the stats",
       [](TItems& i) { i.Max.Hits = 1, i.Bonus[3] = kStability; },
       28,
       {u"0|Charm|", u"0|(Ring)|", u"104||Health = +1", u"502||Steady"}},
      {"nothing special", [](TItems&) {}, 28, {u"0|Charm|", u"0|(Ring)|", u"0||Nothing special about it."}},
      {"armour by sub type",
       [](TItems& i) { i.SubType = 3, i.Abs.Protect = 2; },
       25,
       {u"0|Charm|", u"0|(Heavy armour)|", u"108||+2 Ranged defence"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    rules_->ItemTable[7] = TItems{};
    TItems& item = Item(7, c.MainType, u"Charm#3");
    c.Set(item);
    const std::vector<std::u16string> lines = Describe(7);
    EXPECT_EQ(lines, c.Expected);
  }
}

TEST_F(Descriptions, NameColourFollowsUniqueAndCapturedGoldShowsTheAmount) {
  TItems& item = Item(3, 28, u"Ring");
  const std::pair<int32_t, uint32_t> colours[] = {
      {0, 0xFF7F7F7Fu}, {1, 0u}, {2, 0xFF00C000u}, {3, 0xFF3F5FFFu}, {4, 0xFF7F3FF0u}};
  for (const auto& [unique, colour] : colours) {
    item.Unique = unique;
    Describe(3);
    EXPECT_EQ(uint32_t(HintTable[0].Lines[0].Label->Color), colour) << unique;
  }
  EXPECT_EQ(Describe(CapturedGoldItem, 250), std::vector<std::u16string>{u"0|Captured gold: 250|"});
}

TEST_F(Descriptions, BonusNumbersAreScaledAndRoundedHalvesToEven) {
  struct TCase {
    std::u16string Text;
    int32_t Value;
    std::u16string Expected;
  };
  const TCase cases[] = {{u"[2]", 15, u"30"},
                         {u"[%2]", 15, u"8"},
                         {u"[%2]", 13, u"6"},
                         {u"[%0]", 15, u"15"},
                         {u"a [3] b [%4] c", 8, u"a 24 b 2 c"},
                         {u"open [2 never", 5, u"open [2 never"},
                         {u"[]", 9, u"0"},
                         {u"", 9, u""}};
  for (const TCase& c : cases)
    EXPECT_EQ(Bonus_ExpandDescript(c.Text, c.Value, u'%'), c.Expected)
        << std::string(c.Text.begin(), c.Text.end());
  // The signs panel marks division with "#".
  EXPECT_EQ(Bonus_ExpandDescript(u"[#2]", 15, u'#'), u"8");
}

TEST_F(Descriptions, StatHintsShowTheStatTextOrTheWeaponBonus) {
  TGUI_Object& icon = *Owners[0];
  icon.Tag = -3;
  StatHint_Show(HintTable[0], *rules_, &icon);
  EXPECT_EQ(Lines(HintTable[0]),
            std::vector<std::u16string>{u"0||Melee defence: how hard the soldier is to hit up close."});
  EXPECT_EQ(HintTable[0].Owner, &icon);

  icon.Tag = kSwordBonus;
  StatHint_Show(HintTable[0], *rules_, &icon);
  EXPECT_EQ(Lines(HintTable[0]),
            (std::vector<std::u16string>{u"0||Attack", u"---", u"501||Swordsman",
                                         u"0||Strikes 30 times as hard, parries 8, keeps 15."}));

  // A bonus without a description adds no lines; a type outside the table adds nothing at all.
  icon.Tag = kStability;
  StatHint_Show(HintTable[0], *rules_, &icon);
  EXPECT_EQ(Lines(HintTable[0]), std::vector<std::u16string>{});
  icon.Tag = 0;
  StatHint_Show(HintTable[0], *rules_, &icon);
  EXPECT_EQ(Lines(HintTable[0]), std::vector<std::u16string>{});
}

// The title over a weapon bonus, by type: every type from the sword to the book.
TEST_F(Descriptions, TheStatHintsTitleFollowsTheBonusTypeRanges) {
  TGUI_Object& icon = *Owners[0];
  auto title = [&](int32_t type) {
    // Every type gets a description here, so only the title differs.
    rules_->BonusTypeIndex[uint8_t(type)] = {3, type - 100};
    TBonusTTX& ttx = rules_->BonusTTXTable[3][type - 100];
    ttx.Type = uint8_t(type), ttx.Name = u"B", ttx.Descript = u"d";
    icon.Tag = type;
    StatHint_Show(HintTable[0], *rules_, &icon);
    const std::vector<std::u16string> lines = Lines(HintTable[0]);
    return lines.empty() || lines.front() == u"---" ? std::u16string() : lines.front();
  };
  for (int32_t type = 110; type <= 165; ++type) {
    const bool attack = (type >= 114 && type <= 131) || (type >= 134 && type <= 138);
    const bool spell = type >= 139 && type <= 162;
    EXPECT_EQ(title(type), attack ? u"0||Attack" : spell ? u"0||Spell" : u"") << type;
  }
}

TEST_F(Descriptions, SeparatedTextsBecomeLinesWithSeparators) {
  struct TCase {
    std::u16string Text;
    std::vector<std::u16string> Expected;
  };
  const TCase cases[] = {
      {u"One", {u"0||One"}},
      {u"One<br>----------------<br>Two<br>----------------<br>Three",
       {u"0||One", u"---", u"0||Two", u"---", u"0||Three"}},
      {u"One#\\----------------#\\Two", {u"0||One", u"---", u"0||Two"}},
      // A "#\" before the <br> separator makes the "#\" form win.
      {u"A#\\----------------#\\B<br>----------------<br>C", {u"0||A", u"---", u"0||B", u"---", u"0||C"}},
      {u"", {}}};
  for (const TCase& c : cases) {
    THint& hint = HintTable[0];
    hint.Clear();
    hint.AddLine();
    Hint_AddSeparatedText(hint, c.Text);
    hint.Layout(0);
    EXPECT_EQ(Lines(hint), c.Expected) << std::string(c.Text.begin(), c.Text.end());
  }
}

TEST_F(Descriptions, RefusalKeysAndInventoryButtonHints) {
  const std::pair<int32_t, std::string_view> keys[] = {{1, "ItemEquip_NotUsed"},
                                                       {2, "ItemEquip_NotSkill"},
                                                       {3, "ItemEquip_NotSimple"},
                                                       {4, "ItemEquip_NotAligment"},
                                                       {5, "ItemEquip_NotNow"},
                                                       {6, "ItemEquip_NotAgry"},
                                                       {7, "ItemEquip_NotCursed"},
                                                       {8, "ItemEquip_NoNeed"},
                                                       {9, "ItemEquip_NoPlace"},
                                                       {10, ""},
                                                       {11, "ItemEquip_BadPlace"},
                                                       {12, "ItemEquip_AlwaysUsed"},
                                                       {0, ""},
                                                       {13, ""}};
  for (const auto& [reason, key] : keys) {
    EXPECT_EQ(EquipRefusal_Key(reason), key) << reason;
    EXPECT_EQ(EquipRefusal_Text(reason).empty(), key.empty()) << reason;
  }

  TGUI_Object& button = *Owners[1];
  button.Tag = 2;
  HintTable[0].Clear();
  InventoryButton_Hint(&button);
  EXPECT_EQ(ListText(HintTable[0]), u"Armour and shields");
  // A one-character text and a tag without a text show nothing.
  const std::string texts = "[Hints]\nInventoryButtonHint3_Eng=x\n";
  TextsIni->LoadFromBuffer(texts.data(), texts.size());
  for (int32_t tag : {3, 7}) {
    button.Tag = tag;
    HintTable[0].Clear();
    InventoryButton_Hint(&button);
    EXPECT_TRUE(HintTable[0].Lines.empty()) << tag;
  }
}

TEST_F(Descriptions, ItemSlotHintsNameTheOwnItemAndThePrice) {
  TItems& item = Item(5, 0, u"Old sword");
  item.Cost = 40;
  item.Abs.AttackBlow = 2;
  TItemSlotView slot;
  slot.Item = 5, slot.Kind = 4, slot.Widget = Owners[0].get();
  ItemHint_Show(HintTable[0], *rules_, slot);
  EXPECT_EQ(Lines(HintTable[0]),
            (std::vector<std::u16string>{u"0|Own equipment|", u"---", u"0|Old sword|", u"0|(Sword)|",
                                         u"501||+2 Melee attack", u"0||Price: 40"}));
  // Slot kinds 1..3 name no price; a hidden slot changes nothing.
  slot.Kind = 2;
  ItemHint_Show(HintTable[0], *rules_, slot);
  EXPECT_EQ(Lines(HintTable[0]).back(), u"501||+2 Melee attack");
  slot.Shown = false, slot.Item = 0, slot.EmptyText = u"Weapon";
  ItemHint_Show(HintTable[0], *rules_, slot);
  EXPECT_EQ(Lines(HintTable[0]).back(), u"501||+2 Melee attack");
  slot.Shown = true;
  ItemHint_Show(HintTable[0], *rules_, slot);
  EXPECT_EQ(ListText(HintTable[0]), u"Weapon (empty)");
}

TEST_F(Descriptions, TheItemWidgetsHintTellsTheListPriceOnlyOffTheTradeCells) {
  // The widgets' hook describes by the game's own tables; a market cell shows its trading price
  // itself, so its hint must not name another.
  TRulesTables& game = GameRules();
  const TItems savedItem = game.ItemTable[7];
  const std::u16string savedName = game.ItemNames[7].Name;
  game.ItemTable[7] = TItems{}, game.ItemTable[7].Cost = 650, game.ItemTable[7].Unique = 1;
  game.ItemNames[7].Name = u"Lamp";
  const TItemScreenHooks savedHooks = ItemScreen;
  ItemScreen_UseDescriptions();
  const struct {
    uint8_t Kind;
    bool Priced;
  } cases[] = {
      {ikListCell, true}, {ikSellCell, false}, {ikBuyCell, false}, {ikRightHand, true}, {ikAmulet1, true}};
  for (const auto& c : cases) {
    ItemScreen.ShowItemHint(7, c.Kind, Owners[0].get());
    const std::vector<std::u16string> lines = Lines(HintTable[0]);
    ASSERT_FALSE(lines.empty()) << int(c.Kind);
    EXPECT_EQ(lines.back() == u"0||Price: 650", c.Priced) << int(c.Kind);
    EXPECT_EQ(lines.front(), u"0|Lamp|") << int(c.Kind);
  }
  ItemScreen = savedHooks;
  game.ItemTable[7] = savedItem, game.ItemNames[7].Name = savedName;
}

TEST_F(Descriptions, SignHintsDescribeBonusesWithTheirNumbersInParts) {
  TMainAIOptions ai;
  const TUnitRules unitRules{*rules_, ai};
  rules_->BonusTTXTable[2][1].Descript = u"Holds the line [2] turns.";
  rules_->BonusValueByType[kStability] = 3;
  THint& hint = HintTable[0];
  SignHint_Show(hint, unitRules, TSignView{2, kStability, -1, nullptr}, Owners[0].get());
  EXPECT_EQ(Lines(hint), (std::vector<std::u16string>{u"0||Steady", u"---", u"0||Holds the line 6 turns."}));
  EXPECT_EQ(hint.Owner, Owners[0].get());
  // Kinds outside 1..6 show nothing.
  SignHint_Show(hint, unitRules, TSignView{7, kStability, -1, nullptr}, Owners[0].get());
  EXPECT_TRUE(Lines(hint).empty());
}

}  // namespace
