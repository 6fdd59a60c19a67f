// The per-frame and per-file costs of the game data services: one shadow cascade's rectangle fit
// (eight corners, once per cascade and frame), a colour packing, and the lookups every loader
// makes per file: a configuration file with a mod, its ten language variants, and a data file
// through three listed mods.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Colors.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/ShadowFit.h"

namespace {

namespace fs = std::filesystem;

// A program folder with a mod, configuration files and their variants, and icons in two mods.
struct TBenchFolder {
  fs::path Root = fs::temp_directory_path() / "tv_bench_gamedata";
  TGameData Data;
  TBenchFolder() {
    fs::remove_all(Root);
    auto write = [&](const std::string& relative) {
      fs::create_directories((Root / relative).parent_path());
      std::ofstream(Root / relative) << "[1]\r\nName=x\r\n";
    };
    write("Config/Units.Ini");
    write("Mods/B/Config/Units.Ini");
    for (const char* code : {"Eng", "Deu", "Rus"}) write(std::string("Config/") + code + "/Units." + code);
    for (int i = 0; i < 50; ++i) {
      write("Mods/A/interface/common/icons/items/icon" + std::to_string(i) + ".dds");
      write("Mods/C/interface/common/icons/items/icon" + std::to_string(i) + ".dds");
    }
    GameData_Init(Data, NativeToEnginePath(Root.string()) + "\\");
    Data.ModList = {"A", "B", "C"};
    Data.CurrentModPath = "Mods\\B\\";
  }
  ~TBenchFolder() {
    std::error_code e;
    fs::remove_all(Root, e);
  }
};

TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

void BM_ShadowMinAreaRect(benchmark::State& state) {
  TMatrix4 view, projection, light;
  Matrix_LookAt({0, 40, -30}, {0, 0, 10}, {0, 1, 0}, view);
  Matrix_Perspective(1.0f, 1.5f, 1, 100, projection);
  Matrix_LookAt({50, 80, 20}, {0, 0, 0}, {0, 1, 0}, light);
  const TMatrix4 slice = Matrix_Multiply(view, projection);
  for (auto _ : state) {
    float depth, width;
    TMatrix4 m;
    benchmark::DoNotOptimize(Shadow_CascadeMatrix(slice, light, depth, m, width, 1, 1));
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_ShadowMinAreaRect);

void BM_ColorToRGB(benchmark::State& state) {
  TVec4 c{0.25f, 0.5f, 0.75f, 1};
  for (auto _ : state) {
    c.x += 0.0001f;
    if (c.x > 1) c.x = 0;
    benchmark::DoNotOptimize(Color_ToRGB(c));
  }
}
BENCHMARK(BM_ColorToRGB);

void BM_ConfigGetPath(benchmark::State& state) {
  const TGameData& data = Folder().Data;
  for (auto _ : state) benchmark::DoNotOptimize(Config_GetPath(data, "Units.Ini", 1));
}
BENCHMARK(BM_ConfigGetPath);

void BM_ConfigTenVariants(benchmark::State& state) {
  const TGameData& data = Folder().Data;
  for (auto _ : state)
    for (int32_t i = 0; i < LanguageCount; ++i)
      benchmark::DoNotOptimize(Config_GetLangPath(data, "Units.Ini", i, 1));
}
BENCHMARK(BM_ConfigTenVariants);

void BM_ModsFindFile(benchmark::State& state) {
  const TGameData& data = Folder().Data;
  const std::string path = data.ProgramFolder + "Interface\\Common\\Icons\\Items\\Icon7.dds";
  for (auto _ : state) benchmark::DoNotOptimize(Mods_FindFile(data, path));
}
BENCHMARK(BM_ModsFindFile);

}  // namespace

BENCHMARK_MAIN();
