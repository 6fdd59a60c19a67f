/*
 * Shows an army's formation as twelve portrait places in rows of five, four and three, and turns
 * pointer events on them into selection, dragging, banishing and upkeep payment. Init builds the
 * icons and their handlers, SetArmy binds roster units to the places their formation fields name,
 * and Draw paints from those bound pointers, so a unit's new health shows at once while a changed
 * roster needs SetArmy again. Screens join in through the shared ArmyPanelHooks, which may be left
 * empty. Sprites and widgets registered with a window are given back by Free, which has to run
 * while the window still exists.
 */
#include "game/Widgets/ArmyPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "campaign/EquipmentOps.h"
#include "campaign/Hiring.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemActions.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"

// One set serves all panels, so most hooks receive the panel they are called for. An empty hook is
// skipped; an empty DropTest accepts the place.
TArmyPanelHooks ArmyPanelHooks;
// Entry 0 frames the units of army 1, entry 1 those of other armies. At -1 no frame is drawn.
std::array<int32_t, 2> PersIconBattleFrames{-1, -1};
// Entry 0 is drawn for the red pulse flag, entry 1 for the green one.
std::array<int32_t, 2> PersIconPulseFrames{-1, -1};

namespace {

constexpr int32_t kSamplingMask = 0x300;  // 0 nearest, 2 filtered
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);
// Bars entries.
enum { kHealth = 0, kHealthSelected, kGray, kGraySelected, kRed, kRedSelected };

// Asked for at each use and not stored, because the renderer may be absent or replaced; callers
// must be ready for null.
T3D_Render* Render() { return SupportRender().Render.get(); }
T3D_Sprite* SpriteOf(int32_t slot) {
  return Render() != nullptr && slot >= 0 ? Render()->Sprite_Get(slot) : nullptr;
}

int32_t TopLayer() {
  return GUI_Processor != nullptr && GUI_Processor->TopWindow != nullptr ? GUI_Processor->TopWindow->Layer
                                                                         : -1;
}

// Skipping negative slots lets callers pass -1 for "no picture" without a test of their own.
void DrawSprite(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
  if (sprite >= 0) Screen_DrawSprite(sprite, x, y, alpha);
}

// The columns [left, right) of a sprite drawn at (x, y): the bar parts are texel ranges of bars
// drawn one to one.
void DrawColumns(int32_t sprite, int32_t x, int32_t y, int32_t alpha, int32_t left, int32_t right,
                 int32_t height) {
  T3D_Render* render = Render();
  const int32_t layer = TopLayer();
  // An empty range is normal here: a unit without wounds gives a wound part of no width.
  if (render == nullptr || layer < 0 || sprite < 0 || right <= left) return;
  // The whole sprite is drawn at its usual x and the clip cuts it, so parts taken from different
  // bars meet at the same column without texture arithmetic. The clip has to be popped from the
  // same layer, or later sprites there would be cut too.
  render->Scene_PushClip(layer, left, y, right, y + height, true);
  render->Scene_DrawSprite(layer, sprite, x, y, alpha);
  render->Scene_PopClip(layer);
}

// A missing sprite gives 0 by 0, which DrawBars takes as a sign to draw nothing.
void SpriteSize(int32_t slot, int32_t& w, int32_t& h) {
  w = h = 0;
  if (const T3D_Sprite* sprite = SpriteOf(slot)) {
    w = static_cast<int32_t>(std::lrint(sprite->Width));
    h = static_cast<int32_t>(std::lrint(sprite->Height));
  }
}

// The denominator must not be 0; callers check it first. In the default rounding mode halves go to
// the even neighbour: 5 / 2 gives 2 and 7 / 2 gives 4.
int32_t RoundedRatio(int64_t numerator, int64_t denominator) {
  return static_cast<int32_t>(std::nearbyint(double(numerator) / double(denominator)));
}

// Without a renderer the result is -1, and SetUnit tries again the next time it runs.
int32_t LoadInterfaceSprite(const std::string& file) {
  return Render() != nullptr ? Sprite_Load(GameData().Folders.InterfaceFolder + file, false) : -1;
}

// Classes 1 and 2 share one marker, 3 and 4 another; other classes have none.
void DrawClassMarker(const TUnit& unit, int32_t x, int32_t y) {
  const int32_t kind = unit.HireClass;
  const int32_t sprite = kind == 1 || kind == 2   ? SharedSprites.StatusIcons[7]
                         : kind == 3 || kind == 4 ? SharedSprites.StatusIcons[5]
                                                  : -1;
  if (sprite > 0) DrawSprite(sprite, x, y, -1);
}

// A unit type without a picture leaves its portrait out rather than showing a blank quad.
void DrawPortrait(int32_t portrait, int32_t x, int32_t y) {
  const T3D_Sprite* sprite = SpriteOf(portrait);
  if (sprite != nullptr && !sprite->Textures.empty() && sprite->Textures[0].Slot >= 0)
    DrawSprite(portrait, x, y, -1);
}

void DrawStateMarker(const TUnit& unit, int32_t x, int32_t y) {
  // The first match wins: a unit at health 0 that is also owed upkeep shows only the first mark.
  const int32_t sprite = unit.Health == 0         ? SharedSprites.InventoryMarks[0]
                         : unit.Health == 1       ? SharedSprites.InventoryMarks[1]
                         : unit.UnpaidUpkeep >= 1 ? SharedSprites.InventoryMarks[2]
                                                  : -1;
  if (sprite >= 0) DrawSprite(sprite, x, y, -1);
}

}  // namespace

// Splits a bar into health from the left, wound from the right and the lost part between. Health
// 30 of 120 with a current maximum of 90 on a bar of 67 pixels gives 17 columns of health, 67 - 50
// = 17 of wound and 33 lost.
TBarParts PersIcon_BarParts(int32_t health, int32_t maxHealth, int32_t currentMax, int32_t width) {
  TBarParts parts;
  if (maxHealth <= 0 || width <= 0) return parts;
  // The product is taken in 64 bits so that large health values cannot overflow, and health above
  // the maximum stops at the full width.
  parts.Health = health > 0 ? std::min(width, RoundedRatio(int64_t(health) * width, maxHealth)) : 0;
  if (currentMax < maxHealth)
    parts.Wound =
        std::clamp(width - RoundedRatio(int64_t(std::max(currentMax, 0)) * width, maxHealth), 0, width);
  // A health above the wounded maximum never draws over the wound part.
  parts.Health = std::min(parts.Health, width - parts.Wound);
  return parts;
}

