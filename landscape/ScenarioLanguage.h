#pragma once
// The scenario's language text file: every player-visible text of a scenario in one INI file per
// language beside the scenario ("Maps\Story.Zvl" -> "Maps\Story.Eng"), one section per item keyed
// by the item's unique number ("[A#17]"), one text per line. The readers let its texts replace
// those of the scenario file and report the items it lacks.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"

// The first existing of the scenario path with its extension replaced by the code of the text
// language, of the second map-text language, then of the scenario's own language (ownLanguage);
// empty when none exists.
std::string Map_FindLanguageFile(const TGameData& data, std::string_view scenarioPath, int32_t ownLanguage);
// The same with the game's context and the loaded scenario's own language (header byte 811).
std::string Map_FindLanguageFile(const TMapState& state, std::string_view scenarioPath);

// Scenario mode: the file's texts replace the scenario's texts of every item whose section it has;
// returns the report of what is missing ("Errors in localisation file - " ...), empty when complete.
// Nothing happens for an empty file name.
std::string Map_ReadLanguageFile(TMapScenario& scenario, std::string_view fileName);
// Header mode fills the scenario-list header's name, description and campaign name.
std::string Map_ReadLanguageFile(TMapState& state, std::string_view fileName, bool headerMode);
void Map_ReadLanguageHeader(const TMapStory& header, TMapStoryTexts& texts, std::string_view fileName);

// The next line of the selected section, decoded: " <br>", "<br>", " %/" and "%/" become CR LF,
// "-//-" an empty text.
std::u16string LangText_ReadLine(TIniFile& ini);
// Splits the name at its first "/" into the trimmed name and second name.
void LangText_SplitName(TTextInfo& info);
// The markup tags of a text ("<" through the next ">"), without "<m>", "</m>", "<f>", "</f>".
std::u16string LangText_Tags(std::u16string_view text);

// The writer's encoding of one text as a line: CR LF pairs as " <br>", an empty text as "-//-".
std::u16string LangText_EncodeLine(std::u16string_view text);
