/*
 * Runs the screen shown after a battle, in a victory and a defeat form. Victory_Show copies the
 * battle's outcome into the one shared TVictoryScreen and shows the window; Victory_WindowProc
 * then has ApplyShow work out what is visible, write it into the window's variables, lay the
 * window out and place the army cards and trophies from the result. The arrows move the first
 * shown trophy and place the trophies again, while the other buttons hide this window and the
 * battle and go on elsewhere. Victory_CreateWindow has to run first, and Victory_Free undoes it.
 */
#include "game/Events/Victory.h"

#include <algorithm>
#include <memory>

#include "campaign/Equipment.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleState.h"
#include "game/Saves/SaveLoadScreen.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/LayoutCheck.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"

// Turns screen.Result into flags, sizes and text keys without touching a widget; ApplyShow carries
// them to the window. The result has to be filled in before the call.
void Victory_Prepare(TVictoryScreen& screen, int32_t guiWidth) {
  // The first trophy shown starts at the list's head for every battle: a value kept from an
  // earlier battle would hide this one's first trophies.
  screen.Victory_FirstTrophy = 0;
  const TVictoryResult& r = screen.Result;
  // Stays false unless there are trophies, so ApplyShow leaves the window's list size alone when
  // the list is hidden.
  screen.ListSized = false;
  if (r.Defeated) {
    screen.DefeatMode = 1;
    screen.ItemsVis = screen.RewardVis = 0;
    screen.LoadGameVis = r.SaveExists ? 1 : 0;
    screen.TitleKey = "TitleDefeat";
    // The defeat path never reaches Victory_LayTrophies, which rebuilds the slots after a victory,
    // so an earlier battle's trophies are cleared here.
    for (TVictoryTrophySlot& slot : screen.Slots) slot = TVictoryTrophySlot{};
    return;
  }
  screen.DefeatMode = 0;
  screen.LoadGameVis = 0;
  screen.TitleKey = "TitleVictory";
  const int32_t count = int32_t(r.Trophies.size());
  if (count > 0) {
    screen.RewardVis = screen.ItemsVis = 1;
    screen.ListSized = true;
    screen.ListHeight = 109;
    // A slot is 99 wide. Three trophies give 3 * 99 + 20 = 317, cut to guiWidth - 10 on a narrow
    // screen; one or two both give the fixed 208.
    screen.ListWidth = count > 2 ? std::min(count * 99 + 20, guiWidth - 10) : 2 * 99 + 10;
  } else {
    // Gold alone still opens the reward part, without the trophy list.
    screen.RewardVis = r.RewardGold > 0 ? 1 : 0;
    screen.ItemsVis = 0;
  }
}

// Returns the top left corners of three groups of cards: five centred in the upper row, then four
// and three side by side in the lower row, twelve in all. With width 800 and cards 80 wide they
// start at x + 200, x + 105 and x + 455, and the lower row ends at x + 695, as far from the right
// edge as from the left.
std::array<std::array<int32_t, 2>, 3> Victory_ArmyRows(int32_t x, int32_t y, int32_t width, int32_t height) {
  int32_t cardWidth = 0, cardHeight = 0;
  PersIcon_Size(PersIconVictory, cardWidth, cardHeight);
  // The health bar stands on the portrait's foot and the experience plate hangs below it; the gain
  // is written on the plate.
  cardHeight += PersIcon_VictoryPlateTop + Victory_ExpPlateHeight;
  constexpr int32_t kRowGap = 30;
  // The spare height is shared above, between and below the two rows: height 400 with cards 140
  // high gives 120 / 3 = 40, so the rows start at y + 40 and y + 220. In an area too low for both,
  // the gap stays 0 and the rows touch instead of overlapping.
  const int32_t gap = std::max(0, (height - 2 * cardHeight) / 3);
  const int32_t first = x + (width - 5 * cardWidth) / 2;
  const int32_t second = x + (width - 7 * cardWidth - kRowGap) / 2;
  const int32_t top = y + gap, bottom = top + cardHeight + gap;
  return {{{first, top}, {second, bottom}, {second + 4 * cardWidth + kRowGap, bottom}}};
}

