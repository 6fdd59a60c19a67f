// Arbitrary bytes as an arena scene file, read whole and settings only, then filtered by a tag
// list taken from the scene's own tags. A refused file must leave the default scene; an accepted
// one only objects with sane numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "battle/ArenaScene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TScript script = TScript::FromBuffer(bytes, false);
  const TArenaFileFolders folders{"/nonexistent/", "/nonexistent/Interface\\"};
  TSceneInfo scene;
  Arena_SetDefaults(scene, 0.75f);
  bool whole = Arena_ReadScene(script, "Fuzz.aes", folders, true, scene, 0.75f);
  if (!whole && !scene.Objects.empty()) std::abort();
  for (const TObjectInfo& o : scene.Objects) {
    if (!std::isfinite(o.X) || !std::isfinite(o.Orientation.y) || o.Scale <= 0) std::abort();
    Arena_MainPixelShader(o, scene.UseTestMode);
  }
  if (scene.HexObject >= static_cast<int32_t>(scene.Objects.size())) std::abort();
  Arena_ReadScene(script, "Fuzz.aes", folders, false, scene, 0.75f);
  std::string tags;
  for (const TObjectInfo& o : scene.Objects) tags += o.Tags + " ";
  Arena_SetTags(scene, tags);
  Arena_SetTags(scene, std::string(bytes.substr(0, 64)));
  Engine_ClearErrorText();
  return 0;
}
