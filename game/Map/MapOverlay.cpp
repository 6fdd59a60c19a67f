/*
 * Draws the 2D layer over the 3D map and keeps the top bar, the clock and the minimap scroll in
 * step with the campaign state. Creation stores the window and loads the sprites; after that, name
 * plates are built from the building texts, and the frame draw projects armies and buildings to
 * the screen, back to front. World points become screen pixels first and virtual-screen units
 * second, because sprites and widgets stand on the virtual screen. The stored window pointer, the
 * plate table and the last shown minute and day are shared by nearly all of it, so freeing must
 * take the scroll off the window before these are dropped.
 */
#include "game/Map/MapOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/Options.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Coats.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Surface.h"
#include "platform/System/CodePage.h"

// Indexed by building number, so slot 0 stays unused and loops over it start at 1.
std::vector<TMapNamePlate> MapNamePlates;
std::array<int32_t, 4> MapPlateSprites{-1, -1, -1, -1};
int32_t MapDialSprite = -1, MapQuestSprite = -1;
TMapOverlayHooks MapOverlayHooks;

namespace {

constexpr int32_t kDialSize = 186;
constexpr int32_t kScrollWidth = 320;
constexpr int32_t kSavingFrameMs = 150;
constexpr std::array<int32_t, 3> kPlateLimits = {92, 134, 176};
constexpr uint32_t kPlateTextColor = 0xFF000000u;
constexpr int32_t kHeadingColor = int32_t(0xFFFFD070u);

// What the clock labels show now. -1 equals no minute of a day (0 to 1439), so the next update
// rewrites the label.
int32_t LastMinute = -1, LastDay = -1;
// Borrowed from the caller of MapOverlay_Create and null after MapOverlay_Free. The hints, the
// clock and the bar can run without a window, so they test it first.
TGUI_GraphicWindow* OverlayWindow = nullptr;
int32_t SavingFrame = 0, SavingFrameTime = 0;

// Owns the scroll's widgets, while the window is handed their raw pointers. A widget must
// therefore leave the window before its unique_ptr is reset or replaced.
struct TMiniMapScroll {
  std::unique_ptr<TGUI_Object> Top, Paper, Bottom;
  std::unique_ptr<TGUI_Label> Title;
  std::unique_ptr<TGUI_CheckBox> Box;
  bool Present = false;  // shown: a minimap draws in it
};
TMiniMapScroll Scroll;

TCampaignState& State() { return Map_Session().State; }

// Widens char by char, which is right for ASCII such as the digits from Number. Building names go
// through Narrow_ToWide instead.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }
std::u16string Number(int64_t value) { return Widen(std::to_string(value)); }

// Null while there is no renderer; callers test it before they look up a sprite.
T3D_Render* Render() { return SupportRender().Render.get(); }

// A picture of the interface folder (a mod's first).
std::string InterfaceFile(const std::string& name) {
  return Mods_FindFile(GameData().Folders.InterfaceFolder + name);
}

// An empty army table means no hero. This guards the reads of ArmyTable[HeroArmy] in the hints and
// the top bar.
bool HeroPresent() { return !State().ArmyTable.empty(); }

// The world point on the screen; false when it lies outside the view.
bool Project(float x, float y, float z, int32_t& sx, int32_t& sy) {
  const TMapPipe& pipe = GameMapPipe();
  // World to the camera's frame, the eye's look, then the projection: as the map's passes draw.
  const TMatrix4 m =
      Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
  // One matrix row times the column (x, y, z, 1). Rows 0 to 2 give the clip position and row 3 the
  // divisor.
  auto row = [&](int r) { return x * m(r, 0) + y * m(r, 1) + z * m(r, 2) + m(r, 3); };
  const float cx = row(0), cy = row(1), cz = row(2);
  const float w = std::fabs(row(3));
  // The divisor is tested before the three divisions below.
  if (w == 0) return false;
  // Maps -1..1 to 0..1 and turns Y over, since screen rows count downwards: cy / w = 1 gives Y =
  // 0, the top row, and cx / w = 0 gives X = 0.5, pixel 960 of a 1920 wide screen.
  const float X = (cx / w + 1) / 2, Y = 1 - (cy / w + 1) / 2, Z = (cz / w + 1) / 2;
  // Written as a negated "inside" test so that a NaN also counts as outside. sx and sy are left
  // untouched on failure.
  if (!(X > 0 && X < 1 && Y > 0 && Y < 1 && Z > 0 && Z < 1)) return false;
  sx = int32_t(std::lrint(X * float(ScreenWidth)));
  sy = int32_t(std::lrint(Y * float(ScreenHeight)));
  return true;
}

// The windows' sprites stand on the virtual screen; the projection gives screen pixels.
void ToVirtual(int32_t& x, int32_t& y) {
  // Multiplies in 64 bits before dividing: pixel 960 of 1920 becomes 640 on a 1280 wide virtual
  // screen. While one of the sizes is not positive the point stays in screen pixels.
  if (GuiWidth > 0 && GuiHeight > 0 && ScreenWidth > 0 && ScreenHeight > 0)
    x = int32_t(int64_t(x) * GuiWidth / ScreenWidth), y = int32_t(int64_t(y) * GuiHeight / ScreenHeight);
}

void DrawAtPixel(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
  ToVirtual(x, y);
  Screen_DrawSprite(sprite, x, y, alpha);
}

// The coat sprite of an army or a building at a size; -1 outside the table (reported once).
int32_t CoatSprite(int32_t coat, TCoatSize size, const char* owner, int32_t number) {
  return Coat_Sprite(Map_Session().Rules.CoatSprites, coat, size, owner, number);
}

// ArmyCount is the highest army index, not the number of slots, hence the <=. The table size is
// checked as well, so a true result also means the index can be used on ArmyTable.
bool ArmyAlive(int32_t army) {
  return army >= 0 && army <= State().ArmyCount && size_t(army) < State().ArmyTable.size() &&
         State().ArmyTable[size_t(army)].Alive != 0;
}

void DrawBanners() {
  TCampaignState& state = State();
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    // Without the ArmyInScene hook every living army counts as being in the scene.
    if (army.Alive == 0 || (MapOverlayHooks.ArmyInScene && !MapOverlayHooks.ArmyInScene(a))) continue;
    const TArmyUnits* roster =
        size_t(a) < state.ArmyUnitsTable.size() ? &state.ArmyUnitsTable[size_t(a)] : nullptr;
    // A spear at place 1 of the roster raises the banner from 5 to 7.25 units above the ground,
    // clear of the weapon. An army with no roster entry gets the lower height.
    const bool lance = roster != nullptr && roster->Place(1).HasSpearWeapon != 0;
    int32_t x = 0, y = 0;
    // Over the figure, which stands on the ground or a bridge's deck.
    const TVec3 at = Map_PointOnSurface(Map_Session().Map,
                                        Vec3_Make(army.Position[0], army.Position[1], army.Position[2]));
    if (!Project(at.x, at.y + (lance ? 7.25f : 5.0f), at.z, x, y)) continue;
    DrawAtPixel(CoatSprite(army.CoatOfArms, TCoatSize::Medium, "army", a), x - 12, y - 27,
                Map_EdgeAlpha(0, 150, x - 12, y - 15, 20, 20));
  }
}