// Marks fill equal cells from the right end, each 8 pixels wide mark centred in its cell. With
// width 60 and capacity 3 a cell is 20 wide: mark 0 starts at 60 - 20 + 6 = 46, mark 1 at 26.
// Without a capacity the whole bar is one cell.
int32_t PersIcon_WoundMarkX(int32_t i, int32_t width, int32_t capacity) {
  const int32_t c = capacity > 0 ? width / capacity : width;
  return width - (i + 1) * c + (c - 8) / 2;
}

// The alpha runs from 180 down to 0 at half the period and back up to 180, so the picture never
// becomes fully opaque.
int32_t PersIcon_PulseAlpha(int32_t t) {
  // In C++ the remainder of a negative time is negative; adding the period and taking the
  // remainder again brings the phase into range.
  const int32_t phase = ((t % PersIconPulsePeriod) + PersIconPulsePeriod) % PersIconPulsePeriod;
  return std::abs(phase * 360 / PersIconPulsePeriod - 180);
}

// Fades in after the pointer enters and out after it leaves. A non-negative enter time wins over a
// leave time, and with both negative the alpha is 0. Halfway through the glow time a maximum of
// 160 gives 80 in either direction.
int32_t PersIcon_GlowAlpha(int32_t maximum, int32_t now, int32_t entered, int32_t left) {
  int64_t alpha = 0;
  if (entered >= 0)
    alpha = int64_t(maximum) * (int64_t(now) - entered) / PersIconGlowTime;
  else if (left >= 0)
    alpha = maximum - int64_t(maximum) * (int64_t(now) - left) / PersIconGlowTime;
  // The clamp holds the glow at its maximum while the pointer stays, and at 0 once the fade has
  // ended.
  return static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, maximum));
}

// A style past the table falls back to the last entry and gets an empty size.
void PersIcon_Size(uint8_t style, int32_t& width, int32_t& height) {
  static constexpr int32_t kSizes[5][2] = {{81, 98}, {70, 85}, {78, 88}, {70, 80}, {0, 0}};
  const int32_t s = style <= 4 ? style : 4;
  width = kSizes[s][0], height = kSizes[s][1];
}

// Maps a formation line and the place along it to the panel's index 0..11: row 2, column 2 is
// place 5 and row 3, column 4 is place 11. The narrower rows lack some columns, so row 2, column 1
// gives -1.
int32_t ArmyPanel_PlaceOf(int32_t row, int32_t column) {
  if (row == 1 && column >= 1 && column <= 5) return column - 1;
  if (row == 2 && column >= 2 && column <= 5) return column + 3;
  if (row == 3 && column >= 2 && column <= 4) return column + 7;
  return -1;
}

// ---- TPersIcon -----------------------------------------------------------------------------

TPersIcon::TPersIcon() = default;
// Screens live until the program ends, after their windows and the renderer are gone: only Free
// touches those; the destructor leaves the widgets' memory to their owners and nothing else.
TPersIcon::~TPersIcon() = default;

// May be called again: Free first takes the old widget out of its window and, while there is a
// renderer, releases the old sprites; only then are the slots overwritten.
void TPersIcon::Init(TGUI_GraphicWindow* window, const std::string& name, uint8_t style) {
  Free();
  Unit = nullptr;
  Style = style;
  Shown = true;
  Bars.fill(-1);
  Portrait = Render() != nullptr ? Sprite_CreateDefault() : -1;
  Flags = 0;
  Widget = std::make_unique<TGUI_Object>(Render());
  // The widget stays hidden and deaf to input until the first Draw switches it on.
  Widget->Input = 0;
  Widget->Visible = 0;
  PersIcon_Size(style, Widget->Width, Widget->Height);
  Window = window;
  // The window is handed a bare pointer while the icon keeps ownership, so the widget must be
  // removed from the window before it is destroyed. A null window leaves the icon outside every
  // window.
  if (window != nullptr) window->AddObject(Widget.get(), name.empty() ? "pers_icon" : name, 2);
}

// Keeps the pointer and does not copy the unit, so the unit must outlive the binding. A null unit
// takes the picture off the portrait.
void TPersIcon::SetUnit(TUnit* unit, int32_t army, int32_t slot, int32_t row, int32_t column) {
  Unit = unit, Army = army, Slot = slot, Row = row, Column = column;
  T3D_Sprite* portrait = SpriteOf(Portrait);
  if (portrait != nullptr) {
    const TRulesTables& rules = GameRules();
    const T3D_Sprite* picture = nullptr;
    // The type index is tested before it is used on the table; a type outside the range simply has
    // no picture.
    if (unit != nullptr && TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(unit->TypeIndex))
      picture = SpriteOf(rules.UnitTypeTable[unit->TypeIndex].PortraitSmall);
    // Vertices 0 and 2 are read below as opposite corners of the texture rectangle, so a sprite
    // with fewer than four vertices cannot be used.
    const bool textured = picture != nullptr && !picture->Textures.empty() && picture->Vertices.size() >= 4;
    // The icon borrows the texture for a sprite of its own. The type's shared sprite is never
    // moved or resized, and two units of one type can stand in different places.
    portrait->SetTexture(textured ? picture->Textures[0].Slot : -1, 0, 0);
    // The picture may fill only part of its texture: take its texture rectangle too.
    if (textured)
      portrait->SetQuadTexCoords(0, picture->Vertices[0].U, picture->Vertices[0].V, picture->Vertices[2].U,
                                 picture->Vertices[2].V);
    portrait->SetState(kSamplingMask, 2);
    const float w = Style == PersIconDragged ? 0.0f : 70.0f;
    const float h = Style == PersIconBattle ? 83.0f : Style == PersIconDragged ? 0.0f : 80.0f;
    portrait->SetSize(-1, w, h);
  }
  // A loaded bar is kept through later calls, so binding another unit does not load the file
  // again.
  auto load = [this](int32_t index, const char* file) {
    if (Bars[size_t(index)] < 0) Bars[size_t(index)] = LoadInterfaceSprite(file);
  };
  // Only this style loads the selected variants; the battle and victory styles leave those entries
  // at -1.
  if (Style == PersIconArmy) {
    load(kHealth, "Windows\\Common\\HealthBar.DDS");
    load(kHealthSelected, "Windows\\Common\\HealthBar_Selected.DDS");
    load(kRed, "Windows\\Common\\HealthBarRed.DDS");
    load(kRedSelected, "Windows\\Common\\HealthBarRed_Selected.DDS");
    load(kGray, "Windows\\Common\\HealthBarGray.DDS");
    load(kGraySelected, "Windows\\Common\\HealthBarGray_Selected.DDS");
  } else if (Style == PersIconBattle) {
    load(kHealth, "Windows\\Battle\\HealthBar1.DDS");
    load(kRed, "Windows\\Battle\\HealthBar1_Red.DDS");
    load(kGray, "Windows\\Battle\\HealthBar1_Gray.DDS");
  } else if (Style == PersIconVictory) {
    load(kHealth, "Windows\\Common\\HealthBar.DDS");
    load(kRed, "Windows\\Common\\HealthBarRed.DDS");
    load(kGray, "Windows\\Common\\HealthBarGray.DDS");
  }
  // These positions are relative to the icon, as Draw adds the widget's own position. With the
  // army formula a widget 81 wide and 98 high puts the portrait at 3, 8.
  if (portrait != nullptr && Widget) {
    const int32_t w = Widget->Width, h = Widget->Height;
    switch (Style) {
      case PersIconArmy:
        portrait->MoveTo(float((w - 70) / 2 - 2), float(h - 90));
        break;
      case PersIconBattle:
        portrait->MoveTo(float((w - 70) / 2), float(h - 83));
        break;
      case PersIconVictory:
        portrait->MoveTo(float((w - 70) / 2), float(h - 80));
        break;
      case PersIconInfo:
        portrait->MoveTo(-1, -5);
        break;
      default:
        portrait->MoveTo(2, -2);
        break;
    }
  }
}

