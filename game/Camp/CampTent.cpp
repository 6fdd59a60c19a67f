#include "game/Camp/CampTent.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <random>
#include <string>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Files.h"
#include "game/Battle/ArenaWindows.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/Personage.h"

namespace {

constexpr char SceneName[] = "Tent";
// The camp's panels fill this much of the screen's middle; the blurred map shows around it.
constexpr int32_t AreaWidth = 1380, AreaHeight = 1030;
// The project's figures face +z, away from the tent's camera: turned round, a little towards the
// middle of the picture.
constexpr float FacingCamera = std::numbers::pi_v<float> - 0.35f;
// Where the personage stands: under the middle of the tent camera's view, between the camp's
// equipment slots.
constexpr float StandX = -4.278f, StandZ = -0.022f;

struct TTentModel {
  TPersRenderAnimationData Model;
  bool Shown = false;
};
std::array<TTentModel, TentPlaces> Models;
std::string SceneFile;
TArenaWindowScene Loaded;
int32_t SceneLoads = 0;
int32_t ShownPlace = -1;
int32_t Backdrop = -1;

TArena& Arena() { return GameArena(); }
T3D_Scene* ArenaScene() { return Arena().Render != nullptr ? Arena_Scene(Arena()) : nullptr; }
const TRulesTables& Rules() { return Map_Session().Rules; }

bool Built(const TTentModel& m) { return m.Model.BodySceneMesh >= 0; }

bool OnArena(const TGUI_Window& window) {
  return ArenaScene() != nullptr && Loaded.GuiQuad >= 0 && window.Layer == Arena().Scene;
}

void SetShown(TTentModel& m, bool shown) {
  m.Shown = shown;
  ArenaWindow_ShowPersonage(Arena(), m.Model, shown);
}

// Takes a place's personage out of the scene; the type's body mesh stays for the other places
// (the camp's personages all go together at its closing).
void Drop(TTentModel& m) {
  if (!Built(m)) return;
  TArena& arena = Arena();
  Personage_DetachAll(arena.Render, ArenaSceneName, m.Model, true);
  if (T3D_Scene* scene = ArenaScene(); scene != nullptr && scene->MeshAt(m.Model.BodySceneMesh) != nullptr)
    scene->Mesh_Remove(m.Model.BodySceneMesh);
  Personage_Clear(m.Model);
  m.Shown = false;
  arena.SortPending = true;
}

bool FigureFound(int32_t unitType) {
  if (unitType < -MaxUnitTypes || unitType > MaxUnitTypes || unitType == 0) return false;
  const std::string figure = ExtractBaseName(Rules().UnitTypeTable[unitType].FileName.Get());
  return !figure.empty() && FileFound(Arena().Folders.PersonagesFolder + figure + ".D3D");
}

// The personage of place n for the unit: its body, items and the "relax" loop at a phase of its
// own, standing at the tent's spot.
bool Build(int32_t place, const TUnit& unit) {
  TTentModel& m = Models[size_t(place)];
  if (!FigureFound(unit.TypeIndex)) return false;
  TArena& arena = Arena();
  T3D_Render& render = *arena.Render;
  const TRulesTables& rules = Rules();
  render.Texture_SetDefaults(1, ArenaWindowTextureGroup);
  const bool made =
      Personage_Create(arena, rules, "Tent[" + std::to_string(place) + "]", unit, unit.TypeIndex, m.Model, 0);
  render.Texture_SetDefaults(0, 0);
  if (!made) {
    Drop(m);
    return false;
  }
  Personage_Place(render, ArenaSceneName, TPersonageRules{&rules, {}}, m.Model, 1, FacingCamera, StandX, 0,
                  StandZ);
  // The screens' own generator: the rules' one is never drawn from for looks.
  const int32_t now = Clock_GetTime(false);
  std::mt19937 random(uint32_t(place) * 7919u + uint32_t(now));
  const int32_t start = now - int32_t(random() % 100000);
  if (Personage_SetAnimation(m.Model, "relax", start, true) <= 0 && !m.Model.IdleName.empty())
    Personage_SetAnimation(m.Model, m.Model.IdleName, start, true);
  Personage_Animate(render, ArenaSceneName, m.Model, now, 0);
  arena.SortPending = true;
  return true;
}

// Four bands of the blurred map's target around the centred area, each showing its own part.
void MakeBackdrop() {
  T3D_Render* render = Arena().Render;
  T3D_Scene* gui2D = render != nullptr ? render->Scene_Get(GuiScene) : nullptr;
  const T3D_RenderPass* blur = gui2D != nullptr ? gui2D->RenderPass_Find("BLUR") : nullptr;
  if (blur == nullptr || blur->Target < 0 || GuiWidth <= 0 || GuiHeight <= 0) return;
  if (Backdrop < 0) Backdrop = Sprite_CreateDefault();
  T3D_Sprite* sprite = render->Sprite_Get(Backdrop);
  if (sprite == nullptr) return;
  sprite->Clear();
  sprite->SetTexture(blur->Target, 0, 1);
  const float w = float(GuiWidth), h = float(GuiHeight);
  const float left = std::max(0.0f, (w - AreaWidth) / 2), top = std::max(0.0f, (h - AreaHeight) / 2);
  const float right = std::min(w, left + AreaWidth), bottom = std::min(h, top + AreaHeight);
  auto band = [&](float x0, float y0, float x1, float y1) {
    if (x1 > x0 && y1 > y0) sprite->AddQuad(255, x1 - x0, y1 - y0, x0, y0, x0 / w, y0 / h, x1 / w, y1 / h);
  };
  band(0, 0, w, top);
  band(0, top, left, bottom);
  band(right, top, w, bottom);
  band(0, bottom, w, h);
}

bool Outdated(const TTentModel& m, const TUnit& unit) {
  return !Built(m) || m.Model.UnitType != unit.TypeIndex ||
         !Personage_EquipmentUnchanged(TPersonageRules{&Rules(), {}}, unit, m.Model);
}

}  // namespace

