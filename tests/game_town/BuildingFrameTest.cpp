// The building screen on the real "Building.ini" of the built program folder, over Sample's town
// (building 1) started as a new game: the visit opens on the market, the hire folder shows the
// offered rows, and a purchase, a sale and a hire through the window's own buttons change the gold,
// the roster and the goods exactly as the window-free calls price them. Each folder is written to
// build/test-frames/building-<nn>-<folder>.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "campaign/CampaignState.h"
#include "campaign/EconomySupport.h"
#include "campaign/MainAIOptions.h"
#include "campaign/Relations.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "game/Camp/CampModel.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Town/BuildingRules.h"
#include "game/Town/BuildingWindow.h"
#include "game/Town/Hire.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemActions.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/WidgetHelpers.h"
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
  // The visit, then the hire folder opened by its button and drawn once.
  void VisitHire() {
    Visit();
    Button("b_Hire")->OnLeftDown(Button("b_Hire"));
    ASSERT_EQ(Building_Folder, FolderHire);
    Frame();
  }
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
  for (const char* sprite : {"s_tsbbody", "s_sbbody", "s_equipback", "s_armyback"})
    EXPECT_TRUE(SpriteShown(sprite)) << sprite;
  for (const char* widget : {"cb_tAll", "cb_All", "c_Marketplace", "sb_tBar", "c_Army", "b_Dismiss"})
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
  // The army's portraits are hidden here, and so are their panel, caption and banish button.
  EXPECT_FALSE(SpriteShown("s_armyback"));
  for (const char* widget : {"c_Army", "b_Dismiss"})
    EXPECT_FALSE(Building_Window->FindObject(widget)->Visible) << widget;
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

// The entries' frame is wider than their list: they end before the list's scroll bar, which
// looks as it does over an empty list, and an entry scrolled half out of view shows its inside half.
TEST_F(BuildingFrame, TheEncounterEntriesEndBeforeTheirScrollBar) {
  State().Story.BuildingOfferedEvents = {1, 2, 3, 4, 5};
  Visit();
  ASSERT_EQ(Building_Folder, FolderEncounters);
  auto* bar = dynamic_cast<TGUI_ScrollBar*>(Building_Window->FindObject("sb_eBar"));
  ASSERT_NE(bar, nullptr);
  bar->SetPosition(0.5f);
  bar->OnDrag(bar);
  Frame();
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> listed = ReadBack(width, height);
  State().Story.BuildingOfferedEvents.clear();
  Building_ShowFolder(FolderEncounters);
  ASSERT_TRUE(Building_Encounters().empty());
  bar->SetPosition(0.5f);
  Frame();
  const std::vector<uint8_t> empty = ReadBack(width, height);
  ASSERT_EQ(listed.size(), empty.size());
  const int32_t x0 = Building_Window->GetVariable("_Enc_List.X"),
                y0 = Building_Window->GetVariable("_Enc_List.Y");
  const int32_t right = x0 + Building_Window->GetVariable("_Enc_List.Width") + 5;
  const int32_t bottom = y0 + Building_Window->GetVariable("_Enc_List.Height");
  ASSERT_LE(right, bar->X);
  auto differs = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        n += std::memcmp(&listed[size_t((y * width + x) * 3)], &empty[size_t((y * width + x) * 3)], 3) != 0;
    return n;
  };
  EXPECT_EQ(differs(right, bar->X + bar->Width, bar->Y, bar->Y + bar->Height), 0);
  // Drawn up to the clip's edge, also in the top part of the view, where an entry is half scrolled out.
  EXPECT_GT(differs(right - 12, right, y0, y0 + 40), 0);
  EXPECT_GT(differs(x0, right, y0, y0 + 40), 100);
  // Nothing of them below the view.
  EXPECT_EQ(differs(x0, right, bottom, bottom + 20), 0);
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

