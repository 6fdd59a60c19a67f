#include "game/Events/EventSpeakers.h"

#include <algorithm>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Battle/ArenaWindows.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleState.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/Personage.h"

namespace {

constexpr char SceneName[] = "Event";
// How far before the camera's target the speakers stand.
constexpr float SpeakerDepth = -6.3f;

// One per listed speaker (index as in Event_Personages), with the figure it was made from.
struct TSpeakerModel {
  TPersRenderAnimationData Model;
  std::string Figure;
  bool Shown = false;
};
std::vector<TSpeakerModel> Models;
bool SceneReady = false;
std::string SceneFile;
// The windows' quad laid over the scene: another screen that builds the arena without clearing it
// lays its own.
TArenaWindowScene Loaded;
int32_t SceneLoads = 0;
std::function<void()> ClearBefore;

TArena& Arena() { return GameArena(); }
T3D_Scene* ArenaScene() { return Arena().Render != nullptr ? Arena_Scene(Arena()) : nullptr; }
const TRulesTables& Rules() { return Map_Session().Rules; }

std::string FigureOf(int32_t unitType) { return ArenaWindow_FigureOf(Rules(), unitType); }

bool HasModel(size_t index) { return index < Models.size() && Models[index].Model.BodySceneMesh >= 0; }

void MarkChanged() {
  TArena& arena = Arena();
  arena.PassesDirty = arena.PipeDirty = true;
}

void SetShown(TSpeakerModel& speaker, bool shown) {
  speaker.Shown = shown;
  ArenaWindow_ShowPersonage(Arena(), speaker.Model, shown);
}

// The speaker of the listed personage can no longer be shown: its portrait stands in again, and
// the next opening loads it anew.
void Forget(size_t index) {
  if (index >= Event_Personages.size()) return;
  TEventPersonage& p = Event_Personages[index];
  p.Loaded = p.HasModel = false;
  p.ShownSide = 0;
}

// The arena's clear takes the speakers with everything else.
void ClearWithSpeakers() {
  T3D_Render* render = Arena().Render;
  for (size_t i = 0; i < Models.size(); ++i) {
    if (render != nullptr) Personage_DetachAll(render, ArenaSceneName, Models[i].Model, true);
    Personage_Clear(Models[i].Model);
    Forget(i);
  }
  Models.clear();
  SceneReady = false;
  SceneFile.clear();
  if (ClearBefore) ClearBefore();
}

// A model whose figure the rules no longer give (another game's rules) or whose personage is no
// longer listed leaves the arena.
void DropStale() {
  for (size_t i = 0; i < Models.size(); ++i) {
    TSpeakerModel& speaker = Models[i];
    if (!HasModel(i)) continue;
    const bool listed = i < Event_Personages.size();
    if (listed && FigureOf(Event_Personages[i].UnitType) == speaker.Figure) continue;
    Personage_Remove(Arena(), speaker.Model);
    speaker = {};
    Forget(i);
    MarkChanged();
  }
}

void LoadScene(T3D_Scene& scene, const std::string& file) {
  Loaded = ArenaWindow_LoadScene(Arena(), scene, file);
  SceneReady = true;
  SceneFile = file;
  ++SceneLoads;
}

void LoadSpeaker(int32_t index, int32_t unitType) {
  if (index < 0 || size_t(index) >= Event_Personages.size()) return;
  if (Models.size() <= size_t(index)) Models.resize(size_t(index) + 1);
  TSpeakerModel& speaker = Models[size_t(index)];
  Event_Personages[size_t(index)].HasModel = false;
  T3D_Scene* scene = ArenaScene();
  const std::string figure = FigureOf(unitType);
  if (!SceneReady || scene == nullptr || !ArenaWindow_FigureFound(Arena(), figure)) return;
  TArena& arena = Arena();
  T3D_Render& render = *arena.Render;
  const TRulesTables& rules = Rules();
  if (!ArenaWindow_CreatePersonage(arena, rules, "Event[" + std::to_string(index) + "]",
                                   rules.UnitTypeTable[unitType], unitType, speaker.Model)) {
    Personage_Remove(arena, speaker.Model);
    return;
  }
  speaker.Figure = figure;
  const TPersonageRules personage{&rules, {}};
  Personage_Place(render, ArenaSceneName, personage, speaker.Model, 1, 0, 0, 0, -3.5f);
  // Each talks out of step with the others; a figure without a talk loop idles.
  const int32_t now = Clock_GetTime(false);
  std::mt19937 random(uint32_t(index) * 7919u + 1u);
  const int32_t start = now - int32_t(random() % 100000);
  const std::string prefix = speaker.Model.WeaponPrefix;
  speaker.Model.WeaponPrefix = "na_";
  if (Personage_SetAnimation(speaker.Model, "talk", start, true) <= 0) {
    speaker.Model.WeaponPrefix = prefix;
    if (!speaker.Model.IdleName.empty())
      Personage_SetAnimation(speaker.Model, speaker.Model.IdleName, start, true);
  }
  Personage_Animate(render, ArenaSceneName, speaker.Model, now, 0);
  SetShown(speaker, false);
  Event_Personages[size_t(index)].HasModel = true;
  arena.SortPending = true;
}

void ShowSpeakerModel(int32_t index, int32_t side) {
  if (index < 0 || !HasModel(size_t(index))) return;
  TSpeakerModel& speaker = Models[size_t(index)];
  SetShown(speaker, side != 0);
  if (side == 0) return;
  TArena& arena = Arena();
  // Before the camera at head height, one each side of the text; on screens narrower than 16:9
  // the speakers move towards the middle.
  const double aspect = double(std::max(GuiWidth, 1)) / double(std::max(GuiHeight, 1));
  const float k = float((16.0 / 9.0 - aspect) * 0.7579);
  const float x = side == 1 ? -1.4f + k : 1.4f - k;
  const float turn = float(std::numbers::pi / 5) * (side == 1 ? -1.0f : 1.0f);
  Personage_Place(*arena.Render, ArenaSceneName, TPersonageRules{&Rules(), {}}, speaker.Model, 1, turn, x, 0,
                  SpeakerDepth);
  Personage_Animate(*arena.Render, ArenaSceneName, speaker.Model, Clock_GetTime(false), 0);
}

bool OnArena(const TGUI_Window& window) {
  return SceneReady && ArenaScene() != nullptr && window.Layer == Arena().Scene;
}

}  // namespace

