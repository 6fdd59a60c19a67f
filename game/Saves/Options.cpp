/*
 * Moves the options between an ini file and a TOptionState, driven by one table: reading and
 * writing both walk OptionRows, and a row's kind picks the state field and the conversion.
 * Integers pass through the Option_ functions on the way in, so an out-of-range file value does
 * not reach the state; writing puts the state out as it stands. Neither reading nor saving touches
 * OptionSwitches, so Options_SetSwitches has to be called before a changed state shows there.
 */
#include "game/Saves/Options.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Tv6_System/IniFile.h"

// A row's position doubles as its op constant and its index in Switches, so the table and the enum
// must change together.
const std::array<TOptionRow, OptionCount> OptionRows = {{
    {"HeroPath", "Game_HeroPath", okSwitch},
    {"SecondClickToPath", "Game_SecondClickToPath", okSwitch},
    {"DifficultyLevel", "Game_DifficultyLevel", okDifficulty},
    {"MusicVolume", "Music_MusicVolume", okVolume},
    {"VolumeEffects", "Music_VolumeEffects", okVolume},
    {"MusicCache", "Music_MusicCache", okSwitch},
    {"InterfaceSound", "Music_InterfaceSound", okSwitch},
    {"EventsSound", "Music_EventsSound", okSwitch},
    {"InterfaceAnimation", "Render_InterfaceAnimation", okSwitch},
    {"VolumetricFog", "Render_VolumetricFog", okSwitch},
    {"ReflectionsInWater", "Render_ReflectionsInWater", okSwitch},
    {"MSAA", "Render_MSAA", okSwitch},
    {"ATOC", "Render_ATOC", okSwitch},
    {"AO", "Render_AO", okSwitch},
    {"ArmorReflections", "Render_ArmorReflections", okSwitch},
    {"RSM", "Render_RSM", okSwitch},
    {"HDRRendering", "Render_HDRRendering", okSwitch},
    {"ShadowsResolution", "Render_ShadowsResolution", okShadows},
    {"TextureQuality", "Render_TextureQuality", okTexture},
    {"InterfaceSize", "", okNone},
    {"AutoSave", "AutoSave", okSwitch},
    {"CascadeBattle", "CascadeBattle", okSwitch},
    {"UseTutorial", "UseTutorial", okSwitch},
    {"IndividualSort", "IndividualSort", okSwitch},
    {"TimeLiturgia", "TimeLiturgia", okSwitch},
    {"BattleGrid", "BattleGrid", okSwitch},
    {"ActionNum", "ActionNum", okSwitch},
}};

TOptionSwitches OptionSwitches;

namespace {

constexpr int32_t kMaxVolume = 1000;
constexpr std::string_view kSection = "Main";

// The volume row's value in the state.
int32_t& VolumeOf(TOptionState& state, int32_t row) {
  // Every row but opMusicVolume lands on the effects volume, so call this for okVolume rows only.
  return row == opMusicVolume ? state.MusicVolume : state.EffectsVolume;
}

}  // namespace

TOptionState Options_StartingState() {
  TOptionState state;
  // Holds only until Options_Read runs: a file without this key switches tutorials off.
  state.Switches[opUseTutorial] = true;
  return state;
}

int32_t Option_Difficulty(int32_t value) { return value >= 1 && value <= 4 ? value : 2; }

int32_t Option_ShadowsResolution(int32_t value) {
  // 2 and 2048 need no case, since the default already yields 2048.
  switch (value) {
    case 1:
    case 1024:
      return 1024;
    case 3:
    case 4096:
      return 4096;
    default:
      return 2048;
  }
}

// Not limited to powers of two: 300 stays 300, while 5000 becomes 1024, not 4096.
int32_t Option_TextureQuality(int32_t value) { return value >= 256 && value <= 4096 ? value : 1024; }

int32_t Option_Volume(int32_t value) { return std::clamp(value, 0, kMaxVolume); }

int32_t Option_VolumeFromPosition(float position) {
  if (!(position > 0)) return 0;  // also NaN
  // Caught before the cast below, because converting infinity or a huge float to int32_t is
  // undefined.
  if (position >= 1) return kMaxVolume;
  // With the default rounding mode 0.0625 gives 62.5 and so 62, while 0.1875 gives 187.5 and so
  // 188.
  return Option_Volume(static_cast<int32_t>(std::nearbyint(static_cast<double>(position) * kMaxVolume)));
}

void Options_Read(TIniFile& ini, TOptionState& state) {
  // Without the section every key is missing: never read another section's keys.
  const bool present = ini.SelectSection(kSection);
  // A missing number becomes 0, which the Option_ functions turn into the defaults: difficulty 2,
  // shadows 2048, textures 1024, volume 0.
  auto integer = [&](const TOptionRow& row) { return present ? ini.ReadInteger(row.Key, -1, 0) : 0; };
  for (int32_t i = 0; i < OptionCount; ++i) {
    const TOptionRow& row = OptionRows[static_cast<size_t>(i)];
    switch (row.Kind) {
      case okSwitch:
        state.Switches[static_cast<size_t>(i)] = present && ini.ReadBool(row.Key, -1, false);
        break;
      case okDifficulty:
        state.Difficulty = Option_Difficulty(integer(row));
        break;
      case okVolume:
        VolumeOf(state, i) = Option_Volume(integer(row));
        break;
      case okShadows:
        state.ShadowsResolution = Option_ShadowsResolution(integer(row));
        break;
      case okTexture:
        state.TextureQuality = Option_TextureQuality(integer(row));
        break;
      case okNone:
        break;
    }
  }
}

void Options_Write(TIniFile& ini, const TOptionState& state) {
  ini.AddSection(kSection);
  for (int32_t i = 0; i < OptionCount; ++i) {
    const TOptionRow& row = OptionRows[static_cast<size_t>(i)];
    switch (row.Kind) {
      case okSwitch:
        ini.WriteBool(row.Key, state.Switches[static_cast<size_t>(i)]);
        break;
      case okDifficulty:
        ini.WriteInteger(row.Key, state.Difficulty);
        break;
      case okVolume:
        // VolumeOf needs a mutable state, so its choice is repeated here for the const one; keep
        // both alike.
        ini.WriteInteger(row.Key, i == opMusicVolume ? state.MusicVolume : state.EffectsVolume);
        break;
      case okShadows:
        ini.WriteInteger(row.Key, state.ShadowsResolution);
        break;
      case okTexture:
        ini.WriteInteger(row.Key, state.TextureQuality);
        break;
      case okNone:
        break;
    }
  }
}

bool Options_Save(TIniFile& ini, const TOptionState& state) {
  Options_Write(ini, state);
  return ini.Save();
}

void Options_SetSwitches(const TOptionState& state) {
  // Just these five rows are copied; a further switch needs a field in TOptionSwitches and a line
  // here.
  OptionSwitches.AutoSave = state.Switches[opAutoSave];
  OptionSwitches.CascadeBattle = state.Switches[opCascadeBattle];
  OptionSwitches.UseTutorial = state.Switches[opUseTutorial];
  OptionSwitches.IndividualSort = state.Switches[opIndividualSort];
  OptionSwitches.TimeLiturgia = state.Switches[opTimeLiturgia];
}