// A rectangle on the screen: left, top, right, bottom.
struct TRect {
  float L, T, R, B;
  bool Inside(const TRect& o) const { return L >= o.L && T >= o.T && R <= o.R && B <= o.B; }
  bool Overlaps(const TRect& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
};
TRect SpriteRect(T3D_Render& render, int32_t slot, float x, float y) {
  const T3D_Sprite* sprite = render.Sprite_Get(slot);
  if (sprite == nullptr || sprite->Vertices.size() < 4) return {0, 0, 0, 0};
  return {x + sprite->Vertices[0].X, y + sprite->Vertices[0].Y, x + sprite->Vertices[2].X,
          y + sprite->Vertices[2].Y};
}

// Each army portrait and its health bar lie inside the place's frame, and a hire row's count
// stands clear of the row's portrait.
TEST_F(BuildingFrame, PortraitsLieInsideTheirFramesAndTheHireCountBesideTheirPortrait) {
  ASSERT_NO_FATAL_FAILURE(VisitHire());
  int32_t checked = 0;
  for (const TPersIcon& icon : Building_ArmyPanel()->Places) {
    if (icon.Unit == nullptr) continue;
    const float x = float(icon.Widget->X), y = float(icon.Widget->Y);
    for (int32_t frame : {SharedSprites.ArmySlots[0], SharedSprites.ArmySlots[1]}) {
      const TRect place = SpriteRect(*Render, frame, x, y);
      EXPECT_TRUE(SpriteRect(*Render, icon.Portrait, x, y).Inside(place)) << icon.Slot;
      EXPECT_TRUE(SpriteRect(*Render, icon.Bars[0], x + 3, y + 89).Inside(place)) << icon.Slot;
    }
    ++checked;
  }
  EXPECT_GT(checked, 1);
  // Neighbouring places' frames do not overlap.
  const TPersIcon& first = Building_ArmyPanel()->Places[0];
  const TPersIcon& second = Building_ArmyPanel()->Places[1];
  EXPECT_FALSE(SpriteRect(*Render, SharedSprites.ArmySlots[0], float(first.Widget->X), float(first.Widget->Y))
                   .Overlaps(SpriteRect(*Render, SharedSprites.ArmySlots[0], float(second.Widget->X),
                                        float(second.Widget->Y))));

  // The count labels are the unnamed labels whose text starts with "x".
  std::vector<const TGUI_Label*> counts;
  for (TGUI_Object* o : Building_Window->Objects)
    if (const auto* label = dynamic_cast<const TGUI_Label*>(o);
        label && label->Visible && !label->GetText().empty() && label->GetText()[0] == u'x')
      counts.push_back(label);
  const THireFolder& hire = Building_Hire();
  ASSERT_EQ(int32_t(counts.size()), hire.Offered);
  for (int32_t i = 0; i < hire.Offered; ++i) {
    const THireUnit& row = hire.Rows[size_t(i)];
    const auto* portrait = Building_Window->FindObject("HirePersIcon" + std::to_string(i + 1));
    ASSERT_NE(portrait, nullptr);
    const TGUI_Label& count = *counts[size_t(i)];
    ASSERT_EQ(count.Align, 1);
    ASSERT_GT(count.Width, 0);
    const TRect text{float(count.X), float(count.Y), float(count.X + count.Width),
                     float(count.Y + count.Height)};
    // The portrait's widget and its picture, drawn 1 px left and 5 px up of it.
    const TRect face{float(portrait->X - 1), float(portrait->Y - 5), float(portrait->X + portrait->Width),
                     float(portrait->Y + portrait->Height)};
    EXPECT_FALSE(text.Overlaps(face)) << i;
    // Inside the row, left of its recruit button.
    EXPECT_TRUE(text.Inside({float(row.X), float(row.Y), float(row.X + 130), float(row.Y + 130)})) << i;
  }
}

// Each column of the market's lists stands clear: a cell's trade button ends before the next
// column's begins, and the last column, button and all, ends left of the list's scroll bar.
TEST_F(BuildingFrame, TheMarketsColumnsStandClearOfEachOtherAndOfTheScrollBar) {
  Visit();
  ASSERT_EQ(Building_Folder, FolderMarket);
  int32_t lastColumns = 0;
  for (auto [list, barName] :
       {std::pair{Building_GoodsList(), "sb_tBar"}, std::pair{Building_ArmyList(), "sb_Bar"}}) {
    const TGUI_Object* bar = Building_Window->FindObject(barName);
    ASSERT_NE(bar, nullptr) << barName;
    ASSERT_TRUE(bar->Visible) << barName;
    const TRect area{float(list->X), float(list->Y), float(bar->X), float(list->Y + list->Height)};
    std::vector<TRect> buttons;
    for (const auto& cell : list->Cells) {
      if (cell->Item == 0 || !cell->Shown || !cell->TradeButton || !cell->TradeButton->Visible) continue;
      const TGUI_Button& button = *cell->TradeButton;
      const TRect box{float(button.X), float(button.Y), float(button.X + button.Width),
                      float(button.Y + button.Height)};
      EXPECT_TRUE(box.Inside(area)) << barName << " " << cell->Index;
      EXPECT_TRUE((TRect{float(cell->X), float(cell->Y), float(cell->X + ItemCellWidth),
                         float(cell->Y + ItemCellWidth)}
                       .Inside(area)))
          << barName << " " << cell->Index;
      for (const TRect& other : buttons) EXPECT_FALSE(box.Overlaps(other)) << barName << " " << cell->Index;
      buttons.push_back(box);
      if (cell->Index % ItemCellsPerRow == ItemCellsPerRow - 1) ++lastColumns;
    }
  }
  // The town's goods fill a last column.
  EXPECT_GT(lastColumns, 0);
}

// Every stat picture of a hire row, the attack's too, has the stats' size and ends before its value
// begins: the weapon's round bonus icon stood over the attack's number.
TEST_F(BuildingFrame, TheHireRowsStatPicturesLeaveTheirNumbersClear) {
  ASSERT_NO_FATAL_FAILURE(VisitHire());
  const THireFolder& hire = Building_Hire();
  int32_t checked = 0;
  for (int32_t i = 0; i < hire.Offered; ++i) {
    const THireUnit& row = hire.Rows[size_t(i)];
    if (!row.Active || row.RandomPicture) continue;
    for (int32_t n = 0; n < 6; ++n) {
      const THireStatView stat = Building_HireStat(i, n);
      ASSERT_NE(stat.Value, nullptr);
      const auto [x, y] = Hire_StatIconAt(row.X, row.Y, n);
      const TRect icon = SpriteRect(*Render, stat.Icon, float(x), float(y));
      EXPECT_EQ(icon.R - icon.L, float(HireStatIconSide)) << i << " " << n;
      EXPECT_EQ(icon.B - icon.T, float(HireStatIconSide)) << i << " " << n;
      const TRect text =
          SpriteRect(*Render, stat.Value->TextSprite, float(stat.Value->DrawX), float(stat.Value->Y));
      ASSERT_GT(text.R, text.L) << i << " " << n;
      EXPECT_FALSE(icon.Overlaps(text)) << i << " " << n;
    }
    // The attack shows a stat picture, never a bonus's.
    const int32_t attack = Building_HireStat(i, 1).Icon;
    for (int32_t b = 1; b < BonusTypeCount; ++b)
      if (const int32_t bonusIcon = Bonus_Icon(*Sample.Rules, b); bonusIcon > 0) {
        EXPECT_NE(attack, bonusIcon) << i;
      }
    ++checked;
  }
  EXPECT_GT(checked, 1);
}

// A hire row's price and count lie on its cost plate, the price at half the recruit button's width
// from the row's left edge, and the portrait, picture and widget, ends above the plate: it covered
// the plate's top and the price on it.
TEST_F(BuildingFrame, TheHireRowsPriceAndCountLieOnTheirPlateBelowThePortrait) {
  ASSERT_NO_FATAL_FAILURE(VisitHire());
  const THireFolder& hire = Building_Hire();
  int32_t checked = 0;
  for (int32_t i = 0; i < hire.Offered; ++i) {
    const THireUnit& row = hire.Rows[size_t(i)];
    if (!row.Active || row.RandomPicture) continue;
    const THirePlateView view = Building_HirePlate(i);
    ASSERT_NE(view.Price, nullptr);
    ASSERT_NE(view.Count, nullptr);
    const TRect plate = SpriteRect(*Render, view.Picture, float(view.X), float(view.Y));
    ASSERT_GT(plate.R, plate.L) << i;
    const auto* portrait = Building_Window->FindObject("HirePersIcon" + std::to_string(i + 1));
    const auto* recruit = Building_Window->FindObject("b_Recruit" + std::to_string(i + 1));
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(recruit, nullptr);
    // The widget and its picture, drawn 1 px left and 5 px up of it.
    const TRect face{float(portrait->X - 1), float(portrait->Y - 5), float(portrait->X + portrait->Width),
                     float(portrait->Y + portrait->Height)};
    EXPECT_FALSE(face.Overlaps(plate)) << i;
    EXPECT_EQ(view.Price->X, row.X + recruit->Width / 2) << i;
    std::vector<TRect> texts;
    for (const TGUI_Label* label : {view.Price, view.Count}) {
      texts.push_back(SpriteRect(*Render, label->TextSprite, float(label->DrawX), float(label->Y)));
      ASSERT_GT(texts.back().R, texts.back().L) << i;
      EXPECT_TRUE(texts.back().Inside(plate))
          << i << " " << std::string(label->GetText().begin(), label->GetText().end());
    }
    EXPECT_FALSE(texts[0].Overlaps(texts[1])) << i;
    ++checked;
  }
  EXPECT_GT(checked, 1);
}

// Five offered rows, three in view: a wheel turn over the hire area moves them by one row up to
// the last and back to the first, and the bar moves with them; the bar moves them too.
TEST_F(BuildingFrame, TheWheelOverTheHireRowsMovesThemARowAndStopsAtTheEnds) {
  TMapBuilding& record = Sample.Session->Map.MapBuildings[1];
  int32_t offered = 0, first = 0;
  for (int32_t s = 1; s <= 9; ++s)
    if (Building_HireSlotOffered(Sample.Session->Campaign, 1, s, true)) first = first ? first : s, ++offered;
  ASSERT_GT(first, 0);
  for (int32_t s = 1; s <= 9 && offered < 5; ++s)
    if (!Building_HireSlotOffered(Sample.Session->Campaign, 1, s, true)) {
      Town().HireSlots[s - 1] = Town().HireSlots[first - 1];
      record.Hire[s - 1] = record.Hire[first - 1];
      ++offered;
    }
  Visit();
  Button("b_Hire")->OnLeftDown(Button("b_Hire"));
  ASSERT_EQ(Building_Folder, FolderHire);
  const THireFolder& hire = Building_Hire();
  ASSERT_EQ(hire.Offered, 5);
  Frame();
  TGUI_Object* area = Building_Window->FindObject("AllHireObject");
  auto* bar = dynamic_cast<TGUI_ScrollBar*>(Building_Window->FindObject("sb_BarHire"));
  ASSERT_NE(area, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->Visible);
  // The area lies under the rows' widgets: the pointer over a recruit button reaches the button,
  // between two rows the area.
  auto hitAt = [&](int32_t x, int32_t y) -> TGUI_Object* {
    GUI_MouseX = x, GUI_MouseY = y;
    for (TGUI_Object* o : Building_Window->Objects)
      if (GUI_HitTest(o)) return o;
    return nullptr;
  };
  const int32_t top = hire.WindowY + 530;
  TGUI_Object* recruit = Building_Window->FindObject("b_Recruit1");
  ASSERT_NE(recruit, nullptr);
  EXPECT_EQ(hitAt(recruit->X + 10, recruit->Y + 10), recruit);
  EXPECT_EQ(hitAt(hire.HireX + 10, top + 140), area);
  const struct {
    int32_t Wheel;
    int32_t FirstRowY;
  } turns[] = {{-120, top - 150}, {-120, top - 300}, {-120, top - 300},  // stops at the last row
               {120, top - 150},  {120, top},        {120, top}};        // and at the first
  for (const auto& turn : turns) {
    GUI_MouseWheel = turn.Wheel;
    area->OnMove(area);
    EXPECT_EQ(hire.Rows[0].Y, turn.FirstRowY) << turn.Wheel;
    EXPECT_FLOAT_EQ(bar->Position, float(top - turn.FirstRowY) / 300.0f);
  }
  GUI_MouseWheel = -120;
  recruit->OnMove(recruit);  // over a row's own widgets as well
  EXPECT_EQ(hire.Rows[0].Y, top - 150);
  GUI_MouseWheel = 0;
  bar->SetPosition(1);
  bar->OnDrag(bar);
  EXPECT_EQ(hire.Rows[0].Y, top - 300);
  EXPECT_EQ(hire.Rows[4].Y, top + 300);
  EXPECT_TRUE(hire.Rows[4].Active);
  EXPECT_FALSE(hire.Rows[0].Active);
  Frame();
  SaveFolder("04-hire-scrolled");
}

// The hero's own town with its garrison: a unit dragged from the army onto an empty garrison place
// moves there; the hero dragged onto the garrison is refused, nothing changes, and the release
// puts the hero back.
TEST_F(BuildingFrame, ThePortraitsTakeUnitsDraggedBetweenTheArmyAndTheGarrison) {
  if (HintTable.empty()) Hints_CreateTable();
  TMapBuilding& record = Sample.Session->Map.MapBuildings[1];
  record.Services[1] = 1, record.Services[4] = 0;
  Town().OwnerArmy = HeroArmy;
  const int32_t garrisonArmy = Target_Index(State(), 1);
  ASSERT_LT(size_t(garrisonArmy), State().ArmyTable.size());
  Visit();
  Building_ShowFolder(FolderGarrison);
  ASSERT_EQ(Building_Window->GetVariable("Garrison.vis"), 1);
  TArmyPanel& army = *Building_ArmyPanel();
  TArmyPanel& garrison = *Building_GarrisonPanel();
  ASSERT_EQ(garrison.Army, garrisonArmy);
  Frame();
  auto placeOf = [&](int32_t slot) {
    for (int32_t i = 0; i < 12; ++i)
      if (army.Places[size_t(i)].Unit && army.Places[size_t(i)].Slot == slot) return i;
    return -1;
  };
  // Pressed, moved 5 px with the button held, then over the target place.
  auto drag = [&](int32_t from, int32_t to) {
    const TGUI_Object& w = *army.Places[size_t(from)].Widget;
    army.PlaceEnter(from);
    army.PlaceLeftDown(from, w.X + 20, w.Y + 20);
    army.PlaceDrag(from, 1, w.X + 25, w.Y + 20);
    EXPECT_TRUE(DragDrop.Dragging);
    army.PlaceLeave(from);
    garrison.PlaceEnter(to);
  };
  // Released there: the place's pointer move in the release frame drops.
  auto release = [&](int32_t to) {
    TGUI_Object& drop = *garrison.Places[size_t(to)].Widget;
    drop.OnMove(&drop);
  };
  int32_t empty = -1;
  for (int32_t i = 0; i < 12 && empty < 0; ++i)
    if (garrison.Places[size_t(i)].Unit == nullptr) empty = i;
  ASSERT_GE(empty, 0);
  const int32_t garrisonUnits = State().ArmyTable[size_t(garrisonArmy)].UnitCount;

  const TArmyUnits before = State().ArmyUnitsTable[HeroArmy];
  const int32_t units = Hero().UnitCount;
  const int32_t hero = placeOf(1);
  ASSERT_GE(hero, 0);
  drag(hero, empty);
  EXPECT_EQ(garrison.HoveredPlace, -1);
  EXPECT_NE(garrison.Places[size_t(empty)].Flags & PersIconRefused, 0);
  release(empty);
  EXPECT_TRUE(DragDrop.Dragging);  // still held: a refused place takes nothing
  army.Places[size_t(hero)].Widget->OnLeftUp(army.Places[size_t(hero)].Widget.get());
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_FALSE(Army_RosterChanged(State().ArmyUnitsTable[HeroArmy], before));
  EXPECT_EQ(Hero().UnitCount, units);
  EXPECT_EQ(State().ArmyTable[size_t(garrisonArmy)].UnitCount, garrisonUnits);
  EXPECT_EQ(Army_UnitAtPanelPlace(Sample.Session->Units, HeroArmy, hero), 1);
  EXPECT_EQ(garrison.Places[size_t(empty)].Unit, nullptr);
  garrison.PlaceLeave(empty);

  const int32_t second = placeOf(2);
  ASSERT_GE(second, 0);
  const int32_t type = Sample.Session->Units.Place(HeroArmy, 2)->TypeIndex;
  drag(second, empty);
  EXPECT_EQ(garrison.HoveredPlace, empty);
  release(empty);
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(Hero().UnitCount, units - 1);
  EXPECT_EQ(State().ArmyTable[size_t(garrisonArmy)].UnitCount, garrisonUnits + 1);
  ASSERT_NE(garrison.Places[size_t(empty)].Unit, nullptr);
  EXPECT_EQ(garrison.Places[size_t(empty)].Unit->TypeIndex, type);
  EXPECT_EQ(army.Places[size_t(second)].Unit, nullptr);
  EXPECT_EQ(garrison.SelectedPlace, empty);
  EXPECT_EQ(LabelText("c_Units"), Digits(units - 1) + u"/" + Digits(Hero().RecruitLimit));
  Frame();
  SaveFolder("05-garrison");
}

// Presses a list cell and moves the pointer far enough to drag its item.
void StartDragging(TItemSlot& cell) {
  TGUI_Object& widget = *cell.Widget;
  GUI_MouseX = cell.X + 10, GUI_MouseY = cell.Y + 10;
  widget.OnLeftDown(&widget);
  GUI_MouseX += 10;
  widget.OnDrag(&widget);
}

// In the hire folder a weapon or armour of the army's list dragged onto a personage's portrait is
// worn by that personage and leaves the list; over a portrait that cannot take it nothing changes.
TEST_F(BuildingFrame, AnItemDroppedOnAPortraitIsWornByThatPersonage) {
  if (HintTable.empty()) Hints_CreateTable();
  const TUnitContext& units = Sample.Session->Units;
  // A weapon or armour of the rules that roster place 2 can wear, given to the army.
  int32_t item = 0;
  for (int32_t g = 1; g <= units.Rules.ItemCount && item == 0; ++g) {
    const int32_t page = Item_Page(units.Rules, g);
    if ((page == 1 || page == 2) &&
        Unit_CanEquip(units.Rules, *units.Place(HeroArmy, 2), g, 0) == EquipAllowed)
      item = g;
  }
  ASSERT_NE(item, 0);
  units.Inventory_Append(HeroArmy, {item});
  ASSERT_NO_FATAL_FAILURE(VisitHire());
  TInventoryList& list = *Building_ArmyList();
  const auto cell =
      std::find_if(list.Cells.begin(), list.Cells.end(), [&](const auto& c) { return c->Item == item; });
  ASSERT_NE(cell, list.Cells.end());
  auto listed = [&] { return int32_t(std::count(list.Current()->begin(), list.Current()->end(), item)); };
  const int32_t before = listed();
  StartDragging(**cell);
  ASSERT_TRUE(DragDrop.Dragging);
  ASSERT_EQ(DragDrop.Kind, dkItem);
  TArmyPanel& army = *Building_ArmyPanel();
  int32_t taker = -1;
  for (int32_t i = 0; i < 12; ++i) {
    TPersIcon& icon = army.Places[size_t(i)];
    if (icon.Unit == nullptr) continue;
    if (icon.Slot == 2) taker = i;
    army.PlaceEnter(i);
    if (army.HoveredPlace != i) {
      const TUnit kept = *icon.Unit;
      icon.Widget->OnMove(icon.Widget.get());  // refused: still dragged, the personage unchanged
      EXPECT_TRUE(DragDrop.Dragging) << i;
      EXPECT_EQ(std::memcmp(&kept, icon.Unit, sizeof kept), 0) << i;
    }
    army.PlaceLeave(i);
  }
  ASSERT_GE(taker, 0);
  TPersIcon& icon = army.Places[size_t(taker)];
  auto worn = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < TentSlotCount; ++i) n += Tent_SlotItem(*units.Place(HeroArmy, 2), i) == item;
    return n;
  };
  const int32_t wornBefore = worn();
  army.PlaceEnter(taker);
  ASSERT_EQ(army.HoveredPlace, taker);
  icon.Widget->OnMove(icon.Widget.get());
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(worn(), wornBefore + 1);
  EXPECT_EQ(listed(), before - 1);
  Frame();
}