void TPersIcon::MoveTo(int32_t x, int32_t y) {
  if (Widget) Widget->X = x, Widget->Y = y;
}

void TPersIcon::SetShown(bool shown) {
  Shown = shown;
  // Draw returns early for a hidden icon and would not switch the widget off, so it is done here.
  // Showing it again waits for the next Draw.
  if (!shown && Widget) Widget->Input = 0, Widget->Visible = 0;
}

// Only the picture slides; the widget, and with it the area that takes the pointer, already stands
// at the end position. Halfway through a slide from x 100 to x 200 the icon is drawn at 150.
void TPersIcon::DrawPosition(int32_t now, int32_t& x, int32_t& y) {
  x = Widget ? Widget->X : 0;
  y = Widget ? Widget->Y : 0;
  if ((Flags & PersIconSliding) == 0) return;
  const int32_t elapsed = now - SlideStart;
  // A negative elapsed time, from a clock that was set back, also ends the slide, so the icon
  // cannot be drawn outside its path.
  if (elapsed >= PersIconSlideTime || elapsed < 0) {
    Flags &= uint8_t(~PersIconSliding);
    return;
  }
  x = SlideStartX + (SlideEndX - SlideStartX) * elapsed / PersIconSlideTime;
  y = SlideStartY + (SlideEndY - SlideStartY) * elapsed / PersIconSlideTime;
}

void TPersIcon::Draw(int32_t dx, int32_t dy) {
  if (!Shown || !Widget) return;
  // Styles after PersIconInfo are pictures only: their widget never takes input.
  const uint8_t on = Style <= PersIconInfo ? 1 : 0;
  Widget->Input = on, Widget->Visible = on;
  const int32_t now = Clock_GetTime(false);
  int32_t x = 0, y = 0;
  if (Style == PersIconArmy)
    DrawPosition(now, x, y);
  else
    x = Widget->X, y = Widget->Y;
  x += dx, y += dy;
  const bool selected = (Flags & PersIconSelected) != 0;
  const int32_t w = Widget->Width, h = Widget->Height;
  const int32_t entered = Widget->EnterTime, left = Widget->LeaveTime;
  const TSharedSprites& s = SharedSprites;
  switch (Style) {
    case PersIconArmy: {
      // Selection comes before occupation. An empty place takes the background of its row, entries
      // 2 to 4 for rows 1 to 3, and a row outside that range has none.
      const int32_t frame = selected               ? s.ArmySlots[1]
                            : Unit != nullptr      ? s.ArmySlots[0]
                            : Row >= 1 && Row <= 3 ? s.ArmySlots[size_t(1 + Row)]
                                                   : -1;
      DrawSprite(frame, x, y, -1);
      if (Unit != nullptr) {
        DrawPortrait(Portrait, x, y);
        DrawBars(0, *Unit, Bars[selected ? kHealthSelected : kHealth], Bars[selected ? kRedSelected : kRed],
                 Bars[selected ? kGraySelected : kGray], x + 3, y + 89, 255, -1, -1);
        if (Unit->PendingUpgrades > 0 || Unit->NewLevelUnseen != 0)
          DrawSprite(s.NewLevelSign, x + 3, y + 48, PersIcon_PulseAlpha(now));
      }
      // While the place refuses the dragged unit, the lock replaces both the hover glow and the
      // selection, so the two messages never mix.
      if (Flags & PersIconRefused) {
        DrawSprite(s.ArmyLocked, x, y, PersIcon_GlowAlpha(255, now, entered, left));
      } else {
        DrawSprite(s.ArmySelection[0], x, y, PersIcon_GlowAlpha(160, now, entered, left));
        // Added over the hover glow at a fixed strength, which keeps a selected place lit after
        // the pointer has left.
        if (selected) DrawSprite(s.ArmySelection[0], x, y, 160);
      }
      // Drawn last so that the glow does not cover the markers.
      if (Unit != nullptr) {
        DrawClassMarker(*Unit, x + w - 37, y - 5);
        DrawStateMarker(*Unit, x, y);
      }
      break;
    }
    case PersIconBattle: {
      if (Unit == nullptr) break;
      // The frame is 6 pixels larger to the left and top, hence the offset.
      DrawSprite(PersIconBattleFrames[Army == 1 ? 0 : 1], x - 6, y - 6, -1);
      DrawPortrait(Portrait, x, y);
      DrawBars(1, *Unit, Bars[kHealth], Bars[kRed], Bars[kGray], x, y + 87, 255, -1, -1);
      DrawSprite(s.ArmySelection[1], x, y, PersIcon_GlowAlpha(160, now, entered, left));
      if (selected) DrawSprite(s.ArmySelection[1], x, y, 160);
      // A counter of 0..511 is folded into a wave of 0..255 and back: 300 becomes 211. The y term
      // shifts the phase, so units at different heights pulse out of step and those at the same
      // height pulse together.
      int32_t p = ((now + y * 50) / 7) % 512;
      if (p < 0) p += 512;
      if (p > 255) p = 511 - p;
      if (Flags & PersIconRedPulse) DrawSprite(PersIconPulseFrames[0], x - 3, y - 3, p);
      if (Flags & PersIconGreenPulse) DrawSprite(PersIconPulseFrames[1], x - 3, y - 3, p);
      break;
    }
    case PersIconVictory:
      DrawSprite(s.ArmySlots[0], x, y, -1);
      if (Unit != nullptr) {
        DrawPortrait(Portrait, x, y);
        DrawBars(4, *Unit, Bars[kHealth], Bars[kRed], Bars[kGray], x + 3, y + h + PersIcon_VictoryBarTop, 255, -1,
                 -1);
      }
      break;
    case PersIconInfo:
      if (Unit == nullptr) break;
      DrawPortrait(Portrait, x, y);
      // During a drag the hover glow is left out, so only the places that can answer the drag
      // light up.
      if (!(ArmyPanelHooks.DragInProgress && ArmyPanelHooks.DragInProgress()))
        DrawSprite(s.ArmySelection[2], x, y, PersIcon_GlowAlpha(64, now, entered, left));
      DrawClassMarker(*Unit, x + w - 32, y - 18);
      break;
    default:
      if (Unit == nullptr) break;
      DrawPortrait(Portrait, x, y);
      DrawBars(0, *Unit, Bars[kHealthSelected], Bars[kRedSelected], Bars[kGraySelected], x + 3, y + 91, 255,
               -1, -1);
      DrawClassMarker(*Unit, x + w - 37, y - 5);
      break;
  }
}

