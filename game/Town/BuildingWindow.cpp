/*
 * Runs the window of a place the hero visits on the map: the camera flies to the building, the
 * window shows one folder at a time (encounters, hire, market, actions or garrison), and the
 * camera flies back. Building_CreateWindow builds the widgets once, Building_Open starts a visit,
 * and Building_WindowProc then routes the window's states through Shown, Opening, Active and
 * Closing to Hidden. Building_ShowFolder switches folders, and the widget handlers change the
 * campaign and refresh what is on show. The handlers share the Screen object and the Building_
 * globals. Item lists are working copies: StoreItems must write them back before Building_Folder
 * or Building_Current changes.
 */
#include "game/Town/BuildingWindow.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "campaign/ArmyMovement.h"
#include "campaign/EconomySupport.h"
#include "campaign/Hiring.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryScan.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "game/Camp/CampModel.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventMarkup.h"
#include "game/Events/EventWindow.h"
#include "game/Front/OptionsScreen.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Town/BuildingRules.h"
#include "game/Town/Hire.h"
#include "game/Town/Market.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/MapPipe.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VirtualKeys.h"

// Borrowed pointer, set by Building_CreateWindow and cleared by Building_FreeWindow. The helpers
// below test it, so a call made before the window exists does nothing.
TGUI_GraphicWindow* Building_Window = nullptr;
// The building being visited, 0 for none. Building_Close zeroes it before the flight back begins,
// so WindowOpen answers false while the window is still closing.
int32_t Building_Current = 0;
int32_t Building_Folder = FolderNone;
// Raised by the story event callbacks and consumed at the end of Active, after the frame is drawn.
// Building_Open clears both, so a request left from one visit cannot end the next.
bool Building_LeaveRequest = false, Building_CloseRequest = false;
// Holds the event picked in the encounter list with its sign turned, so event 12 is kept as -12; 0
// means that no talk is under way.
int32_t Building_TalkedEvent = 0;

