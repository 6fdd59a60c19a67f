#pragma once
// A small campaign with items for the item widgets, and a window without a renderer holding them:
// the lists and slots run their logic headless against the campaign the screen hooks name.
#include <memory>
#include <vector>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/ItemLists.h"
#include "tests/campaign/UnitRulesTestSupport.h"

struct TItemWidgetWorld : TUnitCampaignFixture {
  std::unique_ptr<TGUI_Window> Window;
  int32_t Soldier = 0;
  int32_t SelectedArmy = HeroArmy, SelectedPlace = 1;

  TItemWidgetWorld() {
    Game.MakeArmies(2, 1);
    Soldier = AddType();
    Window = std::make_unique<TGUI_Window>(nullptr, "Tent_Window");
    ItemScreen = TItemScreenHooks{};
    ItemScreen.Units = &Context;
    ItemScreen.SelectedPersonage = [this](int32_t& army, int32_t& place) {
      army = SelectedArmy, place = SelectedPlace;
      return true;
    };
    DragDrop.Init();
  }
  ~TItemWidgetWorld() {
    DragDrop.Init();
    ItemScreen = TItemScreenHooks{};
  }
  // An item of the kind with the cost and strength given.
  int32_t Make(TItemType kind, int32_t cost, int32_t strength = 0, int32_t subType = 0) {
    const int32_t item = AddItem(kind, subType);
    Item(item).Cost = cost;
    Item(item).Strength = strength;
    return item;
  }
};
