/*
 * Reads, checks and writes the editor's settings, held as an ini file in memory. TEditorSettings
 * loads the bytes after EditorIni_Acceptable has screened them, and saves only what was once
 * loaded. The EditorSettings functions then work on a TIniFile: each selects or adds its section
 * first, since the reads and writes after it name just a key. Numbers pass through CheckedValue,
 * which replaces a bad value by a default and collects an error line instead of failing. The last
 * functions map language codes to editor language indices and find the text file for one.
 */
#include "editor/Option/EditorSettings.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Language.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char OptionSection[] = "Option";

// A whole decimal integer with an optional sign and at most 18 digits; anything else is refused
// (ParseInt64 would read "12abc" or a 30-digit number as some value in range).
bool StrictInt(std::string_view text, int64_t& value) {
  size_t pos = 0;
  bool negative = false;
  // The increment consumes the sign in both cases, and negative is set only for a minus.
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  // A lone sign or an empty text is refused. Eighteen digits stay below 10^18, which fits int64_t,
  // so the loop needs no overflow check.
  if (pos == text.size() || text.size() - pos > 18) return false;
  int64_t v = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return false;
    v = v * 10 + (text[pos] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// Strips spaces and tabs only; a text of nothing else becomes empty, which the readers here treat
// as a missing value.
std::string Trim(std::string text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The text as an integer in lo..hi; an empty text gives the default silently, a refused one the
// default and an error line naming the key (and item when index > 0) and the value.
int32_t CheckedValue(const std::string& text, std::string_view section, std::string_view key, int32_t index,
                     int64_t lo, int64_t hi, int32_t defaultValue, TStringArray& errors) {
  if (text.empty()) return defaultValue;
  int64_t value = 0;
  // The cast loses nothing as long as lo and hi lie within int32_t, as they do in the calls here.
  if (StrictInt(text, value) && value >= lo && value <= hi) return static_cast<int32_t>(value);
  // For example, item 1 of EventWindowsSize set to 99999 reports "[Option] EventWindowsSize item
  // 1=99999 outside 0..32767, default 0 used" after the file name. The quoted value is cut to 40
  // characters to keep the line short.
  std::string line =
      std::string(EditorSettingsFileName) + ": [" + std::string(section) + "] " + std::string(key);
  if (index > 0) line += " item " + std::to_string(index);
  line += "=" + text.substr(0, 40) + " outside " + std::to_string(lo) + ".." + std::to_string(hi) +
          ", default " + std::to_string(defaultValue) + " used";
  errors.push_back(line);
  return defaultValue;
}

// A default model scale: a number in DefScaleMin..DefScaleMax; an empty text gives 0 silently, as
// a missing key does, and a refused one the editor's own scale and an error line.
float ReadScale(TIniFile& ini, std::string_view key, float defaultValue, TStringArray& errors) {
  const std::string text = Trim(ini.ReadString(key, -1));
  if (text.empty()) return 0;
  const float value = ParseFloat(text);
  // Nothing but a number is taken: "1e999", "nan" or "0.5kg" are no scale.
  if (text.find_first_not_of("0123456789.,+-eE") == std::string::npos && std::isfinite(value) &&
      value >= DefScaleMin && value <= DefScaleMax)
    return value;
  errors.push_back(std::string(EditorSettingsFileName) + ": [" + OptionSection + "] " + std::string(key) +
                   "=" + text.substr(0, 40) + " outside " + FloatToStrN(DefScaleMin, -1) + ".." +
                   FloatToStrN(DefScaleMax, -1) + ", default " + FloatToStrN(defaultValue, -1) + " used");
  return defaultValue;
}

// The section must already be selected in ini; its name is passed along just for the error line.
int32_t ReadChecked(TIniFile& ini, std::string_view section, std::string_view key, int32_t index, int64_t lo,
                    int64_t hi, int32_t defaultValue, TStringArray& errors) {
  return CheckedValue(Trim(ini.ReadString(key, index)), section, key, index, lo, hi, defaultValue, errors);
}

}  // namespace

TEditorSettings::TEditorSettings() = default;

bool TEditorSettings::Load(std::string_view path) {
  std::string bytes;
  // When the file cannot be read, settings loaded earlier stay in place and only the message
  // changes.
  if (!Platform_ReadFile(path, bytes)) {
    message_ = "Нет файла настроек " + std::string(path);
    return false;
  }
  return LoadFromBuffer(bytes, path);
}

bool EditorIni_Acceptable(std::string_view bytes, std::string_view fileName, std::string& message) {
  const std::string name(fileName);
  if (bytes.size() > TEditorSettings::MaxFileSize) {
    message = "Файл слишком велик: " + name;
    return false;
  }
  size_t lineStart = 0;
  // The loop goes one step past the last byte so that a final line without a newline is measured
  // too. The end test comes first in the condition, so bytes[i] is never read at that position.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      if (i - lineStart > TEditorSettings::MaxLineLength) {
        message = "Слишком длинная строка в файле " + name;
        return false;
      }
      lineStart = i + 1;
    } else if (bytes[i] == '\0') {
      message = "Файл не текстовый: " + name;
      return false;
    }
  }
  return true;
}