namespace {

// Length of the camera flight in either direction. Opening and Closing divide the elapsed time by
// it: 250 ms after the start the camera is a quarter of the way.
constexpr int32_t FlightMs = 1000;
// States of this window's own, handed to SetState to keep Building_WindowProc in a flight until
// the flight itself moves on to the active or the hidden state.
constexpr int32_t StateOpening = 1, StateClosing = 2;
// Alpha is in the top byte, so these values exceed the signed range as literals; hence the
// unsigned suffix and the cast. Red marks an action's warning, black its ordinary text.
constexpr int32_t Black = int32_t(0xFF000000u), Red = int32_t(0xFFC01010u);
// Texts over the encounter entries' dark glass.
constexpr int32_t Parchment = int32_t(0xFFF0E2C0u);
// A hire row's count starts this far right of its portrait's left edge: past the 70-pixel picture.
constexpr int32_t HireCountGap = 72;
// The cost plate's place in a hire row.
constexpr int32_t HirePlateDx = 6, HirePlateDy = 95;

// One hire row's widgets over the window-free row of the hire folder.
struct THireRowWidgets {
  // Held by value and registered with the window, so Building_FreeWindow calls Free on it before
  // the screen object goes.
  TPersIcon Portrait;
  std::unique_ptr<TGUI_Button> Recruit;
  std::unique_ptr<TGUI_Label> Caption, Price, Count;
  // The six stats: icons and values, drawn over the row's slot picture.
  std::array<std::unique_ptr<TGUI_Label>, 6> Values;
  // Sprite numbers, -1 until FillHire picks them for the unit in the row.
  std::array<int32_t, 6> Icons{-1, -1, -1, -1, -1, -1};
  // The ability icons' pointer areas; their pictures are the row's.
  std::array<std::unique_ptr<TGUI_Object>, HireAbilitiesShown> Abilities;
};

// The market's personage panel: where each of the camp's 18 equipment slots stands on the panel
// ("s_EquipBack", 400 x 580). Hands, head and body on the left, horse, lance and the other hand on
// the right, the own items in small slots between them, belts and talismans in two rows below.
constexpr std::array<std::array<int32_t, 2>, TentSlotCount> kEquipmentAt = {{
    {24, 480},
    {118, 480},
    {212, 480},
    {306, 480},  // talismans
    {288, 244},
    {16, 244},  // left and right hand
    {16, 20},
    {16, 132},  // head and body
    {16, 372},
    {96, 372},
    {176, 372},
    {288, 372},  // belts, horse gear
    {288, 20},
    {288, 132},  // horse and lance
    {230, 267},
    {120, 267},
    {120, 43},
    {120, 155},  // own items of the hands, head and body
}};

// One action row: its title and instruction lines under the layout's button and cost label.
struct TActionWidgets {
  // Both pointers are borrowed from the layout, found by name. They stay null when the layout has
  // no such widget, so uses test them first; the two labels below are owned here.
  TGUI_Button* Button = nullptr;
  TGUI_Label* Cost = nullptr;
  std::unique_ptr<TGUI_Label> Title, Line;
};

// One encounter entry's widgets; the talk button takes the pointer, the rest is drawn over the frame.
struct TEncounterWidgets {
  std::unique_ptr<TGUI_Button> Talk;
  std::unique_ptr<TGUI_Label> Caption, Title;
  std::unique_ptr<TGUI_StringList> Text;
  // Sprite of the speaker, either a unit type's small portrait or a picture loaded by name.
  int32_t Picture = -1;
  // Distance in pixels from the top of the list's view to the top of this entry; negative once the
  // entry has been scrolled above the view.
  int32_t Offset = 0;
};

// The whole state of the window between Building_CreateWindow and Building_FreeWindow. Members are
// destroyed in reverse order, so OwnWindow stands first to outlive the widgets that were added to
// it.
struct TBuildingScreen {
  std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
  std::unique_ptr<TArmyPanel> Army, Garrison;
  TArmyDragPanel ArmyDrag, GarrisonDrag;
  std::unique_ptr<TInventoryList> ArmyItems, Goods;
  std::array<std::unique_ptr<TItemSlot>, TentSlotCount> Equipment;
  int32_t EquipFrame = -1, SmallEquipFrame = -1;
  THireFolder Hire;
  std::array<THireRowWidgets, HireRows> HireWidgets;
  // Portraits and ability hints keep pointers into this array, so a unit must stay in its place
  // while its row is shown.
  std::array<TUnit, HireRows + 1> HireUnits{};  // by slot number
  // Under the rows' own widgets: the wheel anywhere over the hire area scrolls the rows.
  std::unique_ptr<TGUI_Object> HireArea;
  TGUI_ScrollBar* HireBar = nullptr;
  // Action n of the layout, counted from 1, is at index n - 1.
  std::array<TActionWidgets, 7> ActionWidgets;
  TBuildingActions Actions;
  std::array<TGUI_Button*, 6> Tabs{};  // 0 the exit, 1..5 the folders
  std::vector<TEncounter> Encounters;
  // A pool: entries past the end of the current list are hidden and reused by a later, longer
  // list.
  std::vector<std::unique_ptr<TEncounterWidgets>> EncounterWidgets;  // grows, never shrinks
  // Sprites by picture name, so a picture shared by several encounters or visits is loaded once.
  std::map<std::string, int32_t> EncounterPictures;
  int32_t TalkFrame = -1;
  std::unique_ptr<TGUI_StringList> Description;
  int32_t DescriptionX = 0, DescriptionY = 0;
  int32_t SlotPicture = -1, CostPicture = -1;
  // Sword, bow and spell power at the rows' stat size; the shared ones keep their 32 pixels.
  std::array<int32_t, 3> AttackIcons{-1, -1, -1};
  // The last picture chosen. A scene that answers PictureKeep leaves it alone, so the place shows
  // the same picture as before.
  int32_t Picture = PictureTown;
  // FolderChosen is a one-shot flag: it makes the next call of Building_ChooseFolder leave the
  // folder as it is. KeyHeld is the memory of Shortcuts_Process between frames.
  bool FolderChosen = false, KeyHeld = false;
  // Real time in milliseconds at the start of the current flight; opening and closing both use it.
  int32_t FlightStart = 0;
  // From is the map view before the visit and To the view of the building. The way back mixes them
  // in the other order, so From must survive the whole visit.
  TBuildingView From, To;
  // The hero's roster as it was when the window had opened; Hidden compares against it to learn
  // whether the visit changed the army.
  TArmyUnits Snapshot{};
  int32_t X0 = 0, Y0 = 0;
};
// Null means that the window has not been created or has been freed. Handlers bound to the
// window's widgets rely on it being set.
TBuildingScreen* Screen = nullptr;

TGameSession& Session() { return Map_Session(); }
const TUnitContext& Units() { return Session().Units; }
TGameArmy* Player() { return Units().Army(HeroArmy); }
T3D_Render* Render() { return SupportRender().Render.get(); }

// Selects the section anew on each lookup, because the hint code switches the same ini object to
// "Hints". Without a loaded ini the result is an empty string.
std::u16string Text(std::string_view key) {
  if (!TextsIni) return {};
  TextsIni->SelectSection("Texts");
  return Text_Get(*TextsIni, key);
}

std::u16string Number(int64_t value) {
  // The digits and a minus sign are plain ASCII, so widening them one by one gives valid UTF-16.
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

TGUI_Button* Button(const char* name) {
  // The result is null both when the layout has no widget of that name and when the widget is of
  // another type.
  return Building_Window ? dynamic_cast<TGUI_Button*>(Window_FindWidget(*Building_Window, name)) : nullptr;
}

// Fixed: a loose value reaches only the formulas above its own line in the layout.
void SetVar(const std::string& name, int32_t value) {
  if (Building_Window) Building_Window->SetVariableInt(name, value, true);
}

// Works out the layout's formulas again. Call it after SetVar and before reading positions with
// GetVariable, or the positions still belong to the previous folder.
void Layout() {
  if (!Building_Window) return;
  Building_Window->Layout();
}

// The map's bar and this window's copy of it, open or not yet.
void TopBar() {
  Map_UpdateTopBar();
  if (Building_Window) Map_FillTopBar(*Building_Window);
}

// Makes a label that ignores the pointer. The caller owns it and the window gets a borrowed
// pointer; with inWindow false the label stays out of the window's own pass and must be drawn by
// hand. Callers place labels of alignment 2 by their middle, which is why half the width turns up
// in their X.
std::unique_ptr<TGUI_Label> NewLabel(int32_t font, int32_t width, int32_t color, uint8_t align,
                                     bool inWindow = true) {
  auto label = std::make_unique<TGUI_Label>(Render());
  label->Width = width, label->Height = 30;
  label->Align = align;
  label->Input = 0;
  label->SetFont(SupportRender().Fonts.Candara[size_t(font)]);
  label->SetColor(color);
  label->SetBlending(2);
  if (Building_Window && inWindow) Building_Window->AddObject(label.get(), "", 2);
  return label;
}

void Log(const std::string& line) {
  std::printf("building: %s\n", line.c_str());
  // Flushed at once, so that the log is complete even if the program stops abruptly.
  std::fflush(stdout);
}

// ---- Place picture and camera ----

void LoadBackground() {
  const TMapBuilding* record = Economy_ScenarioBuilding(Session().Campaign, Building_Current);
  if (!record || !Building_Window) return;
  const bool day = Building_IsDay(Session().State.GameClock);
  const TBuildingScene scene = Building_ChooseScene(*record, day);
  // Ambient sound is likewise changed just when the scene names one; a negative number leaves what
  // is playing.
  if (scene.Picture != PictureKeep) Screen->Picture = scene.Picture;
  if (scene.Ambience >= 0) Music_PlayAmbient(1, scene.Ambience, scene.DayPart);
  const int32_t slot = Building_Window->FindSprite("s_Background");
  const std::string folder = GameData().Folders.InterfaceFolder + "Common\\Images\\";
  std::string file = folder + Building_PictureName(Screen->Picture, day) + ".dds";
  // A place painted for one part of the day only shows that picture at the other part too.
  if (!Platform_FileExists(file)) file = folder + Building_PictureName(Screen->Picture, !day) + ".dds";
  if (slot < 0) return;
  Building_Window->LoadImageSprite(file, 1, slot);
  // The middle of the picture over the 1350 x 1000 board. The texture may be larger than the
  // picture (sizes rounded up): the load left the picture's share of it in the quad's far corner.
  if (T3D_Sprite* sprite = Render() ? Render()->Sprite_Get(slot) : nullptr) {
    // The quad left by the load is read here, before it is replaced below. Without four vertices
    // or with zero coordinates, the picture is taken to fill the whole texture.
    const bool loaded =
        sprite->Vertices.size() >= 4 && sprite->Vertices[2].U > 0 && sprite->Vertices[2].V > 0;
    const float u = loaded ? sprite->Vertices[2].U : 1, v = loaded ? sprite->Vertices[2].V : 1;
    // The board shows the part from 12.24% to 87.76% of the picture's width and its full height,
    // scaled by the picture's share of the texture. With u = 0.5 the columns run from 0.0612 to
    // 0.4388. A first load adds the quad, later ones change it in place.
    if (sprite->QuadCount() == 0)
      sprite->AddQuad(255, 1350, 1000, 0, 0, 0.1224f * u, 0, 0.8776f * u, v);
    else
      sprite->SetQuad(255, 0, 1350, 1000, 0.1224f * u, 0, 0.8776f * u, v);
  }
}

TBuildingView CurrentView() { return Building_ViewOf(GameMapPipe()); }

// Draws one frame of a flight: f = 0 gives view a and f = 1 gives view b. The map is rendered from
// here because the window draws nothing of itself in flight. Without a renderer the camera still
// moves, so the flight ends in the right view.
void CameraStep(const TBuildingView& a, const TBuildingView& b, float f) {
  Building_PutView(GameMapPipe(), Building_CameraMix(a, b, f));
  if (Render() == nullptr) return;
  Map_UpdateScene();
  Console_Draw();
  // The map screen's own renderer is preferred; until it is linked, the scene named "MAP" is
  // rendered directly.
  if (MapScreenLinks.RenderScene)
    MapScreenLinks.RenderScene(false);
  else if (T3D_Scene* scene = Render()->Scene_Find("MAP"))
    scene->Render(true);
}

// ---- Folders ----

int32_t SelectedPlace() {
  // Turns the panel's selection into a place in the hero's roster by comparing unit pointers,
  // since the panel's places and the roster's are numbered differently. The answer is 1 to 15, or
  // 0 for no selection.
  const TUnit* unit = Screen->Army ? Screen->Army->SelectedUnit() : nullptr;
  if (!unit) return 0;
  for (int32_t place = 1; place <= 15; ++place)
    if (Units().Place(HeroArmy, place) == unit) return place;
  return 0;
}

void EnsureSelection() {
  // An existing selection is kept. This runs before code that needs a personage, such as the
  // action rows and the market lists.
  if (!Screen->Army || Screen->Army->SelectedPlace >= 0) return;
  // The leader's place in the panel: the portrait of roster place 1 of the window's own army.
  int32_t place = 0;
  // Roster place 1 can stand at any of the panel's twelve places, so it is searched for; place 0
  // is the fallback when no shown portrait holds it.
  for (int32_t i = 0; i < 12; ++i)
    if (Screen->Army->Places[size_t(i)].Unit && Screen->Army->Places[size_t(i)].Slot == 1) place = i;
  Screen->Army->SelectedPlace = place;
  Screen->Army->Places[size_t(place)].Flags |= PersIconSelected;
}

// Game time, which stamps the decision log. The flights use the real time of Clock_GetTime
// instead.
int64_t Clock() { return Session().State.GameClock; }

// Writes the edited lists back to the campaign, judging by Building_Folder which lists are loaded.
// It must therefore run while that variable still names the folder being left. In folders without
// lists it does nothing.
void StoreItems() {
  if (Building_Folder == FolderMarket || Building_Folder == FolderHire)
    DecisionLog_Line("store", Clock(), Building_Folder, Building_Current);
  if (Building_Folder == FolderMarket) {
    Screen->ArmyItems->StoreTo(HeroArmy);
    Screen->Goods->StoreTo(Building_Current);
  } else if (Building_Folder == FolderHire) {
    // The hire folder loads just the army's list. Storing Goods as well could write a list from an
    // earlier market visit into this building.
    Screen->ArmyItems->StoreTo(HeroArmy);
  }
}

// The selected personage's equipment in the market's slots, as the camp shows it; the slots are
// hidden in the other folders.
void ShowEquipment() {
  // Outside the market the unit stays null, and one loop then empties and hides the slots, so
  // Building_ShowFolder can call this for any folder.
  const bool market = Building_Folder == FolderMarket;
  const TUnit* unit = market ? Units().Place(HeroArmy, SelectedPlace()) : nullptr;
  // Positions come from the layout, so Layout must have run since the folder's variables changed.
  const int32_t x0 = Building_Window->GetVariable("s_EquipBack.X"),
                y0 = Building_Window->GetVariable("s_EquipBack.Y");
  for (int32_t i = 0; i < TentSlotCount; ++i) {
    TItemSlot& slot = *Screen->Equipment[size_t(i)];
    const TTentSlot& kind = TentSlots[size_t(i)];
    slot.SetItem(unit ? Tent_SlotItem(*unit, i) : 0);
    // A slot is left out when its kind shows nothing, and riders' gear is left out for a unit that
    // cannot ride.
    if (!unit || kind.Shows == 0 || (kind.RidersOnly && !Unit_CanRide(*unit))) {
      slot.Hide();
      continue;
    }
    const auto [dx, dy] = kEquipmentAt[size_t(i)];
    slot.SetPos(x0 + dx, y0 + dy);
    slot.Enable();
  }
}

void DrawEquipment() {
  for (const auto& slot : Screen->Equipment) {
    // The slots are drawn by hand over the window, so hidden ones have to be skipped here.
    if (!slot->Shown) continue;
    // An empty place shows its frame; a filled one draws its own.
    if (slot->Item == 0 && slot->Kind != ikDefault)
      Screen_DrawSprite(
          ItemSlot_Size(slot->Kind) < ItemCellWidth ? Screen->SmallEquipFrame : Screen->EquipFrame, slot->X,
          slot->Y, -1);
    slot->Draw();
  }
}

// The market's lists marked for the gold and the personage, and the personage's equipment.
void MarketRefresh() {
  // Comes first because the log line, the marking of the lists and the equipment all depend on who
  // is selected.
  EnsureSelection();
  // What orders the lists, and so which item a trade's index names.
  DecisionLog_Line("itemsort", Clock(), int32_t(ItemScreen_IndividualSort()), SelectedPlace());
  Market_Refresh(*Screen->ArmyItems, *Screen->Goods);
  ShowEquipment();
}

// The argument is a wish. The garrison appears just when the hero's army also owns the building,
// service 1 is present and service 4 is absent; a building without a record or a state gets none.
void ShowGarrison(bool show) {
  const TMapBuilding* record = Economy_ScenarioBuilding(Session().Campaign, Building_Current);
  const TGameBuilding* state = Economy_BuildingState(Session().State, Building_Current);
  show =
      show && record && state && state->OwnerArmy == HeroArmy && record->Services[1] && !record->Services[4];
  SetVar("Garrison.vis", show ? 1 : 0);
  // The panel is handed the building's target index in place of an army number, so the same panel
  // class shows both sides.
  if (show) Screen->Garrison->SetArmy(Target_Index(Session().State, Building_Current));
  Screen->Garrison->SetShown(show);
}

void LoadList(TInventoryList& list, int32_t owner, const char* area) {
  const std::string a(area);
  // Loads a fresh copy of the owner's items. What the list held before is dropped, so edits must
  // have been stored already.
  list.LoadFrom(owner);
  // Filter 1 is the one the "All" box sets, so a folder opens with nothing filtered out.
  list.SetFilter(1);
  // The area's four variables are read here, which is why the folder is laid out before its list
  // is loaded.
  list.Place(Building_Window->GetVariable(a + ".X"), Building_Window->GetVariable(a + ".Y"),
             Building_Window->GetVariable(a + ".Width"), Building_Window->GetVariable(a + ".Height"));
  list.Shown = true;
}

// Puts the rows' widgets where Hire_LayoutRows placed the rows, and hides those of inactive rows.
// It also serves the other folders: there the test below fails and the whole set disappears.
void RefreshHireLabels() {
  for (int32_t i = 0; i < HireRows; ++i) {
    const THireUnit& row = Screen->Hire.Rows[size_t(i)];
    THireRowWidgets& w = Screen->HireWidgets[size_t(i)];
    // A row with a random picture keeps its portrait but loses the button, price and count.
    const bool on = row.Active && Building_Folder == FolderHire;
    w.Portrait.SetShown(on);
    w.Portrait.MoveTo(row.PortraitX, row.PortraitY);
    for (TGUI_Object* o :
         {static_cast<TGUI_Object*>(w.Recruit.get()), static_cast<TGUI_Object*>(w.Caption.get()),
          static_cast<TGUI_Object*>(w.Price.get()), static_cast<TGUI_Object*>(w.Count.get())})
      o->Visible = o->Shown = on && !row.RandomPicture;
    // Input follows visibility, so a hidden button cannot be clicked.
    w.Recruit->Input = w.Recruit->Visible;
    w.Recruit->X = row.X + 130, w.Recruit->Y = row.Y + 105;
    // The caption is placed by its middle: for a button at X 500, 110 wide, that is 555.
    w.Caption->X = w.Recruit->X + w.Recruit->Width / 2, w.Caption->Y = w.Recruit->Y + 5;
    w.Price->X = row.X + w.Recruit->Width / 2, w.Price->Y = row.Y + 99;
    // Right of the portrait on the cost plate, beside the price: over the portrait it hid the face.
    w.Count->X = row.PortraitX + HireCountGap, w.Count->Y = w.Price->Y - 3;
    w.Price->SetText(Number(row.Price));
    w.Count->SetText(u"x" + Number(row.Count));
    // Shown again by the folder's drawing, where they lie inside the band.
    for (auto& ability : w.Abilities) ability->Visible = ability->Input = 0;
  }
}

// The rows placed for the bar's position; the bar follows the rows' own position.
void HireScrolled() {
  // Scrolling by wheel and by bar both end here. The bar is set from the row data after the
  // layout, so it shows the position the rows really took.
  Hire_LayoutRows(Screen->Hire);
  if (Screen->HireBar) Screen->HireBar->SetPosition(float(Screen->Hire.BarPosition));
  RefreshHireLabels();
}

void HireWheel(TGUI_Object*) {
  // Bound to pointer movement over the area, portraits, buttons and ability icons; a plain
  // movement carries no wheel turn and is ignored.
  if (GUI_MouseWheel == 0 || Building_Folder != FolderHire) return;
  Hire_WheelScroll(Screen->Hire, GUI_MouseWheel);
  HireScrolled();
}

void HireBarMoved(TGUI_Object*) {
  if (!Screen->HireBar || Building_Folder != FolderHire) return;
  // The bar's position goes into the row data first, and HireScrolled then works from there as it
  // does for the wheel.
  Screen->Hire.BarPosition = Screen->HireBar->Position;
  HireScrolled();
}

// Rebuilds the rows from the building's hire slots: the units are made, their stats and abilities
// are filled in, and the row count is handed to the layout. It expects Hire.vis to be set already,
// because it runs Layout itself.
void FillHire() {
  THireFolder& hire = Screen->Hire;
  hire.WindowY = Screen->Y0;
  hire.HireX = Building_Window->GetVariable("Hire.X");
  const int32_t rows = Hire_Fill(hire, Units(), Building_Current);
  // The rows' units are made with the game's generator: it is left as it was, so looking at the
  // folder changes no later draw of the game (a story's units, a hire).
  const uint32_t random = Random_State();
  for (int32_t k = 0; k < rows; ++k) {
    THireUnit& row = hire.Rows[size_t(k)];
    // Stored by hire slot and not by row number, the same index the ability hints use to find the
    // unit again.
    TUnit& unit = Screen->HireUnits[size_t(row.HireSlot)];
    Unit_CreateFromHireSlot(Units(), Building_Current, row.HireSlot, unit);
    THireRowWidgets& w = Screen->HireWidgets[size_t(k)];
    w.Portrait.SetUnit(&unit, Building_Current, row.HireSlot, 0, 0);
    const std::array<int32_t, 6> stats = Hire_RowStats(unit);
    const auto& icons = SharedSprites.StatIcons;
    // The second icon depends on the unit and shows sword, bow or spell power; the other five are
    // the shared stat icons. The order must match that of Hire_RowStats, as the loop below pairs
    // them by index.
    w.Icons = {icons[3], Screen->AttackIcons[size_t(Hire_AttackIcon(unit))], icons[5], icons[6], icons[7],
               icons[8]};
    for (size_t i = 0; i < 6; ++i) w.Values[i]->SetText(Number(stats[i]));
    row.ShowAbilities(Units().Rules, unit, 1);
    row.ShowAbilities(Units().Rules, unit, 2);
  }
  // Put back once the units exist and before anything else can draw a number.
  Random_State() = random;
  // The formulas take the row count from this variable, so it is set before Layout.
  SetVar("Hire.count", rows);
  Layout();
  // Leaving early skips just the labels; Building_ShowFolder, which calls this, refreshes them at
  // its end.
  if (Hire_Refresh(hire, Units(), true)) return;
  RefreshHireLabels();
}

// Declared ahead of its body, which needs the folder functions between here and there.
void Refresh();

// The order counts: both lists are loaded, then marked and sorted for the gold and the selected
// personage, then their cells are laid out from the result.
void ShowMarket() {
  DecisionLog_Line("lists", Clock(), FolderMarket, Building_Current);
  LoadList(*Screen->ArmyItems, HeroArmy, "_Army_Items");
  LoadList(*Screen->Goods, Building_Current, "_Market_Items");
  MarketRefresh();
  Screen->ArmyItems->Layout(true);
  Screen->Goods->Layout(true);
}

// Works out the seven action rows for the selected personage and shows them. State 1 hides a row,
// state 0 enables it, and another state shows it switched off. Building_ShowFolder runs this for
// the other folders too, where it hides the title and instruction labels.
void FillActions() {
  EnsureSelection();
  Screen->Actions = Building_FillActions(Units(), Building_Current, SelectedPlace());
  for (int32_t n = 1; n <= 7; ++n) {
    const TActionRow& row = Screen->Actions.Rows[size_t(n - 1)];
    TActionWidgets& w = Screen->ActionWidgets[size_t(n - 1)];
    SetVar("Actions" + std::to_string(n) + ".vis", row.State != 1);
    SetVar("Actions" + std::to_string(n) + ".Enable", row.State == 0);
    if (w.Button) {
      // The tag is the index into Actions.Records that RunAction looks up, not the number of the
      // row.
      w.Button->Tag = row.Tag;
      // Row visibility is up to the layout, but clicks are decided here: an enabled row can still
      // be one that is not clickable.
      w.Button->Input = row.State == 0 && row.Clickable;
    }
    if (w.Cost) w.Cost->SetText(row.Cost);
    const bool shown = row.State != 1 && Building_Folder == FolderActions;
    w.Title->Visible = w.Title->Shown = w.Line->Visible = w.Line->Shown = shown;
    if (!shown) continue;
    // The first key is the title and the second the instruction. A warning takes the place of the
    // instruction and turns the line red, so the colour has to be set back for rows without one.
    std::u16string line = row.Keys.size() > 1 ? Text(row.Keys[1]) : std::u16string();
    if (!row.Warning.empty()) {
      line = Text(row.Warning);
      w.Line->SetColor(Red);
    } else {
      w.Line->SetColor(Black);
    }
    w.Title->SetText(row.Keys.empty() ? std::u16string() : Text(row.Keys[0]));
    w.Line->SetText(line);
  }
  // Hidden rows can change where the others stand, so the positions are read after this in a
  // second loop.
  Layout();
  for (int32_t n = 1; n <= 7; ++n) {
    TActionWidgets& w = Screen->ActionWidgets[size_t(n - 1)];
    const std::string substrate = "s_acSubstrate" + std::to_string(n);
    // The text starts 100 pixels into the row, and 130 is half of the label's 260: a row at X 400
    // has its label centred at 630, covering 500 to 760.
    w.Title->X = Building_Window->GetVariable(substrate + ".X") + 100 + 130;
    w.Title->Y = Building_Window->GetVariable(substrate + ".Y") + 14;
    w.Line->X = w.Title->X, w.Line->Y = w.Title->Y + 30;
  }
}

void RunAction(int32_t tag) {
  const std::vector<TBuildingAction>& records = Screen->Actions.Records;
  // A tag can be outside the records, for instance negative, and then the click does nothing.
  if (tag < 0 || size_t(tag) >= records.size()) return;
  const int64_t before = Player() ? Player()->Gold : 0;
  // Logged before the action runs, with the selected place, since the same tag means another
  // action for another personage.
  DecisionLog_Line("action", Clock(), Building_Current, SelectedPlace(), tag);
  Action_Run(Units(), Building_Current, records[size_t(tag)]);
  // Kinds up to and including ActionHealAll play the sound of paying, those after it the sound of
  // earning.
  Options_PlayInterfaceSound(records[size_t(tag)].Kind <= ActionHealAll ? isGoldPay : isGoldEarn);
  Log("action " + std::to_string(records[size_t(tag)].Kind) + " gold " + std::to_string(before) + " -> " +
      std::to_string(Player() ? Player()->Gold : 0));
  TopBar();
  // Comes last: it replaces Screen->Actions, and with it the records this function refers to.
  FillActions();
}

// Brings the open folder up to date after a selection, a drag or a dismissal. The lists are marked
// again but not loaded again, so unsaved edits in them survive.
void Refresh() {
  if (Building_Folder == FolderMarket) {
    MarketRefresh();
    Screen->ArmyItems->Layout(false);
    Screen->Goods->Layout(false);
  } else if (Building_Folder == FolderActions) {
    FillActions();
  } else if (Building_Folder == FolderHire && Hire_Refresh(Screen->Hire, Units(), false)) {
    // When Hire_Refresh answers true the folder is chosen anew in place of being repainted.
    Building_ChooseFolder();
  }
}

// A trade button is clicked even while it is switched off (the gold does not cover the price):
// the refusal is said beside it.
void Trade(bool sell, TGUI_Object* button) {
  // The tag counts from 0 within the list's current page, not within the whole list.
  const int32_t index = button->Tag;
  TGameArmy* player = Player();
  const int64_t before = player ? player->Gold : 0;
  // Worked out before the trade, which takes the item off the page; it serves the log. An index
  // outside the page gives 0.
  const int32_t price = [&] {
    const TInventoryList& list = sell ? *Screen->ArmyItems : *Screen->Goods;
    const std::vector<int32_t>* page = list.Current();
    return page && index >= 0 && size_t(index) < page->size() ? Item_PlayerPrice((*page)[size_t(index)], sell)
                                                              : 0;
  }();
  const TInventoryList& traded = sell ? *Screen->ArmyItems : *Screen->Goods;
  // The index says which item is meant only together with the list's filter and page, so both are
  // logged.
  DecisionLog_Line("trade", Clock(), int32_t(sell), Building_Current, index, traded.FilterType,
                   traded.CurrentPage);
  const TTradeResult result = sell ? Market_Sell(*Screen->ArmyItems, *Screen->Goods, index)
                                   : Market_Buy(*Screen->ArmyItems, *Screen->Goods, index);
  if (result != TradeDone) {
    const std::string_view key = Market_RefusalKey(result);
    // A refusal without a text passes silently; the others are logged and shown as a hint at the
    // button.
    if (key.empty()) return;
    Log(std::string(sell ? "sale" : "purchase") + " refused price " + std::to_string(price) + " gold " +
        std::to_string(before) + ": " + std::string(key));
    if (TextsIni) {
      TextsIni->SelectSection("Hints");
      Hint_ShowText(Text_Get(*TextsIni, std::string(key)), button);
    }
    return;
  }
  Log(std::string(sell ? "sold" : "bought") + " price " + std::to_string(price) + " gold " +
      std::to_string(before) + " -> " + std::to_string(player ? player->Gold : 0));
  // The gold has moved: the lists go to the campaign at once, so that an item drop, which shows
  // them anew from the campaign, neither undoes the trade nor misses a bought item.
  StoreItems();
  TopBar();
}

// The row counts from 1, as the Recruit button's tag does. Gold, unit count and price are noted
// before the purchase because it changes them.
void HireRow(int32_t row) {
  TGameArmy* player = Player();
  const int64_t before = player ? player->Gold : 0;
  const int32_t units = player ? player->UnitCount : 0;
  const int32_t price = Screen->Hire.Rows[size_t(row - 1)].Price;
  DecisionLog_Line("hire", Clock(), Building_Current, row);
  const THireOutcome outcome = Hire_Buy(Screen->Hire, Units(), row);
  // A refused hire says nothing here: the reason was shown when the pointer entered the button.
  if (outcome.Result != HireDone) return;
  BetaLog_PlayerUnitAction(outcome.Place, player->Building, BetaKind_UnitHired);
  Log("hired row " + std::to_string(row) + " price " + std::to_string(price) + " gold " +
      std::to_string(before) + " -> " + std::to_string(player->Gold) + " units " + std::to_string(units) +
      " -> " + std::to_string(player->UnitCount));
  // The portrait of the hire row is handed over here, so this must come before the folder is shown
  // again and the row is filled with another unit.
  Screen->Army->PlaceUnit(HeroArmy, outcome.Place, &Screen->HireWidgets[size_t(row - 1)].Portrait);
  TopBar();
  // Showing the folder it is already in stores the army's items, loads them again and rebuilds the
  // rows without the hired unit.
  Building_ShowFolder(FolderHire);
}

// Sets the tabs' looks and opens the folder. With 0, as Hidden passes it, the looks are reset and
// no folder is opened.
void TabPressed(int32_t folder) {
  for (int32_t t = 1; t <= 5; ++t)
    if (Screen->Tabs[size_t(t)]) Screen->Tabs[size_t(t)]->Current = Screen->Tabs[size_t(t)]->Normal;
  // The looks were reset above, so exactly one tab can end up pressed.
  if (folder >= 1 && folder <= 5) {
    if (TGUI_Button* tab = Screen->Tabs[size_t(folder)]) tab->Current = tab->Pressed;
    Building_ShowFolder(folder);
  }
}

void ButtonHint(TGUI_Object* button) {
  if (!TextsIni || !button) return;
  TextsIni->SelectSection("Hints");
  // The key is made from the tag: the tab with tag 2 asks for "BuildingButtonHint2".
  Hint_ShowText(Text_Get(*TextsIni, "BuildingButtonHint" + std::to_string(button->Tag)), button);
}

void BindFilters(TInventoryList& list, bool goods) {
  static constexpr std::array<const char*, 7> kNames = {"All",       "Weapon",  "Armor", "Goods",
                                                        "Talismans", "Potions", "Horses"};
  for (int32_t i = 0; i < 7; ++i) {
    // The two lists have separate boxes in the layout: the army's weapon box is "cb_Weapon" and
    // the market's "cb_tWeapon".
    const std::string name = std::string(goods ? "cb_t" : "cb_") + kNames[size_t(i)];
    auto* box = dynamic_cast<TGUI_CheckBox*>(Window_FindWidget(*Building_Window, name));
    if (!box) continue;
    // The tag is not the filter number. The weapon box has tag 1 and sets filter 2, and the
    // handler takes the filter from its capture.
    box->Tag = i == 0 ? 8 : i;
    // The list is captured by reference, so it must live as long as the box; both belong to
    // Screen.
    box->OnLeftUp = [&list, filter = i + 1](TGUI_Object*) {
      list.SetFilter(filter);
      // Sorted and marked again before the cells are laid out, so that the new page shows the
      // right order and prices.
      if (Building_Folder == FolderMarket) MarketRefresh();
      list.Layout(true);
    };
  }
}

// Builds the widgets of the hire rows once. Later fills change their contents and positions, so
// the handlers find their row through the tag and look up its current data when they run.
void CreateHireRows(TGUI_GraphicWindow& window) {
  const std::string windows = GameData().Folders.InterfaceFolder + "Windows\\";
  Screen->SlotPicture = Sprite_Load(windows + "Building\\slot_recruitment.tga", false);
  Screen->CostPicture = Sprite_Load(windows + "Building\\recruitment_cost.tga", false);
  for (size_t i = 0; i < Screen->AttackIcons.size(); ++i) {
    static constexpr std::array<const char*, 3> kNames = {"Weapon_Sword.tga", "Weapon_Bow.tga",
                                                          "Charact_SpellPower.tga"};
    Screen->AttackIcons[i] = Sprite_Load(windows + "Common\\Icons\\" + kNames[i], false);
    // The size belongs to the sprite, so these are loaded separately from the shared icons.
    if (T3D_Sprite* sprite = Render() ? Render()->Sprite_Get(Screen->AttackIcons[i]) : nullptr)
      sprite->SetSize(-1, float(HireStatIconSide), float(HireStatIconSide)), sprite->SetState(0x300, 2);
  }
  const std::string common = windows + "Common\\";
  // One set of button pictures serves the whole column of rows.
  const int32_t normal = Sprite_Load(common + "button_recruit_inactive.DDS", false);
  const int32_t hover = Sprite_Load(common + "button_recruit_active.DDS", false);
  const int32_t pressed = Sprite_Load(common + "button_recruit_click.DDS", false);
  for (int32_t i = 0; i < HireRows; ++i) {
    THireRowWidgets& w = Screen->HireWidgets[size_t(i)];
    w.Portrait.Init(&window, "HirePersIcon" + std::to_string(i + 1), PersIconInfo);
    w.Portrait.SetShown(false);
    w.Portrait.Widget->OnMove = HireWheel;
    w.Recruit = std::make_unique<TGUI_Button>(Render());
    w.Recruit->Normal = w.Recruit->Current = w.Recruit->Sprite = normal;
    w.Recruit->Hover = hover, w.Recruit->Pressed = pressed, w.Recruit->DisabledLook = normal;
    w.Recruit->Width = 110, w.Recruit->Height = 36;
    // Counts from 1; HireRow and the hover handler subtract 1 to reach the arrays.
    w.Recruit->Tag = i + 1;
    w.Recruit->Visible = w.Recruit->Input = 0;
    w.Recruit->OnLeftUp = [](TGUI_Object* o) { HireRow(o->Tag); };
    w.Recruit->OnMove = HireWheel;
    w.Recruit->OnEnter = [](TGUI_Object* o) {
      static constexpr std::array<const char*, 5> kKeys = {
          "", "PersHire_NotAvailableUnit", "PersHire_NotEnoughMoney", "PersHire_NotEnoughSupport",
          "PersHire_NotEnoughSpace"};
      // States 1 to 4 each have a reason in the table above. 0 has none, so no hint appears for
      // it.
      const int32_t state = Screen->Hire.SlotState[size_t(o->Tag - 1)];
      if (state <= 0 || state > 4 || !TextsIni) return;
      TextsIni->SelectSection("Hints");
      Hint_ShowText(Text_Get(*TextsIni, kKeys[size_t(state)]), o);
    };
    // Named for scripted input; nothing in the layout refers to it.
    window.AddObject(w.Recruit.get(), "b_Recruit" + std::to_string(i + 1), 2);
    w.Caption = NewLabel(font19, 110, Black, 2);
    w.Caption->SetText(Text("HireCharacter"));
    w.Price = NewLabel(font19, 116, Black, 2);
    w.Count = NewLabel(font23, 116, Black, 1);
    // Kept out of the window because DrawHireRows draws them after the slot picture, which would
    // otherwise cover them.
    for (auto& value : w.Values) value = NewLabel(font19, 50, int32_t(0xFFF0E2C0u), 2, false);
    for (int32_t n = 0; n < HireAbilitiesShown; ++n) {
      auto& ability = w.Abilities[size_t(n)];
      ability = std::make_unique<TGUI_Object>(Render());
      ability->Width = ability->Height = 31;
      ability->Visible = ability->Input = 0;
      // Packs row and ability into one number, with HireAbilities as the step. If the step were
      // 10, the third ability of row 2 would be 22, and the handler gets back 22 / 10 = 2 and 22 %
      // 10 = 2. Both sides must use the same step.
      ability->Tag = i * HireAbilities + n;
      ability->OnMove = HireWheel;
      ability->OnEnter = [](TGUI_Object* o) {
        const THireUnit& row = Screen->Hire.Rows[size_t(o->Tag / HireAbilities)];
        const THireAbility& a = row.Abilities[size_t(o->Tag % HireAbilities)];
        // Kind 0 marks an empty ability place. The hint receives a pointer to the unit in
        // HireUnits, which is why that array must stay put.
        if (a.Kind != 0) SignHint_Show({a.Kind, a.Id, -1, &Screen->HireUnits[size_t(row.HireSlot)]}, o);
      };
      window.AddObject(ability.get(), "", 2);
    }
    for (TGUI_Object* o :
         {static_cast<TGUI_Object*>(w.Caption.get()), static_cast<TGUI_Object*>(w.Price.get()),
          static_cast<TGUI_Object*>(w.Count.get())})
      o->Visible = o->Shown = 0;
  }
}

// Paints the rows back to front: slot picture, cost plate, stats, abilities, portrait, then the
// button and its texts. It also decides which ability icons take the pointer, so their areas
// follow the scrolled rows from frame to frame.
void DrawHireRows() {
  for (int32_t i = 0; i < HireRows; ++i) {
    const THireUnit& row = Screen->Hire.Rows[size_t(i)];
    if (!row.Active) continue;
    Screen_DrawSprite(Screen->SlotPicture, row.X, row.Y, -1);
    Screen_DrawSprite(Screen->CostPicture, row.X + HirePlateDx, row.Y + HirePlateDy, -1);
    THireRowWidgets& w = Screen->HireWidgets[size_t(i)];
    if (!row.RandomPicture)
      for (int32_t n = 0; n < 6; ++n) {
        const auto [x, y] = Hire_StatIconAt(row.X, row.Y, n);
        // A row partly outside the band still shows the icons that lie inside it; whole rows skip
        // the test.
        if (row.Clipped(Screen->Y0) && !THireUnit::IconShown(y, Screen->Y0)) continue;
        Screen_DrawSprite(w.Icons[size_t(n)], x, y, -1);
        TGUI_Label& value = *w.Values[size_t(n)];
        // The value is 50 wide and placed by its middle: for an icon at X 300 that is 350, so the
        // text's box begins at 325, right of the icon.
        value.X = x + 25 + value.Width / 2, value.Y = y + 3;
        value.Draw(Building_Window->Layer);
      }
    for (int32_t n = 0; n < HireAbilitiesShown; ++n) {
      TGUI_Object& area = *w.Abilities[size_t(n)];
      const auto [x, y] = Hire_AbilityAt(row.X, row.Y, n);
      // RefreshHireLabels switches these areas off, and this turns them on again for abilities the
      // row has and the band shows. Picture and pointer area share the one test, so an icon out of
      // sight gives no hint.
      const bool on = !row.RandomPicture && n < row.AbilityCount &&
                      (!row.Clipped(Screen->Y0) || THireUnit::IconShown(y, Screen->Y0));
      area.Visible = area.Input = on ? 1 : 0;
      area.X = x, area.Y = y;
      if (on) Screen_DrawSprite(row.Abilities[size_t(n)].Picture, x, y, -1);
    }
    w.Portrait.Draw(0, 0);
    // Once more over the slot picture, which the window's own pass drew them under.
    for (TGUI_Object* o :
         {static_cast<TGUI_Object*>(w.Recruit.get()), static_cast<TGUI_Object*>(w.Caption.get()),
          static_cast<TGUI_Object*>(w.Price.get()), static_cast<TGUI_Object*>(w.Count.get())})
      o->Draw(Building_Window->Layer);
  }
}

// ---- Encounters ----

}  // namespace

void Encounter_Talk(int32_t entry) {
  // The entry is an index into the current list, taken from a button's tag; one outside it is
  // ignored.
  if (!Screen || entry < 0 || size_t(entry) >= Screen->Encounters.size()) return;
  const TEncounter& e = Screen->Encounters[size_t(entry)];
  // A forced event: started without testing its conditions.
  Event_Current = Building_TalkedEvent = -e.Event;
  Event_AnswerPending = false;
  // Tells the story code which army is being spoken to.
  Session().State.ContactArmy = e.Army;
  Event_PrepareText();
  // Hides the folder's parts while the talk is on. Building_ShowFolder(FolderEncounters) brings
  // the list back when the talk has ended.
  for (const char* name : {"Enc.vis", "Hire.vis", "Hire.count", "Trade.vis", "Actions.vis"}) SetVar(name, 0);
  Layout();
}

namespace {

// Returns the widgets for entry i and creates the missing ones up to it. The handler reads the tag
// at the click, so an entry can be reused for another encounter just by changing its tag.
TEncounterWidgets& EncounterEntry(size_t i) {
  while (Screen->EncounterWidgets.size() <= i) {
    auto w = std::make_unique<TEncounterWidgets>();
    const std::string common = GameData().Folders.InterfaceFolder + "Windows\\Common\\";
    w->Talk = std::make_unique<TGUI_Button>(Render());
    w->Talk->Normal = w->Talk->Current = w->Talk->Sprite =
        Sprite_Load(common + "button_talk1_inactive.DDS", false);
    w->Talk->Hover = Sprite_Load(common + "button_talk1_active.DDS", false);
    w->Talk->Pressed = Sprite_Load(common + "button_talk1_click.DDS", false);
    w->Talk->DisabledLook = w->Talk->Normal;
    // The button takes the size of its picture, and keeps its default size when there is no
    // renderer.
    if (const T3D_Sprite* look = Render() ? Render()->Sprite_Get(w->Talk->Normal) : nullptr)
      w->Talk->Width = int32_t(look->Width), w->Talk->Height = int32_t(look->Height);
    w->Talk->OnLeftUp = [](TGUI_Object* o) { Encounter_Talk(o->Tag); };
    Building_Window->AddObject(w->Talk.get(), "ba_Btn_Go", 2);
    // Drawn by the folder over the entry's frame, not by the window under it.
    w->Caption = NewLabel(font15, 94, Black, 2, false);
    w->Title = NewLabel(font21, 280, Parchment, 2, false);
    w->Text = std::make_unique<TGUI_StringList>(Render(), 32);
    w->Text->Width = 280;
    w->Text->SetHeight(105);
    w->Text->Input = 0;
    w->Text->Blending = 2;
    Screen->EncounterWidgets.push_back(std::move(w));
  }
  return *Screen->EncounterWidgets[i];
}

// Visibility and pointer input change together, so a hidden talk button cannot be hit.
void ShowEncounter(TEncounterWidgets& w, bool on) { w.Talk->Visible = w.Talk->Input = w.Talk->Shown = on; }

// Places the entries for the bar's position. It runs after a fill and on each drag of the bar, and
// sets the Offset that DrawEncounters draws from.
void Encounter_Scroll() {
  const auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(*Building_Window, "sb_eBar"));
  // A layout without the bar counts as scrolled to the top.
  const int32_t scrolled =
      Encounter_ScrolledAmount(int32_t(Screen->Encounters.size()), bar ? bar->Position : 0);
  const int32_t x0 = Building_Window->GetVariable("_Enc_List.X"),
                y0 = Building_Window->GetVariable("_Enc_List.Y");
  for (size_t i = 0; i < Screen->Encounters.size(); ++i) {
    TEncounterWidgets& w = EncounterEntry(i);
    // Entry 2 stands two entry heights below the top, less the scrolled amount, so the first
    // entries go negative as the list moves up.
    w.Offset = int32_t(i) * EncounterHeight - scrolled;
    // Only whole entries inside the list's view take the pointer.
    ShowEncounter(w, w.Offset >= 0 && w.Offset + EncounterHeight <= EncounterView);
    w.Talk->X = x0, w.Talk->Y = y0 + w.Offset + 115;
    // 47 is half the caption's width of 94, which centres it on a button of that width.
    w.Caption->X = w.Talk->X + 47, w.Caption->Y = w.Talk->Y + 4;
    w.Text->X = x0 + 100, w.Text->Y = y0 + w.Offset + 28;
    // The title is 280 wide and centred at 238, so it covers 98 to 378 from the list's left edge,
    // beside the picture.
    w.Title->X = x0 + 238, w.Title->Y = y0 + w.Offset + 5;
  }
}

int32_t EncounterPicture(const std::string& name) {
  // try_emplace adds the name with -1 or finds the earlier entry; a file is loaded just when the
  // name is new.
  auto [it, added] = Screen->EncounterPictures.try_emplace(name, -1);
  if (added)
    it->second = Sprite_Load(GameData().Folders.InterfaceFolder + "Windows\\" + name + ".DDS", false);
  return it->second;
}

// Gathers who can be spoken to here, from the armies inside and the events on offer, and fills one
// entry for each. It needs a finished Layout, since the entries are placed from the list's
// variables at the end.
void Encounter_Fill() {
  TGameSession& game = Session();
  // The new list can be shorter than the last one, so the whole pool is hidden first and
  // Encounter_Scroll shows what is in view.
  for (auto& w : Screen->EncounterWidgets) ShowEncounter(*w, false);
  TArmyInBuildingArr inside;
  Building_ArmiesInside(game.Campaign, Building_Current, inside);
  std::vector<std::pair<int32_t, int32_t>> armies;
  for (const TArmyInBuilding& a : inside) armies.emplace_back(a.Army, a.Event);
  const std::string windows = GameData().Folders.InterfaceFolder + "Windows\\";
  Screen->Encounters = Encounter_List(
      game.Campaign, game.State.Story.BuildingOfferedEvents, armies,
      [](std::string_view key) { return Text(key); },
      [&windows](const std::string& file) { return Platform_FileExists(windows + file + ".DDS"); });
  const int32_t font = SupportRender().Fonts.Candara[font15];
  for (size_t i = 0; i < Screen->Encounters.size(); ++i) {
    const TEncounter& e = Screen->Encounters[i];
    TEncounterWidgets& w = EncounterEntry(i);
    // Encounter_Talk uses this as its index, so it must match the order of Screen->Encounters.
    w.Talk->Tag = int32_t(i);
    w.Caption->SetText(Text(e.Caption));
    w.Title->SetText(Event_ApplyMarkup(e.Title, false));
    w.Text->Clear();
    w.Text->SetLineSpacing(font, 1.2f);
    w.Text->AddText(Event_ApplyMarkup(e.Text, false), font, -1, 1, Parchment, 0);
    const TRulesTables& rules = Units().Rules;
    // Portrait types 1 to 255 index the unit type table. Outside that range the encounter's own
    // picture is used, loaded by name.
    w.Picture = e.PortraitType > 0 && e.PortraitType <= 255
                    ? rules.UnitTypeTable[e.PortraitType].PortraitSmall
                    : EncounterPicture(e.Picture);
  }
  // Back to the top before the entries are placed, or a new list would open at the old list's
  // position.
  if (auto* bar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(*Building_Window, "sb_eBar")))
    bar->SetPosition(0);
  Encounter_Scroll();
}

