/*
 * Opens pop-ups that describe a personage, a building or an army, and works out the garrison,
 * relation, service icons and income they display. A Create function builds each window once with
 * its labels and panels; a Show function fills it for one subject and centres it on a point; the
 * window procedure then draws each active frame and hides the window when the pointer leaves it or
 * the right button is released. Show does nothing before Create has made the window. The building
 * and army windows share their layout and message handling, and all three take their data through
 * Game().
 */
#include "game/Widgets/InfoPopups.h"

#include <algorithm>

#include "battle/BattleSides.h"
#include "campaign/Buildings.h"
#include "campaign/CampaignState.h"
#include "campaign/Economy.h"
#include "campaign/Hiring.h"
#include "campaign/Relations.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Coats.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

namespace {
// Services of a scenario building: castle, garrison, recruiting, trade, village, port, altar, ruin.
constexpr size_t kGarrison = 1, kHiring = 2, kTrade = 3, kVillage = 4, kRuin = 7;

bool InTable(const TCampaignState& state, int32_t army) {
  return army >= 0 && size_t(army) < state.ArmyTable.size();
}

// Only positive cells count as units; a formation of zeros or negative values is treated as empty.
bool HoldsUnit(const TGameArmy& army) {
  for (const auto& row : army.Formation)
    for (int32_t cell : row)
      if (cell > 0) return true;
  return false;
}
}  // namespace

void Info_PopupPosition(int32_t x, int32_t y, int32_t w, int32_t h, int32_t screenW, int32_t screenH,
                        int32_t& left, int32_t& top) {
  // Centres the window on the point, then clamps it to the screen. With a width of 300 on a 1024
  // screen, x = 50 gives -100 and so 0, while x = 1000 gives 850 and so 724. The clamp to 0 is
  // applied last, so a window larger than the screen keeps its left and top edges visible.
  left = std::max(0, std::min(x - w / 2, screenW - w));
  top = std::max(0, std::min(y - h / 2, screenH - h));
}

// Picks the army whose units the building pop-up lists. A garrison with units wins; otherwise the
// living armies inside the building are searched, and the first one hostile to army 0 is returned
// at once. Failing that it is the last army found, so with friendly armies 2 and 5 inside the
// result is 5. With nobody inside, the empty garrison is returned; -1 means the building or its
// garrison index is not valid.
int32_t Info_BuildingArmy(const TCampaignState& state, int32_t building) {
  if (building < 1 || building > state.BuildingCount) return -1;
  const int32_t garrison = Target_Index(state, building);
  if (!InTable(state, garrison)) return -1;
  if (HoldsUnit(state.ArmyTable[size_t(garrison)])) return garrison;
  int32_t last = -1;
  for (int32_t a = 0; a <= state.ArmyCount && InTable(state, a); ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.Alive == 0 || army.Building != building) continue;
    // Army 0 is left out of the test because the relation is measured from army 0 itself; it can
    // still be chosen as the last army found.
    if (a != 0 && Relation_Get(state, 0, a, 0) < 0) return a;
    last = a;
  }
  return last >= 0 ? last : garrison;
}

// Ownership by army 0 is tested before any relation is read. Otherwise the building is passed to
// Relation_Get as a negative number, and the result is split by sign: below 0 hostile, exactly 0
// neutral, above 0 friendly.
TInfoRelation Info_BuildingRelation(const TCampaignState& state, int32_t building) {
  if (building >= 1 && size_t(building) < state.BuildingStateTable.size() &&
      state.BuildingStateTable[size_t(building)].OwnerArmy == 0)
    return irOwn;
  const int32_t relation = Relation_Get(state, 0, -building, 1);
  if (relation < 0) return irHostile;
  return relation < 1 ? irNeutral : irFriendly;
}

// There are just two outcomes here: a relation of 0 counts as friendly for an army, while for a
// building it counts as neutral.
TInfoRelation Info_ArmyRelation(const TCampaignState& state, int32_t army) {
  return Relation_Get(state, 0, army, 0) < 0 ? irHostile : irFriendly;
}

std::string_view Info_RelationKey(TInfoRelation relation) {
  switch (relation) {
    case irOwn:
      return "InfoRelationship_Own";
    case irHostile:
      return "InfoRelationship_Hostile";
    case irNeutral:
      return "InfoRelationship_Neutral";
    default:
      return "InfoRelationship_Friendly";
  }
}

