// The building screen on the real "Building.ini" of the built program folder, over Sample's town
// (building 1) started as a new game: the visit opens on the market, the hire folder shows the
// offered rows, and a purchase, a sale and a hire through the window's own buttons change the gold,
// the roster and the goods exactly as the window-free calls price them. Each folder is written to
// build/test-frames/building-<nn>-<folder>.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "campaign/EconomySupport.h"
#include "campaign/MainAIOptions.h"
#include "campaign/Relations.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "game/Camp/CampModel.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Town/BuildingRules.h"
#include "game/Town/BuildingWindow.h"
#include "game/Town/Hire.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemLists.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "gamedata/Support/RulesGraphicsRender.h"
#include "gamedata/Support/SupportRender.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_map/MapSampleGame.h"

namespace {

class BuildingFrame : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    ASSERT_TRUE(Sample.Start());
    // The rules file's hire and trade factors, which the sample's start leaves at 0 (the unit
    // types stay as the start made them).
    Load_MainAIOptions(Sample.Session->AI, Sample.Data, *Sample.Rules, [](TUnit&) {});
    LoadPictures();
    Map_BindSession(Sample.Session.get());
    Hero().Building = 1;
    Hero().Gold = 100000;
    ASSERT_NE(Building_CreateWindow(), nullptr);
  }
  void TearDown() override {
    Building_FreeWindow();
    ItemScreen = TItemScreenHooks{};
    ArmyPanelHooks = TArmyPanelHooks{};
    Map_BindSession(nullptr);
    SharedSprites = TSharedSprites{};
    for (int32_t i = 1; i <= Sample.Rules->UnitCount; ++i)
      GameRules().UnitTypeTable[i].PortraitSmall = savedPortraits_[size_t(i)];
    FrontWindowFixture::TearDown();
  }
  TCampaignState& State() { return Sample.Session->State; }
  TGameArmy& Hero() { return State().ArmyTable[HeroArmy]; }
  TGameBuilding& Town() { return State().BuildingStateTable[1]; }
  TGUI_Button* Button(const char* name) {
    return dynamic_cast<TGUI_Button*>(Building_Window->FindObject(name));
  }

  // What the loader gives the screens before the first window opens: the rules' item icons,
  // portraits and ability icons, and the shared frames and icons the folders draw.
  void LoadPictures() {
    TRulesTables& rules = *Sample.Rules;
    TRulesGraphicsRender graphics(SupportRender());
    RulesGraphics_Set(&graphics);
    Load_Bonuses(rules, Sample.Data, true);
    Load_Spells(rules, Sample.Data, true);
    Items_LoadIcons(rules, Sample.Data, graphics);
    Items_MatchIcons(rules);
    Units_LoadPortraits(rules, Sample.Data, graphics);
    RulesGraphics_Set(nullptr);
    // Portraits are drawn from the program's rules, which the sample's stand in for here.
    savedPortraits_.assign(size_t(rules.UnitCount) + 1, -1);
    for (int32_t i = 1; i <= rules.UnitCount; ++i) {
      int32_t& shown = GameRules().UnitTypeTable[i].PortraitSmall;
      savedPortraits_[size_t(i)] = shown;
      shown = rules.UnitTypeTable[i].PortraitSmall;
    }
    for (int32_t slot : rules.ItemIconSprites)
      if (T3D_Sprite* sprite = Render->Sprite_Get(slot))
        sprite->SetSize(-1, 89, 89), sprite->SetState(0x300, 2);
    const std::string windows = Sample.Data.Folders.InterfaceFolder + "Windows\\";
    auto load = [](auto& slots, const std::string& folder, std::initializer_list<const char*> names) {
      size_t i = 0;
      for (const char* name : names) slots[i++] = Sprite_Load(folder + name, false);
    };
    TSharedSprites& s = SharedSprites;
    load(s.StatIcons, windows + "Common\\Icons\\",
         {"Weapon_Sword.tga", "Weapon_Bow.tga", "Charact_SpellPower.tga", "Charact_Health.tga",
          "Charact_WoundHeal.tga", "Charact_Initiative.tga", "Charact_MeleeArmor.tga",
          "Charact_DistantArmor.tga", "Charact_Willpower.tga"});
    Loading_LoadArmySlots();
    load(s.InventorySlots, windows + "Inventory\\",
         {"slot_character.DDS", "slot_amulets.DDS", "slot_default.DDS", "slot_inventory.DDS",
          "slot_inventory.DDS", "slot_inventory_green.DDS", "slot_inventory_red.DDS"});
    load(s.ShopSlots, windows + "Building\\",
         {"slot_shop_inactive.DDS", "slot_shop_inactive_green.DDS", "slot_shop_inactive_red.DDS",
          "slot_shop_active.DDS", "slot_shop_active_green.DDS", "slot_shop_active_red.DDS"});
    for (auto& set : s.TradeButtons)
      load(set, windows + "Common\\",
           {"button_trade_inactive.DDS", "button_trade_click.DDS", "button_trade_active.DDS",
            "button_trade_disabled.DDS"});
  }

  // Opening, the flight to its end and one active frame, as the frame step runs them.
  void Visit() {
    Processor->TopWindow = Building_Window;
    Building_Open(1);
    Building_Window->WindowProc(GUI_WND_SHOW, Building_Window);
    HintFixture::Now += 1000;
    Building_Window->WindowProc(1, Building_Window);
    Frame();
  }
  void Frame() { Building_Window->WindowProc(GUI_WND_ACTIVE, Building_Window); }
  void SaveFolder(const std::string& name) {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadBack(width, height);
    const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/building-" + name + ".png"), width, height, rgb));
  }
  std::u16string LabelText(const char* name) {
    const auto* label = dynamic_cast<TGUI_Label*>(Building_Window->FindObject(name));
    return label ? label->GetText() : u"(none)";
  }
  static std::u16string Digits(int64_t value) {
    const std::string text = std::to_string(value);
    return {text.begin(), text.end()};
  }
  bool SpriteShown(const char* name) {
    for (const TGUI_WindowSprite& sprite : Building_Window->Sprites)
      if (sprite.Name == name) return sprite.Visible != 0;
    return false;
  }
  int32_t GoodsCount() {
    return int32_t(
        std::count_if(std::begin(Town().Goods), std::end(Town().Goods), [](int32_t g) { return g != 0; }));
  }

  game_map::TSampleGame Sample;
  std::vector<int32_t> savedPortraits_;
};

