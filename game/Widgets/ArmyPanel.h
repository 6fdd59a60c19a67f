#pragma once
// Unit portraits and army panels: a portrait draws one unit (slot frame, picture, health bar with
// wound marks, class and state markers, hover glow, slide), a panel lays twelve of them out in the
// three rows of an army's formation, keeps the selected and hovered place and wires the
// portraits' mouse handlers for selection, the information pop-up and dragging, and works the
// optional banish and payment buttons.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Widgets/DragDrop.h"

class TGUI_Object;
class TGUI_Button;
class TGUI_GraphicWindow;
struct TUnit;
struct TGameSession;
class TArmyPanel;

// Portrait flags.
enum : uint8_t {
  PersIconSelected = 1,
  PersIconRefused = 4,  // refused drop target: the locked look
  PersIconSliding = 8,
  PersIconRedPulse = 0x10,
  PersIconGreenPulse = 0x20,
};

// Portrait styles.
enum : uint8_t {
  PersIconArmy = 0,  // camp and building windows
  PersIconBattle = 1,
  PersIconVictory = 2,
  PersIconInfo = 3,     // information pop-ups, assault prompt, hire slots
  PersIconDragged = 4,  // the copy that follows the pointer during a drag
};

inline constexpr int32_t PersIconSlideTime = 400;     // ms
inline constexpr int32_t PersIconGlowTime = 120;      // ms
inline constexpr int32_t PersIconPulsePeriod = 1200;  // ms, the new-level sign

// The parts of a bar: the health part's length and the wound part's length at the right end.
struct TBarParts {
  int32_t Health = 0;
  int32_t Wound = 0;
};
// Lengths on a bar w pixels long; halves round to even.
TBarParts PersIcon_BarParts(int32_t health, int32_t maxHealth, int32_t currentMax, int32_t width);
// The x of wound mark i (0-based) on a bar of width w for a capacity, relative to the bar.
int32_t PersIcon_WoundMarkX(int32_t i, int32_t width, int32_t capacity);
// The new-level sign's alpha at the screens' time t: 180 down to 0 and back every 1200 ms.
int32_t PersIcon_PulseAlpha(int32_t t);
// The hover glow's alpha: fades in after entered, out after left, over 120 ms (-1: not set).
int32_t PersIcon_GlowAlpha(int32_t maximum, int32_t now, int32_t entered, int32_t left);
// Widget size by style.
void PersIcon_Size(uint8_t style, int32_t& width, int32_t& height);
// The panel place 0..11 of a formation place, -1 when the place is outside the formation.
int32_t ArmyPanel_PlaceOf(int32_t row, int32_t column);
// A dragged unit's portrait (style 4) drawn with its top left at (x, y).
void PersIcon_DrawDragged(const TUnit& unit, int32_t x, int32_t y);

struct TPersIcon {
  TUnit* Unit = nullptr;
  uint8_t Style = PersIconArmy;
  bool Shown = true;
  std::unique_ptr<TGUI_Object> Widget;
  TGUI_GraphicWindow* Window = nullptr;
  int32_t Row = 0, Column = 0;
  int32_t Army = -1, Slot = 0;
  // Health bar, health bar selected, gray, gray selected, red, red selected (-1 not loaded).
  std::array<int32_t, 6> Bars{-1, -1, -1, -1, -1, -1};
  int32_t Portrait = -1;
  int32_t SlideStartX = 0, SlideStartY = 0, SlideEndX = 0, SlideEndY = 0, SlideStart = 0;
  uint8_t Flags = 0;

  TPersIcon();
  ~TPersIcon();
  TPersIcon(const TPersIcon&) = delete;
  TPersIcon& operator=(const TPersIcon&) = delete;

  void Init(TGUI_GraphicWindow* window, const std::string& name, uint8_t style);
  void SetUnit(TUnit* unit, int32_t army, int32_t slot, int32_t row, int32_t column);
  void MoveTo(int32_t x, int32_t y);
  void SetShown(bool shown);
  void Draw(int32_t dx, int32_t dy);
  // Kind 0 army places, 1 battle screen, 2 and 3 the battle field (3 adds mana, horseshoes and
  // the comparison arrows), 4 victory window.
  static void DrawBars(int32_t kind, const TUnit& unit, int32_t bar, int32_t lostBar, int32_t woundBar,
                       int32_t x, int32_t y, int32_t alpha, int32_t manaBar, int32_t emptyManaBar);
  void Free();

  // The drawn position of the portrait at time now: its widget position, or along its slide.
  void DrawPosition(int32_t now, int32_t& x, int32_t& y);
};