bool TEditorSettings::LoadFromBuffer(std::string_view bytes, std::string_view path) {
  const std::string name(path);
  if (!EditorIni_Acceptable(bytes, path, message_)) return false;
  // Tried on a scratch object first, so that a refused file leaves the loaded one as it was.
  TIniFile probe;
  if (!probe.LoadFromBuffer(bytes.data(), bytes.size(), path) ||
      !ini_.LoadFromBuffer(bytes.data(), bytes.size(), path)) {
    message_ = "Не читается файл настроек " + name;
    return false;
  }
  // Set only after a full success and never reset here, so a later refused file still leaves the
  // earlier settings open to Save.
  loaded_ = true;
  message_.clear();
  return true;
}

bool TEditorSettings::Save() {
  // Without this check, an object that never loaded anything could write its empty content over
  // the user's file.
  if (!loaded_) {
    message_ = "Файл настроек не был прочитан и не записывается";
    return false;
  }
  if (ini_.Save()) return true;
  message_ = "Не записывается файл настроек";
  return false;
}

void EditorSettings_ReadOptions(TIniFile& ini, TEditorOptions& o, TStringArray& errors) {
  // Without the section, o keeps whatever the caller put in it; the defaults below are not
  // applied.
  if (!ini.SelectSection(OptionSection)) return;
  const TEditorOptions defaults;
  o.MaxProgress = ReadChecked(ini, OptionSection, "MaxProgress", -1, MaxProgressMin, MaxProgressMax,
                              defaults.MaxProgress, errors);
  // Width and height are items 1 and 2 of one key, and 0 stands for a missing or refused size.
  o.EventWindowWidth = ReadChecked(ini, OptionSection, "EventWindowsSize", 1, 0, 32767, 0, errors);
  o.EventWindowHeight = ReadChecked(ini, OptionSection, "EventWindowsSize", 2, 0, 32767, 0, errors);
  // A missing scale comes back as 0 and a refused one as the named default, so the caller can tell
  // an absent key from a bad one.
  o.DefBuildingScale = ReadScale(ini, "DefBuildingScale", DefBuildingScaleDefault, errors);
  o.DefObjectScale = ReadScale(ini, "DefObjectScale", DefObjectScaleDefault, errors);
  o.DefTreeScale = ReadScale(ini, "DefTreeScale", DefTreeScaleDefault, errors);
  o.DefArmyScale = ReadScale(ini, "DefArmyScale", DefArmyScaleDefault, errors);
  o.MapGraphTreeAlphaATOC = ini.ReadBool("MapGraphTreeAlphaATOC", -1, false);
  o.MapGraphAntiAliasing = ini.ReadBool("MapGraphAntiAliasing", -1, false);
  o.MapGraphGoodShadow = ini.ReadBool("MapGraphGoodShadow", -1, false);
  o.RotateMapFree = ini.ReadBool("RotateMapFree", -1, false);
  o.MapMoveAlt = ini.ReadBool("MapMoveAlt", -1, false);
  o.MapInverseMouse = ini.ReadBool("MapInverseMouse", -1, false);
  o.MapMoveInvertKey = ini.ReadBool("MapMoveInvertKey", -1, false);
  o.BlockCamera = ini.ReadBool("BlockCamera", -1, false);
  o.CameraDeclination = ReadChecked(ini, OptionSection, "CameraDeclination", -1, CameraDeclinationMin,
                                    CameraDeclinationMax, defaults.CameraDeclination, errors);
  // Closing writes the field of view as a real ("45.0"): its whole part is the value.
  std::string fieldView = Trim(ini.ReadString("FieldView", -1));
  const size_t dot = fieldView.find('.');
  // Only a fraction of zeros is cut off: "45.0" and "45." become "45", while "45.5" keeps its dot,
  // is refused by CheckedValue and gives the default with an error line.
  if (dot != std::string::npos && fieldView.find_first_not_of('0', dot + 1) == std::string::npos)
    fieldView.resize(dot);
  o.FieldView = CheckedValue(fieldView, OptionSection, "FieldView", -1, FieldViewMin, FieldViewMax,
                             defaults.FieldView, errors);
  o.MapAnimation = ini.ReadBool("MapAnimation", -1, false);
  o.AutoTreeTexture = ini.ReadBool("AutoTreeTexture", -1, false);
  o.AutoInitBuilding = ini.ReadBool("AutoInitBuilding", -1, false);
  o.NstAutoSave = ini.ReadBool("NstAutoSave", -1, false);
  o.NstUnitSort = ini.ReadBool("NstUnitSort", -1, false);
  o.LastMapNumberAutoSave = ini.ReadBool("LastMapNumberAutoSave", -1, false);
}

