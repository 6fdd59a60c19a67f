/*
 * Turns held keys into button and check box events, builds the attack number sprite, fills the
 * shared hint pop-up and works out which hire slots a building offers. Shortcuts_Process reads the
 * key states and passes control to the press and release helpers; they share one keyHeld flag
 * owned by the caller, which decides whether a call looks for presses or for releases. The hire
 * counts all rest on one slot test, and the short overloads run it on the session's campaign.
 */
#include "game/Widgets/WidgetHelpers.h"

#include "campaign/Buildings.h"
#include "campaign/EconomySupport.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Support/SupportRender.h"

namespace {

constexpr int32_t kSamplingMask = 0x300;  // 0 nearest, 2 filtered
constexpr uint32_t kAttackTextColor = 0xFF000000u;

THint* GeneralHint() { return HintTable.empty() ? nullptr : &HintTable.front(); }

void FillGeneralHint(THint& hint, const std::u16string& text) {
  hint.Clear();
  hint.AddLine();
  if (TGUI_StringList* list = hint.LineList()) list->AddText(text, Hint_Font(), -1, 1, HintTextColor, -1000);
  hint.Layout(0);
}

}  // namespace

// The null test comes before keyHeld is set: a flag raised for a missing button would keep
// Shortcuts_Process in its release branch and block the other shortcuts.
void Button_Press(TGUI_Button* button, bool& keyHeld) {
  if (button == nullptr) return;
  button->EnterTime = Clock_GetTime(false);
  button->MouseLeftDown();
  keyHeld = true;
}

// The flag is cleared after MouseLeftUp, so the click handler still runs with keyHeld true.
void Button_Release(TGUI_Button* button, bool& keyHeld) {
  if (button == nullptr) return;
  button->LeaveTime = Clock_GetTime(false);
  button->MouseLeftUp();
  keyHeld = false;
}

// Unlike a button, a check box acts as the key goes down. Holding the key acts once, because
// keyHeld then keeps Shortcuts_Process out of its press branch.
void CheckBox_Press(TGUI_CheckBox* checkBox, bool& keyHeld) {
  if (checkBox == nullptr) return;
  checkBox->EnterTime = Clock_GetTime(false);
  // The release flips the mark back before its handler runs.
  checkBox->IsChecked = checkBox->IsChecked ? 0 : 1;
  checkBox->MouseLeftUp();
  keyHeld = true;
}

void CheckBox_Release(TGUI_CheckBox* checkBox, bool& keyHeld) {
  if (checkBox == nullptr) return;
  checkBox->LeaveTime = Clock_GetTime(false);
  keyHeld = false;
}

void Shortcuts_Process(std::span<const TShortcut> shortcuts, bool& keyHeld) {
  auto keyState = [](int32_t key) -> const TGUI_KeyState* {
    // A key code outside the table gives null, and both loops skip such a shortcut.
    return key >= 0 && key < GUI_KEY_COUNT ? &GUI_Keys[key] : nullptr;
  };
  if (!keyHeld) {
    for (const TShortcut& shortcut : shortcuts) {
      const TGUI_KeyState* key = keyState(shortcut.Key);
      // keyHeld is tested again inside the loop because a press earlier in the same pass sets it.
      // A shortcut with neither widget leaves it clear, so a later entry on the same key can still
      // act.
      if (keyHeld || key == nullptr || key->Held == 0) continue;
      if (shortcut.Button != nullptr) Button_Press(shortcut.Button, keyHeld);
      if (shortcut.CheckBox != nullptr) CheckBox_Press(shortcut.CheckBox, keyHeld);
    }
    return;
  }
  for (const TShortcut& shortcut : shortcuts) {
    const TGUI_KeyState* key = keyState(shortcut.Key);
    if (key == nullptr || key->Released == 0) continue;
    if (shortcut.Button != nullptr) Button_Release(shortcut.Button, keyHeld);
    if (shortcut.CheckBox != nullptr) CheckBox_Release(shortcut.CheckBox, keyHeld);
  }
}

std::u16string Text_CutAtHash(std::u16string_view text) {
  // Without a "#", find returns npos and substr takes the whole text. "Guard #2" gives "Guard".
  return TrimWideStr(text.substr(0, text.find(u'#')));
}

bool Weapon_StrikesTwice(int32_t weaponKind) {
  auto kind = [](TBonusType type) { return static_cast<int32_t>(type); };
  // The range test relies on enum order: a kind inserted between bSwordDagger and bMaceDagger
  // counts as double-strike too.
  return (weaponKind >= kind(TBonusType::bSwordDagger) && weaponKind <= kind(TBonusType::bMaceDagger)) ||
         weaponKind == kind(TBonusType::bBow);
}