void DrawEncounters() {
  const int32_t x0 = Building_Window->GetVariable("_Enc_List.X"),
                y0 = Building_Window->GetVariable("_Enc_List.Y");
  const int32_t width = Building_Window->GetVariable("_Enc_List.Width"),
                height = Building_Window->GetVariable("_Enc_List.Height");
  const int32_t layer = Building_Window->Layer;
  // The entry's frame is wider than the list: the clip ends it before the list's scroll bar, and
  // an entry scrolled part way out of the view shows the part inside it.
  Render()->Scene_PushClip(layer, x0, y0, x0 + width + 5, y0 + height, true);
  // Bounded by both vectors, because the pool grows separately from the list.
  for (size_t i = 0; i < Screen->Encounters.size() && i < Screen->EncounterWidgets.size(); ++i) {
    TEncounterWidgets& w = *Screen->EncounterWidgets[i];
    // Entries wholly above or below the view are skipped; the clip cuts those that are partly
    // inside.
    if (w.Offset + EncounterHeight <= 0 || w.Offset >= height) continue;
    const int32_t x = x0, y = y0 + w.Offset;
    Screen_DrawSprite(Screen->TalkFrame, x, y, -1);
    Screen_DrawSprite(w.Picture, x + 5, y + 4, -1);
    // Part way out of the view its button takes no click but still shows.
    if (w.Talk->Visible)
      w.Talk->Draw(layer);
    else
      Screen_DrawSprite(w.Talk->Normal, w.Talk->X, w.Talk->Y, -1);
    w.Caption->Draw(layer);
    w.Text->Draw(layer);
    w.Title->Draw(layer);
  }
  // Must match the push above, or what is drawn later on this layer would be cut to the list.
  Render()->Scene_PopClip(layer);
}