// Slot i stands for trophy i throughout, and only its position follows Victory_FirstTrophy. With a
// first trophy of 1, trophy 0 gets place -1 and is hidden, while trophy 1 gets place 0 at listX +
// 10. Trophies past Victory_SlotCount get no slot.
void Victory_LayTrophies(TVictoryScreen& screen, int32_t listX, int32_t listY, int32_t listHeight) {
  const TVictoryResult& r = screen.Result;
  const int32_t x = listX + 10, y = listY;
  for (int32_t i = 0; i < Victory_SlotCount; ++i) {
    TVictoryTrophySlot& slot = screen.Slots[size_t(i)];
    slot = TVictoryTrophySlot{};
    // A trophy of 0 is an empty entry: its slot stays blank, but the later trophies keep their
    // places and do not close up.
    if (r.Defeated || size_t(i) >= r.Trophies.size() || r.Trophies[size_t(i)] == 0) continue;
    const int32_t place = i - screen.Victory_FirstTrophy;
    slot.Trophy = r.Trophies[size_t(i)];
    slot.X = x + place * Victory_SlotWidth;
    slot.Y = y + 10;
    slot.Visible = place >= 0 && place < Victory_ShownTrophies;
    if (slot.Trophy == Victory_GoldTrophy) {
      slot.LabelShown = slot.Visible;
      slot.LabelX = slot.X + 48;
      slot.LabelY = y + listHeight - 30;
    }
  }
  static constexpr const char* kOutcomes[] = {"", "VictoryDraw", "VictoryRetreat", "VictoryLose",
                                              "VictorySurrender"};
  // Outcome 0 has an empty key, which hides the outcome line; a value past the table is treated
  // the same way.
  screen.OutcomeKey = r.Outcome < 5 ? kOutcomes[r.Outcome] : "";
}

// Gives the index into the outcome texts, seen from the own side. A win (0) takes the other side's
// 2 or 4, so (0, 4) gives 4, "VictorySurrender", while (0, 3) gives a plain 0. An own 1 is a draw,
// and any other own value gives 3, "VictoryLose".
uint8_t Victory_OutcomeOf(uint8_t own, uint8_t other) {
  if (own == 0) return other == 2 || other == 4 ? other : 0;
  return own == 1 ? 1 : 3;
}

// Returns true only if the first trophy moved, so the arrow handler places the widgets again only
// then.
bool Victory_StepLeft(TVictoryScreen& screen) {
  if (screen.Victory_FirstTrophy <= 0) return false;
  --screen.Victory_FirstTrophy;
  return true;
}

bool Victory_StepRight(TVictoryScreen& screen) {
  // The size is made signed before the subtraction: a list shorter than the shown count gives a
  // negative limit and refuses the step, where an unsigned value would wrap to a huge one.
  if (screen.Victory_FirstTrophy >= int32_t(screen.Result.Trophies.size()) - Victory_ShownTrophies)
    return false;
  ++screen.Victory_FirstTrophy;
  return true;
}

// The session the screen works on; while it is null, Session() falls back to GameSession().
TGameSession* VictorySession = nullptr;

TVictoryScreen& VictoryScreen() {
  static TVictoryScreen screen;
  return screen;
}