int32_t Info_RelationColor(TInfoRelation relation) {
  switch (relation) {
    case irOwn:
      return int32_t(0xFF007F00u);
    case irHostile:
      return int32_t(0xFFFF1414u);
    case irNeutral:
      return int32_t(0xFF7F3FF0u);
    default:
      return int32_t(0xFF3F5FFFu);
  }
}

// Villages and ruins hide the garrison section even when their garrison service is set.
bool Info_GarrisonShown(const TMapBuilding& building) {
  return building.Services[kGarrison] != 0 && building.Services[kVillage] == 0 &&
         building.Services[kRuin] == 0;
}

// An icon generally needs both the scenario's service and its present state in the campaign;
// income depends on the scenario alone. A building number outside either table gives no icons.
// Hiring also needs at least one offered slot and one hire slot, which are counted only when the
// service exists and is open.
std::array<bool, InfoIconCount> Info_ServiceIcons(TGameSession& session, int32_t building) {
  std::array<bool, InfoIconCount> shown{};
  const TCampaignState& state = session.State;
  if (building < 1 || size_t(building) >= session.Map.MapBuildings.size() ||
      size_t(building) >= state.BuildingStateTable.size())
    return shown;
  const TMapBuilding& scenario = session.Map.MapBuildings[size_t(building)];
  const TGameBuilding& runtime = state.BuildingStateTable[size_t(building)];
  shown[InfoIconHealing] = scenario.Healing != 0 && runtime.HealingOffered != 0;
  shown[InfoIconHiring] = scenario.Services[kHiring] != 0 && runtime.HiringOpen != 0 &&
                          Building_CountOfferedSlots(session.Campaign, building, false) > 0 &&
                          Building_CountHireSlots(session.Units, building, 0) > 0;
  shown[InfoIconTrade] = scenario.Services[kTrade] != 0 && runtime.TradeOpen != 0 && runtime.Reserved282 == 0;
  shown[InfoIconIncome] = scenario.GoldIncome != 0;
  return shown;
}

// Fills the number in for every "[#]" and treats "<>" as the start of the part about the payee.
// "Income [#].<> Paid to" with 50 and payee Keep gives "Income 50. Paid to Keep"; without a payee
// it gives "Income 50.".
std::u16string Info_IncomeHintText(std::u16string_view text, int32_t income, bool paysInto,
                                   std::u16string_view payeeName) {
  std::u16string result(text);
  const std::string digits = std::to_string(income);
  const std::u16string number(digits.begin(), digits.end());
  // The search resumes behind the inserted digits, so the loop moves forward and ends.
  for (size_t at = result.find(u"[#]"); at != std::u16string::npos;
       at = result.find(u"[#]", at + number.size()))
    result.replace(at, 3, number);
  const size_t mark = result.find(u"<>");
  if (paysInto) {
    if (mark != std::u16string::npos) result.erase(mark, 2);
    result += u' ';
    result += payeeName;
  } else if (mark != std::u16string::npos) {
    // Removes at most 100 characters counted from the marker, the marker included; a shorter rest
    // is removed whole.
    result.erase(mark, 100);
  }
  return result;
}

// ---- The windows ------------------------------------------------------------------------------

std::unique_ptr<TInfoPersonage> InfoPersonage;
std::unique_ptr<TInfoBuilding> InfoBuilding;
std::unique_ptr<TInfoArmy> InfoArmy;
// May be left empty; it is called when a building or army pop-up is hidden, not for the personage
// window.
std::function<void()> InfoPopups_MapResume;
TGameSession* InfoPopups_Session = nullptr;

