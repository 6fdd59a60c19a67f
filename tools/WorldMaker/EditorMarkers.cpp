// The map editor's event point markers: a pole with a pennant in red (hero start), yellow (event
// area) and green (light), standing in the landscape objects' folder.
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

struct TMarker {
  const char* Name;
  uint32_t Colour;
};
constexpr TMarker kMarkers[3] = {
    {"MarkerRed", 0xD02020}, {"MarkerYellow", 0xE0C020}, {"MarkerGreen", 0x30B040}};

std::string TexturePath(const TMarker& m) {
  return std::string("Landscape/Objects/Textures/") + m.Name + "_d.DDS";
}

}  // namespace

void EditorMarkers_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models) {
  pictures.push_back({"editor marker textures", [](const std::string& out) {
                        bool ok = true;
                        for (const TMarker& m : kMarkers) {
                          // The upper half is the pennant's colour, the lower the pole's wood.
                          TPicture p(16, 16, Rgba(m.Colour));
                          for (int32_t y = 8; y < 16; ++y)
                            for (int32_t x = 0; x < 16; ++x) p.At(x, y) = Rgba(0x6A4A2A);
                          ok = ok && World_WritePicture(out, TexturePath(m), p);
                        }
                        return ok;
                      }});
  models.push_back(
      {"editor markers", [](const std::string& out) {
         T3D_Render& render = World_Renderer();
         bool ok = true;
         for (const TMarker& m : kMarkers) {
           std::vector<TModelPart> parts(1);
           parts[0].Name = m.Name;
           parts[0].Format = 3;
           parts[0].Textures = {{0, NativeToEnginePath(out + "/" + TexturePath(m))}};
           TMeshBuilder& mesh = parts[0].Mesh;
           mesh.Prism(0, 0, 0, 3.0f, 0.08f, 0.06f, 6, {0, 0.55f, 1, 1});
           mesh.Box({0.06f, 2.2f, -0.03f}, {1.1f, 2.9f, 0.03f}, {0, 0, 1, 0.45f});
           ok = ok &&
                Model_Write(render, NativeToEnginePath(out + "/Landscape/Objects/" + m.Name + ".d3d"), parts);
         }
         return ok;
       }});
}
