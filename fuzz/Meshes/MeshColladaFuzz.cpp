// A COLLADA file read the ways the engine reads one: its names, each named geometry with a skin in
// the skinned format (tangent mode from the first byte), an animation into that skin, and the
// texture look-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Tv6_Render/Collada.h"
#include "engine/Tv6_System/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 6;
  auto root = TXML::CreateFromText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  TStringArray names;
  Collada_FindNames(*root, names);
  names.push_back("Box");
  if (names.size() > 4) names.resize(4);
  for (const std::string& name : names) {
    T3D_Skin skin;
    T3D_VertexArray vertices;
    TIntArray indices;
    std::string reason;
    const int32_t format = (data[0] & 0x80) ? MESH_TREECOMA : MESH_SKINNED;
    if (Collada_ReadGeometry(*root, name, format, mode, &skin, vertices, indices, reason)) {
      // Whatever was read must be importable: every index names a vertex, in 16 bits.
      if (vertices.size() > 65536) std::abort();
      for (int32_t i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) std::abort();
      if (skin.Bones.size() > size_t(Mesh_MaxBones)) std::abort();
    }
    Collada_ReadAnimation(*root, "take", skin, reason);
    Collada_FindTexture(*root, name);
  }
  return 0;
}