namespace {

// A session set in InfoPopups_Session takes the place of the global one. It is a plain pointer, so
// whoever sets it has to keep the session alive while a pop-up can be drawn.
TGameSession& Game() { return InfoPopups_Session ? *InfoPopups_Session : GameSession(); }

constexpr int32_t kBlack = int32_t(0xFF000000u);
// The personage pop-up's item slots: position in the window, kind and the equipment place shown
// (0 none).
struct TInfoSlotPlace {
  int32_t X, Y;
  uint8_t Kind;
  int32_t Place;
};
// Place counts from 1, so place 5 reads Equipment[4]. The entry with place 0 belongs to a slot
// that is hidden on every Show. The order must match Slots, since both are walked with the same
// index.
constexpr std::array<TInfoSlotPlace, InfoPersonageSlots> kSlotPlaces = {{
    {482, 46, ikPopupSmall, 5},
    {482, 87, ikPopupSmall, 6},
    {622, 46, ikPopupSmall, 7},
    {622, 87, ikPopupSmall, 8},
    {603, 129, ikPopupLarge, 2},
    {479, 129, ikPopupLarge, 1},
    {541, 26, ikPopupLarge, 3},
    {541, 108, ikPopupLarge, 4},
    {496, 196, ikPopupSmall, 9},
    {608, 196, ikPopupSmall, 10},
    {1, 1, ikPopupSmall, 0},
    {541, 243, ikPopupLarge, 12},
    {479, 243, ikPopupLarge, 13},
    {603, 243, ikPopupLarge, 14},
}};
struct TInfoIconPlace {
  const char* Picture;
  int32_t X;
  const char* Hint;
};
// The order has to match the InfoIcon indexes: Info_ServiceIcons fills its result by those
// indexes, and the icons here are shown and given hints by position.
constexpr std::array<TInfoIconPlace, InfoIconCount> kIcons = {{
    {"info_icons_03", 160, "BuildingCure"},
    {"info_icons_02", 220, "BuildingHiring"},
    {"info_icons_01", 280, "BuildingTrade"},
    {"info_icons_05", 340, "BuildingIncome"},
}};
constexpr int32_t kIconY = 245, kIconSide = 43;
constexpr int32_t kBottomY = 340;

std::string InfoFolder() { return GameData().Folders.WindowsFolder + "Info\\"; }

int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

// A missing renderer or sprite gives 0 by 0, so a window whose picture failed to load ends up
// without that picture's size.
void SpriteSize(T3D_Render* render, int32_t slot, int32_t& width, int32_t& height) {
  width = height = 0;
  if (const T3D_Sprite* sprite = render ? render->Sprite_Get(slot) : nullptr)
    width = int32_t(sprite->Width), height = int32_t(sprite->Height);
}

std::unique_ptr<TGUI_GraphicWindow> MakeWindow(const std::string& name, TGUI_WindowProc proc) {
  T3D_Render* render = SupportRender().Render.get();
  auto window = std::make_unique<TGUI_GraphicWindow>(render, name);
  window->Layer = GuiScene;
  window->WindowProc = std::move(proc);
  const TDataFolders& folders = GameData().Folders;
  // No layout: the description gives the sprites their shaders only.
  window->LoadFromBuffer("[" + name + "]\r\nDefaultVertexShader = Shaders\\Sprite_VS.bin\r\n" +
                             "DefaultPixelShader = Shaders\\Sprite_PS.bin\r\n" + name + " : window\r\n",
                         folders.InterfaceFolder, "GUI", folders.InterfaceFolder + "Unknown.tga");
  return window;
}

// The window receives a plain pointer while the caller keeps ownership, so the returned label must
// stay alive as long as the window may draw or move it.
std::unique_ptr<TGUI_Label> MakeLabel(TGUI_GraphicWindow& window, const std::string& name, int32_t font,
                                      int32_t color) {
  auto label = std::make_unique<TGUI_Label>(window.Render);
  label->SetFont(font);
  label->SetColor(color);
  label->Align = 2;
  label->Input = 0;
  if (color == kBlack) label->SetBlending(2);  // black text: drawn over, not added
  window.AddObject(label.get(), name, 2);
  return label;
}

// The object under everything else, so that the pointer over any part of the window keeps it open.
std::unique_ptr<TGUI_Object> MakeCover(TGUI_GraphicWindow& window) {
  // Takes the window's size at this moment, so the size must be set before. If the height changes
  // later, the cover has to follow, as Info_ShowBuilding does.
  auto cover = std::make_unique<TGUI_Object>(window.Render);
  cover->Width = window.Width, cover->Height = window.Height;
  window.AddObject(cover.get(), "o_Cover", 2);
  return cover;
}

std::unique_ptr<TGUI_StringList> MakeDescription(TGUI_GraphicWindow& window, int32_t height) {
  auto list = std::make_unique<TGUI_StringList>(window.Render, 64);
  // The 100 pixels left out become a margin of 50 on each side, because FillDescription places the
  // list 50 pixels from the window's left edge.
  list->Width = window.Width - 100;
  list->SetHeight(height);
  list->Input = 0;
  list->Blending = 2;
  window.AddObject(list.get(), "l_Description", 2);
  return list;
}

// Moves the window and everything on it to (left, top).
void MoveWindow(TGUI_Window& window, int32_t left, int32_t top) {
  // Objects hold screen positions, so they are shifted by the same distance as the window. Moving
  // from (0, 0) to (300, 200) takes a label at (150, 6) to (450, 206). Anything not in the
  // window's object list must be placed separately afterwards.
  const int32_t dx = left - window.X, dy = top - window.Y;
  for (TGUI_Object* object : window.Objects)
    if (object) object->X += dx, object->Y += dy;
  window.X = left, window.Y = top;
}

// Centres the window on (x, y) within the screen and moves it to the layer of the named scene.
void OpenAt(TGUI_Window& window, const std::string& scene, int32_t x, int32_t y) {
  // An unknown scene name leaves the window on the layer it already has.
  if (T3D_Scene* found = window.Render ? window.Render->Scene_Find(scene) : nullptr)
    window.Layer = found->Index;
  int32_t left = 0, top = 0;
  // Uses the window's current size, so a caller that changes the height must do so before opening.
  Info_PopupPosition(x, y, window.Width, window.Height, GuiWidth, GuiHeight, left, top);
  MoveWindow(window, left, top);
  window.SetState(GUI_WND_SHOW);
  BetaLog_GuiEvent(window.Name, GUI_WND_SHOW);
}

void DrawAt(const TGUI_Window& window, int32_t sprite, int32_t x, int32_t y) {
  if (window.Render && sprite >= 0) window.Render->Scene_DrawSprite(window.Layer, sprite, x, y, -1);
}

// Hints and console come after the window's own drawing so that they lie over it, and the scene is
// rendered last, once everything for the frame has been handed to it.
void FinishFrame(TGUI_Window& window) {
  Hints_DrawAll();
  Console_Draw();
  if (window.Render)
    if (T3D_Scene* scene = window.Render->Scene_Get(window.Layer)) scene->Render(true);
}

// The scenario text of a map item, cut at "#".
std::u16string ItemText(const std::vector<TTextInfo>& texts, int32_t index, bool description) {
  // An index outside the table gives an empty text instead of reading past its end. Just the name
  // is cut; the description is returned whole.
  if (index < 0 || size_t(index) >= texts.size()) return {};
  const TTextInfo& text = texts[size_t(index)];
  return description ? Narrow_ToWide(text.Description) : Text_CutAtHash(Narrow_ToWide(text.Name));
}

// The description word-wrapped, black, centred in a band of the given height.
void FillDescription(TGUI_StringList& list, const std::u16string& text, int32_t band, int32_t left,
                     int32_t top) {
  list.Clear();
  const int32_t font = Font(font15);
  list.SetLineSpacing(font, 0.85f);
  if (!text.empty()) list.AddText(text, font, -1, 2, kBlack, -1000);
  list.X = left + 50;
  // The height is measured after the text was added with its line spacing. In a band of 130 a text
  // 50 high starts 40 pixels down, at top + 154; one taller than the band starts at top + 114 and
  // runs past its end.
  list.Y = top + 114 + std::max(0, (band - list.TextHeight()) / 2);
}

void SetRelation(TGUI_Label& label, TInfoRelation relation) {
  label.SetColor(Info_RelationColor(relation));
  label.SetText(Description_Text("Texts", Info_RelationKey(relation)));
}

// A coat number of 0 means none, and nothing is looked up or drawn.
void DrawCoat(const TGUI_Window& window, int32_t coat, const char* owner, int32_t number) {
  if (coat != 0)
    DrawAt(window, Coat_Sprite(Game().Rules.CoatSprites, coat, TCoatSize::Large, owner, number),
           window.X + 220, window.Y + 60);
}

// The two halves, the title, relation and caption labels and the description list; the caption
// names the army section.
void CreateMapPopup(TInfoMapPopup& info, const std::string& name, TGUI_WindowProc proc,
                    std::string_view caption, int32_t descriptionHeight) {
  info.Window = MakeWindow(name, std::move(proc));
  TGUI_GraphicWindow& window = *info.Window;
  info.Top = window.LoadImageSprite(InfoFolder() + "window_info_army_01.DDS", 1, -1);
  info.Bottom = window.LoadImageSprite(InfoFolder() + "window_info_army_02.DDS", 1, -1);
  int32_t ignored = 0;
  SpriteSize(window.Render, info.Top, info.TopWidth, info.TopHeight);
  SpriteSize(window.Render, info.Bottom, ignored, info.BottomHeight);
  // Must be settled before the description and the cover are made, since both take their size from
  // the window.
  window.Width = info.TopWidth, window.Height = info.TopHeight + info.BottomHeight;
  const int32_t titleX = window.Width / 2, titleY = 6;
  info.Title = MakeLabel(window, "c_Title", Font(font25), kBlack);
  // The labels are centred on their X, so half the window's width puts them in the middle.
  info.Title->X = titleX, info.Title->Y = titleY, info.Title->WidthLimit = 280;
  info.Relation = MakeLabel(window, "c_Relation", Font(font17), -1);
  info.Relation->X = titleX, info.Relation->Y = titleY + 24;
  info.Caption = MakeLabel(window, "c_Caption", Font(font19), kBlack);
  info.Caption->X = titleX, info.Caption->Y = titleY + 320;
  info.Caption->SetText(Description_Text("Texts", caption));
  info.Description = MakeDescription(window, descriptionHeight);
}

// The map pop-ups' message procedure around the active frame's drawing.
void MapPopupProc(int32_t code, TGUI_Window& window, const std::function<void()>& drawActive) {
  // Both map pop-ups send their messages through here. Showing sets the cursor and plays a sound;
  // hiding lets the map resume; an active frame runs the caller's drawing and then the common end
  // of the frame.
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      DragDrop_Sound(isWindowMAppear);
      break;
    case GUI_WND_HIDE:
      if (InfoPopups_MapResume) InfoPopups_MapResume();
      DragDrop_Sound(isWindowMDisappear);
      break;
    case GUI_WND_ACTIVE:
      drawActive();
      FinishFrame(window);
      // Tested after drawing, so the frame is complete before the window is hidden.
      if (Info_ShouldClose(window)) window.SetState(GUI_WND_HIDE);
      break;
    default:
      break;
  }
}