// The offsets from a plate's anchor are the sprites' own pixels: the anchor goes to the virtual
// screen first, so the name stays centred on its plate whatever the screen's size.
void DrawPlates() {
  TCampaignState& state = State();
  const TMapState& map = Map_Session().Map;
  // The three vectors run in parallel: entry i of each belongs to the same building.
  // Map_SeparatePlates changes Y in place and keeps the order, so the second loop can still pair
  // them.
  std::vector<int32_t> shown;
  std::vector<TPlatePlace> places;
  std::vector<std::pair<int32_t, int32_t>> screen;  // the anchors in screen pixels, for the fade
  for (int32_t b = 1; size_t(b) < MapNamePlates.size() && b <= state.BuildingCount; ++b) {
    const TMapNamePlate& plate = MapNamePlates[size_t(b)];
    // Width 0 marks a building with no name or no text sprite; it gets no plate.
    if (plate.Width <= 0 || size_t(b) >= map.MapBuildings.size()) continue;
    if (size_t(b) < state.BuildingStateTable.size() && state.BuildingStateTable[size_t(b)].Undiscovered != 0)
      continue;
    if (MapOverlayHooks.BuildingVisible && !MapOverlayHooks.BuildingVisible(b)) continue;
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    int32_t x = 0, y = 0;
    if (!Project(building.X, building.Y + plate.Height, building.Z, x, y)) continue;
    // Kept before ToVirtual, because Map_EdgeAlpha measures against the real screen size. A lifted
    // plate thus fades by where its building stands, not by where the plate ended up.
    screen.emplace_back(x, y - 20);
    ToVirtual(x, y);
    const T3D_Sprite* picture = Render() != nullptr ? Render()->Sprite_Get(plate.PlateSprite) : nullptr;
    // Spacing uses the width of the plate picture, which can differ from that of the text; the
    // text width stands in when there is no picture.
    places.push_back({x, y - 20, picture != nullptr ? int32_t(picture->Width) : plate.Width});
    shown.push_back(b);
  }
  // All plates must be collected before this call, since one plate's place depends on the others.
  // Drawing waits for the second loop.
  Map_SeparatePlates(places);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int32_t b = shown[i];
    TMapNamePlate& plate = MapNamePlates[size_t(b)];
    const auto [sx, sy] = screen[i];
    // The plate sprite is centred on its anchor by MapOverlay_Create, but the text is drawn from
    // its left edge, so half the text width is taken off here.
    const int32_t x = places[i].X, y = places[i].Y, left = x - plate.Width / 2;
    const int32_t alpha = Map_EdgeAlpha(0, 150, sx, sy + 12, 80, 60);
    Screen_DrawSprite(plate.PlateSprite, x, y, Map_EdgeAlpha(0, 100, sx, sy + 12, 80, 60));
    // An alpha of 300 is clamped to 255, so the text stays solid until the edge factor falls below
    // 0.85 and fades later than the plate under it.
    Screen_DrawSprite(plate.TextSprite, left, y + 4, Map_EdgeAlpha(0, 300, sx, sy + 12, 80, 60));
    if (size_t(b) < state.BuildingStateTable.size()) {
      const int32_t coat = state.BuildingStateTable[size_t(b)].CoatOfArms;
      const int32_t kind = map.MapBuildings[size_t(b)].Category;
      if (coat > 0 && kind != 13 && kind != 14 && kind != 15 && kind != 17)
        Screen_DrawSprite(CoatSprite(coat, TCoatSize::Large, "building", b), left - 38, y, alpha);
    }
    // Armies that died or left the building drop out here, before the offsets are worked out, so
    // the remaining banners close up around the centre. ArmyAlive comes first because it also
    // guards the index that follows.
    std::erase_if(plate.Armies,
                  [&](int32_t a) { return !ArmyAlive(a) || state.ArmyTable[size_t(a)].Building != b; });
    const std::vector<int32_t> offsets = Map_PlateBannerOffsets(int32_t(plate.Armies.size()));
    for (size_t k = 0; k < plate.Armies.size(); ++k)
      Screen_DrawSprite(CoatSprite(state.ArmyTable[size_t(plate.Armies[k])].CoatOfArms, TCoatSize::Medium, "army",
                                   plate.Armies[k]),
                        x + offsets[k],
                        y + 30, alpha);
  }
}

