/*
 * Starts and ends the game data services around the shared context. The context is set up before
 * the Steam wrapper is bound, because binding takes the program folder from it.
 */
#include "engine/Tv6_System/Engine.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Steam.h"
#include "gamedata/Global/TimeSource.h"

TParallelizer& GlobalWorkers() {
  static TParallelizer workers;
  return workers;
}

void GameData_Startup(std::string_view programFolder, bool bindSteam) {
  TimeSource_Reset();
  const std::string folder = programFolder.empty() ? Engine_ProgramFolder : std::string(programFolder);
  GameData_Init(GameData(), folder);
  if (bindSteam) Steam_Bind(GameSteamWrapper(), GameData().ProgramFolder);
  GlobalWorkers().Init(2);
}

void GameData_Shutdown() {
  Steam_Shutdown(GameSteamWrapper());
  GlobalWorkers().Done();
  GameData_Init(GameData(), "");
  GameData().ProgramFolder.clear();
  // GameData_Init with an empty folder still builds relative paths, so they are replaced by empty
  // ones here.
  GameData().Folders = TDataFolders();
}
