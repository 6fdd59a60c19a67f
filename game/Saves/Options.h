#pragma once
// The options of "Options_Game.ini" (section "Main") that the options screen shows and edits: its
// 27 rows (row 19, the interface size, has no key), the option state with every integer kept
// within the range its readers accept, reading and writing that state, and the game-wide switches
// the options set. Window-free: the screen itself is game/Front/OptionsScreen.
#include <array>
#include <cstdint>
#include <string_view>

class TIniFile;

enum TOptionKind : uint8_t { okSwitch, okDifficulty, okVolume, okShadows, okTexture, okNone };

struct TOptionRow {
  std::string_view Name;  // the widgets' name after "c_" and "cb_", and the label's Texts key
  std::string_view Key;   // in section "Main"; empty: not in the file
  TOptionKind Kind;
};

inline constexpr int32_t OptionCount = 27;
extern const std::array<TOptionRow, OptionCount> OptionRows;

// The rows, in the screen's order.
enum : int32_t {
  opHeroPath,
  opSecondClickToPath,
  opDifficultyLevel,
  opMusicVolume,
  opVolumeEffects,
  opMusicCache,
  opInterfaceSound,
  opEventsSound,
  opInterfaceAnimation,
  opVolumetricFog,
  opReflectionsInWater,
  opMSAA,
  opATOC,
  opAO,
  opArmorReflections,
  opRSM,
  opHDRRendering,
  opShadowsResolution,
  opTextureQuality,
  opInterfaceSize,
  opAutoSave,
  opCascadeBattle,
  opUseTutorial,
  opIndividualSort,
  opTimeLiturgia,
  opBattleGrid,
  opActionNum,
};

struct TOptionState {
  std::array<bool, OptionCount> Switches{};  // the rows of kind okSwitch
  int32_t Difficulty = 2;                    // 1..4
  int32_t MusicVolume = 0;                   // 0..1000
  int32_t EffectsVolume = 0;                 // 0..1000
  int32_t ShadowsResolution = 2048;          // 1024, 2048 or 4096
  int32_t TextureQuality = 1024;             // 256..4096

  bool operator==(const TOptionState&) const = default;
};

// The state before the file is read: tutorials on, every other switch off, difficulty 2, shadows
// 2048, textures 1024.
TOptionState Options_StartingState();

// The integer options as their readers keep them.
// 1..4; anything else is 2.
int32_t Option_Difficulty(int32_t value);
// 1, 2, 3 stand for 1024, 2048, 4096, which are kept; anything else is 2048.
int32_t Option_ShadowsResolution(int32_t value);
// 256..4096; anything else is 1024.
int32_t Option_TextureQuality(int32_t value);
// 0..1000: a volume beyond either end is held at it.
int32_t Option_Volume(int32_t value);
// A volume bar's position 0..1 as a volume 0..1000, rounded to the nearest whole number (halves to
// even); outside 0..1 (or NaN) the nearer end.
int32_t Option_VolumeFromPosition(float position);

// Reads the 26 keys of section "Main" into the state, normalised; a missing key (or section)
// gives its default: switches off, difficulty 2, volumes 0, shadows 2048, textures 1024.
void Options_Read(TIniFile& ini, TOptionState& state);
// Writes the 26 keys into section "Main" (made when missing): switches "Yes" or "No", the
// integers in decimal.
void Options_Write(TIniFile& ini, const TOptionState& state);
// Options_Write, then the whole file saved to where it was loaded from (a temporary file renamed
// over it); false when it could not be written.
bool Options_Save(TIniFile& ini, const TOptionState& state);

// The switches the rest of the game reads: automatic saves, cascading battle turns, tutorials,
// the unit-aware sort of item lists, the liturgical hour names of the map's clock.
struct TOptionSwitches {
  bool AutoSave = false;
  bool CascadeBattle = false;
  bool UseTutorial = true;
  bool IndividualSort = false;
  bool TimeLiturgia = false;

  bool operator==(const TOptionSwitches&) const = default;
};
extern TOptionSwitches OptionSwitches;
// The switches from the state's rows.
void Options_SetSwitches(const TOptionState& state);
