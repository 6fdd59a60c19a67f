#pragma once
// The arena as the loading screen makes it, over the renderer of a window test and the program
// folder the build fills, for the screens that draw into it (the event window, the camp).
#include <gtest/gtest.h>

#include <string>

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"

namespace arena_test {

inline void StartArenaOverWindows(T3D_Render* render, const std::string& bin, const std::string& sourceDir) {
  TArena& arena = GameArena();
  arena.GuiWidth = GuiWidth, arena.GuiHeight = GuiHeight;
  arena.Render = render;
  arena.ProgramFolder = NativeToEnginePath(bin) + "\\";
  arena.Folders = Folders_Build(arena.ProgramFolder);
  arena.Folders.ArenaShadersFolder = NativeToEnginePath(sourceDir + "/data/Arenas/Shaders") + "\\";
  arena.Folders.InterfaceFolder = GameData().Folders.InterfaceFolder;
  arena.ScreenWidth = ScreenWidth, arena.ScreenHeight = ScreenHeight;
  Arena_SetDefaults(arena);
  ASSERT_TRUE(Arena_CreatePipe(arena));
  Arena_SetSunLight(arena);
  Arena_ApplySceneConstants(arena);
  Arena_SetViewport(arena, ScreenWidth, ScreenHeight);
}

}  // namespace arena_test