// The inventory's count of an item.
int32_t Carried(const TCampaignState& state, int32_t item) {
  const auto& list = state.ArmyItemsTable[HeroArmy];
  return int32_t(std::count(list.begin() + 1, list.begin() + 1 + state.ArmyTable[HeroArmy].ItemCount, item));
}

// A sale, then an item dropped on a portrait, which shows the lists anew from the campaign: the
// sold item stays sold (it came back to the army with its gold kept before the trades were written
// at once).
TEST_F(BuildingFrame, ASaleStaysSoldWhenAnItemIsDroppedOnAPortraitAfterIt) {
  const TUnitContext& units = Sample.Session->Units;
  int32_t item = 0;
  for (int32_t g = 1; g <= units.Rules.ItemCount && item == 0; ++g)
    if (Item_Page(units.Rules, g) <= 2 &&
        Unit_CanEquip(units.Rules, *units.Place(HeroArmy, 2), g, 0) == EquipAllowed)
      item = g;
  ASSERT_NE(item, 0);
  units.Inventory_Append(HeroArmy, {item, item});
  Visit();
  ASSERT_EQ(Building_Folder, FolderMarket);
  TInventoryList& list = *Building_ArmyList();
  const auto cellOf = [&] {
    return std::find_if(list.Cells.begin(), list.Cells.end(), [&](const auto& c) { return c->Item == item; });
  };
  const auto sold = cellOf();
  ASSERT_NE(sold, list.Cells.end());
  ASSERT_TRUE((*sold)->TradeButton);
  const int64_t gold = Hero().Gold;
  const int32_t carried = Carried(State(), item), stock = GoodsCount();
  (*sold)->TradeButton->OnLeftUp((*sold)->TradeButton.get());
  const int64_t paid = Hero().Gold;
  ASSERT_GT(paid, gold);
  Frame();
  // The other copy dragged onto roster place 2's portrait.
  const auto dragged = cellOf();
  ASSERT_NE(dragged, list.Cells.end());
  StartDragging(**dragged);
  ASSERT_TRUE(DragDrop.Dragging);
  TArmyPanel& army = *Building_ArmyPanel();
  const auto taker = std::find_if(army.Places.begin(), army.Places.end(),
                                  [](const TPersIcon& icon) { return icon.Unit && icon.Slot == 2; });
  ASSERT_NE(taker, army.Places.end());
  army.PlaceEnter(int32_t(taker - army.Places.begin()));
  taker->Widget->OnMove(taker->Widget.get());
  ASSERT_FALSE(DragDrop.Dragging);
  Button("b_Exit")->OnLeftUp(Button("b_Exit"));
  EXPECT_EQ(Carried(State(), item), carried - 2);
  EXPECT_EQ(Hero().Gold, paid);
  EXPECT_EQ(GoodsCount(), stock + 1);
}

