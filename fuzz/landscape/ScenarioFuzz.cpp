// Reads arbitrary bytes as a scenario file (then the header alone) into one map state.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "fuzz/support/FuzzScratch.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/ScenarioReader.h"

namespace {

// A folder of its own: the language-file lookups search the scenario's folder.
const std::string& ScratchPath() {
  static const TFuzzScratch scratch("fuzz_scenario_");
  static const std::string path = (scratch.Path() / "Fuzz.Zvl").string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto state = std::make_unique<TMapState>();
  static TRulesTables* rules = [] {
    auto* tables = new TRulesTables();
    tables->ItemCount = 600;
    tables->UnitCount = 100;
    return tables;
  }();
  const std::string& path = ScratchPath();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  TScenarioReadContext context;
  context.Rules = rules;
  Map_ReadScenario(*state, path, context);
  Map_ReadHeader(*state, path);
  Engine_ClearErrorText();
  return 0;
}
