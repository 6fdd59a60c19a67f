#pragma once
// Small services every screen uses: interface texts with the language fall-back, the screens'
// clock, sprites on the top window's layer, label texts, the running scenario's title, the
// difficulty, random window backgrounds, the program folder's arena options, the player's
// formation slots, the selected personage's record and the restart copy of a scenario.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_Particles/Particles.h"
#include "gamedata/Global/UnitRecord.h"

class TIniFile;
class TGUI_GraphicWindow;
class TGUI_Object;

// The chosen difficulty 1..4.
extern int32_t DifficultyLevel;
// The day mark of Text_FormatMinutes ("DayChar" of "Texts"), stored by the journal window.
extern std::u16string DayChar;
// The title of the scenario chosen in the scenario list; empty until the choice screen sets it.
extern std::u16string ChosenScenarioTitle;
// The pictures Window_RandomBackground picks from, and the particle effect of the last one.
extern const std::array<std::string_view, 15> WindowBackgrounds;
extern TParticles BackgroundParticles;

// The first non-empty value of key + the current language's three suffix forms, then of the
// English forms, in the section selected in ini; empty when there is none.
std::u16string Text_Get(TIniFile& ini, std::string_view key);
// "7:05" below one day, "<days><DayChar> 7:05" from 1440 minutes on (minutes rounded, ties to even).
std::u16string Text_FormatMinutes(double minutes);
// The screens' millisecond clock (TimeSource); refresh reads the clock anew.
int32_t Clock_GetTime(bool refresh);
// Queues the sprite in the overlay of the top window's scene (alpha -1: the sprite's own).
void Screen_DrawSprite(int32_t sprite, int32_t x, int32_t y, int32_t alpha);
// The widget of that name, or nil with one error line naming the window's file and the widget: a
// mod's description file may lack a widget the screen names, and the screen then skips it.
TGUI_Object* Window_FindWidget(const TGUI_GraphicWindow& window, std::string_view name);
// Sets the text of the named label; false when the window has no label of that name.
bool Window_SetLabelText(TGUI_GraphicWindow& window, std::string_view label, const std::u16string& text);
// Every case-insensitive occurrence of search replaced (removed when the replacement is empty).
std::u16string Text_ReplaceNoCase(std::u16string_view text, std::u16string_view search,
                                  std::u16string_view replacement);
// The loaded scenario's name, else the chosen title, else the fallback; an extension cut off.
std::u16string Scenario_GetTitle(std::u16string_view fallback);
// 1..4: DifficultyLevel and the campaign's difficulty; any other level sets the campaign's to 2.
void Game_SetDifficulty(int32_t level);
// A random picture into the window's sprite "s_Background", the previous one freed; the new
// texture slot, or -1 (and the sprite cleared) when the picture is missing.
int32_t Window_RandomBackground(TGUI_GraphicWindow& window, int32_t previousTexture);
// Copies the progress-bar size and the arena names from the program folder's options file into
// OptionsIni and saves it.
void Base_LoadArenaList();
// Row 1..3 of a unit slot 0..11, 0 outside.
int32_t Army_SlotRow(int32_t slot);
// The panel slot 0..13 of the player army's leader (0 when the formation holds none).
int32_t Army_HeroSlot();
// The screens that know a selected personage register it here (nil: none selected).
using TSelectedUnitProc = const TUnit* (*)();
extern TSelectedUnitProc Tent_SelectedUnit, Building_SelectedUnit;
// Copies the selected personage's record of the camp or building window on top; else nothing.
bool Unit_CopySelected(TUnit& destination);
// Deletes GameSaveKey + ".startscenario" of the user folder when no save was made since the start.
void StartScenario_DeleteFile();
