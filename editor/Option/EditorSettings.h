#pragma once
// The editor's settings file "Options_RavOzav.ini": its option keys, the per-user last file, the
// palette's texture map and colours and the light sets, and the text language of the editor.
// Values outside what the controls can show are refused one by one (one error line naming the
// key and value, the default used); a file that is not a settings file at all is refused whole.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"

inline constexpr char EditorSettingsFileName[] = "Options_RavOzav.ini";

// [Option] as the start-up reads it.
struct TEditorOptions {
  int32_t MaxProgress = 58;
  int32_t EventWindowWidth = 0;
  int32_t EventWindowHeight = 0;
  float DefBuildingScale = 0, DefObjectScale = 0, DefTreeScale = 0, DefArmyScale = 0;
  bool MapGraphTreeAlphaATOC = false;
  bool MapGraphAntiAliasing = false;
  bool MapGraphGoodShadow = false;
  bool RotateMapFree = false;
  bool MapMoveAlt = false;
  bool MapInverseMouse = false;
  bool MapMoveInvertKey = false;
  bool BlockCamera = false;
  int32_t CameraDeclination = 0;  // degrees
  int32_t FieldView = 0;          // degrees; 0 means 0.001 radians
  bool MapAnimation = false;
  bool AutoTreeTexture = false;
  bool AutoInitBuilding = false;
  bool NstAutoSave = false;
  bool NstUnitSort = false;
  bool LastMapNumberAutoSave = false;
};

// The ranges of the controls that show these values.
inline constexpr int32_t CameraDeclinationMin = 15, CameraDeclinationMax = 75;
inline constexpr int32_t FieldViewMin = 0, FieldViewMax = 70;
inline constexpr int32_t MaxProgressMin = 1, MaxProgressMax = 100000;
// The default model scales: a larger or smaller model is no model an author can place; the
// editor's own scales stand in for a refused one.
inline constexpr float DefScaleMin = 0.001f, DefScaleMax = 100.0f;
inline constexpr float DefBuildingScaleDefault = 0.5f, DefObjectScaleDefault = 0.65f,
                       DefTreeScaleDefault = 0.6f, DefArmyScaleDefault = 3.0f;

// Whether bytes can be a settings or text file at all: no NUL byte, no line longer than
// TEditorSettings::MaxLineLength, at most TEditorSettings::MaxFileSize bytes. Else false with a
// message naming the file.
bool EditorIni_Acceptable(std::string_view bytes, std::string_view fileName, std::string& message);

// The settings file: one object opened at start-up and kept; Load refuses a hostile file whole and
// keeps what was loaded before.
class TEditorSettings {
 public:
  TEditorSettings();
  // Lines longer than this, NUL bytes or a file larger than MaxFileSize make the file refused.
  static constexpr size_t MaxLineLength = 64 * 1024;
  static constexpr size_t MaxFileSize = 8 * 1024 * 1024;

  // False with Message() set when the file is missing, unreadable or not a settings file; the
  // previously loaded content then stays. Ini() stays the same object across loads.
  bool Load(std::string_view path);
  // The same over bytes, path remembered for Save.
  bool LoadFromBuffer(std::string_view bytes, std::string_view path);
  // Writes the whole file back (through a temporary file and a rename). Nothing is written while
  // no file was accepted, so that a refused file is never replaced by defaults.
  bool Save();
  TIniFile& Ini() { return ini_; }
  const std::string& Message() const { return message_; }

 private:
  TIniFile ini_;
  bool loaded_ = false;
  std::string message_;
};

// Reads [Option]. Every refused value adds one line to errors and leaves its default.
void EditorSettings_ReadOptions(TIniFile& ini, TEditorOptions& options, TStringArray& errors);
// Writes what closing writes: "MaxProgress" (the splash steps of this run), "EventWindowsSize" and
// "FieldView" (rounded degrees written as a real).
void EditorSettings_WriteClosing(TIniFile& ini, int32_t splashSteps, int32_t eventWidth, int32_t eventHeight,
                                 float fieldViewRadians);

// [FilesList]: the last file of a user (key user + "_CurrentFile").
std::string EditorSettings_CurrentFile(TIniFile& ini, std::string_view user);
void EditorSettings_SetCurrentFile(TIniFile& ini, std::string_view user, std::string_view path);
// The user whose last file is kept: $USERNAME, else $USER.
std::string EditorSettings_UserName();

// [TextureMap] "UsedTexture": 21 codes in palette order (missing items empty).
inline constexpr int TextureMapCount = 21;
std::array<std::string, TextureMapCount> EditorSettings_TextureMap(TIniFile& ini);
// [TextureColor]: one colour per texture name, then "ShallowWater" and "DeepWater"; default 0.
inline constexpr int TextureColorCount = 23;
extern const std::array<const char*, TextureColorCount> TextureColorKeys;
std::array<int32_t, TextureColorCount> EditorSettings_TextureColors(TIniFile& ini);

// [MapLight]: the 42 items of a light set.
inline constexpr int LightItemCount = 42;
using TLightItems = std::array<int32_t, LightItemCount>;
extern const TLightItems LightItemDefaults;
// Whether item (1-based) is a colour (those are not 16-bit values).
bool LightItem_IsColour(int item);
// Reads one light set; a missing set or item gives the default, an item that is no number or lies
// outside -32768..32767 (colours: outside 0..$FFFFFF) gives the default and one error line.
TLightItems EditorSettings_ReadLightSet(TIniFile& ini, std::string_view key, TStringArray& errors);
// "Mode": the light set key of each entry of the light panel's chooser.
TStringArray EditorSettings_LightModes(TIniFile& ini);

// The editor's nine text languages: Rus, Eng, Deu, Fra, Bel, Spa, Por, Pol, Ukr.
inline constexpr int EditorLanguageCount = 9;
std::string_view EditorLanguage_Code(int index);
// The text language of a "Global_Language" value: "rus" 0, "eng" 1, "deu" 2, "fra" 3, "bel" 4,
// "spa" 5, "pol" 7, "ukr" 8, any other non-empty value 1; empty gives systemLanguage.
int EditorLanguage_FromOptions(std::string_view value, int systemLanguage);
// The editor's language index of the system locale (1 for a language it has no texts of).
int EditorLanguage_System();
// 0 (Russian) for 0, 4 and 8, else 1.
int EditorLanguage_Fallback(int index);
// The path of "RavOzavText.Ini" for the editor's language (the mod's first, then the program's,
// then the language's fallback); empty when there is none.
std::string EditorTexts_Path(int editorLanguage);