void DrawDial() {
  // Map_SetDayDial also fails when there is no window, which is why OverlayWindow can be used
  // below without a test of its own.
  if (!Map_SetDayDial()) return;
  Screen_DrawSprite(MapDialSprite, OverlayWindow->GetVariable("s_Time.X"),
                    OverlayWindow->GetVariable("s_Time.Y"), -1);
}

void DrawSaving() {
  // The state is atomic and read once a frame; zero means there is nothing to show.
  if (SaveGame_State.load() == 0) return;
  T3D_Sprite* text = Render() != nullptr ? Render()->Sprite_Get(SharedSprites.SavingCaption) : nullptr;
  if (text == nullptr) return;
  const int32_t s = int32_t(text->Width);
  // Centres the caption together with 40 pixels for the icon on its left. With a width of 1280 and
  // a caption of 200, x is 520, the caption starts at 560 and the icon is drawn at 536.
  const int32_t x = ((GuiWidth > 0 ? GuiWidth : ScreenWidth) - s - 40) / 2,
                y = (GuiHeight > 0 ? GuiHeight : ScreenHeight) - 120;
  const int32_t now = Clock_GetTime(false);
  // The icon turns an eighth of a circle at most once per 150 ms, so a full turn takes at least
  // 1.2 seconds. The turns add up on the same quad, unlike the dial, whose quad is rebuilt. A long
  // frame still gives one step.
  if (now - SavingFrameTime >= kSavingFrameMs) {
    SavingFrameTime = now;
    ++SavingFrame;
    if (T3D_Sprite* icon = Render()->Sprite_Get(SharedSprites.SavingIcon);
        icon != nullptr && icon->QuadCount() > 0)
      icon->Rotate(icon->Width / 2, icon->Height / 2, float(std::numbers::pi / 4));
  }
  Screen_DrawSprite(SharedSprites.SavingCaption, x + 40, y, 160);
  Screen_DrawSprite(SharedSprites.SavingIcon, x + 16, y, 160);
}

void DrawQuestNotice() {
  if (!MapOverlayHooks.QuestNoticeDue || !MapOverlayHooks.QuestNoticeDue() || OverlayWindow == nullptr)
    return;
  const TGUI_Object* journal = OverlayWindow->FindObject("b_Journal");
  // Placed relative to the journal button, so the mark follows it wherever the layout puts it.
  if (journal != nullptr) Screen_DrawSprite(MapQuestSprite, journal->X + 32, journal->Y + 7, -1);
}

// The general hint with lines; a heading line in the heading colour.
void ShowLines(TGUI_Object* owner, const std::vector<std::pair<std::u16string, bool>>& lines, int32_t width) {
  // Reuses the first hint of the table, so its old lines are cleared before the new ones go in.
  // With an empty table no hint appears.
  if (HintTable.empty()) return;
  THint& hint = HintTable.front();
  hint.Setup(HintNotHovered, HintHovered, owner, true, nullptr);
  hint.Clear();
  for (const auto& [text, heading] : lines) {
    hint.AddLine();
    if (TGUI_StringList* list = hint.LineList())
      list->AddText(text, Hint_Font(), -1, 1, heading ? kHeadingColor : HintTextColor, -1000);
  }
  hint.Layout(width);
}

