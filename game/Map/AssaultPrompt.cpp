/*
 * Asks the player whether to storm a building, showing both armies as a simulated opening volley
 * would leave them. The show message saves the two rosters, lets the Simulate hook write its
 * outcome into the live campaign tables and points the panels at those armies. The hide message
 * copies the saved rosters back, so the simulated state lasts only while the prompt is up. Begin
 * and retreat both queue that hide; begin goes on to the battle loading screen, retreat drops the
 * pending battle and sends the hero to the last free point.
 */
#include "game/Map/AssaultPrompt.h"

#include <array>
#include <memory>

#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/ArmyMovement.h"
#include "campaign/BattleTerrain.h"
#include "campaign/CampaignClock.h"
#include "campaign/EquipmentOps.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Front/OptionsScreen.h"
#include "game/Front/PendingBattles.h"
#include "game/Front/Tutorials.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/VirtualKeys.h"

TGUI_GraphicWindow* Assault_Window = nullptr;
TAssaultHooks AssaultHooks;

namespace {

bool KeyHeld = false;
std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
std::unique_ptr<TArmyPanel> HeroPanel, EnemyPanel;
TGUI_Button *YesButton = nullptr, *NoButton = nullptr;
// The rosters as they were when the prompt opened, and whose they are.
TArmyUnits SavedHero{}, SavedEnemy{};
int32_t SavedEnemyArmy = -1;
// True only while the two copies wait to be put back; it makes a second restore do nothing.
bool RostersSaved = false;

TGameSession& Session() { return Map_Session(); }

// Points into the live campaign table, so a write through it changes the campaign itself. An index
// outside the table, such as -1, gives null.
TArmyUnits* Roster(int32_t army) {
  TCampaignState& state = Session().State;
  return army >= 0 && size_t(army) < state.ArmyUnitsTable.size() ? &state.ArmyUnitsTable[size_t(army)]
                                                                 : nullptr;
}

void PlacePanel(TArmyPanel& panel, TGUI_GraphicWindow& window, const std::string& area) {
  // Each row 40 across and 105 down from the one ahead: the rows stand apart, none over another.
  panel.Place(window.GetVariable(area + ".X") + 3, window.GetVariable(area + ".Y") + 2, 40, 105);
}

}  // namespace

// The first non-zero entry decides: a positive one is the army's number itself, a negative one is
// turned into an index by Target_Index. A queue of 0, 7, -3 gives 7.
int32_t Assault_EnemyArmy() {
  const TCampaignState& state = Session().State;
  for (int32_t entry : PendingBattleQueue) {
    if (entry > 0) return entry;
    if (entry < 0) return Target_Index(state, entry);
  }
  return 0;
}