TEST_F(BuildingFrame, TheTownOpensOnItsMarketAndTradesAtTheListedPrices) {
  Visit();
  ASSERT_EQ(Building_Folder, FolderMarket);
  TInventoryList& goods = *Building_GoodsList();
  TInventoryList& army = *Building_ArmyList();
  ASSERT_NE(goods.Current(), nullptr);
  ASSERT_FALSE(goods.Current()->empty());
  // The market's panels, filters and captions are the layout's, shown by the folder's values.
  for (const char* sprite : {"s_tsbbody", "s_sbbody", "s_equipback"})
    EXPECT_TRUE(SpriteShown(sprite)) << sprite;
  for (const char* widget : {"cb_tAll", "cb_All", "c_Marketplace", "sb_tBar"})
    EXPECT_TRUE(Building_Window->FindObject(widget)->Visible) << widget;
  EXPECT_FALSE(SpriteShown("s_bodyhire"));
  // The place picture's share of its texture (rounded up to powers of two) spans the board.
  const T3D_Sprite* place = Render->Sprite_Get(Building_Window->FindSprite("s_Background"));
  ASSERT_NE(place, nullptr);
  ASSERT_FALSE(place->Textures.empty());
  const T3D_Texture* picture = Render->Texture_Get(place->Textures[0].Slot);
  ASSERT_NE(picture, nullptr);
  ASSERT_GT(picture->AllocWidth, 0);
  const float share = float(picture->ImageWidth) / float(picture->AllocWidth);
  EXPECT_NEAR(place->Vertices[1].U, 0.8776f * share, 1e-4f);
  EXPECT_NEAR(place->Vertices[2].V, float(picture->ImageHeight) / float(picture->AllocHeight), 1e-4f);
  EXPECT_FLOAT_EQ(place->Width, 1350);
  // The resources bar carries the hero's values.
  EXPECT_EQ(LabelText("c_Gold"), Digits(Hero().Gold));
  EXPECT_EQ(LabelText("c_Castles"), Digits(Hero().OwnedCastles));

  // The personage panel shows the selected personage's equipment as the camp does: the leader
  // first, another unit once its portrait is pressed.
  auto itemsOf = [&](int32_t place) {
    std::vector<int32_t> items;
    for (int32_t i = 0; i < TentSlotCount; ++i)
      items.push_back(Tent_SlotItem(*Sample.Session->Units.Place(HeroArmy, place), i));
    return items;
  };
  auto expectEquipmentOf = [&](int32_t place) {
    const std::vector<int32_t> items = itemsOf(place);
    for (int32_t i = 0; i < TentSlotCount; ++i) {
      const TItemSlot& slot = *Building_EquipmentSlot(i);
      EXPECT_EQ(slot.Item, items[size_t(i)]) << place << " " << i;
      EXPECT_TRUE(slot.Item == 0 || slot.Shown) << place << " " << i;
    }
  };
  ASSERT_NE(itemsOf(1), itemsOf(2));
  expectEquipmentOf(1);
  SaveFolder("01-market");
  TArmyPanel& panel = *Building_ArmyPanel();
  const auto second = std::find_if(panel.Places.begin(), panel.Places.end(),
                                   [](const TPersIcon& icon) { return icon.Unit && icon.Slot == 2; });
  ASSERT_NE(second, panel.Places.end());
  second->Widget->OnLeftDown(second->Widget.get());
  expectEquipmentOf(2);
  Frame();

  // The first good bought through its cell's button: the gold drops by its buying price.
  const int32_t item = (*goods.Current())[0];
  const int32_t buy = Item_PlayerPrice(item, false);
  ASSERT_GT(buy, 0);
  const int64_t gold = Hero().Gold;
  const int32_t inventory = Hero().ItemCount, stock = GoodsCount();
  ASSERT_TRUE(goods.Cells[0]->TradeButton && goods.Cells[0]->Affordable);
  goods.Cells[0]->TradeButton->OnLeftUp(goods.Cells[0]->TradeButton.get());
  EXPECT_EQ(Hero().Gold, gold - buy);
  EXPECT_EQ(LabelText("c_Gold"), Digits(gold - buy));
  const std::vector<int32_t>& mine = *army.Current();
  const auto bought = std::find(mine.begin(), mine.end(), std::abs(item));
  ASSERT_NE(bought, mine.end());
  Frame();

  // Sold back: the gold grows by its selling price.
  const int32_t sell = Item_PlayerPrice(std::abs(item), true);
  const size_t index = size_t(bought - mine.begin());
  ASSERT_GT(sell, 0);
  army.Cells[index]->TradeButton->OnLeftUp(army.Cells[index]->TradeButton.get());
  EXPECT_EQ(Hero().Gold, gold - buy + sell);

  // Leaving writes the lists back: as many items as before on each side (a fixed good stays).
  Button("b_Exit")->OnLeftUp(Button("b_Exit"));
  EXPECT_EQ(Building_Current, 0);
  EXPECT_EQ(Hero().ItemCount, inventory);
  EXPECT_EQ(GoodsCount(), stock + (item > 0 ? 0 : 1));
  EXPECT_FALSE(MapSuspended);
}