std::u16string TextOf(std::string_view key) {
  if (TextsIni == nullptr) return {};
  return Text_Get(*TextsIni, key);
}

std::u16string LabelText(std::string_view name) {
  if (OverlayWindow == nullptr) return {};
  const auto* label = dynamic_cast<const TGUI_Label*>(OverlayWindow->FindObject(name));
  return label != nullptr ? label->Text : std::u16string();
}

// Gold, castles and units are read back from the labels, so the hint repeats what the bar shows.
// Mercenaries and followers come straight from the hero's army.
void ShowResourceHint(TGUI_Object* owner) {
  if (!HeroPresent()) return;
  const TGameArmy& hero = State().ArmyTable[size_t(HeroArmy)];
  ShowLines(owner,
            {{TextOf("MapGold") + u" " + LabelText("c_Gold"), true},
             {TextOf("MapCastles") + u" " + LabelText("c_Castles"), false},
             {TextOf("MapPersonages") + u" " + LabelText("c_Units"), false},
             {TextOf("MapMercenaries") + u" " + Number(hero.LivingMercenaries), false},
             {TextOf("MapFollowers") + u" " + Number(hero.LivingElite), false}},
            0);
}

// Set for both entering and moving over the time panel, so the text is fetched anew as the pointer
// moves.
void ShowTimeHint(TGUI_Object* owner) {
  std::u16string text;
  Map_HourName(OptionSwitches.TimeLiturgia, text);
  ShowLines(owner, {{text, false}}, 80);
}

void SetScrollPicture(TGUI_Object& widget, const std::string& file) {
  if (OverlayWindow != nullptr)
    widget.Sprite = OverlayWindow->LoadImageSprite(InterfaceFile(file), 1, widget.Sprite);
}

// Can run again on the same window: each old widget is removed from it before being replaced. The
// three pieces overlap so that no gap shows: the top covers rows 0 to 53, the paper starts at 20
// and ends at 353, and the bottom starts at 318.
void BuildScroll(TGUI_GraphicWindow& window) {
  const int32_t x = MiniMapScroll_X(), y = MiniMapScroll_Y();
  auto piece = [&](std::unique_ptr<TGUI_Object>& widget, const std::string& file, int32_t px, int32_t py,
                   int32_t w, int32_t h, const std::string& name) {
    if (widget) window.RemoveObject(widget.get());
    widget = std::make_unique<TGUI_Object>(window.Render);
    SetScrollPicture(*widget, file);
    widget->X = px, widget->Y = py, widget->Width = w, widget->Height = h, widget->Input = 0;
    if (T3D_Sprite* sprite = Render() != nullptr ? Render()->Sprite_Get(widget->Sprite) : nullptr)
      sprite->SetSize(-1, float(w), float(h));
    window.AddObject(widget.get(), name, 3);
  };
  piece(Scroll.Top, "Windows\\Common\\scroll_quest_up.DDS", x, y, kScrollWidth, 53, "MiniMapTop");
  piece(Scroll.Paper, "Windows\\Journal\\quest_texture_paper512.DDS", x + 4, y + 20, 312, 333,
        "MiniMapPaper");
  piece(Scroll.Bottom, "Windows\\Common\\scroll_quest_dawn.DDS", x - 3, y + 318, 326, 64, "MiniMapBottom");
  if (Scroll.Title) window.RemoveObject(Scroll.Title.get());
  Scroll.Title = std::make_unique<TGUI_Label>(window.Render);
  Scroll.Title->Font = SupportRender().Fonts.Candara[font17];
  Scroll.Title->X = x + kScrollWidth / 2, Scroll.Title->Y = y + 5, Scroll.Title->Width = kScrollWidth;
  Scroll.Title->Input = 0;
  Scroll.Title->SetText(TextOf("MiniMapScrollTitle"));
  window.AddObject(Scroll.Title.get(), "MiniMapTitle", 3);
  if (Scroll.Box) window.RemoveObject(Scroll.Box.get());
  Scroll.Box = std::make_unique<TGUI_CheckBox>(window.Render);
  const std::string base = "Windows\\Journal\\button_turn_";
  Scroll.Box->Unchecked = Scroll.Box->UncheckedDisabled =
      window.LoadImageSprite(InterfaceFile(base + "off.DDS"), 1, -1);
  Scroll.Box->UncheckedPressed = window.LoadImageSprite(InterfaceFile(base + "off_click.DDS"), 1, -1);
  Scroll.Box->Checked = Scroll.Box->CheckedDisabled =
      window.LoadImageSprite(InterfaceFile(base + "on.DDS"), 1, -1);
  Scroll.Box->CheckedPressed = window.LoadImageSprite(InterfaceFile(base + "on_click.DDS"), 1, -1);
  // The box takes its size from the checked picture; without that sprite the widget keeps its own
  // size.
  if (const T3D_Sprite* box = Render() != nullptr ? Render()->Sprite_Get(Scroll.Box->Checked) : nullptr)
    Scroll.Box->Width = int32_t(box->Width), Scroll.Box->Height = int32_t(box->Height);
  Scroll.Box->X = x + 280, Scroll.Box->Y = y + 5;
  Scroll.Box->OnLeftUp = [](TGUI_Object*) { MiniMapScroll_Toggle(); };
  window.AddObject(Scroll.Box.get(), "MiniMapBox", 3);
  // The box starts checked, to agree with the opening below. That call comes last because it sets
  // the visibility of all five widgets, which must exist by then.
  Scroll.Box->IsChecked = 1;
  MiniMapScroll_Open();
}

}  // namespace

