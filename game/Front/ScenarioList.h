#pragma once
// The rows of the scenario choice screen without their widgets: which scenario files a list takes,
// each row's title, kind and description as the header gives them, and the order of the rows. The
// lists are filled once on the loader thread from the headers alone; the screen builds its widgets
// over the finished rows.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/Types.h"

struct TMapStory;
struct TMapStoryTexts;
struct TMapState;

// The kind keys that order a list: campaign starts, single scenarios, the mod's campaign starts,
// the mod's single scenarios, scenarios not ready yet.
constexpr int32_t ScenarioKind_Campaign = 0, ScenarioKind_Single = 2, ScenarioKind_ModCampaign = 4,
                  ScenarioKind_ModSingle = 6, ScenarioKind_NotReady = 99;
// Descriptions longer than this are set with tighter lines.
constexpr size_t ScenarioList_LongDescription = 900;
constexpr float ScenarioList_LongSpacing = 0.9f;

struct TScenarioRow {
  std::u16string Title;
  std::string KindTextKey;  // the "Texts" key of the kind label
  int32_t Kind = 0;
  // The description as shown: the header's, or the literal placeholder when it has none.
  std::u16string Description;
  float DescriptionSpacing = 0;  // 0: the font's own
  bool NotReady = false;
  bool Personalization = false;
  std::string Folder;    // engine form, trailing backslash
  std::string FileName;  // with its extension
};

// Whether a list takes a readable file: never a later map of a campaign; the main list (mask 0)
// the files without list-kind bits, the user list (mask 1) those with bit 0, and every file of the
// mod pass.
bool ScenarioList_Takes(const TMapStory& header, int32_t mask, bool modPass);
// The row of a taken file from its header and texts.
TScenarioRow ScenarioList_MakeRow(const TMapStory& header, const TMapStoryTexts& texts,
                                  std::string_view folder, std::string_view fileName, bool modPass);
// The exchange sort of the rows by kind key: each row i against every later row j, swapped when
// j's key is lower. swap(i, j) exchanges the rows; keys are swapped here.
void ScenarioList_SortKeys(std::vector<int32_t>& keys, const std::function<void(size_t, size_t)>& swap);

// One list's rows.
struct TScenarioRows {
  std::vector<TScenarioRow> Rows;
  // Appends the rows of the files of folder that the mask takes (headers read into map's list
  // header; unreadable files left out) and sorts the whole list.
  void AddFolder(TMapState& map, const std::string& folder, const TStringArray& files, int32_t mask,
                 bool modPass);
  void Sort();
};

// Both lists from the default scenarios folder (programFolder + "Scenarios\") and, when modPath
// is not empty, the mod's (programFolder + modPath + "Scenarios\"), whose files all go to the
// user list.
void ScenarioList_Fill(TMapState& map, const std::string& programFolder, const std::string& modPath,
                       TScenarioRows& mainList, TScenarioRows& userList);

// The wheel's step on the scroll bar's 0..1 position: 0 when every row fits.
float ScenarioList_WheelStep(int32_t totalHeight, int32_t listHeight, int32_t visibleHeight,
                             int32_t firstRowHeight);