// Draws the window and then, over it, the parts the window does not draw by itself. The active and
// the covered state both use it, so the folder stays visible under a talk window.
void DrawFolder(TGUI_Window* window) {
  window->Draw();
  // The list gives way while the event window is open.
  if (Building_Folder == FolderEncounters && !(Event_Window && Event_Window->IsOpen)) {
    DrawEncounters();
  } else if (Building_Folder == FolderHire) {
    // The hire and market folders share one list object, so its kind is set before it is drawn:
    // plain cells here, selling cells in the market.
    Screen->ArmyItems->Kind = ikListCell;
    Screen->ArmyItems->Draw();
    DrawHireRows();
  } else if (Building_Folder == FolderMarket) {
    Screen->ArmyItems->Kind = ikSellCell;
    Screen->ArmyItems->Draw();
    Screen->Goods->Draw();
    DrawEquipment();
  }
  if (Building_Folder != FolderEncounters) {
    Screen->Army->Draw();
    // The layout variable is the one record of whether the garrison is on show; ShowGarrison sets
    // it.
    if (Building_Window->GetVariable("Garrison.vis") == 1) Screen->Garrison->Draw();
  }
}

// Fills the window for the building just reached. Opening calls it once, at the end of the flight
// and before the window becomes active.
void FillWindow() {
  TGameSession& game = Session();
  const size_t b = size_t(Building_Current);
  // A building outside the text table leaves the previous name and description in place.
  if (b < game.Map.BuildingTexts.size()) {
    const auto& texts = game.Map.BuildingTexts[b];
    Window_SetLabelText(*Building_Window, "c_Name", Text_CutAtHash(Narrow_ToWide(texts.Name)));
    // Centred in a band of 110 pixels.
    TGUI_StringList& list = *Screen->Description;
    const int32_t font = SupportRender().Fonts.Candara[font17];
    list.Clear();
    list.SetLineSpacing(font, 0.85f);
    const std::u16string text = Text_CutAtHash(Narrow_ToWide(texts.Description));
    if (!text.empty()) list.AddText(text, font, -1, 2, Black, -1000);
    list.X = Screen->DescriptionX;
    // A text 60 pixels high moves down by (110 - 60) / 2 = 25. One higher than 110 would give a
    // negative shift, so it starts at the top.
    list.Y = Screen->DescriptionY + std::max(0, (110 - list.TextHeight()) / 2);
  }
  Window_SetLabelText(*Building_Window, "c_Army", Text("YouArmy"));
  Screen->Army->Session = Screen->Garrison->Session = &game;
  Screen->Army->SetArmy(HeroArmy);
  Screen->Army->SetShown(true);
  // Chooses and opens the folder to begin with, which needs the army panel to be set already.
  Building_ChooseFolder();
  TopBar();
  // Taken before the player can act, so that Hidden sees the changes of the whole visit.
  Screen->Snapshot = game.State.ArmyUnitsTable[HeroArmy];
  Options_PlayInterfaceSound(isWindowMAppear);
}

