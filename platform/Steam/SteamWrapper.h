#pragma once
// Binding of the Steam wrapper library. It is loaded from the program folder only when it and the
// Steam client library both lie there, and a program uses it only when every function it needs
// was found; otherwise the library is let go again and the program runs without Steam.
#include <string>

#include "platform/Steam/QSAPI.h"
#include "platform/System/SharedLibrary.h"

inline constexpr char SteamWrapperFileName[] = "libThornvaleSteamAPI.so";
inline constexpr char SteamClientFileName[] = "libsteam_api.so";

// Which program binds: each needs its own set of the wrapper's functions.
enum TSteamBindSet {
  sbGame,      // start, shutdown, achievements
  sbEditor,    // start, shutdown, cloud, publish and the published-file queries
  sbLauncher,  // everything but achievements: the subscribed-file queries and downloads
};

struct TSteamWrapper {
  TSharedLibrary Library;
  decltype(&QSAPI_Start) Start = nullptr;
  decltype(&QSAPI_Shutdown) Shutdown = nullptr;
  decltype(&QSAPI_SetAchievement) SetAchievement = nullptr;
  decltype(&QSAPI_SetCallbackWaitTimeLimit) SetCallbackWaitTimeLimit = nullptr;
  decltype(&QSAPI_WriteToCloud) WriteToCloud = nullptr;
  decltype(&QSAPI_FileShare) FileShare = nullptr;
  decltype(&QSAPI_FilePublish) FilePublish = nullptr;
  decltype(&QSAPI_FileUpdate) FileUpdate = nullptr;
  decltype(&QSAPI_CatchAllUserPublishedFiles) CatchAllUserPublishedFiles = nullptr;
  decltype(&QSAPI_CatchAllUserSubscribedFiles) CatchAllUserSubscribedFiles = nullptr;
  decltype(&QSAPI_RequestedFile_GetFileName) RequestedFile_GetFileName = nullptr;
  decltype(&QSAPI_RequestedFile_GetPreviewFile) RequestedFile_GetPreviewFile = nullptr;
  decltype(&QSAPI_RequestedFile_GetTitle) RequestedFile_GetTitle = nullptr;
  decltype(&QSAPI_RequestedFile_GetDescription) RequestedFile_GetDescription = nullptr;
  decltype(&QSAPI_RequestedFile_GetFileSize) RequestedFile_GetFileSize = nullptr;
  decltype(&QSAPI_RequestedFile_GetTimeUpdated) RequestedFile_GetTimeUpdated = nullptr;
  decltype(&QSAPI_SubscribedFile_StartDownload) SubscribedFile_StartDownload = nullptr;
  decltype(&QSAPI_SubscribedFile_GetDownloadProgress) SubscribedFile_GetDownloadProgress = nullptr;
  decltype(&QSAPI_SubscribedFile_GetDownloadData) SubscribedFile_GetDownloadData = nullptr;
  // Every function of the bind set was found; the others stay null.
  bool Bound = false;
};

// Both libraries lie in the folder (a native path, with or without a trailing "/").
bool SteamWrapper_Present(const std::string& programFolder);
// Loads the wrapper from the folder and binds the set's functions. False, with the library let go
// and every pointer null, when either library is missing, the wrapper does not load or any
// function of the set is missing.
bool SteamWrapper_Load(TSteamWrapper& wrapper, const std::string& programFolder, TSteamBindSet set);
// Lets the library go and clears the binding. Calls nothing in the wrapper.
void SteamWrapper_Free(TSteamWrapper& wrapper);
