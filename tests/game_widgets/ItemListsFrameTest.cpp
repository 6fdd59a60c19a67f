// A camp-like frame of the "2D" scene: an item list longer than its three rows, a market's goods
// with prices and buy buttons, three equipment slots and an item dragged over the list, written as
// build/test-frames/items-01.png for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/ItemLists.h"
#include "tests/campaign/UnitRulesTestSupport.h"
#include "tests/game_widgets/HintTestSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

class ItemsFrame : public HintFixture, protected TUnitCampaignFixture {
 protected:
  void TearDown() override {
    DragDrop.Init();
    ItemScreen = TItemScreenHooks{};
    SharedSprites = TSharedSprites{};
    TextsIni.reset();
    HintFixture::TearDown();
  }

  // A square picture: a fill with a border of another colour, width w.
  int32_t Framed(const std::string& name, int32_t side, uint32_t fill, uint32_t border, int32_t w,
                 float fillAlpha = 1) {
    TTestPicture p(side, side);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) {
        const bool edge = x < w || y < w || x >= side - w || y >= side - w;
        if (edge)
          p.Set(x, y, border, 1);
        else if (fillAlpha > 0)
          p.Set(x, y, fill, fillAlpha);
      }
    return Picture(name, p);
  }

  // An item icon: a shape of the kind in the colour on a clear ground.
  int32_t Icon(const std::string& name, int32_t shape, uint32_t colour) {
    TTestPicture p(92, 92);
    for (int32_t y = 0; y < 92; ++y)
      for (int32_t x = 0; x < 92; ++x) {
        const float cx = float(x) - 45.5f, cy = float(y) - 45.5f;
        bool on = false;
        switch (shape) {
          case 0:  // a sword: a blade on the diagonal and a cross guard
            on = std::abs(cx + cy) < 5 && cx > -34 && cx < 30;
            on = on || (std::abs(cx - cy) < 4 && std::abs(cx + cy + 36) < 18 && cx < 0);
            break;
          case 1:  // a helm: a dome with a visor slit
            on = cx * cx + cy * cy < 30 * 30 && cy < 18 && !(std::abs(cy) < 3 && std::abs(cx) < 20);
            break;
          case 2:  // a ring
            on = std::abs(std::hypot(cx, cy) - 20) < 5;
            break;
          default:  // a potion: a round flask with a neck
            on = std::hypot(cx, cy - 10) < 24 || (std::abs(cx) < 7 && cy < -8 && cy > -36);
            break;
        }
        if (on) {
          const float shade = 0.75f + 0.25f * (-cx - cy) / 64.0f;
          const uint32_t r = uint32_t(std::clamp(float((colour >> 16) & 255) * shade, 0.0f, 255.0f));
          const uint32_t g = uint32_t(std::clamp(float((colour >> 8) & 255) * shade, 0.0f, 255.0f));
          const uint32_t b = uint32_t(std::clamp(float(colour & 255) * shade, 0.0f, 255.0f));
          p.Set(x, y, (r << 16) | (g << 8) | b, 1);
        }
      }
    return Picture(name, p);
  }
};

