// The battle screen's frame and loading against what they wrap: a 12 v 12 battle on the plain
// arena drawn by the battle window's scene pass with the pick passes on, against the "ARENA" scene
// drawn alone; the loading thread with its queue worked off on the main thread, against loading the
// scene and building the battle directly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/Hits.h"
#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "battle/Simulate.h"
#include "bench/battle/MeleeSides.h"
#include "bench/game/FrameTimes.h"
#include "campaign/MainAIOptions.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/EffectPlay.h"
#include "game/Battle/EffectsManager.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/SupportRender.h"
#include "tests/battle/NearestEnemyDecide.h"

namespace {

constexpr int32_t Width = 1024, Height = 768;
// Frames drawn before the timing: the shaders and textures are made on first use.
constexpr int32_t WarmFrames = 5;

// The renderer, the arena over the built program folder and a 12 v 12 battle of sample figures.
struct TArenaBench {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TBattleRules Rules;
  std::unique_ptr<TBattleSides> Sides = std::make_unique<TBattleSides>();
  bool Ready = false;

  TArenaBench() {
    const std::string bin = TV_PROGRAM_DIR;
    if (!std::filesystem::exists(bin + "/Arenas/Plain/Plain.aes")) return;
    TimeSource = [](bool) { return 1000u; };
    GameData_Init(GameData(), NativeToEnginePath(bin));
    if (!Support_InitRender(nullptr, Width, Height, false)) return;
    TArena& arena = GameArena();
    arena.Render = SupportRender().Render.get();
    arena.ProgramFolder = NativeToEnginePath(bin) + "\\";
    arena.Folders = Folders_Build(arena.ProgramFolder);
    arena.ScreenWidth = Width, arena.ScreenHeight = Height;
    Arena_SetDefaults(arena);
    if (!Arena_CreatePipe(arena)) return;
    Arena_SetSunLight(arena);
    Arena_ApplySceneConstants(arena);
    Arena_SetViewport(arena, Width, Height);
    Arena_UpdateView(arena, true, true);
    GameData().Folders = arena.Folders;
    Tables->UnitTypeTable[1].FileName.Set("Archer01");
    Tables->UnitTypeTable[1].ModelSlot = -1;
    MeleeSides_Fill(*Sides, 12, 6);
    TBattleScreenModel& model = BattleModel();
    model.UnitRules.emplace(TUnitRules{*Tables, AI});
    model.Rules = &Rules;
    model.Hooks = Battle_StandardHooks(*model.UnitRules);
    TBattleSimContext context;
    context.Decide = NearestEnemyDecide;
    TBattle battle = Battle_Current();
    Battle_Simulate(battle, (*Sides)[0], (*Sides)[1], 0, 1, 0, context);
    ArenaName = "Plain";
    ArenaKind = TBattleTerrain{};
    BattleSideA = 1, BattleSideB = 2;
    BattleScene_Install();
    // The spell whose effect the spell frame plays: the first effect file's.
    Effects_LoadDefinitions(
        arena.ProgramFolder, *Tables,
        [&arena](const std::string& folder, const std::string& effect, int32_t index, TEffectPart& part) {
          EffectPart_Load(arena, folder, effect, index, part);
        });
    if (!EffectDefs.empty()) {
      Tables->SpellCount = 1;
      Tables->SpellTable[1].Name = u"Glow";
      Tables->SpellTable[1].VideoEffect = EffectDefs[0].Name;
      Effects_LinkSpells(*Tables);
    }
    Ready = true;
  }
  ~TArenaBench() {
    if (Copy != nullptr) GameArena().Render->Device->Release(Copy);
    BattleEffects.Clear();
    EffectDefs.clear();
    SpellEffects.clear();
    ArenaScene_ClearAll();
    TBattleScreenModel& model = BattleModel();
    model.Rules = nullptr;
    model.UnitRules.reset();
    GameArena() = TArena{};
    Support_Shutdown(SupportRender());
    TimeSource_Reset();
  }
  // The frame's end: the back buffer read back, so that both frames are timed to the finished
  // picture however the device queues its work.
  void Finish() {
    T3D_Render& render = *GameArena().Render;
    if (Copy == nullptr &&
        render.Device->CreateOffscreenPlainSurface(Width, Height, render.BackBuffer->Format(),
                                                   D3DPOOL_SYSTEMMEM, &Copy) != D3D_OK)
      return;
    render.Device->GetRenderTargetData(render.BackBuffer, Copy);
  }
  TVideoSurface* Copy = nullptr;