void AttackText_Build(int32_t font, int32_t value, int32_t weaponKind, int32_t maxWidth, int32_t& sprite) {
  T3D_Render* render = SupportRender().Render.get();
  if (render == nullptr) return;
  T3D_Font* fontObject = render->Font_Get(font);
  if (fontObject == nullptr) return;
  if (render->Sprite_Get(sprite) == nullptr) sprite = render->Sprite_Create(0, 0, 0);
  T3D_Sprite* target = render->Sprite_Get(sprite);
  if (target == nullptr) return;
  const bool twice = Weapon_StrikesTwice(weaponKind);
  fontObject->BuildText(std::to_string(value) + (twice ? "x2" : ""), sprite, kAttackTextColor, 0);
  // A reused sprite may still be filtered from an earlier squeeze, so sampling is reset on each
  // build.
  target->SetState(kSamplingMask, 0);
  if (!twice) return;
  // With one quad per character, "12x2" has 4 quads and the "x" is quad 4 - 2 = 2, whose first
  // vertex is 2 * 4 = 8.
  const int32_t x = target->QuadCount() - 2;
  if (x >= 0) {
    target->SetAlpha(128, x);
    const T3D_VertexSprite& corner = target->Vertices[static_cast<size_t>(x) * 4];
    target->MoveQuad(x, corner.X, corner.Y - 2);
  }
  // Reached by double-strike texts only. A 60 wide text with maxWidth 40 becomes 40 wide at the
  // same height, and filtering smooths the scaled glyphs.
  if (maxWidth > 0 && static_cast<float>(maxWidth) < target->Width) {
    target->SetSize(-1, static_cast<float>(maxWidth), target->Height);
    target->SetState(kSamplingMask, 2);
  }
}

void Hint_ShowText(const std::u16string& text, TGUI_Object* owner) {
  THint* hint = GeneralHint();
  if (hint == nullptr) return;
  hint->Setup(HintNotHovered, HintHovered, owner, true, nullptr);
  FillGeneralHint(*hint, text);
}

void Hint_SetText(const std::u16string& text) {
  if (THint* hint = GeneralHint()) FillGeneralHint(*hint, text);
}

bool Building_HireSlotOffered(TCampaign& campaign, int32_t building, int32_t slot, bool ignoreCount) {
  if (slot < 1 || slot > BuildingHireSlots) return false;
  const TGameBuilding* state = Economy_BuildingState(campaign.State, building);
  const TMapBuilding* scenario = Economy_ScenarioBuilding(campaign, building);
  if (state == nullptr || scenario == nullptr) return false;
  // Slots count from 1 but both arrays from 0. What is left comes from the campaign state, the
  // permissions from the scenario. ignoreCount waives the units left and nothing else: a slot with
  // Available 0 and a unit type can pass, one with UnitType 0 cannot.
  const THireSlotState& offer = state->HireSlots[slot - 1];
  const THireEntry& entry = scenario->Hire[slot - 1];
  return (offer.Available > 0 || ignoreCount) && offer.UnitType != 0 && entry.HeroMayHire != 0 &&
         entry.GarrisonEntry == 0;
}

int32_t Building_CountOfferedSlots(TCampaign& campaign, int32_t building, bool ignoreCount) {
  int32_t count = 0;
  for (int32_t slot = 1; slot <= BuildingHireSlots; ++slot)
    if (Building_HireSlotOffered(campaign, building, slot, ignoreCount)) ++count;
  return count;
}

int32_t Building_CountPlayerOfferedSlots(TCampaign& campaign, bool ignoreCount) {
  // Guards the index below: a campaign whose army table does not reach HeroArmy yields 0.
  if (campaign.State.ArmyTable.size() <= static_cast<size_t>(HeroArmy)) return 0;
  return Building_CountOfferedSlots(campaign, campaign.State.ArmyTable[HeroArmy].Building, ignoreCount);
}

bool Building_HireSlotOffered(int32_t building, int32_t slot, bool ignoreCount) {
  return Building_HireSlotOffered(GameSession().Campaign, building, slot, ignoreCount);
}

int32_t Building_CountOfferedSlots(int32_t building, bool ignoreCount) {
  return Building_CountOfferedSlots(GameSession().Campaign, building, ignoreCount);
}

int32_t Building_CountPlayerOfferedSlots(bool ignoreCount) {
  return Building_CountPlayerOfferedSlots(GameSession().Campaign, ignoreCount);
}