// The town's first good is its dearest horse. Its button, switched off while the gold does not
// cover the price, still takes the click: nothing is bought and the hint beside it says why.
TEST_F(BuildingFrame, APurchaseTheGoldDoesNotCoverIsRefusedWithItsReason) {
  if (HintTable.empty()) Hints_CreateTable();
  Visit();
  TInventoryList& goods = *Building_GoodsList();
  ASSERT_NE(goods.Current(), nullptr);
  ASSERT_FALSE(goods.Current()->empty());
  const int32_t item = (*goods.Current())[0];
  EXPECT_EQ(Item_Page(*Sample.Rules, item), 6);  // a horse: the dearest good comes first
  const int32_t price = Item_PlayerPrice(item, false);
  ASSERT_GT(price, 1);
  Hero().Gold = price - 1;
  ASSERT_TRUE(ItemScreen.RefreshMarket);
  ItemScreen.RefreshMarket();
  Frame();
  TGUI_Button& button = *goods.Cells[0]->TradeButton;
  ASSERT_FALSE(goods.Cells[0]->Affordable);
  EXPECT_EQ(button.Disabled, 1);
  const int32_t inventory = Hero().ItemCount, stock = GoodsCount();
  button.MouseLeftUp();
  EXPECT_EQ(Hero().Gold, price - 1);
  EXPECT_EQ(Hero().ItemCount, inventory);
  EXPECT_EQ(GoodsCount(), stock);
  EXPECT_EQ((*goods.Current())[0], item);
  ASSERT_FALSE(HintTable.empty());
  const THint& hint = HintTable.front();
  EXPECT_EQ(hint.Owner, &button);
  ASSERT_FALSE(hint.Lines.empty());
  ASSERT_NE(hint.Lines[0].List, nullptr);
  std::u16string text;
  for (int32_t i = 0; i < hint.Lines[0].List->Count; ++i) text += hint.Lines[0].List->Texts[size_t(i)];
  EXPECT_NE(text.find(u"gold"), std::u16string::npos);
}