namespace {

// The one portrait that follows the pointer, made in the renderer that draws it.
struct TDraggedPortrait {
  // Icon.Unit points at the Unit beside it, so this object must stay where it is.
  TPersIcon Icon;
  TUnit Unit{};
  T3D_Render* MadeIn = nullptr;
};
TDraggedPortrait DraggedPortrait;

}  // namespace

void PersIcon_DrawDragged(const TUnit& unit, int32_t x, int32_t y) {
  TDraggedPortrait& d = DraggedPortrait;
  // Sprite slots mean something only in the renderer that made them, so a new renderer calls for a
  // new icon.
  if (!d.Icon.Widget || d.MadeIn != Render()) {
    // Sprites of a renderer that has gone are forgotten, not freed in the new one.
    d.Icon.Portrait = -1;
    d.Icon.Bars.fill(-1);
    d.Icon.Widget.reset();
    // Init begins with Free, which after the three resets above finds nothing to release.
    d.Icon.Init(nullptr, "", PersIconDragged);
    d.MadeIn = Render();
  }
  // The copy lets the portrait go on being drawn even if the caller's unit moves or leaves the
  // roster between calls.
  d.Unit = unit;
  // Repeated at each call because the next unit dragged may be of another type.
  d.Icon.SetUnit(&d.Unit, -1, 0, 0, 0);
  d.Icon.Widget->X = x, d.Icon.Widget->Y = y;
  d.Icon.Draw(0, 0);
}

// Draws the health bar and the heavy wound marks for each kind; only kind 3 goes on to mana, horse
// hits and the comparison sign.
void TPersIcon::DrawBars(int32_t kind, const TUnit& unit, int32_t bar, int32_t lostBar, int32_t woundBar,
                         int32_t x, int32_t y, int32_t alpha, int32_t manaBar, int32_t emptyManaBar) {
  // The unit record has no bar guard field: every unit with a maximum health gets its bars.
  const int32_t maxHealth = unit.FullHealth;
  if (maxHealth <= 0) return;
  int32_t w = 0, h = 0;
  SpriteSize(bar, w, h);
  // The health bar's own picture sets the width for all parts, so without it nothing is drawn,
  // wound marks included.
  if (w <= 0) return;
  const TBarParts parts = PersIcon_BarParts(unit.Health, maxHealth, unit.CurrentStats.Hits, w);
  // Health can fill the width only when there is no wound part, so one whole sprite is enough.
  if (parts.Health == w) {
    DrawSprite(bar, x, y, alpha);
  } else {
    DrawColumns(bar, x, y, alpha, x, x + parts.Health, h);
    DrawColumns(woundBar, x, y, alpha, x + w - parts.Wound, x + w, h);
    DrawColumns(lostBar, x, y, alpha, x + parts.Health, x + w - parts.Wound, h);
  }
  // Marks never outnumber the cells: 5 wounds at a capacity of 3 show 3 marks, and negative values
  // show none.
  const int32_t wounds = std::clamp(unit.HeavyWounds, 0, std::max(unit.WoundCapacity, 0));
  if (unit.WoundCapacity > 0)
    for (int32_t i = 0; i < wounds; ++i)
      DrawSprite(SharedSprites.StatusIcons[0], x + PersIcon_WoundMarkX(i, w, unit.WoundCapacity),
                 y - (12 - h) / 2, alpha);
  if (kind != 3) return;
  const int32_t maxMana = unit.CurrentStats.MagicPower;
  // The maximum is the divisor of the ratio and so must be above 0. A unit without health shows an
  // empty mana bar whatever mana it still has.
  if (unit.AttackClass == 16 && maxMana > 0) {
    const int32_t mana =
        unit.Health > 0 ? std::clamp(RoundedRatio(int64_t(unit.Mana) * w, maxMana), 0, w) : 0;
    DrawColumns(manaBar, x, y - 8, alpha, x, x + mana, h);
    DrawColumns(emptyManaBar, x, y - 8, alpha, x + mana, x + w, h);
  }
  // The test for hits above 0 also guards the division below. Each hit gets an equal cell from the
  // right with an icon 18 wide centred in it: with a bar of 60 and 2 hits the icons start at 36
  // and 6.
  if (unit.Mounted != 0 && unit.HorseHits > 0) {
    const int32_t n = unit.HorseHits, c = w / n;
    for (int32_t i = 0; i < n; ++i)
      DrawSprite(SharedSprites.StatusIcons[1], x + w - (i + 1) * c + (c - 18) / 2, y + h + 2, alpha);
  }
  if (ArmyPanelHooks.CompareStats) {
    // Results 1 to 3 choose status icons 2 to 4; other results draw nothing.
    const int32_t compare = ArmyPanelHooks.CompareStats(unit);
    if (compare >= 1 && compare <= 3)
      DrawSprite(SharedSprites.StatusIcons[size_t(1 + compare)], x + w + 2, y - (18 - h) / 2, alpha);
  }
}