void EditorSettings_WriteClosing(TIniFile& ini, int32_t splashSteps, int32_t eventWidth, int32_t eventHeight,
                                 float fieldViewRadians) {
  ini.AddSection(OptionSection);
  ini.WriteInteger("MaxProgress", splashSteps, -1);
  ini.WriteInteger("EventWindowsSize", eventWidth, 1);
  ini.WriteInteger("EventWindowsSize", eventHeight, 2);
  // The angle is rounded to a whole degree because EditorSettings_ReadOptions refuses any other
  // fraction: 0.7854 radians is about 45.0001 degrees and is written as 45.
  ini.WriteFloat("FieldView",
                 static_cast<float>(std::nearbyint(fieldViewRadians * 180.0 / 3.14159265358979323846)), -1);
}

std::string EditorSettings_CurrentFile(TIniFile& ini, std::string_view user) {
  if (!ini.SelectSection("FilesList")) return std::string();
  // The user name is part of the key, so several users can share one file: "user1" reads
  // "user1_CurrentFile", and an empty name reads "_CurrentFile". EditorSettings_SetCurrentFile
  // must build the key the same way.
  return ini.ReadString(std::string(user) + "_CurrentFile", -1);
}

void EditorSettings_SetCurrentFile(TIniFile& ini, std::string_view user, std::string_view path) {
  ini.AddSection("FilesList");
  ini.WriteString(std::string(user) + "_CurrentFile", path, -1);
}

