/*
 * Shows the hero's companions, which are items of the NPC main type, as a row of named portraits
 * on the map window. Init creates hidden portrait and label widgets for a fixed number of slots
 * and ties the window's open and close buttons to Update and Close. Each Update reads the hero's
 * items afresh and fills the slots from the left; Close only hides the widgets. The widgets belong
 * to this class and live until Free, which Init also calls first.
 */
#include "game/Map/Companions.h"

#include <cmath>
#include <cstdlib>

#include "campaign/Equipment.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"

TAdditionalPersonage Companions;

namespace {

constexpr int32_t kSamplingMask = 0x300;
constexpr int32_t kNameColor = int32_t(0xFFF0E1BEu);

// Slots count from 0 here but from 1 in the window's variables: slot 0 gives s_Companion1.Visible.
std::string SlotVariable(size_t slot) { return "s_Companion" + std::to_string(slot + 1) + ".Visible"; }

}  // namespace

void TAdditionalPersonage::Init(TGUI_GraphicWindow* window) {
  // A second Init would otherwise overwrite the pointers to the old widgets, and nothing here
  // could delete them.
  Free();
  Window = window;
  T3D_Render* render = window != nullptr ? window->Render : SupportRender().Render.get();
  for (size_t i = 0; i < Slots.size(); ++i) {
    auto* slot = new TGUI_Object(render);
    slot->Visible = slot->Shown = 0;
    slot->Input = 0;
    slot->X = 100, slot->Y = -200;
    slot->Sprite = render != nullptr ? render->Sprite_Create(0, 0, 0) : -1;
    slot->Tag = int32_t(i);
    slot->OnEnter = [this](TGUI_Object* sender) {
      if (sender->Tag >= 0 && sender->Tag < CompanionSlotCount)
        Hint_ShowText(Names[size_t(sender->Tag)], sender);
    };
    auto* label = new TGUI_StringList(render, 4);
    label->Visible = label->Shown = 0;
    label->Input = 0;
    label->X = 100, label->Y = -200, label->Width = 78;
    label->SetHeight(80);
    Slots[i] = slot;
    Labels[i] = label;
    Used[i] = false;
    if (window != nullptr) {
      window->AddObject(slot, "Companion" + std::to_string(i), 3);
      window->SendToBack(slot);
      window->AddObject(label, "CompanionName" + std::to_string(i), 3);
    }
  }
  if (window == nullptr) return;
  // The buttons keep these handlers after Free; Update and Close then return at once on the null
  // Window.
  if (TGUI_Object* open = window->FindObject("b_Companions"))
    open->OnLeftUp = [this](TGUI_Object*) { Update(); };
  if (TGUI_Object* close = window->FindObject("b_Companions_Close"))
    close->OnLeftUp = [this](TGUI_Object*) { Close(); };
}

void TAdditionalPersonage::Update() {
  if (Window == nullptr) return;
  TGUI_GraphicWindow& window = *Window;
  Used.fill(false);
  window.SetVariableInt("frame.Visible", 0, true);
  TGameSession& session = Map_Session();
  const TRulesTables& rules = session.Rules;
  T3D_Render* render = window.Render;
  size_t n = 0;
  if (!session.State.ArmyTable.empty() && !session.State.ArmyItemsTable.empty()) {
    const std::vector<int32_t>& items = session.State.ArmyItemsTable[size_t(HeroArmy)];
    const int32_t count = session.State.ArmyTable[size_t(HeroArmy)].ItemCount;
    // Companions beyond the ninth have no slot.
    for (int32_t k = 1; k <= count && size_t(k) < items.size() && n < Slots.size(); ++k) {
      const TItems* item = Item_Of(rules, items[size_t(k)]);
      // Items of other types leave n as it is, so NPC items at places 2 and 5 fill slots 0 and 1
      // with no gap.
      if (item == nullptr || item->MainType != ItemMainTypeNpc) continue;
      Used[n] = true;
      // Only the low 16 bits of the absolute value index the name table: -65541 is 0x10005 without
      // its sign and gives 5.
      const int32_t index = std::abs(items[size_t(k)]) & 0xFFFF;
      const std::u16string name = Text_CutAtHash(rules.ItemNames[index].Name);
      const auto& icons = rules.ItemIconSprites;
      const T3D_Sprite* icon = render != nullptr && item->Image >= 0 && size_t(item->Image) < icons.size()
                                   ? render->Sprite_Get(icons[size_t(item->Image)])
                                   : nullptr;
      if (T3D_Sprite* own = render != nullptr ? render->Sprite_Get(Slots[n]->Sprite) : nullptr;
          own != nullptr && icon != nullptr) {
        // The slot's own sprite is pointed at the icon's image; when either sprite is missing this
        // is skipped and the name is still set.
        own->SetImage(icon->ImageSlot, 0);
        own->SetState(kSamplingMask, 2);
        Slots[n]->Width = int32_t(own->Width), Slots[n]->Height = int32_t(own->Height);
      }
      Labels[n]->Clear();
      Labels[n]->AddText(name, SupportRender().Fonts.Candara[font15], -1, 2, kNameColor, -1000);
      Names[n] = name;
      ++n;
    }
  }
  // Only the first two places are read, and the rest follow at the same step: with X at 200 and
  // 280, slot 2 lands at 203 + 160 = 363.
  const int32_t spacing = window.GetVariable("s_Companion2.X") - window.GetVariable("s_Companion1.X");
  const int32_t left = window.GetVariable("s_Companion1.X") + 3;
  window.SetVariable("b_Companions.Visible", "0", true);
  for (size_t i = 0; i < Slots.size(); ++i) {
    window.SetVariable(SlotVariable(i), Used[i] ? "1" : "0", true);
    Slots[i]->X = Used[i] ? left + spacing * int32_t(i) : 0;
    Slots[i]->Y = Used[i] ? 10 : 0;
  }
  window.Layout();
  for (size_t i = 0; i < Slots.size(); ++i) {
    Slots[i]->Input = Used[i];
    Slots[i]->Visible = Slots[i]->Shown = Used[i];
    Labels[i]->Visible = Labels[i]->Shown = Labels[i]->Input = Used[i];
    if (Used[i]) window.SendToBack(Slots[i]);
  }
}

void TAdditionalPersonage::Close() {
  if (Window == nullptr) return;
  Window->SetVariable("b_Companions.Visible", "1", true);
  for (size_t i = 0; i < Slots.size(); ++i) {
    Used[i] = false;
    Slots[i]->Input = Slots[i]->Visible = Slots[i]->Shown = 0;
    Labels[i]->Visible = Labels[i]->Shown = Labels[i]->Input = 0;
    Window->SetVariable(SlotVariable(i), "0", true);
  }
  Window->Layout();
}

void TAdditionalPersonage::Free() {
  for (size_t i = 0; i < Slots.size(); ++i) {
    // Each widget leaves the window before it is deleted, so the window is not left holding freed
    // memory. The array entries start null, and deleting null does nothing, so Free can run before
    // any Init.
    if (Window != nullptr) {
      if (Slots[i] != nullptr) Window->RemoveObject(Slots[i]);
      if (Labels[i] != nullptr) Window->RemoveObject(Labels[i]);
    }
    delete Slots[i];
    delete Labels[i];
    Slots[i] = nullptr;
    Labels[i] = nullptr;
    Names[i].clear();
    Used[i] = false;
  }
  Window = nullptr;
}