void TPersIcon::Free() {
  if (Widget) {
    // The window holds a bare pointer to the widget, so removal must come before the reset.
    if (Window != nullptr) Window->RemoveObject(Widget.get());
    Widget.reset();
  }
  // Each slot is set to -1 once released, so a second Free releases nothing twice.
  if (T3D_Render* render = Render()) {
    for (int32_t& bar : Bars)
      if (bar != -1) render->Sprite_Free(bar), bar = -1;
    if (Portrait != -1) render->Sprite_Free(Portrait), Portrait = -1;
  }
  Window = nullptr;
}

// ---- TArmyPanel ----------------------------------------------------------------------------

TArmyPanel::~TArmyPanel() = default;

// A panel without a session of its own works on the global one.
TGameSession& TArmyPanel::Game() const { return Session != nullptr ? *Session : GameSession(); }

bool TArmyPanel::InBuildingWindow() const { return Window != nullptr && Window->Name == "Building_Window"; }

// Reads the player's army whatever army the panel shows. An empty army table, before a game is
// loaded, counts as no gold.
int32_t TArmyPanel::PlayerGold() const {
  const TGameSession& game = Game();
  return game.State.ArmyTable.empty() ? 0 : game.State.ArmyTable[HeroArmy].Gold;
}

// Null means either that nothing is selected or that the selected place is empty; callers need not
// tell the two apart.
TUnit* TArmyPanel::SelectedUnit() const {
  return SelectedPlace >= 0 && SelectedPlace < 12 ? Places[size_t(SelectedPlace)].Unit : nullptr;
}

// The handlers set here capture the panel's address, so the panel must not be moved or copied
// while its widgets live.
void TArmyPanel::Init(TGUI_GraphicWindow* window, uint8_t style) {
  Army = -1;
  Style = style;
  Window = window;
  HoveredPlace = SelectedPlace = -1;
  PressX = PressY = 0;
  Shown = true;
  BanishButton = PaymentButton = nullptr;
  if (style == PersIconVictory && ExperiencePicture < 0)
    ExperiencePicture = LoadInterfaceSprite("Windows\\Common\\Exp_Place.DDS");
  static constexpr const char* kPrefix[4] = {"ArmyPersIcon", "GarrisonPersIcon", "VictoryPersIcon",
                                             "InfoPersIcon"};
  const std::string prefix = kPrefix[style <= 3 ? style : 3];
  for (int32_t i = 0; i < 12; ++i) {
    TPlace& record = PlaceRecords[size_t(i)];
    // The record is rebuilt around its old text sprite, so a repeated Init uses that sprite again
    // and does not lose its slot.
    record = TPlace{i, this, record.TextSprite, false};
    TPersIcon& icon = Places[size_t(i)];
    icon.Init(window, prefix + std::to_string(i), style);
    icon.Widget->Tag = i;
    icon.Row = Army_SlotRow(i);
    if (style == PersIconVictory && record.TextSprite < 0 && Render() != nullptr)
      record.TextSprite = Sprite_CreateDefault();
    TGUI_Object& widget = *icon.Widget;
    widget.OnEnter = [this, i](TGUI_Object*) { PlaceEnter(i); };
    widget.OnLeave = [this, i](TGUI_Object*) { PlaceLeave(i); };
    // The button is read from the key state at the time of the drag: 2 while the right one is
    // held, otherwise 1.
    widget.OnDrag = [this, i](TGUI_Object*) {
      PlaceDrag(i, GUI_Keys[GUI_KEY_RIGHT].Held ? 2 : 1, GUI_MouseX, GUI_MouseY);
    };
    // The other styles can be hovered and dragged over for information, but a press on them
    // selects nothing. Hooks are looked up when an event arrives, so they may be bound after Init.
    if (style == PersIconArmy || style == PersIconBattle) {
      widget.OnLeftDown = [this, i](TGUI_Object*) { PlaceLeftDown(i, GUI_MouseX, GUI_MouseY); };
      widget.OnMove = [this, i](TGUI_Object*) {
        if (ArmyPanelHooks.Drop) ArmyPanelHooks.Drop(*this, i);
      };
      widget.OnLeftUp = [this, i](TGUI_Object*) {
        if (ArmyPanelHooks.Cancel) ArmyPanelHooks.Cancel(*this, i);
      };
    }
  }
}

void TArmyPanel::SetArmy(int32_t army) {
  Army = army;
  HoveredPlace = SelectedPlace = -1;
  // Clearing the selection leaves the buttons nothing to act on, so both go off with it.
  for (TGUI_Button* button : {BanishButton, PaymentButton})
    if (button != nullptr) button->Disabled = 1;
  for (int32_t i = 0; i < 12; ++i) {
    TPersIcon& icon = Places[size_t(i)];
    // Slot and Army keep their old values on an emptied place; test Unit before trusting either.
    icon.Unit = nullptr;
    icon.Row = Army_SlotRow(i);
    icon.Column = 0;
    PlaceRecords[size_t(i)].GainShown = false;
  }
  // Roster slots 13 to 15 are reserves: they never stand in the formation.
  for (int32_t slot = 1; slot <= 12; ++slot) {
    // A type index of 0 marks an unused roster slot.
    const TUnit* unit = Game().Units.Place(army, slot);
    if (unit != nullptr && unit->TypeIndex != 0) PlaceUnit(army, slot, nullptr);
  }
}

