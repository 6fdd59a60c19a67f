// Writes the seeds of the saved-game fuzz target into the folder given on the command line: saves
// of the fuzz world's game as the writer makes them, packed and raw, one of an older scenario with
// fewer buildings, and one with pictures, tutorial flags and telemetry.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "fuzz/game_saves/SaveGameWorld.h"

namespace {

bool WriteSeed(const std::string& folder, const char* name, int32_t buildings, bool extras, uint8_t mode) {
  auto rules = std::make_unique<TRulesTables>();
  auto map = std::make_unique<TMapState>();
  game_saves_fuzz::MakeWorld(*map, *rules);
  map->ScenarioHeader.Tutorial = extras ? 1 : 0;
  TGameSession session(*map, *rules);
  game_saves_fuzz::MakeGame(session, buildings);
  if (extras) {
    session.TutorialFlags = [] { return std::vector<uint8_t>{1, 0, 1}; };
    session.StatData = [] { return std::vector<uint8_t>{4, 3, 2, 1}; };
  }
  const TSavePicture picture{2, 2, 8, {1, 2, 3, 4}};
  TDatFile file;
  file.Init();
  const bool written = SaveGame_Build(session, file, u"Seed", u"Hero", extras ? &picture : nullptr,
                                      extras ? &picture : nullptr, 1.0f) &&
                       file.Save(mode, NativeToEnginePath(folder + "/" + name));
  file.Done();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const bool written = WriteSeed(folder, "packed.sav", 3, false, 0x30) &&
                       WriteSeed(folder, "raw.sav", 3, false, 0x10) &&
                       WriteSeed(folder, "fewer-buildings.sav", 1, false, 0x30) &&
                       WriteSeed(folder, "extras.sav", 3, true, 0x30);
  if (!written) std::fprintf(stderr, "%s\n", Engine_ErrorText().c_str());
  return written ? 0 : 1;
}
