// Reads arbitrary bytes as a saved game of a fixed small world: the head, the scenario folder and
// every state table, then fits what was accepted to the world's scenario as a load does.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "fuzz/game_saves/SaveGameWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto rules = std::make_unique<TRulesTables>();
  static auto map = [] {
    auto world = std::make_unique<TMapState>();
    game_saves_fuzz::MakeWorld(*world, *rules);
    return world;
  }();
  TDatFile file;
  file.Init();
  file.Workers = 1;
  TSaveGameData save;
  if (file.OpenBytes("fuzz.sav", TRawBytes(data, data + size)) && SaveGame_ReadData(file, save)) {
    TGameSession session(*map, *rules);
    SaveGame_Apply(session, save);
    (void)SaveGame_ScenarioPath("\\program\\", save.ScenarioFolder, save.ScenarioBaseName());
  }
  file.Done();
  Engine_ClearErrorText();
  return 0;
}
