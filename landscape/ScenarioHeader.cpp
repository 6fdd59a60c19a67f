/*
 * Reads what a scenario list shows of a scenario file, without its map, into the list header of
 * the map state. The blocks are first read into local records; the list header and army count
 * change only after that succeeded, and the language file then replaces the name, description and
 * campaign name. A refused file leaves the list texts empty and the previous list header in place.
 */
#include "landscape/ScenarioHeader.h"

#include <string>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioBlocks.h"
#include "landscape/ScenarioLanguage.h"
#include "platform/System/CodePage.h"

namespace {

bool ReadHeaderBlocks(TDatFile& file, TMapStory& header, TMapStoryTexts& texts, std::string& reason) {
  if (Scenario_FindBlock(file, kBlockStory)) {
    if (!Scenario_CheckRecords(file, kBlockStory, sizeof(TMapStory), 1, reason)) return false;
    if (!Scenario_ReadRecords(file, kBlockStory, &header, sizeof(TMapStory), 1)) return false;
  }
  // The texts and the group table are held in TMapStoryTexts, so the slot numbers that came with
  // the record are dropped.
  header.NameSlot = header.DescriptionSlot = header.GroupTableSlot = header.GroupNamesSlot = 0;
  header.CampaignNameSlot = 0;
  for (uint32_t& slot : header.NextMapSlots) slot = 0;

  const int32_t groups = header.GroupCount;
  if (groups > 0) {
    // Index 0 has its own row and name, so 3 groups make a table of 4 by 4.
    const size_t side = static_cast<size_t>(groups) + 1;
    texts.GroupTable.assign(side, std::vector<int32_t>(side, 0));
    texts.GroupNames.assign(side, std::string());
    if (Scenario_FindBlock(file, kBlockGroup)) {
      if (!Scenario_CheckRecords(file, kBlockGroup, side * 4, static_cast<int64_t>(side), reason))
        return false;
      for (auto& row : texts.GroupTable)
        if (!Scenario_ReadRecords(file, kBlockGroup, row.data(), side * 4, 1)) return false;
    }
  }

  // The wide twin is not consulted: the language text file replaces these texts.
  texts.Name = Narrow_ToWide(file.ReadStr(kBlockNames));
  // Each ReadStr takes the next text of the block, so this order must match the file. A next-map
  // name is read only for a positive event number; reading one more would shift the texts behind
  // it.
  texts.Description = Narrow_ToWide(file.ReadStr(kBlockNames));
  for (auto& name : texts.GroupNames) name = file.ReadStr(kBlockNames);
  if (header.Campaign != 0) {
    texts.CampaignName = Narrow_ToWide(file.ReadStr(kBlockNames));
    for (int k = 0; k < 3; ++k)
      if (header.NextMapEvents[k] > 0) texts.NextMapNames[k] = file.ReadStr(kBlockNames);
  }
  for (int k = 0; k < 6; ++k)
    if (header.HeroClasses[k].Units[0].UnitType == 0) header.HeroClassOffered[k] = 0;
  return true;
}

}  // namespace

bool Map_ReadHeader(TMapState& state, std::string_view path, const TScenarioHeaderContext& context) {
  state.ScenarioListTexts.Clear();
  TDatFile file;
  file.Init();
  if (!file.Open(path)) return false;

  // Tested ahead of ReadHeaderBlocks, which would refuse the same size with the general block
  // message and never reach the message box.
  const TDatFileEntry* story = Scenario_FindBlock(file, kBlockStory);
  if (story && story->ElementSize > static_cast<int32_t>(sizeof(TMapStory))) {
    if (context.MessageBox)
      context.MessageBox("Game map load",
                         std::string(path) + "\nOlder versions of the scenarios header is not supported.");
    else
      Engine_AppendError("Map_ReadHeader", path, "THE SCENARIO HEADER IS LARGER THAN 832 BYTES");
    file.Save(0x00);
    file.Done();
    return false;
  }

  TMapStory header{};
  TMapStoryTexts texts;
  std::string reason;
  const bool read = ReadHeaderBlocks(file, header, texts, reason);
  // The number of armies comes from the block's directory entry while the container is open; no
  // army record is read.
  const TDatFileEntry* armies = Scenario_FindBlock(file, kBlockArmy);
  const int32_t armyCount = armies ? armies->ElementCount : 0;
  file.Save(0x00);
  file.Done();
  if (!read) {
    if (!reason.empty()) Engine_AppendError("Map_ReadHeader", path, reason);
    return false;
  }

  state.ScenarioListHeader = header;
  state.ScenarioListTexts = std::move(texts);
  state.ScenarioListArmyCount = armyCount;
  const TGameData& data = context.Data ? *context.Data : GameData();
  Map_ReadLanguageHeader(state.ScenarioListHeader, state.ScenarioListTexts,
                         Map_FindLanguageFile(data, path, state.ScenarioHeader.Language));
  return true;
}

bool Map_ReadHeader(std::string_view path) { return Map_ReadHeader(GameMap(), path); }