namespace {

// The widgets are owned here. The window is given only a plain pointer to Object, and Label is not
// added to it at all, so Victory_WindowProc draws the labels itself.
struct TTrophyWidgets {
  std::unique_ptr<TGUI_Object> Object;
  std::unique_ptr<TGUI_Label> Label;
};

// Borrowed from Screen_LoadWindow: Victory_Free drops the pointer without deleting the window.
TGUI_GraphicWindow* Window = nullptr;
std::unique_ptr<TArmyPanel> VictoryPanel;

TGameSession& Session() { return VictorySession != nullptr ? *VictorySession : GameSession(); }
std::array<TTrophyWidgets, Victory_SlotCount> Victory_TrophySlots;
int32_t GoldIcon = -1;  // the loader's shared picture, else the window's own copy

void SetWindowState(const char* name, int32_t state) {
  if (TGUI_GraphicWindow* w = Screen_FindWindow(name)) w->SetState(state);
}

std::u16string TextOf(const char* key) {
  if (TextsIni == nullptr || !TextsIni->SelectSection("Texts")) return {};
  return Text_Get(*TextsIni, key);
}

void PlayUi(TInterfaceSound sound) {
  if (MusicEnabled) Sound_Play(InterfaceSounds[size_t(sound)], true, false);
}

int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

// Null if there is no window, no widget of that name, or the widget is not a label, so callers
// test the result.
TGUI_Label* Label(const char* name) {
  return Window != nullptr ? dynamic_cast<TGUI_Label*>(Window->FindObject(name)) : nullptr;
}

// The icon of a trophy: the gold's own picture or the item's shared icon.
int32_t TrophyIcon(uint16_t trophy) {
  if (trophy == Victory_GoldTrophy) return SharedSprites.Trophy >= 0 ? SharedSprites.Trophy : GoldIcon;
  const TRulesTables& rules = Session().Rules;
  const int32_t index = ItemRef_Index(trophy);
  // Item indices start at 1. An index or image outside its table gives -1, and the drawing skips a
  // trophy without a sprite.
  if (index < 1 || index > rules.ItemCount) return -1;
  const int32_t image = rules.ItemTable[index].Image;
  if (image < 0 || size_t(image) >= rules.ItemIconSprites.size()) return -1;
  return rules.ItemIconSprites[size_t(image)];
}

void CloseBoth() {
  SetWindowState("Victory", GUI_WND_HIDE);
  SetWindowState("Battle", GUI_WND_HIDE);
}

// The last battle as the game left it.
TVictoryResult GameResult() {
  TGameSession& session = Session();
  TVictoryResult r;
  const TBattleScreenModel& model = BattleModel();
  r.Outcome = Victory_OutcomeOf(model.Record.Sides[0].Outcome, model.Record.Sides[1].Outcome);
  r.RewardGold = session.Outcome.BattleTrophyGold;
  r.Trophies = session.Outcome.BattleTrophyItems;
  r.Gains = session.Outcome.BattleExpBySlot;
  // Defeat is read from the hero army's own flag, not from the battle's outcome. A lost battle
  // that leaves the flag at 0 therefore uses the victory layout, with "VictoryLose" as its outcome
  // line.
  r.Defeated = size_t(HeroArmy) < session.State.ArmyTable.size() &&
               session.State.ArmyTable[size_t(HeroArmy)].Defeated != 0;
  // Saves are searched for only after a defeat, the one case where the load button depends on
  // them.
  r.SaveExists = r.Defeated && !SaveLoad_FindLatest().empty();
  return r;
}

// Works in a fixed order: Victory_Prepare decides, the window's variables take the values, Layout
// applies them, and only then are positions read back for the cards and trophies.
void ApplyShow(TGUI_GraphicWindow& w) {
  TVictoryScreen& screen = VictoryScreen();
  if (!HintTable.empty()) HintTable.front().Reset();
  Victory_Prepare(screen, GuiWidth);
  w.SetVariableInt("Defeat.mode", screen.DefeatMode, true);
  w.SetVariableInt("Reward.vis", screen.RewardVis, true);
  w.SetVariableInt("Items.vis", screen.ItemsVis, true);
  w.SetVariableInt("LoadGame.vis", screen.LoadGameVis, true);
  if (TGUI_Label* title = Label("c_Title")) {
    title->SetColor(screen.Result.Defeated ? int32_t(0xFFFF0000u) : int32_t(0xFF329927u));
    title->SetText(TextOf(screen.TitleKey.c_str()));
  }
  if (screen.Result.Defeated) {
    for (TTrophyWidgets& slot : Victory_TrophySlots) {
      if (slot.Object) slot.Object->Visible = 0;
      if (slot.Label) slot.Label->Visible = 0;
    }
    if (VictoryPanel) VictoryPanel->SetShown(false);
    // An earlier battle's outcome line would stay under the defeat title.
    if (TGUI_Label* text = Label("c_Text")) text->Visible = 0;
    const std::pair<const char*, const char*> captions[] = {{"c_ResetBattle", "Defeat_ResetBattle"},
                                                            {"c_ExitToMenu", "Defeat_ExitToMenu"},
                                                            {"c_LoadBefore", "Defeat_Load"},
                                                            {"c_ExitToWin", "Defeat_Exit"}};
    for (const auto& [caption, key] : captions) {
      TGUI_Label* label = Label(caption);
      if (label == nullptr) continue;
      label->SetText(TextOf(key));
      // Skipping the two characters of "c_" turns "c_LoadBefore" into "b_LoadBefore", the button
      // under the caption. The caption is limited to the button's width less 20, so 180 for a
      // button 200 wide, and this is set before the layout below.
      const std::string button = std::string("b_") + (caption + 2);
      if (const TGUI_Object* b = w.FindObject(button)) label->WidthLimit = b->Width - 20;
    }
    w.Layout();
    Music_PlayRandom(4, 0);
    return;
  }
  if (VictoryPanel) {
    VictoryPanel->Session = &Session();
    VictoryPanel->SetArmy(HeroArmy);
  }
  if (screen.Result.RewardGold >= 0)
    if (TGUI_Label* gold = Label("c_RewardGold"))
      gold->SetText(Narrow_ToWide(std::to_string(screen.Result.RewardGold)));
  if (screen.ListSized) {
    w.SetVariableInt("s_List.Width", screen.ListWidth, true);
    w.SetVariableInt("s_List.Height", screen.ListHeight, true);
  }
  // Gains are indexed by place from 1 to 12, so the container needs at least 13 entries; the drawn
  // boxes in Victory_CreateWindow count their places from 0.
  if (VictoryPanel)
    for (int32_t place = 1; place <= 12; ++place)
      if (screen.Result.Gains[size_t(place)] > 0)
        VictoryPanel->ShowGain(place, screen.Result.Gains[size_t(place)]);
  // The new list size has to go through the layout before s_ArmyArea and s_List are read below.
  w.Layout();
  Music_PlayRandom(5, 0);
  // The tag carries the item index to the hover handler, with 0 for slots past the list. It
  // follows the trophy and not its place, so stepping with the arrows needs no new tags.
  for (size_t i = 0; i < Victory_TrophySlots.size(); ++i)
    if (Victory_TrophySlots[i].Object)
      Victory_TrophySlots[i].Object->Tag =
          i < screen.Result.Trophies.size() ? ItemRef_Index(screen.Result.Trophies[i]) : 0;
  if (VictoryPanel) {
    VictoryPanel->PlaceRows(Victory_ArmyRows(w.GetVariable("s_ArmyArea.X"), w.GetVariable("s_ArmyArea.Y"),
                                             w.GetVariable("s_ArmyArea.Width"),
                                             w.GetVariable("s_ArmyArea.Height")));
    VictoryPanel->SetShown(true);
  }
  Victory_ShowTrophies();
}

}  // namespace