void Opening(TGUI_Window* window) {
  const float f = float(Clock_GetTime(true) - Screen->FlightStart) / FlightMs;
  // A slow frame can come after the end of the flight, so the share is held at 1 and the camera
  // stops exactly at the building.
  CameraStep(Screen->From, Screen->To, std::min(f, 1.0f));
  if (f < 1) return;
  // The map is rendered as a backdrop from the final view and then blurred; after this the window
  // stands still over it. The window is filled before it becomes active, so its first frame is
  // complete.
  MapPipe_RenderBackdrop();
  MapPopup_SetBlur(true);
  FillWindow();
  window->SetState(GUI_WND_ACTIVE);
}

void Closing(TGUI_Window* window) {
  const float f = float(Clock_GetTime(true) - Screen->FlightStart) / FlightMs;
  // The same path as the opening with the ends exchanged, which returns the camera to where the
  // visit began.
  CameraStep(Screen->To, Screen->From, std::min(f, 1.0f));
  Music_StopAmbient();
  // Hiding waits for the end of the flight; Hidden then gives the map window back.
  if (f >= 1) window->SetState(GUI_WND_HIDE);
}

// Prepares a visit before the flight: the map window is hidden, both camera views are worked out,
// the picture is loaded and the shared hooks are pointed at this window. Building_Current must
// already name the building.
void Shown() {
  TGameSession& game = Session();
  Building_TalkedEvent = 0;
  CursorKind = 1;
  ArmyPath_Clear(ArmyPath);
  if (Map_Window) Map_Window->Visible = 0;
  const TMapBuilding* record = Economy_ScenarioBuilding(game.Campaign, Building_Current);
  // Read before the camera is moved, as it is also the view to come back to.
  Screen->From = CurrentView();
  if (record)
    Screen->To = Building_FlightTarget(Screen->From, record->Angle, {record->X, record->Y, record->Z});
  LoadBackground();
  // Reset first, so that no hook of another screen remains in the fields not set below.
  ItemScreen = TItemScreenHooks{};
  ItemScreen.Units = &game.Units;
  // Answers false when nobody is selected; the place is then 0.
  ItemScreen.SelectedPersonage = [](int32_t& army, int32_t& place) {
    army = HeroArmy, place = SelectedPlace();
    return place > 0;
  };
  ItemScreen.RefreshMarket = Refresh;
  ItemScreen.RefreshPersonage = ShowEquipment;
  ItemScreen_UseDescriptions();
  ArmyPanelHooks.Selected = [](TArmyPanel&) { Refresh(); };
  ArmyPanelHooks.Banished = [](TArmyPanel&) {
    // The items the banished unit handed back join the list the folder stores back.
    if (Building_Folder == FolderMarket || Building_Folder == FolderHire) Screen->ArmyItems->Reload();
    Refresh();
  };
  // Units move between the army and the garrison, and items onto personages, by dragging.
  ArmyPanel_BindDragHooks([](const TArmyPanel& panel) -> TArmyDragPanel* {
    // Tells the two panels apart by address; a panel of another screen gets no drag support from
    // here.
    return &panel == Screen->Army.get()       ? &Screen->ArmyDrag
           : &panel == Screen->Garrison.get() ? &Screen->GarrisonDrag
                                              : nullptr;
  });
  // Wraps the handler that is in place after ArmyPanel_BindDragHooks, so it has to follow that
  // call. The capture copies the old handler before the assignment replaces it.
  ArmyPanelHooks.Drop = [drop = ArmyPanelHooks.Drop](TArmyPanel& panel, int32_t place) {
    // Noted before the inner handler runs: a drop happened if something was being dragged before
    // and nothing is afterwards.
    const bool dragging = DragDrop.Dragging;
    drop(panel, place);
    if (!dragging || DragDrop.Dragging) return;  // nothing was dropped
    Screen->Army->BanishState();
    Screen->Garrison->BanishState();
    TopBar();
    Refresh();
  };
  // The second value is the distance from one row to the next, a row's height plus the gap.
  Screen->Hire.Open(
      Building_CountPlayerOfferedSlots(game.Campaign, true),
      Building_Window->GetVariable("Hire.Height1") + Building_Window->GetVariable("Hire._interval"));
  if (Screen->HireBar) Screen->HireBar->SetPosition(0);
  // Taken after the loading above, so that slow loading does not use up part of the flight.
  Screen->FlightStart = Clock_GetTime(true);
  Building_Window->SetState(StateOpening);
  BetaLog_GuiEvent("Building_Window", GUI_WND_SHOW);
  BetaLog_HeroInBuilding();
}