// Takes a window out of the global list before it is destroyed; otherwise the list would keep a
// pointer to freed memory.
void RemoveWindow(TGUI_GraphicWindow* window) {
  if (window == nullptr) return;
  GUI_Windows.erase(std::remove(GUI_Windows.begin(), GUI_Windows.end(), window), GUI_Windows.end());
}

}  // namespace

bool Info_ShouldClose(const TGUI_Window& window) {
  // The cover fills the window, so a negative Hover means that the pointer is outside it.
  return window.Hover < 0 || GUI_Keys[GUI_KEY_RIGHT].Released != 0;
}

// ---- Personage --------------------------------------------------------------------------------

void Info_CreatePersonageWindow() {
  InfoPersonage = std::make_unique<TInfoPersonage>();
  TInfoPersonage& info = *InfoPersonage;
  info.Window = MakeWindow("piw_Window", Info_PersonageWindowProc);
  TGUI_GraphicWindow& window = *info.Window;
  info.Background = window.LoadImageSprite(InfoFolder() + "window_info.DDS", 1, -1);
  info.Horse = window.LoadImageSprite(InfoFolder() + "window_info_horse.DDS", 1, -1);
  // The background picture sets the window's size, which the caption's position and the cover
  // depend on.
  SpriteSize(window.Render, info.Background, window.Width, window.Height);
  info.Caption = MakeLabel(window, "c_Caption", SupportRender().Fonts.ScreenRoles[6], -1);
  info.Caption->X = window.Width / 2, info.Caption->Y = 6;
  info.Portrait = std::make_unique<TGUI_Object>(window.Render);
  // The positions given here are offsets from a window at its starting place; MoveWindow carries
  // them along when the window opens.
  info.Portrait->X = 6, info.Portrait->Y = 7, info.Portrait->Width = info.Portrait->Height = 10;
  info.Portrait->Input = 0;
  window.AddObject(info.Portrait.get(), "o_Portrait", 2);
  info.Stats.Init(&window);
  info.Signs.Init(&window);
  for (size_t i = 0; i < kSlotPlaces.size(); ++i)
    info.Slots[i].Init(&window, nullptr, kSlotPlaces[i].X, kSlotPlaces[i].Y, kSlotPlaces[i].Kind);
  info.Cover = MakeCover(window);
}

