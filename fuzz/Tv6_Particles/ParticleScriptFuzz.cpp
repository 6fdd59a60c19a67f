// Input: a particle description file. Its systems are read, started and advanced over a few
// frames, a long pause and a jump back in time, as the screens drive them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScript script = TScript::FromBuffer(std::string_view(reinterpret_cast<const char*>(data), size), true);
  TParticles particles;
  Particles_ReadScript(script, "Fuzz.psi", particles);
  Particles_Start(particles, -3000, 100, 100);
  for (auto& system : particles.Systems) {
    system.TextureWidth = system.TextureHeight = 8;
    T3D_Sprite sprite(0, 0);
    for (int32_t k = 1; k < system.SlotCount; ++k) sprite.AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
    for (int32_t time : {-2984, 0, 16, 33, 40000, 20})
      Particles_ProcessSystem(system, sprite, time, 120, 90, 100, 100, 1.5f);
  }
  Engine_ClearErrorText();
  return 0;
}