// The distances and heights suit the project's figures (1.8 high, 2.6 on a horse) in the gap the
// camp's panels leave: the whole unit between the name plate and the lower slots.
void Tent_SetCamera(TArena& arena, bool horse) {
  TSceneInfo& info = arena.Info;
  info.Angle_X = -0.12f, info.Angle_Y = 0.02f;
  info.Distance = horse ? 0.75f : -0.85f;
  info.Target_pos = {-StandX, horse ? -1.35f : -0.95f, -StandZ};
  Arena_UpdateView(arena, true, false);
}

bool TentScene_Open(TGUI_Window& window) {
  T3D_Scene* scene = ArenaScene();
  if (scene == nullptr) return false;
  TArena& arena = Arena();
  for (TTentModel& m : Models) Drop(m);
  ShownPlace = -1;
  const std::string file =
      Arena_LightFileForTime(arena.Folders.ArenasFolder, SceneName, Map_Session().State.GameClock);
  if (!ArenaWindow_SceneKept(arena, Loaded)) {
    Loaded = ArenaWindow_LoadScene(arena, *scene, file);
    SceneFile = file;
    ++SceneLoads;
  } else if (file != SceneFile) {
    // Later openings only take the light of the time of day.
    Arena_LoadSceneSettings(arena, file);
    SceneFile = file;
  }
  for (const char* pass : {"CP_INDEX", "CP_DIRECT"}) scene->RenderPass_Enable(pass, false);
  Arena_SetProjection(arena, 0, 0);
  Tent_SetCamera(arena, false);
  ArenaWindow_BlurMap(arena);
  MakeBackdrop();
  window.Layer = arena.Scene;
  arena.PassesDirty = arena.PipeDirty = true;
  return true;
}

void TentScene_Show(int32_t place, const TUnit* unit) {
  if (place < 0 || place >= TentPlaces || unit == nullptr || unit->TypeIndex == 0 ||
      ArenaScene() == nullptr || !ArenaWindow_SceneKept(Arena(), Loaded))
    return;
  TTentModel& m = Models[size_t(place)];
  // A failure while building leaves the view as it was.
  try {
    if (Outdated(m, *unit)) {
      Drop(m);
      if (!Build(place, *unit)) return;
      SetShown(m, false);
    }
  } catch (...) {
    Drop(m);
    return;
  }
  for (size_t i = 0; i < Models.size(); ++i)
    if (int32_t(i) != place && Models[i].Shown) SetShown(Models[i], false);
  if (!m.Shown) SetShown(m, true);
  if (ShownPlace != place) Tent_SetCamera(Arena(), m.Model.HardPoints[HP_HORSE].SceneMesh >= 0);
  ShownPlace = place;
}

int32_t TentScene_Frame(TGUI_Window& window) {
  if (!OnArena(window)) return GuiScene;
  TArena& arena = Arena();
  const int32_t now = Clock_GetTime(false);
  for (TTentModel& m : Models)
    if (m.Shown) Personage_Animate(*arena.Render, ArenaSceneName, m.Model, now, 0);
  BattleScene_Pass(arena);
  return arena.Scene;
}

void TentScene_Close(TGUI_Window& window) {
  if (ArenaScene() != nullptr)
    for (TTentModel& m : Models)
      if (Built(m)) Personage_Remove(Arena(), m.Model);
  for (TTentModel& m : Models) m = {};
  ShownPlace = -1;
  if (Backdrop >= 0 && Arena().Render != nullptr) Arena().Render->Sprite_Free(Backdrop);
  Backdrop = -1;
  window.Layer = GuiScene;
}

void TentScene_DrawBackdrop() {
  if (Backdrop >= 0) Screen_DrawSprite(Backdrop, 0, 0, -1);
}

const char* TentScene_PopupScene(const TGUI_Window& window) {
  return OnArena(window) ? ArenaSceneName : GuiSceneName;
}

const TPersRenderAnimationData* TentScene_Model(int32_t place) {
  return place >= 0 && place < TentPlaces && Built(Models[size_t(place)]) ? &Models[size_t(place)].Model
                                                                          : nullptr;
}

bool TentScene_Visible(int32_t place) {
  const TPersRenderAnimationData* model = TentScene_Model(place);
  const T3D_Scene* scene = ArenaScene();
  const T3D_SceneMesh* sm =
      model != nullptr && scene != nullptr ? scene->MeshAt(model->BodySceneMesh) : nullptr;
  return sm != nullptr && sm->Drawable != 0;
}

int32_t TentScene_Loads() { return SceneLoads; }