namespace {

// The screen pixel in virtual-screen units, as the pointer is given.
bool ToVirtual(bool shown, int32_t& x, int32_t& y) {
  // Converts just when the point was projected, as x and y hold nothing useful otherwise, and
  // passes the flag through so that callers can return it directly.
  if (shown && GuiWidth > 0 && GuiHeight > 0 && ScreenWidth > 0 && ScreenHeight > 0) {
    x = int32_t(int64_t(x) * GuiWidth / ScreenWidth);
    y = int32_t(int64_t(y) * GuiHeight / ScreenHeight);
  }
  return shown;
}

}  // namespace

// Takes a kind and a number, such as "army 3", and a second number for "ground 40.5 12". Indexes
// are read as doubles, checked against the range and then cut to whole numbers. Text without a
// readable number and unknown kinds give false.
bool Map_ItemScreenPoint(std::string_view item, int32_t& x, int32_t& y) {
  std::istringstream words{std::string(item)};
  std::string kind;
  double a = 0, b = 0;
  words >> kind >> a;
  if (!words) return false;
  const TCampaignState& state = State();
  const TMapState& map = Map_Session().Map;
  if (kind == "army" && a >= 0 && a <= state.ArmyCount && size_t(a) < state.ArmyTable.size()) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    // x and y go by reference, so the conversion reads what Project has just written to them.
    return ToVirtual(Project(army.Position[0], army.Position[1], army.Position[2], x, y), x, y);
  }
  if (kind == "building" && a >= 1 && a <= state.BuildingCount && size_t(a) < map.MapBuildings.size()) {
    const TMapBuilding& building = map.MapBuildings[size_t(a)];
    return ToVirtual(Project(building.X, building.Y, building.Z, x, y), x, y);
  }
  if (kind == "ground" && (words >> b)) {
    // The two numbers are X and Z; the height comes from the landscape at that spot.
    const TVec3 point = SetXYpointToLandscape(map, TVec3{float(a), 0, float(b)}, true);
    return ToVirtual(Project(point.x, point.y, point.z, x, y), x, y);
  }
  return false;
}

// The window's widgets stand on the virtual screen.
// The scroll's rolled ends stand 3 pixels out on either side: it keeps them on the screen.
int32_t MiniMapScroll_X() { return (GuiWidth > 0 ? GuiWidth : ScreenWidth) - kScrollWidth - 6; }
int32_t MiniMapScroll_Y() { return 0; }

void MiniMapScroll_Open() {
  // Without a minimap to draw the scroll would stand open and empty: it stays away until there is one.
  const uint8_t shown = MapOverlayHooks.DrawMinimap ? 1 : 0;
  // Remembers whether a minimap hook existed at this call. Map_DrawOverlay compares it with the
  // hook each frame and calls here again when they differ.
  Scroll.Present = shown != 0;
  for (TGUI_Object* widget :
       {Scroll.Top.get(), Scroll.Paper.get(), Scroll.Bottom.get(),
        static_cast<TGUI_Object*>(Scroll.Title.get()), static_cast<TGUI_Object*>(Scroll.Box.get())})
    if (widget != nullptr) widget->Visible = widget->Shown = shown;
  if (Scroll.Box) Scroll.Box->Input = shown;
}

// Hides the paper and the lower roll but leaves the top, title and box, so the player can still
// open the scroll again.
void MiniMapScroll_Close() {
  for (TGUI_Object* widget : {Scroll.Paper.get(), Scroll.Bottom.get()})
    if (widget != nullptr) widget->Visible = widget->Shown = 0;
}

// Follows the box's state and does not flip it, so IsChecked must already hold the new value when
// this runs.
void MiniMapScroll_Toggle() {
  if (Scroll.Box && Scroll.Box->IsChecked != 0)
    MiniMapScroll_Open();
  else
    MiniMapScroll_Close();
}

