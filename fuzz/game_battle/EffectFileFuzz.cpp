// Reads arbitrary bytes as an effect file: a refusal names the file, and every name kept stays
// inside the effects folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/Battle/EffectFiles.h"

namespace {

bool Inside(const std::string& name) {
  return name.size() <= EffectFile_MaxName && name.find_first_of("\\/:") == std::string::npos && name != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TEffectDef def;
  std::string error;
  const bool read = EffectFile_Read(data, size, "Effects\\fuzz.aes", def, error);
  if (read != error.empty()) __builtin_trap();
  if (!read && (!def.Parts.empty() || error.find("fuzz.aes") == std::string::npos)) __builtin_trap();
  if (def.Parts.size() > size_t(EffectFile_MaxSections)) __builtin_trap();
  for (const TEffectPart& p : def.Parts) {
    if (!Inside(p.MeshFile) || !Inside(p.Animation) || !Inside(p.Texture) || !Inside(p.TextureModification))
      __builtin_trap();
    if (p.Blending > ebLinearAdd || p.Sides > 2 || p.Scale <= 0) __builtin_trap();
  }
  if (!Inside(def.Target.TextureModification)) __builtin_trap();
  return 0;
}