// Both sides are built from the campaign's records by Battle_PrepareSide; the rosters given are
// written to and read only for the check on health. An enemy number at or below the hero's, or
// past the army table, returns a forecast of zeros and leaves both rosters alone.
TAssaultForecast Assault_OpeningVolley(TGameSession& session, int32_t enemy, TArmyUnits& hero,
                                       TArmyUnits& foe) {
  TCampaignState& state = session.State;
  TAssaultForecast forecast;
  if (enemy <= HeroArmy || size_t(enemy) >= state.ArmyTable.size() || state.ArmyTable.empty())
    return forecast;
  auto sides = std::make_unique<std::array<TBattleArmy, 2>>();
  Battle_PrepareSide(session.Campaign, session.Rules, HeroArmy, false, (*sides)[0]);
  Battle_PrepareSide(session.Campaign, session.Rules, enemy, true, (*sides)[1]);
  const TGameArmy& army = state.ArmyTable[size_t(HeroArmy)];
  TBattleTerrain terrain{0, 0};
  Battle_SampleTerrain(session.Map, army.CellX, army.CellY, terrain);
  const TUnitRules unitRules = session.Units.UnitRules();
  const TBattleHooks hooks = Battle_StandardHooks(unitRules);
  auto record = std::make_unique<TBattleState>();
  TBattle battle{*record, unitRules, session.Battles.BattleRules, state.SiegeInfo, hooks};
  // Only shown: no battle dump for a prompt.
  TBattleSimContext context = session.Battles.SimContext;
  // The context is a copy, so emptying its folder leaves the session's own setting as it was for
  // the battles that are really fought.
  context.SavesFolder.clear();
  Battle_Simulate(battle, (*sides)[0], (*sides)[1], terrain.SceneKind, DayPart_Shift(0, state.GameClock), 0,
                  context);
  // The first mode puts the sides back as they stood after the volley.
  const std::array<TArmyUnits*, 2> rosters = {&hero, &foe};
  for (size_t s = 0; s < rosters.size(); ++s) {
    const TBattleArmy& side = record->Sides[s];
    for (int32_t i = 0; i < std::min(side.LiveCount, RosterPlaces); ++i) {
      // Two steps of 1-based numbers: with LiveUnits[0] at 3 and RosterSlots[2] at 5, the result
      // in Units[2] goes to roster place 5. Numbers outside the roster are skipped before they
      // serve as an index.
      const int32_t k = side.LiveUnits[i];
      if (k < 1 || k > RosterPlaces) continue;
      const int32_t place = side.RosterSlots[k - 1];
      if (place < 1 || place > RosterPlaces) continue;
      TUnit& unit = rosters[s]->Place(place);
      // A unit already at health 1 or below keeps its whole record, stun and fear included.
      if (unit.Health <= 1) continue;
      const TUnit& after = side.Units[k - 1];
      unit.Health = after.Health;
      unit.CurrentStats.Hits = after.CurrentStats.Hits;
      // The portrait shows the unit as the volley leaves it, with no stun or fear of an earlier
      // fight.
      unit.StunLevel = unit.FearLevel = 0;
      unit.Fate = after.Fate;
    }
  }
  Battle_CalkResults(battle, (*sides)[0], (*sides)[1], false);
  for (size_t s = 0; s < 2; ++s)
    forecast.Strength[s] = (*sides)[s].Strength, forecast.StrengthLeft[s] = (*sides)[s].StrengthLeft;
  return forecast;
}

TGUI_GraphicWindow* Assault_CreateWindow() {
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("Assault", OwnWindow);
  Assault_Window = &window;
  window.WindowProc = Assault_WindowProc;
  static constexpr std::pair<const char*, const char*> kLabels[] = {
      {"c_Title", "TitleAssault"}, {"c_Info", "Assault_Info"},       {"c_Ask", "Assault_Ask"},
      {"c_Army", "Assault_Army"},  {"c_ArmyEnemy", "Assault_Enemy"}, {"c_Yes", "Assault_Begin"},
      {"c_No", "Assault_End"}};
  if (TextsIni != nullptr)
    for (auto [label, key] : kLabels) Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
  window.Layout();
  YesButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Yes"));
  NoButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_No"));
  if (YesButton != nullptr) YesButton->OnLeftUp = [](TGUI_Object*) { Assault_Begin(); };
  if (NoButton != nullptr) NoButton->OnLeftUp = [](TGUI_Object*) { Assault_Retreat(); };
  HeroPanel = std::make_unique<TArmyPanel>();
  EnemyPanel = std::make_unique<TArmyPanel>();
  HeroPanel->Init(&window, PersIconInfo);
  EnemyPanel->Init(&window, PersIconInfo);
  return &window;
}

// The panels were given the window's address, so they go before it; the plain pointers are then
// cleared so that none is left pointing at a freed window.
void Assault_Free() {
  HeroPanel.reset();
  EnemyPanel.reset();
  OwnWindow.reset();
  Assault_Window = nullptr;
  YesButton = NoButton = nullptr;
}

void Assault_Show() {
  KeyHeld = false;
  MapPopup_Queue(Assault_Window, GUI_WND_SHOW);
  MapSuspended = true;
  MapClockStart = 0;
}

// The simulated rosters are only ever shown: the saved ones go back however the prompt closes.
void Assault_RestoreRosters() {
  if (!RostersSaved) return;
  if (TArmyUnits* hero = Roster(HeroArmy)) *hero = SavedHero;
  if (TArmyUnits* enemy = Roster(SavedEnemyArmy)) *enemy = SavedEnemy;
  RostersSaved = false;
}