void MapOverlay_Create(TGUI_GraphicWindow& window) {
  // Set first, because BuildScroll at the end loads its pictures through this pointer.
  OverlayWindow = &window;
  for (size_t i = 0; i < MapPlateSprites.size(); ++i) {
    MapPlateSprites[i] = window.LoadImageSprite(
        InterfaceFile("Windows\\Map\\Over_Title_" + std::to_string(i + 1) + ".DDS"), 1, -1);
    // Moves the picture left by half its width, so that drawing at an anchor's x centres the plate
    // there.
    if (T3D_Sprite* plate = Render() != nullptr ? Render()->Sprite_Get(MapPlateSprites[i]) : nullptr)
      plate->MoveTo(-plate->Width / 2, 0);
  }
  MapDialSprite = window.FindSprite("s_time");
  if (MapDialSprite < 0) MapDialSprite = window.FindSprite("s_Time");
  // The dial's own widget is hidden because DrawDial draws the turned sprite itself, at the
  // position held in the window's s_Time.X and s_Time.Y.
  window.SetVariableInt("s_Time.Visible", 0, true);
  window.Layout();
  MapQuestSprite = window.LoadImageSprite(InterfaceFile("Common\\Quest.DDS"), 1, -1);
  if (TGUI_Object* panel = window.FindObject("s_Panel_resource")) panel->OnEnter = ShowResourceHint;
  for (const char* name : {"c_Gold", "c_Income", "c_Castles", "c_Units", "c_Units2"})
    if (TGUI_Object* label = window.FindObject(name)) label->OnEnter = ShowResourceHint;
  if (TGUI_Object* panel = window.FindObject("s_TimePanel")) panel->OnEnter = panel->OnMove = ShowTimeHint;
  BuildScroll(window);
}

// The widgets leave the window while both still exist; resetting Scroll then destroys them. The
// clock is forgotten too, so a later window gets both labels written at its first update.
void MapOverlay_Free() {
  for (TGUI_Object* widget :
       {Scroll.Top.get(), Scroll.Paper.get(), Scroll.Bottom.get(),
        static_cast<TGUI_Object*>(Scroll.Title.get()), static_cast<TGUI_Object*>(Scroll.Box.get())})
    if (widget != nullptr && OverlayWindow != nullptr) OverlayWindow->RemoveObject(widget);
  Scroll = TMiniMapScroll{};
  OverlayWindow = nullptr;
  MapNamePlates.clear();
  MapPlateSprites.fill(-1);
  MapDialSprite = MapQuestSprite = -1;
  Map_ForgetClock();
}

// Fades alpha within w pixels of the left and right edges and h of the top and bottom, using the
// smaller factor. With alpha 150, w 20 and x 10 the factor is 0.5 and the result 75. A halve of 1
// divides the result by two. Points beyond an edge give a negative factor, clamped to 0.
int32_t Map_EdgeAlpha(int32_t halve, int32_t alpha, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto factor = [](int32_t v, int32_t edge, int32_t size) {
    if (edge <= 0) return 1.0;
    if (v > size - edge) return 1.0 - double(v + edge - size) / edge;
    if (v < edge) return double(v) / edge;
    return 1.0;
  };
  const double f = std::min(factor(x, w, ScreenWidth), factor(y, h, ScreenHeight));
  return int32_t(std::clamp<long>(std::lrint(alpha * f / (halve + 1)), 0, 255));
}

// Limits are inclusive: a text 92 wide takes sprite 0, 93 takes sprite 1, and anything over 176
// takes sprite 3.
int32_t Map_PlateKind(int32_t width) {
  for (size_t i = 0; i < kPlateLimits.size(); ++i)
    if (width <= kPlateLimits[i]) return int32_t(i);
  return 3;
}

// Steps of 28 are a banner of 24 plus a gap of 4, and the last gap is left out of the width being
// centred. Three banners span 80, so they start at -40, -12 and 16; a single one starts at -12.
// Zero gives an empty list.
std::vector<int32_t> Map_PlateBannerOffsets(int32_t count) {
  std::vector<int32_t> offsets;
  for (int32_t k = 0; k < count; ++k) offsets.push_back(28 * k - (28 * count - 4) / 2);
  return offsets;
}

// Sorts indexes, not the plates, so the caller's order survives. With plates of one X at Y 100, 95
// and 80, the first stays, the second goes to 70, and the third is lifted to 70 by the first and
// then to 40 by the second.
void Map_SeparatePlates(std::vector<TPlatePlace>& places) {
  std::vector<size_t> order(places.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a].Y > places[b].Y; });
  std::vector<size_t> placed;
  for (size_t i : order) {
    TPlatePlace& plate = places[i];
    // Each lift clears one plate and may meet the next; every lift goes up, so this ends.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t j : placed) {
        const TPlatePlace& other = places[j];
        // Compares doubled distances, so that odd widths lose nothing to halving. Plates that just
        // touch do not count as overlapping, here or in the test of Y below, so a lifted plate is
        // clear of the one that lifted it.
        const bool across = std::abs(plate.X - other.X) * 2 < plate.Width + other.Width;
        if (across && plate.Y > other.Y - MapPlateHeight && plate.Y < other.Y + MapPlateHeight) {
          plate.Y = other.Y - MapPlateHeight;
          moved = true;
        }
      }
    }
    placed.push_back(i);
  }
}