// Starts by freeing what an earlier call made, so it can be called again. If the window cannot be
// loaded it returns null before any widget or hook is set up.
TGUI_GraphicWindow* Victory_CreateWindow() {
  Victory_Free();
  Window = Screen_LoadWindow("Victory");
  if (Window == nullptr) return nullptr;
  Window->WindowProc = Victory_WindowProc;
  // The gains and health bars under the portraits are drawn, not widgets: the layout check reads them.
  Layout_DrawnParts["Victory_Window"] = [] {
    std::vector<TLayoutDrawn> parts;
    if (!VictoryPanel || !VictoryPanel->Shown) return parts;
    for (int32_t place = 0; place < 12; ++place) {
      TArmyPanel::TDrawnBox gain, bar;
      if (!VictoryPanel->VictoryBoxes(place, gain, bar)) continue;
      const std::string name = "VictoryPersIcon" + std::to_string(place);
      // The boxes are turned from position and size into edges: X 100 with width 60 becomes 100 to
      // 160.
      parts.push_back({name + " health bar", {bar.X, bar.Y, bar.X + bar.Width, bar.Y + bar.Height}});
      parts.push_back({name + " gain", {gain.X, gain.Y, gain.X + gain.Width, gain.Y + gain.Height}});
    }
    return parts;
  };
  const std::pair<const char*, void (*)()> clicks[] = {
      {"b_Close", Victory_OnContinue},          {"b_LoadBefore", Victory_OnLoadBefore},
      {"b_ResetBattle", Victory_OnResetBattle}, {"b_ExitToMenu", Victory_OnExitToMenu},
      {"b_ExitToWin", Victory_OnExitToWin},     {"b_ArrowLeft", Victory_OnArrowLeft},
      {"b_ArrowRight", Victory_OnArrowRight}};
  // A button the window lacks is skipped. The handler keeps its own copy of the function pointer
  // because it outlives the local clicks array.
  for (const auto& [name, action] : clicks)
    if (TGUI_Object* w = Window_FindWidget(*Window, name))
      w->OnLeftUp = [action = action](TGUI_Object*) { action(); };
  Window_SetLabelText(*Window, "c_Close", TextOf("Continue"));
  Window_SetLabelText(*Window, "c_Trophies", TextOf("cTrophies"));
  if (SharedSprites.Trophy < 0)
    GoldIcon = Window->LoadImageSprite(
        Mods_FindFile(GameData().Folders.InterfaceFolder + "Common\\Icons\\Items\\Trophy_04.DDS"), 1, -1);
  VictoryPanel = std::make_unique<TArmyPanel>();
  VictoryPanel->Init(Window, PersIconVictory);
  for (size_t i = 0; i < Victory_TrophySlots.size(); ++i) {
    TTrophyWidgets& slot = Victory_TrophySlots[i];
    slot.Object = std::make_unique<TGUI_Object>(Window->Render);
    slot.Object->X = 0;
    // Kept above the top edge and hidden until Victory_ShowTrophies gives the slot a position.
    slot.Object->Y = -200;
    slot.Object->Width = slot.Object->Height = 89;
    slot.Object->Visible = 0;
    slot.Object->Shown = 0;
    // Hovering fills the first hint of the table with the item named by the tag that ApplyShow
    // set; a hidden trophy opens none.
    slot.Object->OnEnter = [](TGUI_Object* object) {
      THint* hint = HintTable.empty() ? nullptr : &HintTable.front();
      if (hint == nullptr || object == nullptr || !object->Visible) return;
      hint->Setup(HintNotHovered, HintHovered, object, true, nullptr);
      hint->Clear();
      hint->AddLine();
      Item_Description(object->Tag);
      hint->Layout(0);
    };
    Window->AddObject(slot.Object.get(), "objTrophy[" + std::to_string(i) + "]", 2);
    slot.Label = std::make_unique<TGUI_Label>(Window->Render);
    slot.Label->SetFont(Font(font25));
    slot.Label->Align = 2;
    slot.Label->Visible = 0;
    slot.Label->Shown = 0;
    slot.Label->Input = 0;
  }
  // The battle side reaches this screen through the hook; Victory_Free takes it back.
  BattleCalls.Victory_Show = Victory_Show;
  return Window;
}

