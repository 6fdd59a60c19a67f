#pragma once
// Effect definition files "Effects\*.aes": one INI file per spell effect; each section after the
// first describes one shown object (a mesh with its timings and material) or the target's look.
// The files come from mods: the reader checks every value it keeps and names stay inside
// Effects\.
#include <cstdint>
#include <string>
#include <vector>

// Blendings of a part.
enum : uint8_t { ebNone = 0, ebAlphaTest = 1, ebAlphaBlend = 2, ebLinearAdd = 3 };

// The four timings (ms from the effect's start) of a fade or a texture change.
struct TEffectTimes {
  int32_t ShowFrom = 0, ShowTo = 0, HideFrom = 0, HideTo = 0;
};

struct TEffectPart {
  int32_t MeshSlot = -1;  // filled when the mesh is created
  // Base names inside Effects\: the mesh file (without extension), the mesh in it, the animation
  // file (with its extension), the textures (without extension).
  std::string MeshFile, MeshName, Animation, Texture, TextureModification;
  int32_t AnimationDelay = 0;
  TEffectTimes Transparency, TextureTimes;
  int32_t BorderHardPercent = 0, GlowBorderStrength = 0;
  bool GlowBorder = false, LightSource = false, LightDropShadow = false;
  int32_t LightSourcePercent = 0, LightSourceColor = 0, LightSourceStrength = 0;
  int32_t GridCol = 0, GridRow = 0, GridFrequency = 0;
  float X = 0, Y = 0, Z = 0;
  int32_t Scale = 100;
  int32_t Ambient = 0, Occlusion = 0, Gamma = 0, Specular = 0, Normal = 0;
  int32_t RotateG = 0, RotateV = 0;
  uint8_t Blending = ebNone;
  uint8_t Sides = 0;
  bool Shadow = false;
  uint32_t TintColor = 0xFFFFFF;
  float Tint[3] = {1, 1, 1};  // normalised, filled when the part is put into the scene
  int32_t TintStrength = 0;
};

struct TEffectTarget {
  bool Present = false;
  std::string TextureModification;  // base name inside Effects\; empty none
  int32_t TextureSlot = -1;
  TEffectTimes TextureTimes;
  int32_t BorderHardPercent = 0, GlowBorderStrength = 0;
  bool GlowBorder = false;
};

struct TEffectDef {
  std::string Name;  // lower-case file base name
  int32_t Sound = -1;
  std::vector<TEffectPart> Parts;
  TEffectTarget Target;
};

// Limits of a file: effects are small; a file beyond them is refused.
constexpr int32_t EffectFile_MaxSections = 256;
constexpr size_t EffectFile_MaxBytes = 1 << 20;
constexpr size_t EffectFile_MaxName = 128;

// The effect's name of a file path: its base name, lower-cased.
std::string EffectFile_NameOf(const std::string& path);
// The base name of a file value (no folder, no extension unless keepExtension); empty when
// nothing usable remains, so no name leaves the effects folder.
std::string EffectFile_BaseName(const std::string& value, bool keepExtension = false);
// Reads one effect file's bytes into def (its name given). False with the reason in error (naming
// the file) when the file is refused; def is then left with no parts.
bool EffectFile_Read(const void* data, size_t size, const std::string& fileName, TEffectDef& def,
                     std::string& error);
