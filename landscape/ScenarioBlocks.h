#pragma once
// What the scenario readers and the writer share: the block names of a scenario file and the
// reading of a table block whose stored record may be older (shorter) than the current one.
//
// A scenario file is a named-table container; its blocks, in the order written:
//   "MapStory" 832 | "MapStoryImage" the picture | "MapGroup" 4 (G + 1), G + 1 rows | "MapInit" 408
//   "MapLandscape" 35, (N + 1)^2 cells row by row | "MapTree" 40 | "MapBuilding" 408 | "MapObject" 52
//   "MapArmy" 201 | "MapPoint" 56 | "MapStoryEvent" 44 | "MapStoryRequire" 20 | "MapStorySelect" 16
//   "MapStoryResult" 20 | "MapStoryEventVar" zero-terminated names | "MapSounds" 9
//   "MapNpcPeople" 624 (the start of each unit record) | "MapNpcPeopleBonus" CR LF lines
//   text blocks, each twice: narrow zero-terminated texts under the name, and int32 byte length +
//   UTF-16 under the name + "Wide": "MapNames", "MapArmyText", "MapBuildingText", "MapPointText",
//   "MapStoryEventText", "MapNpcPeopleText".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/DatFile.h"

inline constexpr std::string_view kBlockStory = "MapStory";
inline constexpr std::string_view kBlockStoryImage = "MapStoryImage";
inline constexpr std::string_view kBlockGroup = "MapGroup";
inline constexpr std::string_view kBlockInit = "MapInit";
inline constexpr std::string_view kBlockLandscape = "MapLandscape";
inline constexpr std::string_view kBlockTree = "MapTree";
inline constexpr std::string_view kBlockBuilding = "MapBuilding";
inline constexpr std::string_view kBlockObject = "MapObject";
inline constexpr std::string_view kBlockArmy = "MapArmy";
inline constexpr std::string_view kBlockPoint = "MapPoint";
inline constexpr std::string_view kBlockEvent = "MapStoryEvent";
inline constexpr std::string_view kBlockRequire = "MapStoryRequire";
inline constexpr std::string_view kBlockSelect = "MapStorySelect";
inline constexpr std::string_view kBlockResult = "MapStoryResult";
inline constexpr std::string_view kBlockEventVar = "MapStoryEventVar";
inline constexpr std::string_view kBlockSounds = "MapSounds";
inline constexpr std::string_view kBlockNpc = "MapNpcPeople";
inline constexpr std::string_view kBlockNpcBonus = "MapNpcPeopleBonus";
inline constexpr std::string_view kBlockNames = "MapNames";
inline constexpr std::string_view kBlockArmyText = "MapArmyText";
inline constexpr std::string_view kBlockBuildingText = "MapBuildingText";
inline constexpr std::string_view kBlockPointText = "MapPointText";
inline constexpr std::string_view kBlockEventText = "MapStoryEventText";
inline constexpr std::string_view kBlockNpcText = "MapNpcPeopleText";
inline constexpr std::string_view kWideSuffix = "Wide";

// Bytes of a named character's unit record that a scenario file stores.
inline constexpr int32_t kStoredUnitBytes = 624;

// The directory record of a block, or null when the file has none.
const TDatFileEntry* Scenario_FindBlock(TDatFile& file, std::string_view block);

// Records of a block stored with element size 0 carry no bytes. A table of fixed capacity takes
// them as records that keep the slots' defaults (older, shorter records of nothing); a table
// that grows with its count refuses them, or a few bytes could ask for any number of records.
enum class TEmptyRecords : uint8_t { Defaults, Refused };

// Checks that count records can be read from the block's cursor into slots of slotSize bytes: the
// stored element size is at most slotSize and count elements remain. Otherwise reason is set
// (in capitals, naming the block) and false returned.
bool Scenario_CheckRecords(TDatFile& file, std::string_view block, size_t slotSize, int64_t count,
                           std::string& reason, TEmptyRecords empty = TEmptyRecords::Defaults);

// Reads count records from the block's cursor into consecutive slots of slotSize bytes, each
// stored element to the start of its slot (an older, shorter record leaves the slot's tail as it
// was). The block must have passed Scenario_CheckRecords. False when the container could not load
// the block (it reports that itself).
bool Scenario_ReadRecords(TDatFile& file, std::string_view block, void* slots, size_t slotSize,
                          int32_t count);