bool Map_SetDayDial() {
  T3D_Sprite* dial = Render() != nullptr ? Render()->Sprite_Get(MapDialSprite) : nullptr;
  if (dial == nullptr || OverlayWindow == nullptr) return false;
  // The angle is absolute, so the quad is built afresh before turning; otherwise each frame's
  // angle would add to the last.
  dial->Clear();
  dial->AddQuad(255, kDialSize, kDialSize, 0, 0, 0, 0, 1, 1);
  dial->Rotate(kDialSize / 2.0f, kDialSize / 2.0f, float(Map_DialAngle(State().GameClock)));
  return true;
}

// A day is 1440 minutes of 10000 clock units, or 14,400,000. Divided by 720 that is 20000, which
// makes two pi; clock 0 gives pi.
double Map_DialAngle(int64_t gameClock) {
  return (double(gameClock) / 720.0 + 10000.0) * std::numbers::pi / 10000.0;
}

std::u16string Map_ClockTimeText(int64_t gameClock) {
  const int64_t minutes = std::llrint(double(gameClock) / 10000.0);
  // The second modulo brings negative clocks into the day: minute -10 becomes 1430, shown as
  // 23:50. A clock of 4,250,000 is minute 425, shown as 7:05.
  const int64_t ofDay = ((minutes % 1440) + 1440) % 1440;
  const int64_t m = ofDay % 60;
  return Number((ofDay / 60) % 24) + u":" + (m < 10 ? u"0" : u"") + Number(m);
}

std::u16string Map_DateText(int64_t gameClock, int32_t startMinute) {
  const int64_t minutes = std::llrint(double(gameClock) / 10000.0);
  // Both parts are cut to whole days before they are added, just as in Map_UpdateClock, so the
  // label is rewritten when this text changes. Months have 30 days: day 45 gives 16 and the second
  // month name. Days before zero count as day 0.
  const int64_t day = std::max<int64_t>(0, minutes / 1440 + startMinute / 1440);
  return Number(day % 30 + 1) + u" " + MonthNames[size_t((day / 30) % 12)];
}

std::u16string Map_TimeText() { return Map_ClockTimeText(State().GameClock); }

// Gives the clock time, or the text for one of eight names of three hours each. At 7:05 the hour
// is 7, and 7 / 3 picks entry 2, "Prime".
void Map_HourName(bool asName, std::u16string& text) {
  text = Map_TimeText();
  if (!asName) return;
  static constexpr std::array<const char*, 8> kHours = {"Matins", "Lauds", "Prime",   "Terce",
                                                        "Sext",   "None",  "Vespers", "Compline"};
  const int64_t minutes = std::llrint(double(State().GameClock) / 10000.0);
  const int64_t hour = ((minutes % 1440 + 1440) % 1440) / 60;
  text = TextOf(kHours[size_t(hour / 3)]);
}

void Map_ForgetClock() { LastMinute = LastDay = -1; }

void Map_UpdateClock() {
  const int64_t clock = State().GameClock;
  const int64_t minutes = std::llrint(double(clock) / 10000.0);
  const int32_t ofDay = int32_t(((minutes % 1440) + 1440) % 1440);
  const int32_t day = int32_t(minutes / 1440 + State().GameStartMinute / 1440);
  // Leaves before the last minute and day are stored, so a window that arrives later still gets
  // its labels.
  if (OverlayWindow == nullptr) return;
  if (ofDay != LastMinute) {
    LastMinute = ofDay;
    Window_SetLabelText(*OverlayWindow, "c_Time", Map_ClockTimeText(clock));
  }
  if (day != LastDay) {
    LastDay = day;
    Window_SetLabelText(*OverlayWindow, "c_Date", Map_DateText(clock, State().GameStartMinute));
  }
}

std::u16string Map_UnitsText() {
  if (!HeroPresent()) return u"0/0";
  const TGameArmy& hero = State().ArmyTable[size_t(HeroArmy)];
  return Number(hero.UnitCount) + u"/" + Number(hero.RecruitLimit);
}

void Map_PlaceTopBar() {
  if (OverlayWindow == nullptr) return;
  TGUI_GraphicWindow& window = *OverlayWindow;
  TGUI_Object* gold = window.FindObject("c_Gold");
  // Gold returns to its layout position first, because the loop below copies its Y to the other
  // labels.
  if (gold != nullptr) gold->X = window.GetVariable("c_Gold.X"), gold->Y = window.GetVariable("c_Gold.Y");
  for (const char* name : {"c_Gold", "c_Income", "c_Castles", "c_Units", "c_Units2"})
    if (TGUI_Object* label = window.FindObject(name)) {
      if (gold != nullptr) label->Y = gold->Y;
      label->Visible = label->Shown = label->Input = 1;
    }
  for (const char* name : {"c_Time", "c_Date"})
    if (TGUI_Object* label = window.FindObject(name)) label->Visible = label->Shown = label->Input = 0;
}

