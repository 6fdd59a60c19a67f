/*
 * Gives the screens their shared helpers: texts read from ini files and formatted, widget lookup
 * on a window, backgrounds, and a few queries on the running session. The functions stand alone
 * and meet in globals: other screens store the day mark and register callbacks for the selected
 * unit, and the GUI processor's top window decides where a sprite goes or whose unit is copied.
 * Where a window, processor or file is absent, the helpers mostly return an empty value or do
 * nothing, so callers have to test the result.
 */
#include "game/Shell/ScreenText.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/OptionsFile.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

int32_t DifficultyLevel = 2;
std::u16string DayChar;
std::u16string ChosenScenarioTitle;
// A name serves twice: "altar" stands for the picture altar.dds and for the effect
// altar\altar.psi. The count is repeated in the header's declaration, so a new entry has to change
// both.
const std::array<std::string_view, 15> WindowBackgrounds = {
    "altar",        "altar_night",  "castle",      "castle_night", "harbor",
    "harbor_night", "house",        "house_night", "market",       "market_night",
    "rhuins",       "rhuins_night", "town_night",  "village",      "village_night"};
TParticles BackgroundParticles;
TSelectedUnitProc Tent_SelectedUnit = nullptr, Building_SelectedUnit = nullptr;

namespace {

std::u16string Digits(int64_t value) {
  // Widening byte by byte works because std::to_string gives plain ASCII digits and at most a
  // minus sign.
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

std::u16string HoursMinutes(int64_t m) {
  const int64_t minutes = m % 60;
  // Whole days drop out through % 24 and minutes are padded to two digits: 1505 gives 25 % 24 = 1
  // and 5, so "1:05".
  return Digits((m / 60) % 24) + u":" + (minutes < 10 ? u"0" : u"") + Digits(minutes);
}

}  // namespace

std::u16string Text_Get(TIniFile& ini, std::string_view key) {
  const std::string base(key);
  for (const std::string& suffix : {LanguageCode, LanguageCodeUpper, LanguageSuffix, std::string("Eng"),
                                    std::string("eng"), std::string("_Eng"), std::string("ENG")}) {
    const std::string name = base + suffix;
    // A key that is present but empty is passed over as well, so an untranslated entry still
    // reaches its English text.
    if (!ini.KeyExists(name)) continue;
    std::u16string value = ini.ReadWideString(name);
    if (!value.empty()) return value;
  }
  return {};
}

std::u16string Text_FormatMinutes(double minutes) {
  // A negative or undefined time shows as the start of the day rather than as garbage.
  const int64_t m = std::isfinite(minutes) && minutes > 0 ? static_cast<int64_t>(std::nearbyint(minutes)) : 0;
  // The test uses the rounded value: 1439.6 counts as 1440 and shows one day and 0:00, not a bare
  // "0:00".
  if (m < 1440) return HoursMinutes(m);
  return Digits(m / 1440) + DayChar + u" " + HoursMinutes(m);
}

// A script run swaps TimeSource for a clock that steps once a frame, and code taking its time from
// here follows it.
int32_t Clock_GetTime(bool refresh) { return static_cast<int32_t>(TimeSource(refresh)); }

void Screen_DrawSprite(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
  if (GUI_Processor == nullptr || GUI_Processor->Render == nullptr || GUI_Processor->TopWindow == nullptr)
    return;
  GUI_Processor->Render->Scene_DrawSprite(GUI_Processor->TopWindow->Layer, sprite, x, y, alpha);
}

TGUI_Object* Window_FindWidget(const TGUI_GraphicWindow& window, std::string_view name) {
  TGUI_Object* object = window.FindObject(name);
  if (object == nullptr) {
    const std::string file = window.Script ? window.Script->FileName() : window.Name;
    Engine_AppendError("Window_FindWidget", file, "no widget \"" + std::string(name) + "\"");
  }
  return object;
}

bool Window_SetLabelText(TGUI_GraphicWindow& window, std::string_view label, const std::u16string& text) {
  // The cast gives null both for a missing object and for one that is no label. Unlike
  // Window_FindWidget, this lookup writes no error line.
  auto* found = dynamic_cast<TGUI_Label*>(window.FindObject(label));
  if (found == nullptr) return false;
  found->SetText(text);
  return true;
}

std::u16string Text_ReplaceNoCase(std::u16string_view text, std::u16string_view search,
                                  std::u16string_view replacement) {
  std::u16string result(text);
  const std::u16string lowSearch = LowerWideStr(search);
  const std::u16string lowReplacement = LowerWideStr(replacement);
  // An empty search would match at every position. A replacement that differs from the search in
  // case alone leaves the text as it is.
  if (lowSearch.empty() || lowSearch == lowReplacement) return result;
  // A replacement holding the searched text would be found again forever: then each occurrence
  // of the original text is replaced once, searching on behind the insertion.
  const bool once = lowReplacement.find(lowSearch) != std::u16string::npos;
  // With "a" to "aa", the text "a-a" becomes "aa-a", the next search starts at 2, and the result
  // is "aa-aa".
  size_t from = 0;
  for (;;) {
    // The position found in the lowered copy is used on the original, so lowering must keep the
    // length. Without once the search restarts at 0 and also finds matches formed by a removal:
    // taking "ab" out of "aabb" leaves "ab", then nothing.
    const size_t at = LowerWideStr(result).find(lowSearch, once ? from : 0);
    if (at == std::u16string::npos) break;
    result.replace(at, search.size(), replacement);
    from = at + replacement.size();
  }
  return result;
}

std::u16string Scenario_GetTitle(std::u16string_view fallback) {
  std::u16string title;
  if (const std::u16string& loaded = GameMap().ScenarioTexts.Name; !loaded.empty())
    title = loaded;
  else if (ChosenScenarioTitle.size() >= 2)
    title = ChosenScenarioTitle;
  else
    title = fallback;  // the choice screen's row captions come with that screen
  // Looks for a dot four characters from the end, whichever source the title came from:
  // "Island.abc" becomes "Island", while a longer extension stays.
  if (title.size() >= 4 && title[title.size() - 4] == u'.') title.resize(title.size() - 4);
  return title;
}

void Game_SetDifficulty(int32_t level) {
  const bool valid = level >= 1 && level <= 4;
  if (valid) DifficultyLevel = level;
  // A bad level leaves DifficultyLevel alone, so the two can differ: 3 followed by 9 keeps 3 there
  // and puts 2 here.
  GameSession().Context.Campaign_Difficulty = valid ? level : 2;
}

// The caller keeps the returned slot and hands it back as previousTexture next time, since nothing
// here remembers it.
int32_t Window_RandomBackground(TGUI_GraphicWindow& window, int32_t previousTexture) {
  T3D_Render* render = window.Render;
  // Cosmetic: the screens' generator, seeded from the screens' clock, never the rules' one.
  RandSeed = static_cast<uint32_t>(Clock_GetTime(true));
  const std::string name(
      WindowBackgrounds[static_cast<size_t>(Random(static_cast<int32_t>(WindowBackgrounds.size())))]);
  const std::string folder =
      GameData().Folders.InterfaceFolder + GameData().Folders.CommonFolder + "Images\\";
  const int32_t spriteSlot = window.FindSprite("s_Background");
  T3D_Sprite* sprite = render != nullptr ? render->Sprite_Get(spriteSlot) : nullptr;
  if (previousTexture > 0 && render != nullptr) {
    render->Texture_Flush(previousTexture, true);
    // The sprite must not keep drawing the freed slot, whatever comes next.
    if (sprite != nullptr) sprite->SetTexture(-1, 0, 0);
  }
  if (render == nullptr || !Platform_FileExists(folder + name + ".dds")) return -1;
  const int32_t texture = render->Texture_Load(folder + name + ".dds");
  if (texture < 0) return -1;
  if (sprite != nullptr) sprite->SetTexture(texture, 0, 0);
  const std::string particles = folder + name + "\\" + name + ".psi";
  if (Platform_FileExists(particles)) {
    // The effect lives in one global record, so an active one has to be freed before the next is
    // loaded over it.
    if (BackgroundParticles.Active) Particles_Free(BackgroundParticles);
    const std::string shaders = GameData().Folders.SpriteShadersFolder;
    Particles_Load(particles, shaders + "Sprite_VS.bin", shaders + "Sprite_PS.bin", "GUI",
                   BackgroundParticles);
    // The start is dated 3000 ms back, so the effect begins already under way. The clock was read
    // anew for the seed above, hence no refresh here.
    Particles_Start(BackgroundParticles, Clock_GetTime(false) - 3000, 0, 0);
  }
  return texture;
}

void Base_LoadArenaList() {
  if (OptionsIni == nullptr) return;
  static constexpr std::array<std::string_view, 11> kArenas = {
      "Castle",    "Forest", "Lake",  "PineForest", "PlainTown", "PlainVillage",
      "PlainWild", "Plain",  "Ruins", "Swamp",      "Tower"};
  TIniFile program;
  program.Load(GameData().ProgramFolder + GameOptionsFileName);
  auto copy = [&](std::string_view section, std::string_view key) {
    // A section missing from the program's file yields an empty string, which is still written
    // over the user's value.
    const std::string value = program.SelectSection(section) ? program.ReadString(key) : std::string();
    OptionsIni->AddSection(section);
    OptionsIni->WriteString(key, value);
  };
  copy("Main", "Loading_ProgressBarSize");
  for (std::string_view arena : kArenas) copy("Arenas", arena);
  OptionsIni->Save(UserFolder + GameOptionsFileName);
  // The arena loop ends in "Arenas", so "Main" is selected again for whoever reads OptionsIni
  // next.
  OptionsIni->SelectSection("Main");
}

int32_t Army_SlotRow(int32_t slot) {
  if (slot < 0 || slot > 11) return 0;
  // The rows shrink towards the back: slots 0..4, then 5..8, then 9..11.
  return slot <= 4 ? 1 : slot <= 8 ? 2 : 3;
}

int32_t Army_HeroSlot() {
  const TCampaignState& state = GameSession().State;
  if (state.ArmyTable.size() <= static_cast<size_t>(HeroArmy)) return 0;
  const TGameArmy& army = state.ArmyTable[HeroArmy];
  // Added to the 1-based column: row 0, column 1 gives slot 0, row 1, column 2 gives 5, and row 2,
  // column 6 gives 13.
  static constexpr int32_t kRowStart[3] = {-1, 3, 7};
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t column = 1; column <= 6; ++column)
      if (army.Formation[row][column - 1] == 1) return column + kRowStart[row];
  return 0;
}

bool Unit_CopySelected(TUnit& destination) {
  if (GUI_Processor == nullptr || GUI_Processor->TopWindow == nullptr) return false;
  const std::string& top = GUI_Processor->TopWindow->Name;
  TSelectedUnitProc selected = top == "Tent_Window"       ? Tent_SelectedUnit
                               : top == "Building_Window" ? Building_SelectedUnit
                                                          : nullptr;
  const TUnit* unit = selected != nullptr ? selected() : nullptr;
  if (unit == nullptr) return false;
  // A raw byte copy, valid as long as TUnit stays trivially copyable; a string or vector member
  // would end up shared by two records. On the false paths destination is untouched.
  std::memcpy(&destination, unit, sizeof(TUnit));
  return true;
}

void StartScenario_DeleteFile() {
  if (SavesSinceStart >= 1 || GameSaveKey.empty()) return;
  const std::string path = UserFolder + GameSaveKey + ".startscenario";
  if (!Platform_FileExists(path)) return;
  std::error_code error;
  // The error_code overload reports a failure without throwing, and the result is ignored: a file
  // that can't be deleted simply stays.
  std::filesystem::remove(Platform_NativePath(path), error);
}
