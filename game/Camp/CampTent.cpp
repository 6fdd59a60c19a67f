#include "game/Camp/CampTent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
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
// The camp's panels fill this much of the screen's middle; the tent's view when the layout has no
// equipment slots.
constexpr int32_t AreaWidth = 1380, AreaHeight = 1030;
// The project's figures face +z, away from the tent's camera: turned round, a little towards the
// middle of the picture.
constexpr float FacingCamera = std::numbers::pi_v<float> - 0.35f;
// Where the personage stands: under the middle of the tent camera's view, between the camp's
// equipment slots.
constexpr float StandX = -4.278f, StandZ = -0.022f;
// The tangent of half the arena's 45-degree field of view, and the eye's place behind the camera's
// distance.
constexpr float HalfFieldTan = 0.41421356f, EyeBehind = 5;
// The figure's height with its helmet, afoot and on a horse; it fills this much of its view.
constexpr float FigureHeight = 1.95f, RiderHeight = 2.7f, FigureFill = 0.84f;
// The equipment slots' picture is this wide.
constexpr int32_t SlotSize = 96;
// The tent's light on the figure after the scene's exposure: the sky's on a face turned up (a face
// turned to the camera has three quarters of it) and the sun's at most. The scene's sun with the
// sky over the bodies' own ambient of 1 came to about seven times the texture, burning the pale
// cloth and steel white.
constexpr float SkyLevel = 1.1f, SunLevel = 0.25f;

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
TTentView View;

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
  return unitType != 0 && ArenaWindow_FigureFound(Arena(), ArenaWindow_FigureOf(Rules(), unitType));
}

// The figure's own ambient and gain under the tent's light set: the sun brought to SunLevel, the sky
// (the body's own share of the scene's ambient) to SkyLevel.
void LightFigure(const TTentModel& m) {
  T3D_Scene* scene = ArenaScene();
  if (scene == nullptr) return;
  const TSceneInfo& info = Arena().Info;
  const float exposure = float(std::max(info.Gamma, 0)) / 100;
  const float sun = float(std::max(info.SunPower, 0)) / 40 * exposure;
  const float sky = 2 * float(std::max(info.SkyLight, 0)) / 100 * exposure;
  const float ambient = float(info.Ambient) / 100;
  const float gain = sun > 0 ? SunLevel / sun : 1;
  const float own = sky > 0 && ambient > 0 ? SkyLevel / (sky * gain * ambient) : 1;
  auto set = [&](int32_t index) {
    if (T3D_SceneMesh* sm = scene->MeshAt(index))
      sm->Constants.SetVector4(SHADER_PIXEL, 0, "k_AGSO", own, gain, 1, 1, ARENA_SHADER_GROUPS);
  };
  set(m.Model.BodySceneMesh);
  for (const TWeaponData& point : m.Model.HardPoints) set(point.SceneMesh);
}

// The middle panel between the equipment slots, from the upper slots down to the lower rows; the
// whole centred area when the layout has no slots.
TTentView ViewOf(const TGUI_Window& window) {
  const float w = float(GuiWidth), h = float(GuiHeight);
  const int32_t left = int32_t(std::max(0.0f, (w - AreaWidth) / 2));
  const int32_t top = int32_t(std::max(0.0f, (h - AreaHeight) / 2));
  TTentView view{left, top, std::min(GuiWidth, left + AreaWidth), std::min(GuiHeight, top + AreaHeight)};
  if (const auto* layout = dynamic_cast<const TGUI_GraphicWindow*>(&window)) {
    const TTentView slots{layout->GetVariable("s_Helmet.X"), layout->GetVariable("s_Helmet.Y"),
                          layout->GetVariable("s_w2.X") + SlotSize, layout->GetVariable("s_b1.Y")};
    if (slots.Right - slots.Left > SlotSize && slots.Bottom - slots.Top > SlotSize) view = slots;
  }
  return view;
}

// The personage of place n for the unit: its body, items and the "relax" loop at a phase of its
// own, standing at the tent's spot.
bool Build(int32_t place, const TUnit& unit) {
  TTentModel& m = Models[size_t(place)];
  if (!FigureFound(unit.TypeIndex)) return false;
  TArena& arena = Arena();
  T3D_Render& render = *arena.Render;
  const TRulesTables& rules = Rules();
  if (!ArenaWindow_CreatePersonage(arena, rules, "Tent[" + std::to_string(place) + "]", unit, unit.TypeIndex,
                                   m.Model)) {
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
  LightFigure(m);
  arena.SortPending = true;
  return true;
}

// Four bands of the blurred map's target around the figure's view, each showing its own part: the
// tent is seen only there, the map behind the rest of the camp's panels.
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
  // A target of a size other than a power of two is made square: the blurred screen fills only its
  // upper left part, and the bands read that part alone.
  const T3D_Texture* target = render->Texture_Get(blur->Target);
  const float su = target != nullptr && target->AllocWidth > 0
                       ? std::min(1.0f, float(blur->Width) / float(target->AllocWidth))
                       : 1.0f;
  const float sv = target != nullptr && target->AllocHeight > 0
                       ? std::min(1.0f, float(blur->Height) / float(target->AllocHeight))
                       : 1.0f;
  const float w = float(GuiWidth), h = float(GuiHeight);
  const float left = float(View.Left), top = float(View.Top), right = float(View.Right),
              bottom = float(View.Bottom);
  auto band = [&](float x0, float y0, float x1, float y1) {
    if (x1 > x0 && y1 > y0)
      sprite->AddQuad(255, x1 - x0, y1 - y0, x0, y0, x0 / w * su, y0 / h * sv, x1 / w * su, y1 / h * sv);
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

// The figure's middle at the middle of its view, the projection's centre moved there; the distance
// lets the whole figure (a rider is taller) fill FigureFill of the view's height.
void Tent_SetCamera(TArena& arena, bool horse) {
  TSceneInfo& info = arena.Info;
  const float screenH = float(std::max(arena.ScreenHeight, 1));
  const float guiW = float(std::max(GuiWidth, 1)), guiH = float(std::max(GuiHeight, 1));
  const float share = std::clamp(float(View.Bottom - View.Top) / guiH, 0.1f, 1.0f);
  const float across = (float(View.Left + View.Right) / 2) / guiW - 0.5f;
  const float down = (float(View.Top + View.Bottom) / 2) / guiH - 0.5f;
  Arena_SetProjection(arena, int32_t(std::lrint(2 * across * screenH)),
                      int32_t(std::lrint(-2 * down * screenH)));
  const float height = horse ? RiderHeight : FigureHeight;
  info.Angle_X = -0.12f, info.Angle_Y = 0.02f;
  info.Distance = height / (2 * HalfFieldTan * FigureFill * share) - EyeBehind;
  info.Target_pos = {-StandX, -height / 2, -StandZ};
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
  View = ViewOf(window);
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
  ArenaScene_Refresh(arena);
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
  return model != nullptr && ArenaWindow_PersonageDrawn(Arena(), *model);
}

int32_t TentScene_Loads() { return SceneLoads; }

TTentView TentScene_View() { return View; }
