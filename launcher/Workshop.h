#pragma once
// Keeping the subscribed Workshop items installed: download each item that changed since its last
// download, unpack its package into the program folder and record its update time.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"
#include "platform/Steam/SteamWrapper.h"

// What one update works with. Texts passed to AddLine are UTF-8.
struct TWorkshopUpdate {
  std::string ProgramFolder;         // native path with a trailing "/"
  TIniFile* Subscribes = nullptr;    // "Subscribes.Ini" of the program folder
  TSteamWrapper* Wrapper = nullptr;  // bound with the launcher's set
  bool* SteamStarted = nullptr;      // QSAPI_Start succeeded in this run
  std::string LinePrefix;            // put before each item's title
  std::function<void(const std::string&)> AddLine;
  std::function<void()> ProcessMessages;
  uint32_t PollIntervalMs = 100;
  // A download whose progress does not move for this long is given up; the item is tried again
  // at the next update.
  uint32_t StallLimitMs = 120000;
};

// Runs the update (the wrapper calls, downloads, unpacking and the record of update times) and
// saves "Subscribes.Ini" when it changed. Returns the number of packages installed.
int Workshop_UpdateSubscribes(TWorkshopUpdate& update);

// Checks and normalises a package entry name: backslashes become "/", and the name must be a
// relative path of plain components (no root, no drive, no "." or "..", no empty component, no
// control character). False when it is not.
bool Workshop_EntryPath(std::string_view entryName, std::string& relativePath);

// Unpacks every entry of a package into targetFolder (a native path with a trailing "/"). Every
// entry is checked and written into a staging folder first; only when all went through are the
// files moved into place, so a refused or broken package leaves the old files whole. With
// deleteAfter the package file is deleted afterwards. False (with a line in the engine's error
// text) when the package is missing, broken or holds an unsafe entry name.
bool UnpackDatFile(const std::string& archivePath, bool deleteAfter, const std::string& targetFolder);
