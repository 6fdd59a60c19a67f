#pragma once
// A battle built over the project's plain arena on the offscreen renderer: the arena pipe, a small
// world whose units wear the sample figures, the battle prepared and its scene built. The frames
// read back as RGB rows, top row first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/BattleWindow.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Materials.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "tests/game_saves/SaveWorld.h"

namespace game_battle {

class BattleArenaFixture : public ::testing::Test {
 protected:
  static std::string Bin() { return std::string(TV_BUILD_DIR) + "/bin"; }
  static bool SampleWorldBuilt() {
    return std::filesystem::exists(Bin() + "/Arenas/Plain/Plain.aes") &&
           std::filesystem::exists(Bin() + "/Personages/Archer01.D3D");
  }

  void TearDown() override {
    Battle_FreeWindow();
    if (GUI_Processor == processor.get()) GUI_Processor = nullptr;
    processor.reset();
    ArenaScene_ClearAll();
    TBattleScreenModel& model = BattleModel();
    model.Session = nullptr;
    model.UnitRules.reset();
    model.Rules = nullptr;
    world.reset();
    GameArena() = TArena{};
    Support_Shutdown(SupportRender());
    GameData_Init(GameData(), "");
  }

  // The renderer and the arena pipe over the plain scene (no window unless the test opens one).
  void StartArena(int32_t w, int32_t h) {
    width = w, height = h;
    GameData_Init(GameData(), NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data"));
    ASSERT_TRUE(Support_InitRender(nullptr, w, h, false));
    // The screens' "2D" scene with the screen quad the arena lays the windows' picture over with.
    ScreenWidth = w, ScreenHeight = h;
    Shell_SetVirtualScreen(w, h);
    Loading_CreateScene2D();
    TArena& arena = GameArena();
    arena.GuiWidth = GuiWidth, arena.GuiHeight = GuiHeight;
    arena.Render = SupportRender().Render.get();
    arena.ProgramFolder = NativeToEnginePath(Bin()) + "\\";
    arena.Folders = Folders_Build(arena.ProgramFolder);
    arena.Folders.ArenaShadersFolder =
        NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Arenas/Shaders") + "\\";
    arena.Folders.InterfaceFolder = NativeToEnginePath(Bin() + "/Interface") + "\\";
    arena.ScreenWidth = w, arena.ScreenHeight = h;
    Arena_SetDefaults(arena);
    ASSERT_TRUE(Arena_CreatePipe(arena));
    Arena_SetSunLight(arena);
    Arena_ApplySceneConstants(arena);
    Arena_SetViewport(arena, w, h);
    Engine_ClearErrorText();
    ASSERT_TRUE(Arena_LoadScene(arena, arena.Folders.ArenasFolder + "Plain\\Plain.aes"));
    Arena_SetTags(arena, "road -collision");
    Arena_UpdateView(arena, true, true);
  }

  // Four unit types wearing sample figures with their material settings, the battle with army 1
  // prepared and, unless the loading thread is to build it, its scene built.
  void BuildBattle(bool build = true) {
    world = std::make_unique<game_saves::TSaveWorld>("battle_scene");
    const char* models[] = {"", "Archer01", "Axeman01", "Bandit01", "Bandit02"};
    // The figures' material settings of the sample world, as the rules' loading reads them.
    TIniFile settings;
    settings.Load(NativeToEnginePath(Bin() + "/Personages/Settings/Personages.aes"));
    TMaterialSettingsIndex materials(settings);
    for (int32_t t = 1; t <= 4; ++t) {
      world->Rules->UnitTypeTable[t].FileName.Set(models[t]);
      world->Rules->UnitTypeTable[t].ModelSlot = -1;  // no map figure loaded
      TMaterialSettings material = MaterialSettings_Default();
      materials.Load(std::string(models[t]) + ".D3D", material);
      if (AdjustMaterial) AdjustMaterial(material);
      world->Rules->UnitTypeTable[t].Material = material;
    }
    world->WriteScenario(*game_saves::MakeScenario(4, 2), "Scene");
    world->StartNew("Scene");
    ASSERT_TRUE(BattleLoading_Prepare(*world->Session, 1));
    if (build) BattleScene_BuildIn(GameArena());
  }

  // The battle window over the arena, built as the game builds it, on a GUI processor of its own.
  TGUI_GraphicWindow* OpenWindow() {
    GameData().Folders.InterfaceFolder = NativeToEnginePath(Bin() + "/Interface") + "\\";
    Load_Fonts(GameData().Folders.InterfaceFolder + "Common\\Fonts\\");
    processor = std::make_unique<TGUI_Processor>("battle test");
    processor->Render = GameArena().Render;
    GUI_Processor = processor.get();
    TGUI_GraphicWindow* window = Battle_CreateWindow();
    if (window != nullptr) processor->TopWindow = window;
    return window;
  }

  // One frame of the battle window as the game runs it; the back buffer read back.
  std::vector<uint8_t> WindowFrame(TGUI_GraphicWindow& window) {
    Battle_WindowProc(GUI_WND_ACTIVE, &window);
    return ReadFrame();
  }

  // The back buffer as RGB rows, top row first.
  std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> rgb(size_t(width * height * 3));
    T3D_Render& render = *GameArena().Render;
    TVideoDevice* device = render.Device;
    TVideoSurface* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(width, height, render.BackBuffer->Format(), D3DPOOL_SYSTEMMEM,
                                            &copy) != D3D_OK)
      return rgb;
    EXPECT_EQ(device->GetRenderTargetData(render.BackBuffer, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int k = 0; k < 3; ++k)
          rgb[size_t((y * width + x) * 3 + k)] =
              static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2 - k];
    device->UnlockRect(copy);
    device->Release(copy);
    return rgb;
  }

  int32_t width = 0, height = 0;
  // Changes the unit types' material settings before the battle is built.
  std::function<void(TMaterialSettings&)> AdjustMaterial;
  std::unique_ptr<game_saves::TSaveWorld> world;
  std::unique_ptr<TGUI_Processor> processor;
};

}  // namespace game_battle