void Hidden() {
  TGameSession& game = Session();
  // A visit can change the army by hiring, dismissing or dragging, so the counts are renewed
  // before the map uses them.
  Army_UpdateCounts(game.State, HeroArmy);
  // Ends a drag still in progress before the rosters are compared.
  DragDrop.End(true);
  if (Army_RosterChanged(game.State.ArmyUnitsTable[HeroArmy], Screen->Snapshot)) {
    DecisionLog_Line("relations", Clock(), HeroArmy);
    // Marked just when the roster differs from the snapshot, so a visit without changes leaves the
    // relations alone.
    Relation_MarkChanged(game.State, HeroArmy);
  }
  MapKeyHeld = false;
  if (Map_Window) Map_Window->Visible = 1;
  TabPressed(0);
  MapPopup_SetBlur(false);
  MapPopup_MapLayerBack();
  BetaLog_GuiEvent("Building_Window", GUI_WND_HIDE);
}

// One frame of the open window. The drag picture, hints and console are drawn after the folder and
// so lie over it. Keys and requests follow the drawing, because they can close the window.
void Active(TGUI_Window* window) {
  DrawFolder(window);
  DragDrop.Draw();
  Hints_DrawAll();
  Console_Draw();
  if (window->Render != nullptr)
    if (T3D_Scene* scene = window->Render->Scene_Get(GuiScene)) scene->Render(true);
  const TShortcut keys[] = {{VK_ESCAPE, Screen->Tabs[0], nullptr}};
  // An open console keeps the keyboard to itself, so Escape does not also leave the building.
  // Escape acts as the exit button.
  if (!Console_IsOpen()) Shortcuts_Process(keys, Screen->KeyHeld);
  if (Building_CloseRequest) {
    // Cleared before it is acted on, so that one request closes the window once.
    Building_CloseRequest = false;
    Building_Close();
  }
  if (Building_LeaveRequest) {
    Building_LeaveRequest = false;
    // The hero walks to the last free point he stood on. A leg starts only if a path to it was
    // found; otherwise he stays where he is.
    Session().Context.PlayerDestination = MapLastFreePoint;
    if (AI_Army_PlanPath(Session().Strategic, HeroArmy)) Map_StartHeroLeg();
  }
}

}  // namespace