void Info_ShowPersonage(TInfoPersonage& info, const std::string& scene, int32_t x, const TUnit& unit,
                        int32_t y) {
  if (!info.Window) return;
  TGUI_GraphicWindow& window = *info.Window;
  // Opens first, because everything placed below is computed from the window's final position.
  OpenAt(window, scene, x, y);
  // The rules are set again on every Show, ahead of the Fill calls, so that they match the session
  // in use.
  info.Stats.Rules = &Game().Rules;
  info.Signs.Rules = &Game().Rules;
  info.Stats.Fill(unit);
  info.Stats.Place(window.X + 200, window.Y - 7, 0);
  info.Signs.SetPos(window.X + 450, window.Y + 250);
  info.Signs.Fill(unit, 3, 0);
  info.Signs.Show();
  info.Portrait->Sprite = unit.PortraitSmall;
  info.Portrait->Visible = 1;
  info.Caption->SetText(Description_Text("Texts", "Tent_Skills"));
  for (size_t i = 0; i < info.Slots.size(); ++i) {
    TItemSlot& slot = info.Slots[i];
    const TInfoSlotPlace& place = kSlotPlaces[i];
    // Empties the slot first, so that an item of the previously shown unit does not remain where
    // this unit has none.
    slot.SetItem(0);
    slot.X = window.X + place.X, slot.Y = window.Y + place.Y;
    slot.Widget->X = slot.X, slot.Widget->Y = slot.Y;
    // Must be caught before the equipment is read, because place 0 would give index -1.
    if (place.Place == 0) {
      slot.Hide();
      continue;
    }
    const int32_t item = unit.Equipment[size_t(place.Place - 1)];
    if (item != 0) slot.SetItem(item);
    slot.SetPos(0, 0);
  }
}

