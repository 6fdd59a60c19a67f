// The spells' battle effects: one effect file "Effects\<name>.aes" per VideoEffect of the rules,
// each a tinted glow that rises over the unit and fades, on one shared glow mesh and picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/Picture.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// A tint of the effect's name, so that two effects look apart.
uint32_t TintOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return 0x404040u | (h & 0xBFBFBFu);
}

std::string EffectText(const std::string& name) {
  return "[Effect]\r\nName=" + name +
         "\r\n[Glow]\r\nName=EffectGlow.D3D\r\nMeshName=EffectGlow\r\nVisible=Yes\r\n"
         "Texture=EffectGlow\r\nAlpha=linear-add\r\nTransparencyShowFrom=0\r\nTransparencyShowTo="
         "150\r\nTransparencyHideFrom="
         "700\r\n"
         "TransparencyHideTo=1000\r\nY=0.2\r\nScale=100\r\nAmbient=100\r\nGamma=100\r\nSides=two sided\r\n"
         "Colorization_Color=" +
         std::to_string(TintOf(name)) + "\r\nColorization_Strength=80\r\n";
}

// White light, strongest at the plate's foot and along its middle, fading upwards, with a few
// sparks; the effect's tint colours it.
TPicture GlowPicture() {
  constexpr int32_t W = 64, H = 128;
  TPicture picture(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const float u = (float(x) + 0.5f) / W, v = (float(y) + 0.5f) / H;  // v = 0 at the top row
      const float across = std::max(0.0f, 1 - std::fabs(2 * u - 1));
      const float up = v * v;
      const float spark = Hash_Unit(uint32_t(x), uint32_t(y), 7) > 0.985f ? 0.8f : 0.0f;
      const float light = std::min(1.0f, across * across * up + spark * across);
      picture.At(x, y) = {1, 1, 1, light};
    }
  return picture;
}

}  // namespace

void BattleEffects_AddJobs(std::vector<TWorldJob>& models, const TRulesPictures& rules) {
  const std::vector<std::string> names = rules.VideoEffects;
  models.push_back(
      {"battle effects", [names](const std::string& out) {
         std::vector<TModelPart> glow(1);
         glow[0].Name = "EffectGlow";
         // Two crossed upright sheets of light around the unit, seen from both sides.
         glow[0].Mesh.Quad({-0.6f, 0, 0}, {0.6f, 0, 0}, {0.6f, 2.2f, 0}, {-0.6f, 2.2f, 0}, {0, 0, 1, 1});
         glow[0].Mesh.Quad({0, 0, -0.6f}, {0, 0, 0.6f}, {0, 2.2f, 0.6f}, {0, 2.2f, -0.6f}, {0, 0, 1, 1});
         if (!Model_Write(World_Renderer(), NativeToEnginePath(out + "/Effects/EffectGlow.D3D"), glow))
           return false;
         if (!World_WritePicture(out, "Effects/EffectGlow.TGA", GlowPicture())) return false;
         for (const std::string& name : names) {
           const std::string text = EffectText(name);
           if (!World_WriteFile(out, "Effects/" + name + ".aes",
                                std::vector<uint8_t>(text.begin(), text.end())))
             return false;
         }
         return true;
       }});
}
