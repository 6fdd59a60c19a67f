#pragma once
// Small routines nearly every screen calls: shortcut keys that press and release a button or a
// check box exactly like a click, the display part of a name, the text sprite of an attack value,
// a plain text in the general hint pop-up and the hire slots a building offers the player.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TGUI_Object;
class TGUI_Button;
class TGUI_CheckBox;
struct TCampaign;

// Runs the button's press with its pointer-entered time set to the screens' clock; the mark says
// one of the screen's shortcut keys is held. A missing button (a mod's layout may lack it) does
// nothing.
void Button_Press(TGUI_Button* button, bool& keyHeld);
// Runs the button's release (its click) with its pointer-left time set; clears the mark.
void Button_Release(TGUI_Button* button, bool& keyHeld);
// Runs the check box's release with its mark as it was before the key, so that the handler
// decides the new mark; sets the key mark.
void CheckBox_Press(TGUI_CheckBox* checkBox, bool& keyHeld);
// Sets the pointer-left time and clears the key mark; runs nothing.
void CheckBox_Release(TGUI_CheckBox* checkBox, bool& keyHeld);

// One shortcut of a screen: a virtual key and the button or check box it works.
struct TShortcut {
  int32_t Key = 0;
  TGUI_Button* Button = nullptr;
  TGUI_CheckBox* CheckBox = nullptr;
};
// The screens' shortcut step: with no key held, the first shortcut whose key is down is pressed;
// with one held, any shortcut whose key went up this frame is released. One mark serves the
// whole screen, so while a key is held no other key presses anything.
void Shortcuts_Process(std::span<const TShortcut> shortcuts, bool& keyHeld);

// The text before its first "#", characters below 33 trimmed from both ends.
std::u16string Text_CutAtHash(std::u16string_view text);

// Fills the sprite (made when the slot holds none) with the value in the font, black: "12x2" with
// a faded, raised "x" for the double-strike weapon kinds (squeezed to maxWidth when that is
// above 0 and narrower), the bare value for any other kind.
void AttackText_Build(int32_t font, int32_t value, int32_t weaponKind, int32_t maxWidth, int32_t& sprite);
bool Weapon_StrikesTwice(int32_t weaponKind);

// The general hint pop-up (hint entry 0) with one word-wrapped line of text, opening while the
// pointer rests on the owner and closing when it leaves.
void Hint_ShowText(const std::u16string& text, TGUI_Object* owner);
// The same text change keeping the hint's owner and conditions.
void Hint_SetText(const std::u16string& text);

// Hire slot 1..9 of building b offers a unit to the player: units left (or ignoreCount), a unit
// type, open to the player's side and not closed.
bool Building_HireSlotOffered(TCampaign& campaign, int32_t building, int32_t slot, bool ignoreCount);
int32_t Building_CountOfferedSlots(TCampaign& campaign, int32_t building, bool ignoreCount);
// The same for the building the player's army stands in; 0 outside one or without a campaign.
int32_t Building_CountPlayerOfferedSlots(TCampaign& campaign, bool ignoreCount);
// The running campaign's versions.
bool Building_HireSlotOffered(int32_t building, int32_t slot, bool ignoreCount);
int32_t Building_CountOfferedSlots(int32_t building, bool ignoreCount);
int32_t Building_CountPlayerOfferedSlots(bool ignoreCount);