// Handles the active message alone, so unlike the map pop-ups this window plays no sound and
// resumes no map. The slots are drawn after the window's objects and so lie over them.
void Info_PersonageWindowProc(int32_t code, TGUI_Window* window) {
  if (code != GUI_WND_ACTIVE || window == nullptr || !InfoPersonage) return;
  TInfoPersonage& info = *InfoPersonage;
  DrawAt(*window, info.Background, window->X, window->Y);
  if (info.Stats.Horse != 0) DrawAt(*window, info.Horse, window->X + 472, window->Y + 237);
  info.Stats.Draw();
  window->Draw();
  for (TItemSlot& slot : info.Slots) slot.Draw();
  FinishFrame(*window);
  // Hints and signs are put away before the window is hidden, as they belong to the unit being
  // shown.
  if (Info_ShouldClose(*window)) {
    info.Stats.HideHints();
    info.Signs.Hide();
    window->SetState(GUI_WND_HIDE);
  }
}

// ---- Building ---------------------------------------------------------------------------------

void Info_CreateBuildingWindow() {
  InfoBuilding = std::make_unique<TInfoBuilding>();
  TInfoBuilding& info = *InfoBuilding;
  // Comes first because the gold and hire level labels are placed from the title it creates.
  CreateMapPopup(info, "biw_Window", Info_BuildingWindowProc, "Build_Garrison", 150);
  TGUI_GraphicWindow& window = *info.Window;
  info.GoldPicture =
      window.LoadImageSprite(GameData().Folders.InterfaceFolder + "Common\\info_gold.DDS", 1, -1);
  info.CastlePicture = window.LoadImageSprite(InfoFolder() + "info_castle.DDS", 1, -1);
  const int32_t titleX = info.Title->X, titleY = info.Title->Y;
  info.Gold = MakeLabel(window, "c_Gold", Font(font19), kBlack);
  info.Gold->X = titleX - 80, info.Gold->Y = titleY + 70;
  info.HireLevel = MakeLabel(window, "c_HireLevel", Font(font19), kBlack);
  info.HireLevel->X = titleX + 85, info.HireLevel->Y = titleY + 70;

  for (size_t i = 0; i < kIcons.size(); ++i) {
    auto icon = std::make_unique<TGUI_Object>(window.Render);
    icon->Sprite = window.LoadImageSprite(InfoFolder() + kIcons[i].Picture + ".DDS", 1, -1);
    icon->X = kIcons[i].X, icon->Y = kIconY, icon->Width = icon->Height = kIconSide;
    icon->Tag = int32_t(i);
    info.IconHints[i] = Description_Text("Hints", kIcons[i].Hint);
    // The handler looks up InfoBuilding when the pointer enters, not when it is created, so it
    // uses the building shown at that time. The income is worked out then as well, and the stored
    // hint text stays unchanged for the next use.
    icon->OnEnter = [i](TGUI_Object* sender) {
      std::u16string text = InfoBuilding->IconHints[i];
      if (i == InfoIconIncome) {
        TGameSession& session = Game();
        const int32_t b = InfoBuilding->Building;
        // A positive TakenOverBy names the building that receives the income; 0 or less makes the
        // hint drop its payee part.
        const int32_t payee = size_t(b) < session.State.BuildingStateTable.size()
                                  ? session.State.BuildingStateTable[size_t(b)].TakenOverBy
                                  : 0;
        text = Info_IncomeHintText(text, Building_CalkIncome(session.Campaign, 0, b), payee > 0,
                                   ItemText(session.Map.BuildingTexts, payee, false));
      }
      Hint_ShowText(text, sender);
    };
    // Gives the names o_Icon1 to o_Icon4; the single character limits this scheme to nine icons.
    window.AddObject(icon.get(), std::string("o_Icon") + char('1' + i), 2);
    info.Icons[i] = std::move(icon);
  }
  info.Panel.Init(&window, PersIconInfo);
  info.Cover = MakeCover(window);
}