TEST_F(BuildingFrame, AHireThroughTheRecruitButtonPaysTheRowsPrice) {
  Visit();
  Button("b_Hire")->OnLeftDown(Button("b_Hire"));
  ASSERT_EQ(Building_Folder, FolderHire);
  THireFolder& hire = Building_Hire();
  ASSERT_GT(hire.Offered, 0);
  Frame();
  SaveFolder("02-hire");
  // Each unit offered shows its weapons' and armour's abilities with the rules' icons.
  for (int32_t i = 0; i < hire.Offered; ++i) {
    const THireUnit& shown = hire.Rows[size_t(i)];
    EXPECT_GT(shown.AbilityCount, 0) << i;
    for (int32_t n = 0; n < shown.AbilityCount; ++n)
      EXPECT_NE(Render->Sprite_Get(shown.Abilities[size_t(n)].Picture), nullptr) << i << " " << n;
  }
  // The first row that can hire.
  int32_t row = 0;
  for (int32_t i = 0; i < HireRows && row == 0; ++i)
    if (hire.Rows[size_t(i)].Active && hire.SlotState[size_t(i)] == HireAvailable) row = i + 1;
  ASSERT_GT(row, 0);
  const THireUnit shown = hire.Rows[size_t(row - 1)];
  ASSERT_GT(shown.Price, 0);
  const int64_t gold = Hero().Gold;
  const int32_t units = Hero().UnitCount, left = Town().HireSlots[shown.HireSlot - 1].Available;
  TGUI_Object* recruit = nullptr;
  for (TGUI_Object* o : Building_Window->Objects)
    if (auto* b = dynamic_cast<TGUI_Button*>(o); b && b->Tag == row && b->Width == 110 && b->OnLeftUp)
      recruit = b;
  ASSERT_NE(recruit, nullptr);
  recruit->OnLeftUp(recruit);
  EXPECT_EQ(Hero().Gold, gold - shown.Price);
  EXPECT_EQ(Hero().UnitCount, units + 1);
  EXPECT_EQ(LabelText("c_Units"), Digits(units + 1) + u"/" + Digits(Hero().RecruitLimit));
  EXPECT_TRUE(SpriteShown("s_bodyhire"));
  EXPECT_EQ(Town().HireSlots[shown.HireSlot - 1].Available, left - 1);
  EXPECT_EQ(Building_Folder, FolderHire);
  Frame();
}

TEST_F(BuildingFrame, ListedEventsFillTheEncountersScrollAndStartByTalking) {
  State().Story.BuildingOfferedEvents = {1, 2, 3, 4, 5};
  Visit();
  ASSERT_EQ(Building_Folder, FolderEncounters);
  ASSERT_EQ(Building_Encounters().size(), 5u);
  EXPECT_EQ(Building_Encounters()[4].Event, 5);
  std::vector<TGUI_Object*> talk;
  for (size_t i = 0; i < Building_Window->ObjectNames.size(); ++i)
    if (Building_Window->ObjectNames[i].Name == "ba_btn_go") talk.push_back(Building_Window->Objects[i]);
  ASSERT_EQ(talk.size(), 5u);
  SaveFolder("03-encounters");
  const int32_t y0 = Building_Window->GetVariable("_Enc_List.Y");
  // Three whole entries of 160 pixels fit the view; the bar's end scrolls by 5 x 160 - 480.
  const struct {
    float Position;
    std::array<bool, 5> Shown;
    int32_t FifthY;
  } cases[] = {{0, {true, true, true, false, false}, y0 + 640 + 115},
               {1, {false, false, true, true, true}, y0 + 320 + 115}};
  auto* bar = dynamic_cast<TGUI_ScrollBar*>(Building_Window->FindObject("sb_eBar"));
  ASSERT_NE(bar, nullptr);
  for (const auto& c : cases) {
    bar->SetPosition(c.Position);
    bar->OnDrag(bar);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(talk[i]->Visible != 0, c.Shown[i]) << c.Position << " " << i;
    EXPECT_EQ(talk[4]->Y, c.FifthY);
  }
  Frame();
  talk[4]->OnLeftUp(talk[4]);
  EXPECT_EQ(Building_TalkedEvent, -5);
  EXPECT_EQ(State().ContactArmy, 0);
  EXPECT_EQ(Building_Window->GetVariable("Enc.vis"), 0);
}