void Assault_SaveAndSimulate() {
  // Showing again before a hide would otherwise save the simulated rosters as the real ones, and
  // the true state would be lost.
  Assault_RestoreRosters();
  SavedEnemyArmy = Assault_EnemyArmy();
  TArmyUnits* hero = Roster(HeroArmy);
  TArmyUnits* enemy = SavedEnemyArmy > 0 ? Roster(SavedEnemyArmy) : nullptr;
  if (hero == nullptr || enemy == nullptr) return;
  SavedHero = *hero;
  SavedEnemy = *enemy;
  RostersSaved = true;
  if (AssaultHooks.Simulate) AssaultHooks.Simulate(*hero, *enemy);
}

void Assault_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_ACTIVE: {
      window->Draw();
      if (HeroPanel) HeroPanel->Draw();
      if (EnemyPanel) EnemyPanel->Draw();
      Hints_DrawAll();
      Console_Draw();
      if (window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(GuiScene)) scene->Render(true);
      // Comes after the scene's render, so the first active frame after the show is still drawn
      // with the blur switched on there.
      MapPopup_SetBlur(false);
      const TShortcut keys[] = {{VK_SPACE, YesButton, nullptr}, {VK_ESCAPE, NoButton, nullptr}};
      // Space stands for the yes button and Escape for the no button; neither is looked at while
      // the console is open, so typing there cannot start the battle.
      if (!Console_IsOpen()) Shortcuts_Process(keys, KeyHeld);
      break;
    }
    case GUI_WND_COVERED:
      window->Draw();
      if (HeroPanel) HeroPanel->Draw();
      if (EnemyPanel) EnemyPanel->Draw();
      break;
    case GUI_WND_SHOW:
      CursorKind = 1;
      MapPipe_RenderBackdrop();
      MapPopup_SetBlur(true);
      // Must run before the panels are set up: it finds SavedEnemyArmy, which the enemy panel is
      // given below.
      Assault_SaveAndSimulate();
      if (Assault_Window != nullptr && HeroPanel && EnemyPanel) {
        HeroPanel->Session = EnemyPanel->Session = &Session();
        HeroPanel->SetArmy(HeroArmy);
        EnemyPanel->SetArmy(SavedEnemyArmy);
        PlacePanel(*HeroPanel, *Assault_Window, "s_Army");
        PlacePanel(*EnemyPanel, *Assault_Window, "s_Enemy");
        HeroPanel->SetShown(true);
        EnemyPanel->SetShown(true);
      }
      BetaLog_GuiEvent("Assault_Window", GUI_WND_SHOW);
      Tutorials_ShowForEvent(-1, false);
      Options_PlayInterfaceSound(isWindowMAppear);
      break;
    case GUI_WND_HIDE:
      Assault_RestoreRosters();
      MapPopup_MapLayerBack();
      KeyHeld = false;
      BetaLog_GuiEvent("Assault_Window", GUI_WND_HIDE);
      Options_PlayInterfaceSound(isWindowMDisappear);
      break;
    default:
      break;
  }
}

// The pending queue is left as it is here, unlike in Assault_Retreat, so the battle still stands
// when the loading screen is asked for.
void Assault_Begin() {
  MapPopup_Queue(Assault_Window, GUI_WND_HIDE);
  MapPopup_Queue(Map_Window, GUI_WND_HIDE);
  MapPopup_Queue(Screen_FindWindow("BattleLoading"), GUI_WND_SHOW);
}

void Assault_Retreat() {
  MapPopup_Queue(Assault_Window, GUI_WND_HIDE);
  // The restore on hide goes by SavedEnemyArmy, so emptying the queue here does not keep the
  // enemy's roster from going back.
  PendingBattleQueue.clear();
  if (MapScreenLinks.ClearCurrentBuilding) MapScreenLinks.ClearCurrentBuilding();
  MapSuspended = false;
  MapClickPending = false;
  MapTargetBuilding = 0;
  TGameSession& session = Session();
  // The destination is stored before the path is planned; the hero sets off only when
  // AI_Army_PlanPath succeeds.
  session.Context.PlayerDestination = MapLastFreePoint;
  if (session.State.ArmyTable.empty()) return;
  if (AI_Army_PlanPath(session.Strategic, HeroArmy)) Map_StartHeroLeg();
}