namespace {

// Both tests are needed: the window exists for longer than a visit, and Building_Current says
// whether one is under way.
bool WindowOpen() { return Building_Window != nullptr && Building_Current != 0; }

// The story events reach the open building: its talk window lies over it, its results may close
// it, turn it hostile (the hero walks out) or change the hero's army shown in it.
void BindEventLinks() {
  EventLinks.BuildingOpen = WindowOpen;
  EventMapLinks.BuildingCovered = [] { return WindowOpen() && Building_Window->State == GUI_WND_COVERED; };
  EventMapLinks.RebindBuildingPanel = [] {
    // An event can change the hero's army, so the panel is given the army again to show its
    // present units.
    if (Screen && Screen->Army) Screen->Army->SetArmy(HeroArmy);
  };
  EventMapLinks.BuildingCloseRequest = [] { Building_CloseRequest = true; };
  EventMapLinks.BuildingHostile = [] { Building_LeaveRequest = true; };
  EventMapLinks.CloseBuilding = Building_Close;
  // The hero walked out onto free land, or the assault prompt closed: no building is visited.
  MapScreenLinks.ClearCurrentBuilding = [] { Building_Current = 0; };
  // After a talk, offers the chosen event again if another event was the last one shown and its
  // conditions hold. With 12 chosen and 15 last, event 12 is tested and begins anew; with 12
  // chosen and 12 last, the talk is over and the list returns.
  EventLinks.BuildingTalkEnded = [](int32_t last) {
    const int32_t chosen = -Building_TalkedEvent;
    TGameSession& game = Session();
    if (chosen > 0 && chosen != last && StoryEvent_Check(game.Campaign, chosen, true)) {
      // Negative again, the same form Encounter_Talk gives a forced event.
      Event_Current = -chosen;
      Event_AnswerPending = false;
      Event_PrepareText();
      return;
    }
    // Cleared first, so a later call finds no talk to resume.
    Building_TalkedEvent = 0;
    Building_ShowFolder(FolderEncounters);
  };
}

}  // namespace

// These accessors give borrowed pointers, null while there is no window. Building_FreeWindow makes
// them invalid, so they should not be kept.
TInventoryList* Building_ArmyList() { return Screen ? Screen->ArmyItems.get() : nullptr; }
TInventoryList* Building_GoodsList() { return Screen ? Screen->Goods.get() : nullptr; }
TArmyPanel* Building_ArmyPanel() { return Screen ? Screen->Army.get() : nullptr; }
TArmyPanel* Building_GarrisonPanel() { return Screen ? Screen->Garrison.get() : nullptr; }
TItemSlot* Building_EquipmentSlot(int32_t slot) {
  return Screen && slot >= 0 && slot < TentSlotCount ? Screen->Equipment[size_t(slot)].get() : nullptr;
}
// Returns a reference, so unlike the pointer accessors it requires the window to exist.
THireFolder& Building_Hire() { return Screen->Hire; }
THireStatView Building_HireStat(int32_t row, int32_t stat) {
  // Both numbers count from 0. Outside the range the result is an empty view.
  if (!Screen || row < 0 || row >= HireRows || stat < 0 || stat >= 6) return {};
  const THireRowWidgets& w = Screen->HireWidgets[size_t(row)];
  return {w.Icons[size_t(stat)], w.Values[size_t(stat)].get()};
}
THirePlateView Building_HirePlate(int32_t row) {
  if (!Screen || row < 0 || row >= HireRows) return {};
  const THireUnit& r = Screen->Hire.Rows[size_t(row)];
  const THireRowWidgets& w = Screen->HireWidgets[size_t(row)];
  return {Screen->CostPicture, r.X + HirePlateDx, r.Y + HirePlateDy, w.Price.get(), w.Count.get()};
}
// Requires the window to exist. The reference stays valid, but its contents are replaced when the
// encounter folder is filled.
const std::vector<TEncounter>& Building_Encounters() { return Screen->Encounters; }

// Builds the window from its layout, adds the widgets made in code and binds the handlers. Nothing
// is shown yet; Building_Open does that.
TGUI_GraphicWindow* Building_CreateWindow() {
  // Frees an earlier window, so the function can be called again without leaking one.
  Building_FreeWindow();
  Screen = new TBuildingScreen();
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("Building", Screen->OwnWindow);
  // Set this early because Button, NewLabel and the binding helpers below reach the window through
  // this global.
  Building_Window = &window;
  window.WindowProc = Building_WindowProc;
  Screen->X0 = window.GetVariable("Window.X");
  static constexpr std::pair<const char*, const char*> kCaptions[] = {
      {"c_Title", "Build_Encounters"},   {"c_ActTitle", "Build_Actions"},
      {"c_Character", "Tent_Character"}, {"c_Inventory", "Tent_Inventory"},
      {"c_Marketplace", "Build_Market"}, {"c_HireCharacter", "HireCharacter"},
      {"c_Garrison", "Build_Garrison"}};
  for (auto [label, key] : kCaptions) Window_SetLabelText(window, label, Text(key));
  static constexpr std::array<const char*, 6> kTabs = {"b_Exit",  "b_Enc",     "b_Hire",
                                                       "b_Trade", "b_Actions", "b_Garrison"};
  for (int32_t t = 0; t < 6; ++t) {
    TGUI_Button* tab = Button(kTabs[size_t(t)]);
    Screen->Tabs[size_t(t)] = tab;
    if (!tab) continue;
    tab->Tag = t;
    tab->OnEnter = ButtonHint;
    // The exit acts when the button is released, the folder tabs as soon as they are pressed.
    if (t == 0)
      tab->OnLeftUp = [](TGUI_Object*) { Building_Close(); };
    else
      tab->OnLeftDown = [](TGUI_Object* o) { TabPressed(o->Tag); };
  }
  Screen->Army = std::make_unique<TArmyPanel>();
  Screen->Garrison = std::make_unique<TArmyPanel>();
  Screen->Army->Init(&window, PersIconArmy);
  Screen->Garrison->Init(&window, PersIconArmy);
  Screen->Army->Place(Screen->X0 + 36, 73, 41, 100);
  Screen->Garrison->Place(Screen->X0 + 963, 73, 41, 100);
  Screen->ArmyDrag.Panel = Screen->Army.get();
  Screen->GarrisonDrag.Panel = Screen->Garrison.get();
  Screen->Army->BindBanishButton(Button("b_Dismiss"));
  Screen->Garrison->BindBanishButton(Button("b_gDismiss"));
  Screen->Army->SetShown(false);
  Screen->Garrison->SetShown(false);
  Screen->ArmyItems = std::make_unique<TInventoryList>();
  Screen->Goods = std::make_unique<TInventoryList>();
  Screen->ArmyItems->Init(&window, ikSellCell);
  Screen->Goods->Init(&window, ikBuyCell);
  // Init clears the handlers: set after it.
  Screen->ArmyItems->TradeHandler = [](TGUI_Object* o) { Trade(true, o); };
  Screen->Goods->TradeHandler = [](TGUI_Object* o) { Trade(false, o); };
  // Each list knows the other as the far side of a trade.
  Screen->ArmyItems->Partner = Screen->Goods.get();
  Screen->Goods->Partner = Screen->ArmyItems.get();
  Screen->ArmyItems->AttachScrollBar("sb_Bar", "s_SBBody");
  Screen->Goods->AttachScrollBar("sb_tBar", "s_tSBBody");
  BindFilters(*Screen->ArmyItems, false);
  BindFilters(*Screen->Goods, true);
  const std::string tent = GameData().Folders.InterfaceFolder + "Windows\\Tent\\slot_equip.dds";
  // Loaded twice on purpose: a sprite has one size, and the two kinds of slot need different ones.
  Screen->EquipFrame = Sprite_Load(tent, false);
  Screen->SmallEquipFrame = Sprite_Load(tent, false);
  for (auto [frame, side] :
       {std::pair{Screen->EquipFrame, ItemCellWidth}, std::pair{Screen->SmallEquipFrame, 70}})
    if (T3D_Sprite* sprite = Render() ? Render()->Sprite_Get(frame) : nullptr)
      sprite->SetSize(-1, float(side), float(side));
  for (int32_t i = 0; i < TentSlotCount; ++i) {
    auto slot = std::make_unique<TItemSlot>();
    slot->Init(&window, nullptr, 0, 0, TentSlots[size_t(i)].Kind);
    // The first 14 slots exchange items with the army's list. The last four hold the personage's
    // own items and get no partner.
    if (i < 14) slot->Partner = Screen->ArmyItems.get();
    Screen->Equipment[size_t(i)] = std::move(slot);
  }
  CreateHireRows(window);
  Screen->HireArea = std::make_unique<TGUI_Object>(Render());
  TGUI_Object& area = *Screen->HireArea;
  area.X = window.GetVariable("s_BodyHire.X"), area.Y = window.GetVariable("s_BodyHire.Y");
  area.Width = window.GetVariable("s_BodyHire.Width"), area.Height = window.GetVariable("s_BodyHire.Height");
  // Starts without pointer input; Building_ShowFolder switches it on for the hire folder.
  area.Visible = area.Input = 0;
  area.OnMove = HireWheel;
  window.AddObject(&area, "AllHireObject", 2);
  // Last in the hit order: the rows' buttons, portraits and icons keep the pointer.
  window.BringToFront(&area);
  Screen->HireBar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(window, "sb_BarHire"));
  // A drag and a press on the bar are handled alike.
  if (Screen->HireBar) Screen->HireBar->OnDrag = Screen->HireBar->OnLeftDown = HireBarMoved;
  Screen->TalkFrame =
      Sprite_Load(GameData().Folders.InterfaceFolder + "Windows\\Building\\slot_talk.DDS", false);
  if (TGUI_Object* bar = Window_FindWidget(window, "sb_eBar"))
    bar->OnDrag = [](TGUI_Object*) { Encounter_Scroll(); };
  for (int32_t n = 1; n <= 7; ++n) {
    TActionWidgets& w = Screen->ActionWidgets[size_t(n - 1)];
    w.Button = Button(("b_acAction" + std::to_string(n)).c_str());
    w.Cost = dynamic_cast<TGUI_Label*>(Window_FindWidget(window, "c_acActionCost" + std::to_string(n)));
    if (w.Button) w.Button->OnLeftUp = [](TGUI_Object* o) { RunAction(o->Tag); };
    w.Title = NewLabel(font19, 260, Black, 2);
    w.Line = NewLabel(font15, 260, Black, 2);
    w.Title->Visible = w.Title->Shown = w.Line->Visible = w.Line->Shown = 0;
  }
  Screen->Description = std::make_unique<TGUI_StringList>(window.Render, 64);
  const int32_t width = window.GetVariable("c_Description.SizeX");
  // A width below 300 in the layout is replaced by 360.
  Screen->Description->Width = width < 300 ? 360 : width;
  Screen->Description->SetHeight(150);
  Screen->Description->Input = 0;
  Screen->Description->Blending = 2;
  Screen->DescriptionX = window.GetVariable("c_Description.X");
  Screen->DescriptionY = window.GetVariable("c_Description.Y");
  window.AddObject(Screen->Description.get(), "Building_Description", 2);
  Building_Folder = FolderNone;
  Layout();
  BindEventLinks();
  return &window;
}