// Binds one roster unit to its place. A unit whose formation fields name no place of the panel is
// left out without any report.
void TArmyPanel::PlaceUnit(int32_t army, int32_t slot, const TPersIcon* fromIcon) {
  TUnit* unit = Game().Units.Place(army, slot);
  if (unit == nullptr) return;
  // The unit record's FormationColumn is the formation's line 1..3 (the panel's row) and its
  // FormationRow the place along it.
  const int32_t row = unit->FormationColumn, column = unit->FormationRow;
  const int32_t place = ArmyPanel_PlaceOf(row, column);
  if (place < 0) return;
  // Victory and info panels list only units that still have health; the other styles show the
  // fallen as well.
  if ((Style == PersIconVictory || Style == PersIconInfo) && unit->Health <= 0) return;
  TPersIcon& icon = Places[size_t(place)];
  icon.SetUnit(unit, army, slot, row, column);
  // The slide begins at the info icon the unit came from and ends at the place's present position,
  // so the places must be laid out first. Draw follows the slide only in the army style.
  if (fromIcon != nullptr && fromIcon->Style == PersIconInfo && fromIcon->Widget && icon.Widget) {
    icon.SlideStartX = fromIcon->Widget->X, icon.SlideStartY = fromIcon->Widget->Y;
    icon.SlideEndX = icon.Widget->X, icon.SlideEndY = icon.Widget->Y;
    icon.SlideStart = Clock_GetTime(false);
    icon.Flags |= PersIconSliding;
  }
}

// Each row's origin is shifted by the same step: x 10 with a step of 35 starts the rows at 10, 45
// and 80.
void TArmyPanel::Place(int32_t x, int32_t y, int32_t rowStepX, int32_t rowStepY) {
  PlaceRows({{{x, y}, {x + rowStepX, y + rowStepY}, {x + 2 * rowStepX, y + 2 * rowStepY}}});
}

// Within a row the icons stand side by side at the style's width. Place 7 is in row 2, which
// begins at place 5, so it stands two widths right of that row's origin.
void TArmyPanel::PlaceRows(const std::array<std::array<int32_t, 2>, 3>& rowOrigins) {
  static constexpr int32_t kRowStart[3] = {0, 5, 9};
  int32_t width = 0, height = 0;
  PersIcon_Size(Style, width, height);
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t r = Army_SlotRow(i) - 1, c = i - kRowStart[r];
    Places[size_t(i)].MoveTo(rowOrigins[size_t(r)][0] + c * width, rowOrigins[size_t(r)][1]);
  }
}

void TArmyPanel::SetShown(bool shown) {
  Shown = shown;
  for (TPersIcon& icon : Places) icon.SetShown(shown);
}

void TArmyPanel::Draw() {
  if (!Shown) return;
  for (int32_t i = 0; i < 12; ++i) {
    TPersIcon& icon = Places[size_t(i)];
    // The flag is derived from SelectedPlace at each draw, so code that changes the selection need
    // not touch the icons.
    icon.Flags &= uint8_t(~PersIconSelected);
    if (i == SelectedPlace) icon.Flags |= PersIconSelected;
    // Below the health bar: the gain written on it stays clear of the bar.
    if (Style == PersIconVictory && icon.Widget)
      DrawSprite(ExperiencePicture, icon.Widget->X, icon.Widget->Y + icon.Widget->Height + PersIcon_VictoryPlateTop,
                 -1);
    icon.Draw(0, 0);
  }
  // The gains are drawn in a second pass, over all icons and plates, so a neighbour drawn later
  // cannot cover a number.
  if (Style != PersIconVictory) return;
  for (int32_t i = 0; i < 12; ++i) {
    const TPersIcon& icon = Places[size_t(i)];
    if (PlaceRecords[size_t(i)].GainShown && icon.Widget)
      DrawSprite(PlaceRecords[size_t(i)].TextSprite, icon.Widget->X, icon.Widget->Y + icon.Widget->Height,
                 -1);
  }
}

// Finds the place by roster slot and writes the gain into that place's text sprite. A unit that is
// not on the panel, such as one without health on a victory panel, gets no text. Call it after
// SetArmy, which takes all gains down.
void TArmyPanel::ShowGain(int32_t slot, int32_t amount) {
  for (int32_t i = 0; i < 12; ++i) {
    TPersIcon& icon = Places[size_t(i)];
    // The null test comes first because an emptied place still carries its old slot number.
    if (icon.Unit == nullptr || icon.Slot != slot || icon.Army != Army) continue;
    TPlace& record = PlaceRecords[size_t(i)];
    record.GainShown = true;
    T3D_Render* render = Render();
    T3D_Font* font = render != nullptr ? render->Font_Get(SupportRender().Fonts.Candara[font21]) : nullptr;
    T3D_Sprite* sprite = SpriteOf(record.TextSprite);
    if (font == nullptr || sprite == nullptr) return;
    font->BuildText("+" + std::to_string(amount), record.TextSprite, kBlack, 0);
    int32_t width = 0, height = 0;
    PersIcon_Size(Style, width, height);
    // The offset is kept in the sprite and Draw adds the widget's foot. Text 40 wide in an icon 78
    // wide starts at 19; rounding down keeps it on whole pixels.
    sprite->MoveTo(std::floor((float(width) - sprite->Width) / 2), float(PersIcon_VictoryPlateTop));
    return;
  }
}

// Repeats the positions used by Draw and ShowGain without drawing, so a change to the layout there
// must be made here too. It fails for a place without a unit; a unit without a gain gets an empty
// gain box.
bool TArmyPanel::VictoryBoxes(int32_t place, TDrawnBox& gain, TDrawnBox& bar) const {
  if (place < 0 || place >= 12) return false;
  const TPersIcon& icon = Places[size_t(place)];
  if (icon.Unit == nullptr || !icon.Widget) return false;
  const int32_t x = icon.Widget->X, foot = icon.Widget->Y + icon.Widget->Height;
  int32_t barWidth = 0, barHeight = 0;
  SpriteSize(icon.Bars[0], barWidth, barHeight);
  bar = {x + 3, foot + PersIcon_VictoryBarTop, barWidth, barHeight};
  gain = {};
  const T3D_Sprite* text = PlaceRecords[size_t(place)].GainShown ? SpriteOf(PlaceRecords[size_t(place)].TextSprite)
                                                                  : nullptr;
  if (text != nullptr) {
    // Rounding up makes the box cover a last, partly filled pixel.
    const int32_t w = int32_t(std::ceil(text->Width)), h = int32_t(std::ceil(text->Height));
    gain = {x + int32_t(std::floor((float(icon.Widget->Width) - text->Width) / 2)), foot + PersIcon_VictoryPlateTop,
            w, h};
  }
  return true;
}