void Info_ShowBuilding(TInfoBuilding& info, const std::string& scene, int32_t x, int32_t building,
                       int32_t y) {
  if (!info.Window) return;
  TGUI_GraphicWindow& window = *info.Window;
  TGameSession& session = Game();
  // Either sign names the same building, so -7 and 7 both show building 7. An unknown number
  // returns before anything is changed or opened.
  const int32_t b = building < 0 ? -building : building;
  if (b < 1 || size_t(b) >= session.Map.MapBuildings.size()) return;
  info.Building = b;
  // Set before SetArmy, so that the panel looks the army up in the right session.
  info.Panel.Session = &session;
  info.Panel.SetArmy(Info_BuildingArmy(session.State, b));
  info.Title->SetText(ItemText(session.Map.BuildingTexts, b, false));

  info.GarrisonHidden = !Info_GarrisonShown(session.Map.MapBuildings[size_t(b)]);
  info.Panel.SetShown(!info.GarrisonHidden);
  info.Caption->Visible = info.GarrisonHidden ? 0 : 1;
  // Fixed before OpenAt, which centres by this height. Without a garrison section only the upper
  // half counts, and the cover shrinks with it; otherwise the pointer below the visible part would
  // still keep the window open.
  window.Height = info.TopHeight + (info.GarrisonHidden ? 0 : info.BottomHeight);
  info.Cover->Height = window.Height;

  OpenAt(window, scene, x, y);
  info.Panel.Place(window.X + 50, window.Y + 582, 40, -100);
  FillDescription(*info.Description, ItemText(session.Map.BuildingTexts, b, true), 130, window.X, window.Y);

  const auto shown = Info_ServiceIcons(session, b);
  // Input is switched along with Visible, so that a hidden icon does not react to the pointer and
  // show its hint.
  for (size_t i = 0; i < shown.size(); ++i) info.Icons[i]->Visible = info.Icons[i]->Input = shown[i] ? 1 : 0;
  SetRelation(*info.Relation, Info_BuildingRelation(session.State, b));

  const TGameBuilding& runtime = session.State.BuildingStateTable[size_t(b)];
  // With manual income the label shows what lies in the building's treasury, otherwise the
  // calculated income.
  const int32_t gold = session.Map.ScenarioHeader.ManualIncome ? runtime.Treasury
                                                               : Building_CalkIncome(session.Campaign, 0, b);
  const std::string goldText = std::to_string(gold);
  const std::string levelText = std::to_string(Building_HireLevelFor(session.Units, 0, b));
  info.Gold->SetText(std::u16string(goldText.begin(), goldText.end()));
  info.HireLevel->SetText(std::u16string(levelText.begin(), levelText.end()));
}

