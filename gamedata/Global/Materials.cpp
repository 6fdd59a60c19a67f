/*
 * Turns the section of a settings file that belongs to a model into a TMaterialSettings, or falls
 * back to fixed defaults. Both lookups compare lower-cased base names and let the first matching
 * section win: one scans the sections on each call, the other asks a map filled in its
 * constructor. A match selects that section in the caller's ini file before the keys are read, so
 * the file's current section stays changed afterwards.
 */
#include "gamedata/Global/Materials.h"

#include <algorithm>

#include "gamedata/Global/RulesLoading.h"

TMaterialSettings MaterialSettings_Default() {
  TMaterialSettings settings{};
  settings.ColorRed = settings.ColorGreen = settings.ColorBlue = settings.ColorAlpha = 1.0f;
  settings.Shadow = 1;
  settings.Scale = 100;
  return settings;
}

TMaterialSettings MaterialSettings_Read(TIniFile& ini) {
  TMaterialSettings settings{};
  settings.Gamma = ini.ReadInteger("Gamma", -1, 0);
  settings.Ambient = ini.ReadInteger("Ambient", -1, 0);
  settings.Occlusion = ini.ReadInteger("Occlusion", -1, 0);
  uint32_t color = static_cast<uint32_t>(ini.ReadInteger("Colorization_Color", -1, 0));
  // A missing key and a written 0 both mean white.
  if (color == 0) color = 0xFFFFFF;
  // $RRGGBB as components 0..1, then scaled so the largest is 1.
  const float red = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  const float green = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  const float blue = static_cast<float>(color & 0xFF) / 255.0f;
  const float largest = std::max({red, green, blue});
  // Guards the division: a value with bits set only above the low 24 passes the zero test with all
  // three components 0. For 0x804020 the components 128, 64 and 32 become 1, 0.5 and 0.25.
  if (largest > 0.0f) {
    settings.ColorRed = red / largest;
    settings.ColorGreen = green / largest;
    settings.ColorBlue = blue / largest;
  }
  settings.ColorAlpha = 1.0f;
  settings.ColorizationStrength = ini.ReadInteger("Colorization_Strength", -1, 0);
  settings.Normal = ini.ReadInteger("Normal", -1, 0);
  settings.Specular = ini.ReadInteger("Specular", -1, 0);
  settings.Shadow = ini.ReadBool("Shadow", -1, false) ? 1 : 0;
  settings.Scale = ini.ReadInteger("Scale", -1, 0);
  if (settings.Scale == 0) settings.Scale = 100;
  settings.SpecularSRE = ini.ReadInteger("Specular_SRE", -1, 0);
  if (settings.SpecularSRE == 0) settings.SpecularSRE = 100;
  const std::string type = ini.ReadString("SpecularType");
  // The match is exact, case included; other texts give 0.
  settings.SpecularType = type == "Phong" ? 1 : type == "Kook-Torrance" ? 2 : 0;
  return settings;
}

void Load_MaterialSettings(std::string_view modelFile, TIniFile& settingsFile, TMaterialSettings& settings) {
  const std::string wanted = Rules_LowerBaseName(modelFile);
  for (int32_t s = 0; s < settingsFile.SectionCount(); ++s) {
    if (Rules_LowerBaseName(settingsFile.SectionName(s)) == wanted) {
      settingsFile.SelectSectionIndex(s);
      settings = MaterialSettings_Read(settingsFile);
      return;
    }
  }
  settings = MaterialSettings_Default();
}

// Keeps a reference to the file and section numbers into it, so the file must outlive the index
// and keep its section order. emplace ignores a name already present, which makes the first
// section win.
TMaterialSettingsIndex::TMaterialSettingsIndex(TIniFile& settingsFile) : settingsFile_(settingsFile) {
  for (int32_t s = 0; s < settingsFile.SectionCount(); ++s)
    firstSection_.emplace(Rules_LowerBaseName(settingsFile.SectionName(s)), s);
}

void TMaterialSettingsIndex::Load(std::string_view modelFile, TMaterialSettings& settings) {
  const auto found = firstSection_.find(Rules_LowerBaseName(modelFile));
  if (found == firstSection_.end()) {
    settings = MaterialSettings_Default();
    return;
  }
  settingsFile_.SelectSectionIndex(found->second);
  settings = MaterialSettings_Read(settingsFile_);
}