std::string EditorSettings_UserName() {
  // USERNAME is the usual variable on Windows and USER on Unix systems. One that is set but empty
  // counts as missing, and the next is tried.
  for (const char* name : {"USERNAME", "USER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return std::string();
}

std::array<std::string, TextureMapCount> EditorSettings_TextureMap(TIniFile& ini) {
  std::array<std::string, TextureMapCount> codes;
  if (!ini.SelectSection("TextureMap")) return codes;
  // Items count from 1 in the file and from 0 in the array; missing items, like a missing section,
  // leave empty strings.
  for (int i = 0; i < TextureMapCount; ++i)
    codes[static_cast<size_t>(i)] = Trim(ini.ReadString("UsedTexture", i + 1));
  return codes;
}

// The position of a key is the position of its colour in the result of
// EditorSettings_TextureColors. The first sixteen follow TTextureSlot, shifted by one: TexSand = 1
// is entry 0 and TexHardRock = 16 is entry 15. Reordering one list without the other would mix up
// the colours.
const std::array<const char*, TextureColorCount> TextureColorKeys = {
    "Sand",       "Pebble",    "Swamp",       "Hummocks",     "GrassWater", "GrassFlat",
    "GrassStepp", "GrassHill", "GrassForest", "Arable",       "Field",      "Road",
    "StoneRoad",  "Dust",      "GreenRock",   "HardRock",     "Mountain1",  "Mountain2",
    "Mountain3",  "Mountain4", "Mountain5",   "ShallowWater", "DeepWater"};

std::array<int32_t, TextureColorCount> EditorSettings_TextureColors(TIniFile& ini) {
  std::array<int32_t, TextureColorCount> colours{};
  if (!ini.SelectSection("TextureColor")) return colours;
  TStringArray errors;  // a colour that is no colour shows black, as a missing one does
  // Colours are read as plain decimal integers up to 16777215; hexadecimal text such as "FF0000"
  // is refused and gives 0. The error lines are dropped with the local list.
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = ReadChecked(ini, "TextureColor", TextureColorKeys[i], -1, 0, 0xFFFFFF, 0, errors);
  return colours;
}

// Item k stands at index k - 1, and the colours must stay at the items LightItem_IsColour names,
// since that function decides the range each item is checked against.
const TLightItems LightItemDefaults = {
    0xCAFFFF, 100, 30,  45,  100, 0xFFD0B7, 0xFFFFFF, 0,   2,   50,  50,  50,  0xFFFFB7, 0xFFFFB7,
    0,        40,  200, 100, 100, 100,      100,      100, 100, 100, 100, 100, 100,      100,
    100,      100, 100, 100, 100, 100,      100,      100, 100, 100, 100, 100, 100,      100};

bool LightItem_IsColour(int item) { return item == 1 || item == 6 || item == 7 || item == 13 || item == 14; }

TLightItems EditorSettings_ReadLightSet(TIniFile& ini, std::string_view key, TStringArray& errors) {
  // Starting from the defaults means a missing section or key gives a complete set without any
  // error line.
  TLightItems items = LightItemDefaults;
  if (!ini.SelectSection("MapLight") || !ini.KeyExists(key)) return items;
  for (int item = 1; item <= LightItemCount; ++item) {
    const bool colour = LightItem_IsColour(item);
    // Colours take 0..0xFFFFFF and the other items a signed 16-bit range. So 70000 is accepted as
    // item 1, but as item 2 it is refused, and that item falls back to its own default of 100.
    items[static_cast<size_t>(item - 1)] =
        ReadChecked(ini, "MapLight", key, item, colour ? 0 : -32768, colour ? 0xFFFFFF : 32767,
                    LightItemDefaults[static_cast<size_t>(item - 1)], errors);
  }
  return items;
}

TStringArray EditorSettings_LightModes(TIniFile& ini) {
  TStringArray modes;
  if (!ini.SelectSection("MapLight")) return modes;
  for (int32_t i = 1;; ++i) {
    std::string mode = Trim(ini.ReadString("Mode", i));
    // The first empty item ends the list, so numbering must have no gaps: with items 1, 2 and 4
    // present, just two modes are returned.
    if (mode.empty()) break;
    modes.push_back(std::move(mode));
  }
  return modes;
}

namespace {
// The position in this list is the editor language index used by the functions below; the numbers
// in EditorLanguage_FromOptions and EditorLanguage_Fallback rely on this order.
constexpr std::array<std::string_view, EditorLanguageCount> EditorLanguageCodes = {
    "Rus", "Eng", "Deu", "Fra", "Bel", "Spa", "Por", "Pol", "Ukr"};
}  // namespace

std::string_view EditorLanguage_Code(int index) {
  return index >= 0 && index < EditorLanguageCount ? EditorLanguageCodes[static_cast<size_t>(index)]
                                                   : std::string_view();
}

// An empty value defers to the system language. Otherwise the comparison is exact and lower case:
// "deu" gives 2, while a text not in the table, "Deu" included, gives 1, English.
int EditorLanguage_FromOptions(std::string_view value, int systemLanguage) {
  if (value.empty()) return systemLanguage;
  static constexpr std::pair<std::string_view, int> Table[] = {
      {"rus", 0}, {"eng", 1}, {"deu", 2}, {"fra", 3}, {"bel", 4}, {"spa", 5}, {"pol", 7}, {"ukr", 8}};
  for (const auto& [code, index] : Table)
    if (value == code) return index;
  return 1;
}

int EditorLanguage_System() {
  // The system's language is matched by its code, not its number, because the game's language
  // numbers need not follow the editor's order. No match gives English.
  const std::string_view code = Language_Code(Language_FromSystemLocale());
  for (int i = 0; i < EditorLanguageCount; ++i)
    if (EditorLanguageCodes[static_cast<size_t>(i)] == code) return i;
  return 1;
}

// Russian, Belarusian and Ukrainian fall back to Russian; every other index, even one out of
// range, falls back to English.
int EditorLanguage_Fallback(int index) { return index == 0 || index == 4 || index == 8 ? 0 : 1; }

std::string EditorTexts_Path(int editorLanguage) {
  constexpr char Name[] = "RavOzavText.Ini";
  const int32_t language = Language_FromCode(EditorLanguage_Code(editorLanguage));
  std::string path = Config_GetLangPath(Name, language, CONFIG_FALLBACK);
  // The second lookup happens only when the first finds nothing. For Belarusian, index 4, it asks
  // for the Russian file, and for Polish, index 7, for the English one.
  if (path.empty()) {
    const int32_t fallback = Language_FromCode(EditorLanguage_Code(EditorLanguage_Fallback(editorLanguage)));
    path = Config_GetLangPath(Name, fallback, CONFIG_FIND);
  }
  return path;
}
