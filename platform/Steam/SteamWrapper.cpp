/*
 * Decides whether the Steam wrapper can be used and fills a table of function pointers from it.
 * Loading first empties the table, then checks that both library files exist, opens the wrapper
 * and looks up the names of the requested set. One missing name undoes the whole load, so callers
 * see either a complete set with Bound true or an empty table.
 */
#include "platform/Steam/SteamWrapper.h"

#include <sys/stat.h>

namespace {

// Adds the "/" only when it is missing, so "/opt/game" and "/opt/game/" give the same path.
std::string JoinFolder(const std::string& folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// stat follows symbolic links, so a link to a regular file counts while a folder of that name does
// not.
bool RegularFileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// F is deduced from the table's member, so the signature comes from QSAPI.h. The lookup matches by
// name alone: a library function with other parameters would still bind.
template <typename F>
bool BindOne(const TSharedLibrary& library, F& target, const char* name) {
  target = reinterpret_cast<F>(library.Symbol(name));
  return target != nullptr;
}

// Keep this in step with TSteamWrapper: a pointer added there but not here would still point into
// the library after it is closed.
void ClearPointers(TSteamWrapper& w) {
  w.Start = nullptr;
  w.Shutdown = nullptr;
  w.SetAchievement = nullptr;
  w.SetCallbackWaitTimeLimit = nullptr;
  w.WriteToCloud = nullptr;
  w.FileShare = nullptr;
  w.FilePublish = nullptr;
  w.FileUpdate = nullptr;
  w.CatchAllUserPublishedFiles = nullptr;
  w.CatchAllUserSubscribedFiles = nullptr;
  w.RequestedFile_GetFileName = nullptr;
  w.RequestedFile_GetPreviewFile = nullptr;
  w.RequestedFile_GetTitle = nullptr;
  w.RequestedFile_GetDescription = nullptr;
  w.RequestedFile_GetFileSize = nullptr;
  w.RequestedFile_GetTimeUpdated = nullptr;
  w.SubscribedFile_StartDownload = nullptr;
  w.SubscribedFile_GetDownloadProgress = nullptr;
  w.SubscribedFile_GetDownloadData = nullptr;
  w.Bound = false;
}

}  // namespace

bool SteamWrapper_Present(const std::string& programFolder) {
  return RegularFileExists(JoinFolder(programFolder, SteamWrapperFileName)) &&
         RegularFileExists(JoinFolder(programFolder, SteamClientFileName));
}

bool SteamWrapper_Load(TSteamWrapper& w, const std::string& programFolder, TSteamBindSet set) {
  // Lets a table be loaded again, perhaps with another set, without keeping pointers from the
  // earlier load.
  SteamWrapper_Free(w);
  if (!SteamWrapper_Present(programFolder)) return false;
  // A full path: the library search must never pick up a wrapper from anywhere else.
  if (!w.Library.Open(JoinFolder(programFolder, SteamWrapperFileName))) return false;

  const TSharedLibrary& lib = w.Library;
  bool all = BindOne(lib, w.Start, "QSAPI_Start");
  // The lookup stands left of && so that it runs even after an earlier miss.
  all = BindOne(lib, w.Shutdown, "QSAPI_Shutdown") && all;
  switch (set) {
    case sbGame:
      all = BindOne(lib, w.SetAchievement, "QSAPI_SetAchievement") && all;
      break;
    case sbLauncher:
      all = BindOne(lib, w.RequestedFile_GetFileSize, "QSAPI_RequestedFile_GetFileSize") && all;
      all = BindOne(lib, w.RequestedFile_GetTimeUpdated, "QSAPI_RequestedFile_GetTimeUpdated") && all;
      all = BindOne(lib, w.SubscribedFile_StartDownload, "QSAPI_SubscribedFile_StartDownload") && all;
      all = BindOne(lib, w.SubscribedFile_GetDownloadProgress, "QSAPI_SubscribedFile_GetDownloadProgress") &&
            all;
      all = BindOne(lib, w.SubscribedFile_GetDownloadData, "QSAPI_SubscribedFile_GetDownloadData") && all;
      // The launcher needs the editor's functions too, so it runs on into that case.
      [[fallthrough]];
    case sbEditor:
      all = BindOne(lib, w.SetCallbackWaitTimeLimit, "QSAPI_SetCallbackWaitTimeLimit") && all;
      all = BindOne(lib, w.WriteToCloud, "QSAPI_WriteToCloud") && all;
      all = BindOne(lib, w.FileShare, "QSAPI_FileShare") && all;
      all = BindOne(lib, w.FilePublish, "QSAPI_FilePublish") && all;
      all = BindOne(lib, w.FileUpdate, "QSAPI_FileUpdate") && all;
      all = BindOne(lib, w.CatchAllUserPublishedFiles, "QSAPI_CatchAllUserPublishedFiles") && all;
      all = BindOne(lib, w.CatchAllUserSubscribedFiles, "QSAPI_CatchAllUserSubscribedFiles") && all;
      all = BindOne(lib, w.RequestedFile_GetFileName, "QSAPI_RequestedFile_GetFileName") && all;
      all = BindOne(lib, w.RequestedFile_GetPreviewFile, "QSAPI_RequestedFile_GetPreviewFile") && all;
      all = BindOne(lib, w.RequestedFile_GetTitle, "QSAPI_RequestedFile_GetTitle") && all;
      all = BindOne(lib, w.RequestedFile_GetDescription, "QSAPI_RequestedFile_GetDescription") && all;
      break;
  }
  // Closes the library and also clears the pointers that were found.
  if (!all) {
    SteamWrapper_Free(w);
    return false;
  }
  w.Bound = true;
  return true;
}

// Clears the pointers before closing, so none outlives the library. A second call finds the
// library closed and does nothing more.
void SteamWrapper_Free(TSteamWrapper& w) {
  ClearPointers(w);
  if (w.Library.IsOpen()) w.Library.Close();
}