// A null button unbinds. The handler captures the panel, so the button must not be pressed after
// the panel is gone.
void TArmyPanel::BindBanishButton(TGUI_Button* button) {
  BanishButton = button;
  if (button == nullptr) return;
  button->OnLeftUp = [this](TGUI_Object*) { Banish(); };
  button->OnEnter = [](TGUI_Object* sender) {
    Hint_ShowText(Description_Text("Texts", "BanishCharacter"), sender);
  };
  BanishState();
}

// Sets no state of its own: the button is switched by SetArmy and by the next press on a place.
void TArmyPanel::BindPaymentButton(TGUI_Button* button) {
  PaymentButton = button;
  if (button == nullptr) return;
  button->OnLeftUp = [this](TGUI_Object*) { Pay(); };
  button->OnEnter = [](TGUI_Object* sender) {
    Hint_ShowText(Description_Text("Texts", "PaymentCharacter"), sender);
  };
}

void TArmyPanel::BanishState() {
  if (BanishButton == nullptr) return;
  const TUnit* unit = SelectedUnit();
  // Slot 1 of the player's army is the hero, who cannot be banished. The place is tested before it
  // is used as an index.
  const bool hero = Army == HeroArmy && SelectedPlace >= 0 && Places[size_t(SelectedPlace)].Slot == 1;
  BanishButton->Disabled = unit != nullptr && !hero && unit->TypeIndex >= 0 ? 0 : 1;
}

void TArmyPanel::PlaceEnter(int32_t place) {
  if (place < 0 || place >= 12) return;
  // With no drop test bound, each place accepts the pointer.
  const bool accepted = ArmyPanelHooks.DropTest ? ArmyPanelHooks.DropTest(*this, place) : true;
  if (accepted) {
    HoveredPlace = place;
  } else {
    HoveredPlace = -1;
    // Draw shows the lock for this flag until PlaceLeave clears it.
    Places[size_t(place)].Flags |= PersIconRefused;
  }
}

void TArmyPanel::PlaceLeave(int32_t place) {
  HoveredPlace = -1;
  if (place >= 0 && place < 12) Places[size_t(place)].Flags &= uint8_t(~PersIconRefused);
}

void TArmyPanel::PlaceLeftDown(int32_t place, int32_t pointerX, int32_t pointerY) {
  if (place < 0 || place >= 12) return;
  // Stored even for an empty place, before the return, since PlaceDrag measures its distance from
  // here. A press on an empty place keeps the earlier selection.
  PressX = pointerX, PressY = pointerY;
  const TPersIcon& icon = Places[size_t(place)];
  if (icon.Unit == nullptr) return;
  SelectedPlace = place;
  if (BanishButton != nullptr) BanishButton->Disabled = Army_CanBanish(Game().Units, Army, icon.Slot) ? 0 : 1;
  const bool building = InBuildingWindow();
  if (PaymentButton != nullptr && !building) {
    const int32_t debt = icon.Unit->UnpaidUpkeep;
    // The gold must exceed the debt: a debt of 50 needs 51. Pay makes the same comparison, so keep
    // the two alike.
    PaymentButton->Disabled = debt > 0 && debt < PlayerGold() ? 0 : 1;
  }
  if (building && ArmyPanelHooks.Selected) ArmyPanelHooks.Selected(*this);
}

void TArmyPanel::PlaceDrag(int32_t place, int32_t button, int32_t pointerX, int32_t pointerY) {
  if (place < 0 || place >= 12) return;
  TPersIcon& icon = Places[size_t(place)];
  if (icon.Unit == nullptr) return;
  // The right button asks for information in every style and needs no minimum distance.
  if (button == 2) {
    if (ArmyPanelHooks.ShowInfo) ArmyPanelHooks.ShowInfo(*this, place, pointerX, pointerY);
    return;
  }
  if (Style != PersIconArmy && Style != PersIconBattle) return;
  // A drag already under way must not be started again by further pointer moves.
  if (!ArmyPanelHooks.BeginUnit || (ArmyPanelHooks.DragInProgress && ArmyPanelHooks.DragInProgress())) return;
  const int64_t dx = int64_t(pointerX) - PressX, dy = int64_t(pointerY) - PressY;
  // The pointer has to travel 3 pixels, so that a shaky click does not become a drag: 2 across and
  // 2 down give 8 and wait, 3 across gives 9 and starts.
  if (dx * dx + dy * dy < 9) return;
  // The distance from the icon's corner to the pointer, so the portrait can be carried by the
  // point where it was taken.
  const int32_t grabX = pointerX - (icon.Widget ? icon.Widget->X : 0);
  const int32_t grabY = pointerY - (icon.Widget ? icon.Widget->Y : 0);
  ArmyPanelHooks.BeginUnit(*this, place, grabX, grabY);
  // Cleared only after the hook has run, because the hook finds the roster slot from the panel
  // place. The unit keeps its own formation fields, and from these Rebind can fill the table
  // again.
  if (TGameArmy* army = Game().Units.Army(icon.Army)) {
    const int32_t r = icon.Unit->FormationColumn, c = icon.Unit->FormationRow;
    // The fields count from 1 and the table from 0; the range test keeps a unit without a valid
    // place from writing outside it.
    if (r >= 1 && r <= 3 && c >= 1 && c <= 6) army->Formation[r - 1][c - 1] = 0;
  }
  icon.Unit = nullptr;
  SelectedPlace = -1;
}

void TArmyPanel::Banish() {
  TUnit* unit = SelectedUnit();
  if (unit == nullptr || Army < 0) return;
  TGameSession& game = Game();
  const int32_t slot = Places[size_t(SelectedPlace)].Slot;
  // Asked again here, so the outcome does not depend on how the button was last set.
  if (!Army_CanBanish(game.Units, Army, slot)) return;
  // Logged before the removal, while the slot number still means this unit.
  BetaLog_PlayerUnitAction(slot, game.State.ArmyTable.empty() ? 0 : game.State.ArmyTable[0].Building,
                           BetaKind_UnitBanished);
  Army_BanishUnit(game.Units, Army, slot);
  Places[size_t(SelectedPlace)].Unit = nullptr;
  SelectedPlace = -1;
  if (BanishButton != nullptr) BanishButton->Disabled = 1;
  if (PaymentButton != nullptr && !InBuildingWindow()) PaymentButton->Disabled = 1;
  // The roster has changed, so every place is bound anew; pointers and slot numbers from before
  // may no longer fit. The hooks below run after this and see the panel in its new state.
  SetArmy(Army);
  if (ArmyPanelHooks.TopBarRefresh) ArmyPanelHooks.TopBarRefresh();
  // The screen's item list shows the handed-back items, its labels and hire slots the roster.
  if (ArmyPanelHooks.Banished) ArmyPanelHooks.Banished(*this);
  // The Banished hook may have changed the selection, so the button is set from it once more.
  if (InBuildingWindow()) BanishState();
  DragDrop_Sound(isInvCharKick);
}

