// WorldMaker: makes the project's own world data (landscape textures, interface pictures, models)
// into the program folder.
//   WorldMaker --out build/bin --data data [--threads 4]
// --data is the source data folder whose Config\ holds the rules files that name the pictures.
#include "tools/WorldMaker/WorldMaker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: WorldMaker --out FOLDER --data FOLDER [--threads N]\n");
  return 2;
}

// Runs the jobs on the threads; each job writes its own files, so the order does not matter.
bool RunJobs(const std::vector<TWorldJob>& jobs, const std::string& out, int32_t threads) {
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++)
      if (!jobs[i].Run(out)) {
        std::fprintf(stderr, "WorldMaker: %s failed\n", jobs[i].Name.c_str());
        ok = false;
      }
  };
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, data;
  int32_t threads = int32_t(std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--out")
      out = value;
    else if (arg == "--data")
      data = value;
    else if (arg == "--threads")
      threads = std::atoi(value.c_str());
    else
      return Usage();
  }
  if (out.empty() || data.empty()) return Usage();
  threads = std::max(1, std::min(threads, 16));
  // The mesh writer's renderer never draws here: it must not open a display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);

  const auto start = std::chrono::steady_clock::now();
  TRulesPictures rules;
  std::string error;
  if (!Rules_ReadPictures(data, rules, error)) {
    std::fprintf(stderr, "WorldMaker: %s\n", error.c_str());
    return 1;
  }
  World_OneWriterPerFile = true;
  std::vector<TWorldJob> pictures, models;
  Textures_AddJobs(pictures);
  Icons_AddJobs(pictures, rules);
  Models_AddJobs(pictures, models, rules);
  Arenas_AddJobs(pictures, models);
  BattleEffects_AddJobs(models, rules);
  SharedSprites_AddJobs(pictures, models);
  if (!Tutorials_AddJobs(pictures, data)) return 1;
  InterfacePlay_AddJobs(pictures);
  InterfaceFront_AddJobs(pictures);
  WindowBackgrounds_AddJobs(pictures);
  ConsolePictures_AddJobs(pictures);
  BattleScreenPictures_AddJobs(pictures);
  PanelsPictures_AddJobs(pictures);
  InfoPictures_AddJobs(pictures);
  EditorPictures_AddJobs(pictures);
  EditorSheets_AddJobs(pictures, rules);
  PaletteSheets_AddJobs(pictures, rules, data);
  EditorMarkers_AddJobs(pictures, models);
  BrushSheet_AddJobs(pictures);
  JournalMapPictures_AddJobs(pictures);
  // The models share one renderer: one thread.
  if (!RunJobs(pictures, out, threads) || !RunJobs(models, out, 1)) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("WorldMaker: %zu jobs in %.1f s on %d threads\n", pictures.size() + models.size(), seconds,
              threads);
  return 0;
}