  void LoadDirectly() {
    TArena& arena = GameArena();
    Arena_LoadScene(arena, arena.Folders.ArenasFolder + "Plain\\Plain.aes");
    Arena_SetTags(arena, Arena_TagText(ArenaKind, ArenaName));
    BattleScene_BuildIn(arena);
  }
};

// The battle built directly, then the frames timed: each turns the camera a little (as while the
// player chooses) and draws; the first frames make the shaders and textures and are not timed.
template <class TDraw>
void TimeFrames(benchmark::State& state, TDraw draw) {
  TArenaBench bench;
  if (!bench.Ready) return state.SkipWithError("no sample world or renderer");
  bench.LoadDirectly();
  TArena& arena = GameArena();
  T3D_Scene& scene = *Arena_Scene(arena);
  BattleScene_Pass(arena, 1000);
  auto frame = [&] {
    arena.Info.Angle_Y += 0.001f;
    Arena_UpdateView(arena, true, false);
    draw(arena, scene);
    bench.Finish();
  };
  for (int32_t i = 0; i < WarmFrames; ++i) frame();
  std::vector<double> frames;
  for (auto _ : state) game_bench::TimeFrame(frames, frame);
  game_bench::ReportFrameTimes(state, frames);
}

void BM_BattleFrame12v12(benchmark::State& state) {
  TimeFrames(state, [](TArena& arena, T3D_Scene& scene) {
    arena.PassesDirty = true;
    BattleScene_EnablePick(arena, true);
    BattleScene_Pass(arena, 1000);
    scene.Render(false);
    BattleScene_CopyPick(arena);
  });
}
BENCHMARK(BM_BattleFrame12v12)->Unit(benchmark::kMillisecond)->Iterations(60);

// The same frame while a spell's glow plays on a figure: the effect's parts are loaded from the
// program folder as at start, played on the first unit and left showing for every timed frame
// (the clock stands still before the effect's end).
void BM_BattleFrame12v12WithSpell(benchmark::State& state) {
  bool played = false;
  TimeFrames(state, [&played](TArena& arena, T3D_Scene& scene) {
    if (BattleEffects.Tasks.empty() && !EffectDefs.empty() && SpellEffects.size() >= 2 &&
        SpellEffects[1] >= 0) {
      Effect_Play(1000, BattleEffects.PersonageEntry(BattleSideA, 1), 1);
      played = true;
    }
    arena.PassesDirty = true;
    BattleScene_EnablePick(arena, true);
    BattleScene_Pass(arena, 1000);
    scene.Render(false);
    BattleScene_CopyPick(arena);
  });
  if (!played) state.SkipWithError("no effect files");
}
BENCHMARK(BM_BattleFrame12v12WithSpell)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_ArenaRenderAlone12v12(benchmark::State& state) {
  TimeFrames(state, [](TArena&, T3D_Scene& scene) {
    scene.InvalidatePasses();
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
  });
}
BENCHMARK(BM_ArenaRenderAlone12v12)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_BattleLoadingThread12v12(benchmark::State& state) {
  TArenaBench bench;
  if (!bench.Ready) return state.SkipWithError("no sample world or renderer");
  // The loading screen polls once a frame and draws between polls; a poll that spun on the
  // creation queue's lock would hold up the thread it waits for.
  auto load = [] {
    TBattleLoadSteps steps = BattleLoading_GameSteps();
    steps.SaveWriterState = nullptr;
    while (!BattleLoading_Poll(steps, nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  auto clear = [] {
    ArenaScene_ClearAll();
    BattleLoadState = 0;
  };
  // The first load reads the files from the disk; the direct loading is timed warm too.
  load();
  clear();
  for (auto _ : state) {
    load();
    state.PauseTiming();
    clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BattleLoadingThread12v12)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BattleLoadingDirect12v12(benchmark::State& state) {
  TArenaBench bench;
  if (!bench.Ready) return state.SkipWithError("no sample world or renderer");
  bench.LoadDirectly();
  ArenaScene_ClearAll();
  for (auto _ : state) {
    bench.LoadDirectly();
    state.PauseTiming();
    ArenaScene_ClearAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BattleLoadingDirect12v12)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  GameData_Startup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GameData_Shutdown();
  Engine_Shutdown();
  return 0;
}
