#pragma once
// Publishing to the Workshop without a window: the upload name, the files of a scenario or a
// campaign, and the package's trip through the Steam wrapper (pack, write to the cloud, share,
// publish or update). The Workshop form asks these and shows the outcome's message.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_System/Types.h"
#include "gamedata/Global/MapTables.h"
#include "platform/Steam/SteamWrapper.h"

// The name a package is uploaded under: the mod folder as "<mods\name>.mod", a campaign's first
// map as "<campaign>.cmp", any other scenario as "<name>.map"; lower case, no blanks or "_",
// Cyrillic letters in Latin. Empty when nothing can be published (a later map of a campaign).
std::string Workshop_UploadName(const std::string& modFolder, const TMapStory& header,
                                const TMapStoryTexts& texts);
// A published item's file name (dots as "_") names the open document's package: its file part.
bool Workshop_ItemIsDocument(const std::string& itemFileName, const std::string& uploadName);

// The campaign's maps from its first one, each once, following the linked next maps through
// their headers in the scenarios folder (native, trailing "/").
std::vector<std::string> Workshop_CollectCampaignMaps(const std::string& scenariosFolder,
                                                      const std::string& mapFile);
// Every file named like the maps in the folder, as paths relative to the program folder
// (relativeFolder: "Scenarios\" or "Mods\<name>\Scenarios\").
TStringArray Workshop_MapFiles(const std::string& programFolder, const std::string& relativeFolder,
                               const std::vector<std::string>& maps);

enum class TWorkshopOutcome : uint8_t { AllOk, PackError, WriteError, ShareError, PublishError };
// The key of the outcome's message in the form's texts.
const char* Workshop_MessageKey(TWorkshopOutcome outcome);

struct TWorkshopUpload {
  std::string UploadName;   // "mods\name.mod", "lake.map"
  TStringArray Files;       // relative to the program folder; empty: pack ModFolder
  std::string ModFolder;    // "Mods\Name\"
  std::string PreviewFile;  // a publish needs one; an update sends none
  std::string Title, Description;
  int32_t Visibility = 0;  // 0 the user, 1 friends, 2 everyone
  int32_t Item = 1;        // an update: minus the item's index; 1 and above publish
};
// Packs into tmpFolder (native, trailing "/") under the upload name's file part and sends it. A
// package or preview that cannot be read, or a name a package cannot carry, is an error: nothing
// is reported sent that was not. wait: the pause between the wrapper's share calls.
TWorkshopOutcome Workshop_Send(TSteamWrapper& wrapper, const std::string& programFolder,
                               const std::string& tmpFolder, const TWorkshopUpload& upload,
                               const std::function<void(int32_t ms)>& wait);
