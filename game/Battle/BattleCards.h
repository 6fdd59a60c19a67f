#pragma once
// The flat layer of the battle screen: the two unit cards, the action bar of the player's acting
// unit and the initiative bar. The slots and the bar's places are kept window-free; a slot's click
// completes CurrentTurn through ActionButton_Select.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleState.h"

class TGUI_Object;

// A slot look: a shared picture by name or a rules icon's sprite slot, and its tint (0xRRGGBB).
struct TSlotLook {
  std::string Picture;
  int32_t Sprite = 0;
  uint32_t Tint = 0xFFFFFF;
  bool operator==(const TSlotLook&) const = default;
};
constexpr uint32_t SlotDisabledTint = 0xBE5050;
enum : uint8_t { SlotNone = 0, SlotSpell = 1, SlotItem = 2, SlotAbility = 3, SlotWait = 4, SlotRetreat = 5 };
struct TActionSlot {
  uint8_t Kind = SlotNone;
  int32_t Param = -1;
  bool Enabled = false;
  bool InLayout = false;
  bool ButtonInput = false;        // the button takes the click
  bool PlainInput = false;         // the plain widget takes the pointer (hint only)
  std::array<TSlotLook, 4> Looks;  // normal, pressed, hover, disabled
};
// The description entry of a bonus type; nil when the rules have none.
const TBonusTTX* Bonus_Entry(const TRulesTables& rules, int32_t bonus);

constexpr int32_t ActionSlotCount = 19;
extern std::array<TActionSlot, ActionSlotCount> ActionSlots;
// The slot's place on the screen.
inline int32_t ActionSlot_X(int32_t i) { return 133 + 76 * i; }

struct TUnitCard {
  int32_t Side = 0, Unit = 0;
  bool Mirrored = false;
  // The numbers the card shows, as its stats were last built: the health, and the mana of a
  // caster or the attack of a fighter or shooter.
  int32_t Health = 0, Second = 0;
};
extern std::array<TUnitCard, 2> UnitCards;
// Remembered action button per unit of the player's side (slot index; 0 none).
extern std::array<int32_t, BattleUnitsPerSide> RememberedActionButton;

// Shows a unit on card 1 or 2; card 1 with a unit of side 1 builds the action bar for turn.
void UnitCard_Show(int32_t card, int32_t side, int32_t unit, bool force);
// Builds card 1 or 2's numbers from its unit's current values; an empty card is left alone.
void UnitStats_Show(int32_t card);
// The action bar for the unit of the turn (window-free).
void ActionBar_Build(TBattle& battle, TBattleTurn& turn, int32_t side, int32_t unit);
void ActionBar_Empty(int32_t from);
// A slot's click on turn: a spell is selected (false, the target is chosen on the field); wait,
// retreat, ability and item decide the turn (true).
bool ActionSlot_Apply(TBattle& battle, TBattleTurn& turn, int32_t slot);
// The screen's click: only while card 1 shows the unit of CurrentTurn; completes the turn.
void ActionButton_Select(int32_t slot);
// The pointer entered a slot's button or plain widget: the general hint for its owner tells what
// the slot does (empty unless card 1 shows the acting unit). text(key): a key of section Hints.
void ActionButton_Hint(int32_t slot, TGUI_Object* owner,
                       const std::function<std::u16string(std::string_view)>& text);

struct TInitiativeEntry {
  int32_t PreviousPlace = 1000000;
  int32_t Side = 0, Unit = 0;
  bool Shown = true, SlideIn = true;
  int32_t Key = 0;
  int32_t X = 0, Y = 0;  // the portrait's place
  int32_t TargetX = 0, TargetY = 0;
  int32_t StartX = 0, StartY = 0, StartTime = 0;
};
extern std::vector<TInitiativeEntry> InitiativeBar;
// A bar portrait's drawn height: its picture and the health bar under it.
constexpr int32_t InitiativeBar_PortraitFoot = 95;
// The pitch of the bar's places after the first two, and the least it is squeezed to on a low
// screen (the portraits' widgets still apart).
constexpr int32_t InitiativeBar_Step = 102, InitiativeBar_LeastStep = 86;
constexpr int32_t InitiativeBar_NoScreenLimit = 1 << 30;
// The places: the first at 46 (under card 1), the second at 198, then every 102 pixels, squeezed
// so that all shown portraits end above the screen's foot where they can.
void InitiativeBar_Update(const TBattleState& state, int32_t now,
                          int32_t screenHeight = InitiativeBar_NoScreenLimit);
// Moves the portraits; returns the entries to draw this frame: those standing whole on the screen.
std::vector<const TInitiativeEntry*> InitiativeBar_Animate(int32_t now, int32_t screenHeight);
void InitiativeBar_Clear();