void Info_BuildingWindowProc(int32_t code, TGUI_Window* window) {
  if (window == nullptr || !InfoBuilding) return;
  TInfoBuilding& info = *InfoBuilding;
  MapPopupProc(code, *window, [&info, window] {
    DrawAt(*window, info.Top, window->X, window->Y);
    // The pictures are placed from their labels, which moved with the window, and drawn before
    // window->Draw so that the numbers appear on top.
    DrawAt(*window, info.GoldPicture, info.Gold->X - 65, info.Gold->Y - 2);
    DrawAt(*window, info.CastlePicture, info.HireLevel->X - 55, info.HireLevel->Y - 2);
    window->Draw();
    if (!info.GarrisonHidden) DrawAt(*window, info.Bottom, window->X, window->Y + kBottomY);
    info.Panel.Draw();
    TGameSession& session = Game();
    const int32_t b = info.Building;
    // Leaves only the drawing function; the hints, the console and the test for closing still run
    // in MapPopupProc.
    if (size_t(b) >= session.State.BuildingStateTable.size() || size_t(b) >= session.Map.MapBuildings.size())
      return;
    const auto kind = TBuildingKind(session.Map.MapBuildings[size_t(b)].BuildingType);
    // These four kinds show no coat of arms, even if the building's state holds one.
    if (kind != TBuildingKind::Ruin && kind != TBuildingKind::Cementry && kind != TBuildingKind::Altar &&
        kind != TBuildingKind::Cave)
      DrawCoat(*window, session.State.BuildingStateTable[size_t(b)].CoatOfArms, "building", b);
  });
}

// ---- Army -------------------------------------------------------------------------------------

void Info_CreateArmyWindow() {
  InfoArmy = std::make_unique<TInfoArmy>();
  TInfoArmy& info = *InfoArmy;
  CreateMapPopup(info, "aiw_Window", Info_ArmyWindowProc, "InfoArmy", 170);
  TGUI_GraphicWindow& window = *info.Window;
  info.Panel.Init(&window, PersIconInfo);
  info.Cover = MakeCover(window);
}

void Info_ShowArmy(TInfoArmy& info, const std::string& scene, int32_t x, int32_t army, int32_t y) {
  if (!info.Window) return;
  TGameSession& session = Game();
  // An army outside the table returns before the window opens and before its formation is touched.
  if (army < 0 || size_t(army) >= session.State.ArmyTable.size()) return;
  TGUI_GraphicWindow& window = *info.Window;
  info.Army = army;
  OpenAt(window, scene, x, y);
  // Showing the army puts its cells in order on the campaign itself.
  DecisionLog_Line("arrange", session.State.GameClock, army);
  // Runs before the panel is given the army, so the panel is bound to the cells in their new
  // order.
  Army_ArrangeFormation(session.State, army);
  info.Panel.Session = &session;
  info.Panel.SetArmy(army);
  info.Panel.SetShown(true);
  info.Panel.Place(window.X + 50, window.Y + 582, 40, -100);
  info.Title->SetText(ItemText(session.Map.ArmyTexts, army, false));
  FillDescription(*info.Description, ItemText(session.Map.ArmyTexts, army, true), 160, window.X, window.Y);
  SetRelation(*info.Relation, Info_ArmyRelation(session.State, army));
}

void Info_ArmyWindowProc(int32_t code, TGUI_Window* window) {
  if (window == nullptr || !InfoArmy) return;
  TInfoArmy& info = *InfoArmy;
  // Unlike the building pop-up, the lower half is drawn every time. The coat comes last, and only
  // if the army number still lies within the table.
  MapPopupProc(code, *window, [&info, window] {
    DrawAt(*window, info.Top, window->X, window->Y);
    window->Draw();
    DrawAt(*window, info.Bottom, window->X, window->Y + kBottomY);
    info.Panel.Draw();
    const auto& armies = Game().State.ArmyTable;
    if (size_t(info.Army) < armies.size())
      DrawCoat(*window, armies[size_t(info.Army)].CoatOfArms, "army", info.Army);
  });
}

// Panels, stats and signs are freed and the windows taken off the global list while the objects
// still exist; the resets come last. Each window is tested first, so the call also works when some
// were never created, or when it is repeated.
void Info_FreeWindows() {
  if (InfoPersonage) {
    InfoPersonage->Stats.Free();
    InfoPersonage->Signs.Free();
    RemoveWindow(InfoPersonage->Window.get());
  }
  if (InfoBuilding) {
    InfoBuilding->Panel.Free();
    RemoveWindow(InfoBuilding->Window.get());
  }
  if (InfoArmy) {
    InfoArmy->Panel.Free();
    RemoveWindow(InfoArmy->Window.get());
  }
  InfoPersonage.reset();
  InfoBuilding.reset();
  InfoArmy.reset();
}