TEST_F(ItemsFrame, AnItemListSlotsAndAMarketInACamp) {
  Start(1500, 1050, true);  // the reference screen: the GUI is drawn one to one
  TextsIni = std::make_unique<TIniFile>();
  TextsIni->Load(std::string(TV_SOURCE_DIR) + "/data/Config/Texts.Ini");
  LanguageCode = "Eng", LanguageCodeUpper = "ENG", LanguageSuffix = "_Eng";

  // The shared pictures the loader reads, made here.
  TSharedSprites& s = SharedSprites;
  s.InventorySlots[0] = Framed("slot_character.tga", 96, 0x2A2018, 0x8C6A3A, 3);
  s.InventorySlots[1] = Framed("slot_amulets.tga", 70, 0x2A2018, 0x8C6A3A, 3);
  s.InventorySlots[2] = Framed("slot_default.tga", 52, 0x2A2018, 0x8C6A3A, 2);
  s.InventorySlots[3] = s.InventorySlots[4] = Framed("slot_inventory.tga", 96, 0x3A3026, 0x5A4A38, 2);
  s.InventorySlots[5] = Framed("slot_inventory_green.tga", 96, 0x2E4A26, 0x5A8A48, 2);
  s.InventorySlots[6] = Framed("slot_inventory_red.tga", 96, 0x4A2622, 0x8A4A40, 2);
  s.ShopSlots[0] = Framed("slot_shop.tga", 96, 0x3A3026, 0x5A4A38, 2);
  s.ShopSlots[1] = Framed("slot_shop_green.tga", 96, 0x2E4A26, 0x5A8A48, 2);
  s.ShopSlots[2] = Framed("slot_shop_red.tga", 96, 0x4A2622, 0x8A4A40, 2);
  for (int32_t shop : {0, 1, 2}) Render->Sprite_Get(s.ShopSlots[size_t(shop)])->SetSize(-1, 96, 144);
  s.ItemCellSelections[0] = Framed("Invent_Selection.tga", 96, 0, 0xFFC461, 3, 0);
  s.ItemCellSelections[1] = Framed("Invent_Selection_small.tga", 70, 0, 0xFFC461, 3, 0);
  TTestPicture glow(384, 288);
  for (int32_t y = 0; y < 288; ++y)
    for (int32_t x = 0; x < 384; ++x) {
      const int32_t edge = std::min({x, y, 383 - x, 287 - y});
      if (edge < 6) glow.Set(x, y, 0xFFC461, 0.9f - 0.14f * float(edge));
    }
  s.ItemCellSelections[3] = Picture("Invent_Selection_List.tga", glow);
  s.ItemLocked = Framed("Item_Locked.tga", 91, 0, 0xD02020, 4, 0);
  const int32_t trade = Framed("button_trade.tga", 16, 0xC8A060, 0x5A3A10, 2);
  Render->Sprite_Get(trade)->SetSize(-1, 94, 30);
  s.TradeButtons[0] = {trade, trade, trade, trade};

  // Items with icons of their own.
  Rules->ItemIconSprites = {-1, Icon("sword.tga", 0, 0xC8D0E0), Icon("helm.tga", 1, 0xA0A8B8),
                            Icon("ring.tga", 2, 0xF0C040), Icon("potion.tga", 3, 0xD04060)};
  auto make = [&](TItemType kind, int32_t image, int32_t cost, int32_t sub = 0) {
    const int32_t item = AddItem(kind, sub);
    Item(item).Image = image;
    Item(item).Cost = cost;
    return item;
  };
  const int32_t sword = make(TItemType::Sword, 1, 300), helm = make(TItemType::Helm, 2, 150, 1),
                ring = make(TItemType::Ring, 3, 500), potion = make(TItemType::Potion, 4, 40);
  Item(sword).Abs.AttackBlow = 6;
  Game.MakeArmies(1, 1);
  TUnit& hero = Enlist(HeroArmy, AddType());
  Type(hero.TypeIndex).Armor = 0;  // no helmets: they show red
  Recalc(hero);
  hero.Equipment[0] = sword;
  hero.Equipment[4] = ring;
  TGameArmy& army = Game.State.ArmyTable[HeroArmy];
  army.Gold = 320;
  army.Building = 1;
  Game.Map.MapBuildings[1].PriceMargins[0] = Game.Map.MapBuildings[1].PriceMargins[1] = 100;
  Game.Map.MapBuildings[1].PriceMargins[2] = Game.Map.MapBuildings[1].PriceMargins[3] = 100;
  GiveItems(HeroArmy, {sword, helm, ring, potion, sword, potion, potion, helm, ring, sword, potion, helm,
                       ring, potion});
  TGameBuilding& market = Game.State.BuildingStateTable[1];
  market.Goods[0] = sword, market.Goods[1] = -potion, market.Goods[2] = ring, market.Goods[3] = helm;

  ItemScreen.Units = &Context;
  ItemScreen.SelectedPersonage = [](int32_t& a, int32_t& p) {
    a = HeroArmy, p = 1;
    return true;
  };
  Window->Objects.clear();
  TInventoryList camp, goods;
  camp.Init(Window.get(), 0);
  camp.Place(40, 90, 4 * 96, 3 * 96);
  camp.LoadFrom(HeroArmy);
  camp.SetFilter(1);
  camp.Layout(true);
  goods.Init(Window.get(), 2);
  goods.Place(470, 90, 4 * 96, 2 * 144);
  goods.LoadFrom(1);
  goods.SetFilter(1);
  for (auto& cell : goods.Cells) cell->Affordable = cell->Price() <= army.Gold;
  goods.Layout(true);
  std::vector<std::unique_ptr<TItemSlot>> slots;
  const struct {
    uint8_t kind;
    int32_t x, y;
  } places[] = {{ikRightHand, 880, 90}, {ikHead, 880, 200}, {ikAmulet1, 893, 310}};
  for (const auto& p : places) {
    slots.push_back(std::make_unique<TItemSlot>());
    slots.back()->Init(Window.get(), nullptr, p.x, p.y, p.kind);
    slots.back()->SetPos(p.x, p.y);
    slots.back()->SetItem(hero.Equipment[ItemSlot_EquipNumber(p.kind, false) - 1]);
  }
  // The pointer rests on a market cell; a potion is dragged over the camp list.
  goods.Cells[0]->Widget->EnterTime = Clock_GetTime(false) - 500;
  DragDrop.BeginItem(*camp.Cells[13]);
  DragDrop.GrabX = DragDrop.GrabY = 48;
  camp.AcceptDrops(true);
  camp.DropRegion->EnterTime = Clock_GetTime(false) - 500;
  GUI_MouseX = 260, GUI_MouseY = 250;

  TTestPicture ground(64, 48);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t v = uint32_t(28 + (x * 7 + y * 13) % 9);
      ground.Set(x, y, (v + 12) << 16 | (v + 6) << 8 | v, 1);
    }
  const int32_t background = Picture("ground.tga", ground);
  Render->Sprite_Get(background)->SetSize(-1, 1500, 1050);
  T3D_Overlay& overlay = Render->Scene_Get(Layer)->Overlay;
  overlay.Items.clear();
  Render->Scene_DrawSprite(Layer, background, 0, 0, -1);
  camp.Draw();
  goods.Draw();
  for (auto& slot : slots) slot->Draw();
  DragDrop.Draw();
  Render->Scene_Get(Layer)->Render(false);
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadBack(width, height);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/items-01.png", width, height, rgb);

  auto at = [&](int32_t x, int32_t y) {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return int(rgb[i]) + int(rgb[i + 1]) + int(rgb[i + 2]);
  };
  const int32_t plain = at(10, 700);
  // The dearest item, a ring, in the first camp cell and the ring on its amulet slot, drawn smaller
  // there, stand out of the ground.
  EXPECT_GT(std::abs(at(40 + 2 + 45 + 20, 90 + 2 + 45) - plain), 120);
  EXPECT_GT(std::abs(at(893 + 2 + 34 + 15, 310 + 2 + 34) - plain), 120);
  // The empty head slot shows nothing; the list's lower edge clips the half-shown fourth row.
  EXPECT_LT(std::abs(at(880 + 48, 200 + 48) - plain), 30);
  EXPECT_LT(std::abs(at(100, 90 + 288 + 20) - plain), 30);
  Render->Scene_Get(Layer)->Overlay.Items.clear();
}

}  // namespace