// What the drag and drop of units and the screens around a panel do for it; an empty entry does
// nothing. The drag and drop module and the camp, building and victory windows fill these.
struct TArmyPanelHooks {
  std::function<bool()> DragInProgress;
  // The place's hint and drop test when the pointer enters it: true accepts the dragged unit.
  std::function<bool(TArmyPanel& panel, int32_t place)> DropTest;
  std::function<void(TArmyPanel& panel, int32_t place, int32_t grabX, int32_t grabY)> BeginUnit;
  std::function<void(TArmyPanel& panel, int32_t place)> Drop;    // the place's OnMove
  std::function<void(TArmyPanel& panel, int32_t place)> Cancel;  // the place's OnLeftUp
  // The personage information pop-up for the unit at the pointer.
  std::function<void(TArmyPanel& panel, int32_t place, int32_t x, int32_t y)> ShowInfo;
  // The building window's refresh after a selection (item sorting, usable marks, folders).
  std::function<void(TArmyPanel& panel)> Selected;
  // After a banish, whose items went to the end of the player army's inventory: the screen shows
  // its item list and labels anew.
  std::function<void(TArmyPanel& panel)> Banished;
  std::function<void()> TopBarRefresh;
  // The battle's comparison of a unit with its reference record: 1 up, 2 down, 3 both arrows.
  std::function<int32_t(const TUnit& unit)> CompareStats;
};
extern TArmyPanelHooks ArmyPanelHooks;
// The battle window's pictures: the place frames of the two sides and the red and green pulse
// frames (-1 until the battle window loads them).
extern std::array<int32_t, 2> PersIconBattleFrames;
extern std::array<int32_t, 2> PersIconPulseFrames;

// The victory style under each portrait: the health bar on its foot, the experience plate below
// the bar, and the gain written on the plate (from the widget's foot down).
constexpr int32_t PersIcon_VictoryBarTop = 1, PersIcon_VictoryBarHeight = 8, PersIcon_VictoryPlateTop = 9;

class TArmyPanel {
 public:
  struct TPlace {
    int32_t Index = 0;
    TArmyPanel* Panel = nullptr;
    int32_t TextSprite = -1;  // victory style: the experience gain
    bool GainShown = false;
  };

  int32_t Army = -1;
  uint8_t Style = PersIconArmy;
  TGUI_GraphicWindow* Window = nullptr;
  std::array<TPersIcon, 12> Places;
  std::array<TPlace, 12> PlaceRecords;
  int32_t HoveredPlace = -1;
  int32_t SelectedPlace = -1;
  int32_t PressX = 0, PressY = 0;
  bool Shown = true;
  TGUI_Button* BanishButton = nullptr;
  TGUI_Button* PaymentButton = nullptr;
  int32_t ExperiencePicture = -1;
  // The game the panel shows; nil: GameSession().
  TGameSession* Session = nullptr;

  TArmyPanel() = default;
  ~TArmyPanel();
  TArmyPanel(const TArmyPanel&) = delete;
  TArmyPanel& operator=(const TArmyPanel&) = delete;

  void Init(TGUI_GraphicWindow* window, uint8_t style);
  void SetArmy(int32_t army);
  // fromIcon: a hire slot's portrait the placed one slides from (nil: no slide).
  void PlaceUnit(int32_t army, int32_t slot, const TPersIcon* fromIcon);
  void Place(int32_t x, int32_t y, int32_t rowStepX, int32_t rowStepY);
  // Each formation row from its own left top corner (front, middle, back), its portraits side by side.
  void PlaceRows(const std::array<std::array<int32_t, 2>, 3>& rowOrigins);
  void SetShown(bool shown);
  void Draw();
  void ShowGain(int32_t slot, int32_t amount);
  // Where a place's shown gain and its health bar stand on the screen (victory style); false for a
  // place without a unit.
  struct TDrawnBox {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
  };
  bool VictoryBoxes(int32_t place, TDrawnBox& gain, TDrawnBox& bar) const;
  void BindBanishButton(TGUI_Button* button);
  void BindPaymentButton(TGUI_Button* button);
  // The banish button's state for the building window's panels.
  void BanishState();
  void Free();

  // The place handlers, callable without a pointer.
  void PlaceEnter(int32_t place);
  void PlaceLeave(int32_t place);
  void PlaceLeftDown(int32_t place, int32_t pointerX, int32_t pointerY);
  // button: 1 left, 2 right.
  void PlaceDrag(int32_t place, int32_t button, int32_t pointerX, int32_t pointerY);
  void Banish();
  void Pay();

  TGameSession& Game() const;
  TUnit* SelectedUnit() const;

 private:
  bool InBuildingWindow() const;
  int32_t PlayerGold() const;
};

// An army panel as the drag and drop of units sees it.
class TArmyDragPanel : public TDragPanel {
 public:
  TArmyPanel* Panel = nullptr;
  int32_t Army() const override;
  int32_t Style() const override;
  int32_t& HoveredPlace() override;
  int32_t& SelectedPlace() override;
  TGUI_Object* PlaceWidget(int32_t place) override;
  void SetRefused(int32_t place, bool refused) override;
  void ClearPortrait(int32_t place) override;
  // The panel took the dragged unit out of its formation cell: the cells are rebuilt from the
  // units' own places before the portraits are bound again.
  void Rebind() override;
};

// Makes the panels' places drag sources and drop targets of the one drag: a place's enter runs the
// drop test (its refusal or the unit's state shown as the hint), its release over it drops, a
// release elsewhere puts the unit back. dragPanelOf gives the drag side of a panel (nil: none).
void ArmyPanel_BindDragHooks(std::function<TArmyDragPanel*(const TArmyPanel& panel)> dragPanelOf);