void TArmyPanel::Pay() {
  TUnit* unit = SelectedUnit();
  if (unit == nullptr || SelectedPlace < 0 || PlayerGold() <= unit->UnpaidUpkeep) return;
  // If the payment is turned down, the button and the top bar stay as they were.
  if (!Army_PayUpkeep(Game().Units, Army, Places[size_t(SelectedPlace)].Slot)) return;
  if (PaymentButton != nullptr) PaymentButton->Disabled = 1;
  if (ArmyPanelHooks.TopBarRefresh) ArmyPanelHooks.TopBarRefresh();
}

// Call it before the windows and the renderer go away, as the destructor releases neither the
// sprites nor the window's entries. Afterwards the places have no widgets until Init runs again.
void TArmyPanel::Free() {
  for (TPersIcon& icon : Places) icon.Free();
  if (T3D_Render* render = Render()) {
    for (TPlace& record : PlaceRecords)
      if (record.TextSprite >= 0) render->Sprite_Free(record.TextSprite), record.TextSprite = -1;
    if (ExperiencePicture >= 0) render->Sprite_Free(ExperiencePicture), ExperiencePicture = -1;
  }
}

// ---- The drag side of a panel ---------------------------------------------------------------------

int32_t TArmyDragPanel::Army() const { return Panel->Army; }
int32_t TArmyDragPanel::Style() const { return Panel->Style; }
// Returned by reference so that the drag code writes straight into the panel; the hover result
// read by the drop test comes back this way.
int32_t& TArmyDragPanel::HoveredPlace() { return Panel->HoveredPlace; }
int32_t& TArmyDragPanel::SelectedPlace() { return Panel->SelectedPlace; }

TGUI_Object* TArmyDragPanel::PlaceWidget(int32_t place) {
  return place >= 0 && place < 12 ? Panel->Places[size_t(place)].Widget.get() : nullptr;
}

void TArmyDragPanel::SetRefused(int32_t place, bool refused) {
  if (place < 0 || place >= 12) return;
  uint8_t& flags = Panel->Places[size_t(place)].Flags;
  // Changes the one bit and leaves slide, selection and pulse flags alone.
  flags = refused ? uint8_t(flags | PersIconRefused) : uint8_t(flags & ~PersIconRefused);
}

// Empties the picture only. The roster is untouched, and the next SetArmy brings the unit back if
// its formation fields still name a place.
void TArmyDragPanel::ClearPortrait(int32_t place) {
  if (place >= 0 && place < 12) Panel->Places[size_t(place)].Unit = nullptr;
}

// Brings the panel in line with the units after a drag: the army's formation table is rebuilt from
// the units' own fields, then the places are bound again.
void TArmyDragPanel::Rebind() {
  const TUnitContext& units = Panel->Game().Units;
  if (TGameArmy* army = units.Army(Panel->Army)) {
    // Wiped first, so that a cell a unit has left does not keep its slot number.
    std::memset(army->Formation, 0, sizeof army->Formation);
    // Reserve slots after 12 never enter the table. Should two units name the same cell, the
    // higher slot stays in it.
    for (int32_t slot = 1; slot <= std::min<int32_t>(army->UnitCount, 12); ++slot) {
      const TUnit* unit = units.Place(Panel->Army, slot);
      if (unit != nullptr && unit->FormationColumn >= 1 && unit->FormationColumn <= 3 &&
          unit->FormationRow >= 1 && unit->FormationRow <= 6)
        army->Formation[unit->FormationColumn - 1][unit->FormationRow - 1] = slot;
    }
  }
  // SetArmy resets the selection, so it is saved here and put back afterwards.
  const int32_t selected = Panel->SelectedPlace;
  Panel->SetArmy(Panel->Army);
  Panel->SelectedPlace = selected;
}

// Each hook keeps its own copy of dragPanelOf, so whatever that function refers to must live as
// long as the hooks. It may return null for a panel that takes no part in dragging: entering is
// then accepted and the other hooks do nothing.
void ArmyPanel_BindDragHooks(std::function<TArmyDragPanel*(const TArmyPanel& panel)> dragPanelOf) {
  ArmyPanelHooks.DragInProgress = [] { return DragDrop.Dragging; };
  ArmyPanelHooks.DropTest = [dragPanelOf](TArmyPanel& panel, int32_t place) {
    TArmyDragPanel* drag = dragPanelOf(panel);
    if (drag == nullptr) return true;
    const std::u16string hint = DragDrop_PlaceEnter(*drag, place);
    if (!hint.empty() && !HintTable.empty()) Hint_ShowText(hint, drag->PlaceWidget(place));
    // DragDrop_PlaceEnter gives its verdict through the panel's HoveredPlace, not its return
    // value, which is only the hint text.
    return panel.HoveredPlace == place;
  };
  ArmyPanelHooks.BeginUnit = [dragPanelOf](TArmyPanel& panel, int32_t place, int32_t grabX, int32_t grabY) {
    TArmyDragPanel* drag = dragPanelOf(panel);
    // Slot 0 stands for no unit or no drag panel, and no drag begins.
    const int32_t slot = drag ? Army_UnitAtPanelPlace(panel.Game().Units, panel.Army, place) : 0;
    if (slot == 0) return;
    DragDrop.BeginUnit(*drag, place, slot);
    DragDrop.GrabX = grabX, DragDrop.GrabY = grabY;
  };
  ArmyPanelHooks.Drop = [dragPanelOf](TArmyPanel& panel, int32_t place) {
    if (TArmyDragPanel* drag = dragPanelOf(panel)) DragDrop_PlaceDrop(*drag, place);
  };
  ArmyPanelHooks.Cancel = [dragPanelOf](TArmyPanel& panel, int32_t place) {
    if (TArmyDragPanel* drag = dragPanelOf(panel)) DragDrop_PlaceCancel(*drag, place);
  };
}