void Building_FreeWindow() {
  if (!Screen) return;
  // The portraits are let go while the window still exists; it is destroyed with the screen object
  // just after.
  for (THireRowWidgets& w : Screen->HireWidgets) w.Portrait.Free();
  delete Screen;
  Screen = nullptr;
  Building_Window = nullptr;
}

void Building_Open(int32_t building) {
  // A second call while the window is open is ignored, so the visit in progress keeps its
  // building.
  if (!Screen || !Building_Window || Building_Window->IsOpen) return;
  Screen->FolderChosen = false;
  // Set before the window is shown, because Shown reads it to find the building's record.
  Building_Current = building;
  // The hero is halted and the map suspended for the length of the visit.
  ArmyPath_StopArmy(true);
  MapSuspended = true;
  Building_Window->SetState(GUI_WND_SHOW);
  Building_LeaveRequest = Building_CloseRequest = false;
}

// Ends a visit and starts the flight back. The window is not hidden yet: Closing does that when
// the flight is over.
void Building_Close() {
  if (!Screen || !Building_Window) return;
  // Must come before the two variables below are cleared; it needs the folder to know which lists
  // to store and the building to know where the goods go.
  StoreItems();
  Log("left " + std::to_string(Building_Current) + " gold " + std::to_string(Player() ? Player()->Gold : 0));
  Building_Current = 0;
  Building_Folder = FolderNone;
  MapTargetBuilding = 0;
  MapClickPending = false;
  MapSuspended = false;
  Screen->FlightStart = Clock_GetTime(true);
  Building_Window->SetState(StateClosing);
  Screen->ArmyItems->FilterType = Screen->Goods->FilterType = 0;
  Options_PlayInterfaceSound(isWindowMDisappear);
}

// Leaves the current folder and opens another; FolderNone leaves the window with none. The
// folder's parts are first hidden in the layout, then the old lists are stored, and then the new
// folder is filled. Showing the same folder again is allowed and works as a full reload.
void Building_ShowFolder(int32_t folder) {
  if (!Screen || !Building_Window) return;
  for (const char* name : {"Enc.vis", "Hire.vis", "Hire.count", "Trade.vis", "Actions.vis", "Garrison.vis"})
    SetVar(name, 0);
  for (THireUnit& row : Screen->Hire.Rows) row.SetActive(false);
  Screen->HireArea->Input = folder == FolderHire ? 1 : 0;
  for (auto& w : Screen->EncounterWidgets) ShowEncounter(*w, false);
  // Building_Folder still names the old folder here. After the assignment below, the old lists
  // would be lost or stored for the wrong folder.
  StoreItems();
  Screen->ArmyItems->Hide();
  Screen->Goods->Hide();
  Building_Folder = folder;
  Screen->Army->SetShown(folder != FolderNone && folder != FolderEncounters);
  switch (folder) {
    case FolderEncounters:
      ShowGarrison(false);
      SetVar("Enc.vis", 1);
      Layout();
      // Follows Layout, since the entries are placed from the list's position.
      Encounter_Fill();
      break;
    case FolderHire:
      ShowGarrison(false);
      SetVar("Hire.vis", 1);
      // Runs Layout itself once it knows how many rows there are.
      FillHire();
      DecisionLog_Line("lists", Clock(), FolderHire, Building_Current);
      LoadList(*Screen->ArmyItems, HeroArmy, "_Army_Items");
      // Plain cells here: nothing is traded in this folder.
      for (auto& cell : Screen->ArmyItems->Cells) cell->Kind = ikListCell;
      Screen->ArmyItems->Layout(true);
      break;
    case FolderMarket:
      SetVar("Trade.vis", 1);
      ShowGarrison(false);
      Layout();
      // Needs the Layout above, because the lists take their areas from it.
      ShowMarket();
      break;
    case FolderActions:
      ShowGarrison(true);
      SetVar("Actions.vis", 1);
      break;
    case FolderGarrison:
      ShowGarrison(true);
      break;
    default:
      ShowGarrison(false);
      break;
  }
  // Repeated for the cases that set variables without laying out. The three refreshes after it
  // also take down what the previous folder left on show.
  Layout();
  FillActions();
  RefreshHireLabels();
  ShowEquipment();
}

// Works out which folders this building offers, switches the tabs to match and opens the first
// suitable one.
void Building_ChooseFolder() {
  if (!Screen) return;
  // After another folder than hire was chosen, the next call just uses up the flag. So if the
  // window opened on the market and the player moved to the hire folder, the first renewed choice
  // changes nothing and the second one chooses.
  if (Screen->FolderChosen) {
    Screen->FolderChosen = false;
    return;
  }
  TGameSession& game = Session();
  TArmyInBuildingArr armies;
  Building_ArmiesInside(game.Campaign, Building_Current, armies);
  // The encounter tab is offered when an army stands inside or the story has an event for the
  // place.
  const bool encounters = !armies.empty() || !game.State.Story.BuildingOfferedEvents.empty();
  const TBuildingTabs tabs = Building_TabsFor(Units(), Building_Current, encounters);
  static constexpr std::array<const char*, 6> kVars = {"",
                                                       "Folder_Enc.vis",
                                                       "Folder_Hire.vis",
                                                       "Folder_Trade.vis",
                                                       "Folder_Actions.vis",
                                                       "Folder_Garrison.vis"};
  for (int32_t t = 1; t <= 5; ++t) {
    SetVar(kVars[size_t(t)], tabs[size_t(t)]);
    if (TGUI_Button* tab = Screen->Tabs[size_t(t)]) {
      if (tabs[size_t(t)])
        tab->Enable();
      else
        tab->Disable();
      // A tab that is switched off also stops taking the pointer, so its folder cannot be opened.
      tab->Input = tabs[size_t(t)];
    }
  }
  const TMapBuilding* record = Economy_ScenarioBuilding(game.Campaign, Building_Current);
  const int32_t folder = record
                             ? Building_FirstFolder(record->BuildingType, tabs,
                                                    Building_CountPlayerOfferedSlots(game.Campaign, true) > 0)
                             : FolderNone;
  // Opens the folder as a click on the tab would. FolderNone is no tab, so the line below shows
  // the empty window itself.
  TabPressed(folder);
  if (folder == FolderNone) Building_ShowFolder(FolderNone);
  Screen->FolderChosen = folder != FolderHire;
}

// Called with the window's state, once for showing and hiding and frame by frame in between.
// Covered frames just draw the folder: keys and requests wait until the window is active again.
void Building_WindowProc(int32_t code, TGUI_Window* window) {
  if (!Screen) return;
  switch (code) {
    case GUI_WND_SHOW:
      Shown();
      break;
    case StateOpening:
      Opening(window);
      break;
    case StateClosing:
      Closing(window);
      break;
    case GUI_WND_ACTIVE:
      Active(window);
      break;
    case GUI_WND_COVERED:
      DrawFolder(window);
      break;
    case GUI_WND_HIDE:
      Hidden();
      break;
    default:
      break;
  }
}
