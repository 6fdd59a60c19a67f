#pragma once
// Rendering settings of models from "Settings\Personages.aes" and "Settings\Weapons.aes": one
// section per model, found by the model's lower-cased base name.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/UnitRecord.h"

// Fills settings from the first section of the settings file whose lower-cased base name equals
// that of the model file; the defaults when none does.
void Load_MaterialSettings(std::string_view modelFile, TIniFile& settingsFile, TMaterialSettings& settings);

// The same lookup for many models of one settings file: the sections are indexed once.
class TMaterialSettingsIndex {
 public:
  explicit TMaterialSettingsIndex(TIniFile& settingsFile);
  void Load(std::string_view modelFile, TMaterialSettings& settings);

 private:
  TIniFile& settingsFile_;
  std::unordered_map<std::string, int32_t> firstSection_;
};

// Settings of a model without a section: white, shadow on, full scale.
TMaterialSettings MaterialSettings_Default();
// Reads the keys of the settings file's current section.
TMaterialSettings MaterialSettings_Read(TIniFile& settingsFile);