TEST_F(BuildingFrame, StoryResultsReachTheOpenBuilding) {
  Building_Current = 0;  // no visit yet
  ASSERT_FALSE(EventLinks.BuildingOpen && EventLinks.BuildingOpen());
  Visit();
  ASSERT_TRUE(EventLinks.BuildingOpen && EventLinks.BuildingOpen());
  EXPECT_FALSE(EventMapLinks.BuildingCovered());
  // Under a talk window a queued battle closes the building at its next frame.
  Building_Window->State = GUI_WND_COVERED;
  TEventMapWorld world{State(), Sample.Session->Map.ScenarioHeader, Sample.Session->Map.ScenarioTexts};
  State().Story.MapResultList = {{MapResultBattle, MapResultArmySub, 2}};
  Event_ApplyMapResults(world);
  EXPECT_TRUE(Building_CloseRequest);
  Building_CloseRequest = false;
  // A building turned hostile sends the hero out.
  Event_Hold = false;
  Building_Window->State = GUI_WND_ACTIVE;
  EXPECT_FALSE(Building_LeaveRequest);
  TGameBuilding& town = Town();
  const TGameBuilding kept = town;
  town.OwnerArmy = town.OwnerFaction = -1;  // nobody's: hostile to everyone
  ASSERT_LT(Relation_Get(State(), 0, -1, 0), 0);
  Event_ApplyMapResults(world);
  EXPECT_TRUE(Building_LeaveRequest);
  Building_LeaveRequest = false;
  town = kept;
  Building_Close();
  EXPECT_FALSE(EventLinks.BuildingOpen());
}

TEST_F(BuildingFrame, ATalkEndedInTheBuildingGoesBackToItsEncounters) {
  State().Story.BuildingOfferedEvents = {1, 2, 3, 4, 5};
  Visit();
  ASSERT_TRUE(EventLinks.BuildingTalkEnded);
  Encounter_Talk(4);
  ASSERT_EQ(Building_TalkedEvent, -5);
  EXPECT_EQ(Building_Window->GetVariable("Enc.vis"), 0);
  // The talk ended on the chosen encounter's own event: its folder is shown again.
  EventLinks.BuildingTalkEnded(5);
  EXPECT_EQ(Building_TalkedEvent, 0);
  EXPECT_EQ(Building_Folder, FolderEncounters);
  EXPECT_EQ(Building_Window->GetVariable("Enc.vis"), 1);
  // It ended on another event and the chosen encounter may not start now: the encounters again.
  Encounter_Talk(4);
  ASSERT_EQ(Building_TalkedEvent, -5);
  ASSERT_FALSE(StoryEvent_Check(Sample.Session->Campaign, 5, true));
  EventLinks.BuildingTalkEnded(9);
  EXPECT_EQ(Building_TalkedEvent, 0);
  EXPECT_EQ(Building_Window->GetVariable("Enc.vis"), 1);
}

}  // namespace

namespace {

// The map forgets the visited building once the hero stands on free land again.
TEST_F(BuildingFrame, FreeLandClearsTheVisitedBuilding) {
  ASSERT_TRUE(MapScreenLinks.ClearCurrentBuilding);
  Building_Current = 1;
  MapScreenLinks.ClearCurrentBuilding();
  EXPECT_EQ(Building_Current, 0);
  EXPECT_FALSE(EventLinks.BuildingOpen());
  MapScreenLinks.ClearCurrentBuilding = nullptr;
}

}  // namespace