// The result is stored before the window is shown, because ApplyShow reads it while handling the
// show code.
void Victory_Show() {
  VictoryScreen().Result = GameResult();
  if (Window != nullptr) Window->SetState(GUI_WND_SHOW);
}

// Copies the laid-out slots to the widgets, on showing and after every successful arrow step. It
// reads the list's position from the window, so the layout has to be done by then.
void Victory_ShowTrophies() {
  if (Window == nullptr) return;
  TVictoryScreen& screen = VictoryScreen();
  Victory_LayTrophies(screen, Window->GetVariable("s_List.X"), Window->GetVariable("s_List.Y"),
                      Window->GetVariable("s_List.Height"));
  for (size_t i = 0; i < Victory_TrophySlots.size(); ++i) {
    const TVictoryTrophySlot& view = screen.Slots[i];
    TTrophyWidgets& slot = Victory_TrophySlots[i];
    if (!slot.Object) continue;
    slot.Object->X = view.X;
    slot.Object->Y = view.Y;
    slot.Object->Visible = view.Visible ? 1 : 0;
    slot.Object->Sprite = view.Trophy != 0 ? TrophyIcon(view.Trophy) : -1;
    slot.Label->Visible = view.LabelShown ? 1 : 0;
    if (view.LabelShown) {
      slot.Label->X = view.LabelX;
      slot.Label->Y = view.LabelY;
      slot.Label->SetColor(int32_t(0xFFFFFFFFu));
      slot.Label->SetText(Narrow_ToWide(std::to_string(screen.Result.RewardGold)));
    }
  }
  if (TGUI_Label* text = Label("c_Text")) {
    // A plain victory has no outcome key, and hiding the line keeps an earlier battle's text from
    // showing.
    text->Visible = screen.OutcomeKey.empty() ? 0 : 1;
    if (!screen.OutcomeKey.empty()) text->SetText(TextOf(screen.OutcomeKey.c_str()));
  }
}