// A unit banished in the market: what it wore joins the army's list, and leaving writes the list
// back with it.
TEST_F(BuildingFrame, ABanishedUnitsItemsStayWithTheArmyAfterTheMarket) {
  const TUnitContext& units = Sample.Session->Units;
  TUnit& unit = *units.Place(HeroArmy, 2);
  int32_t item = 0;
  for (int32_t g = 1; g <= units.Rules.ItemCount && item == 0; ++g)
    if (Item_Page(units.Rules, g) <= 2 && Unit_CanEquip(units.Rules, unit, g, 0) == EquipAllowed) item = g;
  ASSERT_NE(item, 0);
  units.Inventory_Append(HeroArmy, {item});
  ASSERT_EQ(Army_EquipFromInventory(units, HeroArmy, 2, item, 0, 1.0f), EquipAllowed);
  Visit();
  ASSERT_EQ(Building_Folder, FolderMarket);
  const int32_t carried = Carried(State(), item), count = Hero().UnitCount;
  TArmyPanel& army = *Building_ArmyPanel();
  const auto banished = std::find_if(army.Places.begin(), army.Places.end(),
                                     [](const TPersIcon& icon) { return icon.Unit && icon.Slot == 2; });
  ASSERT_NE(banished, army.Places.end());
  banished->Widget->OnLeftDown(banished->Widget.get());
  Button("b_Dismiss")->OnLeftUp(Button("b_Dismiss"));
  EXPECT_EQ(Hero().UnitCount, count - 1);
  EXPECT_EQ(Carried(State(), item), carried + 1);
  Button("b_Exit")->OnLeftUp(Button("b_Exit"));
  EXPECT_EQ(Carried(State(), item), carried + 1);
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