void EventSpeakers_Install() {
  EventLinks.LoadSpeaker = LoadSpeaker;
  EventLinks.ShowSpeakerModel = ShowSpeakerModel;
  // The window is made anew with an empty list: what an earlier window loaded is the arena's to
  // clear at the next opening.
  Models.clear();
  SceneReady = false;
  SceneFile.clear();
  if (auto* own = ArenaScene_Clear.target<void (*)()>(); own == nullptr || *own != ClearWithSpeakers) {
    ClearBefore = ArenaScene_Clear;
    ArenaScene_Clear = ClearWithSpeakers;
  }
}

bool EventSpeakers_Open(TGUI_Window& window) {
  T3D_Scene* scene = ArenaScene();
  if (scene == nullptr) return false;
  TArena& arena = Arena();
  DropStale();
  const std::string file =
      Arena_LightFileForTime(arena.Folders.ArenasFolder, SceneName, Map_Session().State.GameClock);
  const bool ours = SceneReady && (Loaded.GuiQuad < 0 || ArenaWindow_SceneKept(arena, Loaded));
  if (!ours || file != SceneFile) LoadScene(*scene, file);
  // Another screen may have shifted the arena's picture aside (the camp's tent does): the speakers
  // stand in the middle of the whole screen.
  Arena_SetProjection(arena, 0, 0);
  TSceneInfo& info = arena.Info;
  info.Angle_X = 0, info.Angle_Y = 0, info.Distance = -0.2f;
  info.Target_pos = {0, -1.5f, 4.278f};
  Arena_UpdateView(arena, true, true);
  // The map blurred once into the backdrop the arena lays behind the speakers.
  ArenaWindow_BlurMap(arena);
  window.Layer = arena.Scene;
  MarkChanged();
  return true;
}

int32_t EventSpeakers_Frame(TGUI_Window& window) {
  if (!OnArena(window)) return GuiScene;
  TArena& arena = Arena();
  const int32_t now = Clock_GetTime(false);
  for (TSpeakerModel& speaker : Models)
    if (speaker.Shown) Personage_Animate(*arena.Render, ArenaSceneName, speaker.Model, now, 0);
  ArenaScene_Refresh(arena);
  return arena.Scene;
}

void EventSpeakers_Close(TGUI_Window& window) {
  for (TSpeakerModel& speaker : Models)
    if (speaker.Shown) SetShown(speaker, false);
  window.Layer = GuiScene;
}

const TPersRenderAnimationData* EventSpeakers_Model(int32_t index) {
  return index >= 0 && HasModel(size_t(index)) ? &Models[size_t(index)].Model : nullptr;
}

bool EventSpeakers_Visible(int32_t index) {
  const TPersRenderAnimationData* model = EventSpeakers_Model(index);
  return model != nullptr && ArenaWindow_PersonageDrawn(Arena(), *model);
}

int32_t EventSpeakers_SceneLoads() { return SceneLoads; }