void Victory_WindowProc(int32_t code, TGUI_Window* window) {
  auto& w = *static_cast<TGUI_GraphicWindow*>(window);
  // The trophies and their labels go on after the window and the army panel, so they lie over
  // both. An active window then adds the hints and the console and renders the GUI scene last; a
  // covered one does only this part.
  auto drawOwn = [&w] {
    w.Draw();
    if (VictoryPanel) VictoryPanel->Draw();
    for (TTrophyWidgets& slot : Victory_TrophySlots) {
      if (slot.Object && slot.Object->Visible && slot.Object->Sprite >= 0 && w.Render != nullptr)
        w.Render->Scene_DrawSprite(w.Layer, slot.Object->Sprite, slot.Object->X, slot.Object->Y, -1);
      if (slot.Label && slot.Label->Visible) slot.Label->Draw(w.Layer);
    }
  };
  switch (code) {
    case GUI_WND_SHOW:
      CursorKind = 1;
      ApplyShow(w);
      BetaLog_GuiEvent("Victory", code);
      break;
    case GUI_WND_ACTIVE:
      drawOwn();
      Hints_DrawAll();
      Console_Draw();
      if (w.Render != nullptr)
        if (T3D_Scene* scene = w.Render->Scene_Get(GuiScene)) scene->Render(true);
      break;
    case GUI_WND_COVERED:
      drawOwn();
      break;
    case GUI_WND_HIDE:
      Music_PlayRandom(0, 0);
      BetaLog_GuiEvent("Victory", code);
      PlayUi(isWindowMDisappear);
      break;
    default:
      break;
  }
}

// Clears the new-level marks of the hero army's units once the player continues; the other buttons
// here leave them set.
void Victory_LevelsSeen(TGameSession& session) {
  DecisionLog_Line("levelsseen", session.State.GameClock);
  if (size_t(HeroArmy) < session.State.ArmyUnitsTable.size())
    for (TUnit& unit : session.State.ArmyUnitsTable[size_t(HeroArmy)].Places) unit.NewLevelUnseen = 0;
}

void Victory_OnContinue() {
  Victory_LevelsSeen(Session());
  CloseBoth();
  SetWindowState("Map", GUI_WND_SHOW);
  MapSuspended = false;
  // The story is looked at again after a battle: the event that started it is still current and
  // would hold the step and the keys of a paused map until time ran.
  Event_CheckDue = true;
}

void Victory_OnLoadBefore() {
  CloseBoth();
  // The newest save is looked up again at the click, and nothing is loaded if none is found.
  const std::string latest = SaveLoad_FindLatest();
  if (!latest.empty()) SaveLoad_StartLoadPath(latest);
}

void Victory_OnResetBattle() {
  CloseBoth();
  SetWindowState("MainMenu", GUI_WND_SHOW);
}

void Victory_OnExitToMenu() {
  CloseBoth();
  SetWindowState("MainMenu", GUI_WND_SHOW);
}

void Victory_OnExitToWin() {
  CloseBoth();
  if (TGUI_GraphicWindow* map = Screen_FindWindow("Map")) {
    map->SetState(GUI_WND_HIDE);
    map->SetState(GUI_WND_FREE);
  }
}

void Victory_OnArrowLeft() {
  if (Victory_StepLeft(VictoryScreen())) Victory_ShowTrophies();
}

void Victory_OnArrowRight() {
  if (Victory_StepRight(VictoryScreen())) Victory_ShowTrophies();
}

// The trophy objects leave the window before they are destroyed, since it would otherwise keep
// pointers to dead widgets. It also works with no window, as on the first Victory_CreateWindow.
void Victory_Free() {
  if (Window != nullptr)
    for (TTrophyWidgets& slot : Victory_TrophySlots)
      if (slot.Object) Window->RemoveObject(slot.Object.get());
  for (TTrophyWidgets& slot : Victory_TrophySlots) slot = TTrophyWidgets{};
  Layout_DrawnParts.erase("Victory_Window");
  if (VictoryPanel) VictoryPanel->Free();
  VictoryPanel.reset();
  if (BattleCalls.Victory_Show) BattleCalls.Victory_Show = nullptr;
  GoldIcon = -1;
  Window = nullptr;
}
