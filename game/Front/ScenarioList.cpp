/*
 * Turns scenario files into sorted list rows. ScenarioList_Fill finds the files and hands them to
 * each list's AddFolder, which reads a header, asks ScenarioList_Takes, builds the row and sorts
 * at the end. All headers pass through the one list header of the map state, so a row must be
 * copied out before the next file is read.
 */
#include "game/Front/ScenarioList.h"

#include <utility>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/ScenarioHeader.h"

bool ScenarioList_Takes(const TMapStory& header, int32_t mask, bool modPass) {
  if (header.NotFirstOfCampaign != 0) return false;
  // With mask 0 the bit test can't succeed, so only files with no bits pass. A file with bits 2
  // alone enters neither list outside the mod pass; bits 3 pass mask 1.
  const int32_t kinds = header.Editable;
  return (kinds == 0 && mask == 0) || (kinds & mask) != 0 || modPass;
}

TScenarioRow ScenarioList_MakeRow(const TMapStory& header, const TMapStoryTexts& texts,
                                  std::string_view folder, std::string_view fileName, bool modPass) {
  TScenarioRow row;
  const bool campaign = header.Campaign != 0;
  row.Title = campaign && texts.CampaignName.size() >= 2 ? texts.CampaignName : texts.Name;
  // A title under two characters counts as missing; a campaign name falls back to the scenario's
  // name first, then to the file name.
  if (row.Title.size() < 2) row.Title.assign(fileName.begin(), fileName.end());
  if (campaign)
    row.KindTextKey = modPass ? "UserScenarioCompanyFirst" : "ScenarioCompanyFirst";
  else
    row.KindTextKey = modPass ? "UserScenarioOne" : "ScenarioOne";
  row.Kind = (campaign ? ScenarioKind_Campaign : ScenarioKind_Single) + (modPass ? 4 : 0);
  row.NotReady = header.Carried808 != 0;
  row.Personalization = header.PersonalizationAllowed != 0;
  // Set last so that it overrides both the label and the key, sending even a mod's campaign start
  // to the end of the list.
  if (row.NotReady) row.KindTextKey = "ScenarioNotReady", row.Kind = ScenarioKind_NotReady;
  if (texts.Description.empty()) {
    row.Description = u"Scenario description";
  } else {
    row.Description = texts.Description;
    if (texts.Description.size() > ScenarioList_LongDescription)
      row.DescriptionSpacing = ScenarioList_LongSpacing;
  }
  row.Folder = folder;
  row.FileName = fileName;
  return row;
}

void ScenarioList_SortKeys(std::vector<int32_t>& keys, const std::function<void(size_t, size_t)>& swap) {
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = i + 1; j < keys.size(); ++j)
      if (keys[j] < keys[i]) {
        // Equal keys may change order: {2a, 2b, 0} swaps first and last and ends as {0, 2b, 2a}.
        // The callback must mirror each swap at once, or rows and keys part.
        std::swap(keys[i], keys[j]);
        if (swap) swap(i, j);
      }
}

void TScenarioRows::AddFolder(TMapState& map, const std::string& folder, const TStringArray& files,
                              int32_t mask, bool modPass) {
  for (const std::string& name : files) {
    if (!Map_ReadHeader(map, folder + name)) continue;
    if (!ScenarioList_Takes(map.ScenarioListHeader, mask, modPass)) continue;
    Rows.push_back(
        ScenarioList_MakeRow(map.ScenarioListHeader, map.ScenarioListTexts, folder, name, modPass));
  }
  Sort();
}

void TScenarioRows::Sort() {
  std::vector<int32_t> keys;
  keys.reserve(Rows.size());
  for (const TScenarioRow& row : Rows) keys.push_back(row.Kind);
  ScenarioList_SortKeys(keys, [this](size_t a, size_t b) { std::swap(Rows[a], Rows[b]); });
}

void ScenarioList_Fill(TMapState& map, const std::string& programFolder, const std::string& modPath,
                       TScenarioRows& mainList, TScenarioRows& userList) {
  const std::string folder = programFolder + "Scenarios\\";
  TStringArray files;
  FindFilesList(folder + "*.Zvl", files, false);
  mainList.AddFolder(map, folder, files, 0, false);
  userList.AddFolder(map, folder, files, 1, false);
  if (modPath.empty()) return;
  const std::string modFolder = programFolder + modPath + "Scenarios\\";
  if (!DirExists(modFolder)) return;
  TStringArray modFiles;
  if (FindFilesList(modFolder + "*.Zvl", modFiles, false) > 0)
    userList.AddFolder(map, modFolder, modFiles, 1, true);
}

float ScenarioList_WheelStep(int32_t totalHeight, int32_t listHeight, int32_t visibleHeight,
                             int32_t firstRowHeight) {
  if (visibleHeight >= totalHeight || firstRowHeight <= 0) return 0;
  // Example: 1000 of rows in a list of 400 with a first row of 50 leaves 12 rows to scroll, so one
  // notch moves the bar by 1/12.
  const float rows = float(totalHeight - listHeight) / float(firstRowHeight);
  return rows > 0 ? 1.0f / rows : 0;
}