void Map_FillTopBar(TGUI_GraphicWindow& window) {
  if (!HeroPresent()) return;
  const TGameArmy& hero = State().ArmyTable[size_t(HeroArmy)];
  Window_SetLabelText(window, "c_Gold", Number(hero.Gold));
  // A plus is added for a gain; a loss brings its own minus, and zero stands bare.
  Window_SetLabelText(window, "c_Income", (hero.DailyIncome > 0 ? u"+" : u"") + Number(hero.DailyIncome));
  Window_SetLabelText(window, "c_Castles", Number(hero.OwnedCastles));
  Window_SetLabelText(window, "c_Units", Map_UnitsText());
  // Widened before the addition, so the sum cannot overflow 32 bits.
  Window_SetLabelText(window, "c_Units2", Number(int64_t(hero.LivingMercenaries) + hero.LivingElite));
}

void Map_UpdateTopBar() {
  if (!HeroPresent()) return;
  // The screens opened over the map (building, camp) show the same bar in their own layouts.
  for (TGUI_Window* open : GUI_Windows)
    if (auto* window = dynamic_cast<TGUI_GraphicWindow*>(open); window != nullptr && window != OverlayWindow)
      Map_FillTopBar(*window);
  if (OverlayWindow == nullptr) return;
  Map_FillTopBar(*OverlayWindow);
  Map_PlaceTopBar();
}

void Map_BuildNamePlates() {
  TCampaignState& state = State();
  const TMapState& map = Map_Session().Map;
  T3D_Render* render = Render();
  const int32_t count = std::max(0, state.BuildingCount);
  // Grows but does not shrink, so existing entries keep their text sprites for reuse by the next
  // build.
  if (MapNamePlates.size() < size_t(count) + 1) MapNamePlates.resize(size_t(count) + 1);
  T3D_Font* font = render != nullptr ? render->Font_Get(SupportRender().Fonts.Candara[font17]) : nullptr;
  for (int32_t b = 1; b <= count; ++b) {
    TMapNamePlate& plate = MapNamePlates[size_t(b)];
    const std::u16string name = size_t(b) < map.BuildingTexts.size()
                                    ? Text_CutAtHash(Narrow_ToWide(map.BuildingTexts[size_t(b)].Name))
                                    : std::u16string();
    plate.Armies.clear();
    // Cleared before the checks, so a building that lost its name, or a build without a font,
    // leaves no old plate on the map.
    plate.Width = 0;
    if (name.empty()) continue;
    plate.Height = MapOverlayHooks.BuildingHeight ? MapOverlayHooks.BuildingHeight(b) : MapPlateDefaultHeight;
    if (font != nullptr) {
      // A sprite is created just when the stored one cannot be found; otherwise the new text is
      // built into the old one.
      if (render->Sprite_Get(plate.TextSprite) == nullptr) plate.TextSprite = render->Sprite_Create(0, 0, 0);
      font->BuildTextW(name, plate.TextSprite, kPlateTextColor, 0);
      if (const T3D_Sprite* text = render->Sprite_Get(plate.TextSprite))
        plate.Width = int32_t(std::lrint(text->Width));
    }
    plate.PlateSprite = MapPlateSprites[size_t(Map_PlateKind(plate.Width))];
  }
  // Runs after the plates are reset, as their army lists were emptied above. DrawPlates can drop
  // an army from a list but does not add one, so armies that entered a building are picked up
  // here.
  for (int32_t a = 0; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.Alive == 0 || army.Building <= 0 || army.Building > count || army.CoatOfArms < 0 ||
        size_t(army.CoatOfArms) >= Map_Session().Rules.CoatSprites.size())
      continue;
    std::vector<int32_t>& armies = MapNamePlates[size_t(army.Building)].Armies;
    if (std::find(armies.begin(), armies.end(), a) == armies.end()) armies.push_back(a);
  }
}

// Draws back to front: banners, plates and dial first, then the window's widgets, then the minimap
// on the scroll's paper, with notices and scripted effects last. With no armies loaded nothing is
// drawn, the saving indicator included.
void Map_DrawOverlay(const char* /*sceneName*/) {
  if (Map_Session().State.ArmyTable.empty()) return;
  DrawBanners();
  DrawPlates();
  DrawDial();
  // The minimap may come after the window was built: the scroll follows it in.
  if (Scroll.Box && Scroll.Present != bool(MapOverlayHooks.DrawMinimap)) {
    // Opening shows all the pieces, so a scroll the player had rolled up is closed again straight
    // after.
    MiniMapScroll_Open();
    if (Scroll.Box->IsChecked == 0) MiniMapScroll_Close();
  }
  // Each frame the window draws into the layer the map pipe lays over the map, whichever screen
  // moved it while it lay under them.
  if (OverlayWindow != nullptr) {
    OverlayWindow->Layer = GuiScene;
    OverlayWindow->Draw();
  }
  if (Scroll.Box && Scroll.Box->IsChecked != 0 && MapOverlayHooks.DrawMinimap) MapOverlayHooks.DrawMinimap();
  DrawQuestNotice();
  DrawSaving();
  MapCommand_DrawEffects();
}
