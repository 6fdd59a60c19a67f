/* The functions of the Steam wrapper library (libThornvaleSteamAPI.so) as the three programs call
 * them. The wrapper is the maker's own library around the Steam client library; these are the
 * project's declarations of its interface, shared by the binding code and by any stand-in.
 * Texts are zero-terminated; an index is the 0-based position in the list that the last Catch
 * function made. Plain C so a wrapper can be written in either language. */
#ifndef THORNVALE_PLATFORM_STEAM_QSAPI_H
#define THORNVALE_PLATFORM_STEAM_QSAPI_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* True when connected to the Steam client. */
bool QSAPI_Start(void);
void QSAPI_Shutdown(void);
bool QSAPI_SetAchievement(const char* identifier);
/* Milliseconds the wrapper waits for Steam's answers during an upload. */
void QSAPI_SetCallbackWaitTimeLimit(int32_t limit);
bool QSAPI_WriteToCloud(const char* fileName, const void* data, int32_t size);
/* Takes the address of a variable that holds the cloud file name. */
bool QSAPI_FileShare(const char* const* cloudFileName);
/* visibility: 0 private, 1 friends, 2 everyone. */
bool QSAPI_FilePublish(const char* file, const char* preview, const char* title, const char* description,
                       int32_t visibility);
/* item: minus the item's index in the published list. preview may be null. */
bool QSAPI_FileUpdate(int32_t item, const char* file, const char* preview, const char* title,
                      const char* description, int32_t visibility);
int32_t QSAPI_CatchAllUserPublishedFiles(void);
int32_t QSAPI_CatchAllUserSubscribedFiles(void);
const char* QSAPI_RequestedFile_GetFileName(int32_t index);
const char* QSAPI_RequestedFile_GetPreviewFile(int32_t index);
/* UTF-8. */
const char* QSAPI_RequestedFile_GetTitle(int32_t index);
const char* QSAPI_RequestedFile_GetDescription(int32_t index);
/* Bytes of the download buffer that QSAPI_SubscribedFile_GetDownloadData fills. */
int32_t QSAPI_RequestedFile_GetFileSize(int32_t index);
uint32_t QSAPI_RequestedFile_GetTimeUpdated(int32_t index);
void QSAPI_SubscribedFile_StartDownload(int32_t index);
/* Percent; 100 = complete. */
int32_t QSAPI_SubscribedFile_GetDownloadProgress(int32_t index);
/* Copies the downloaded item into a buffer of the reported size. */
void QSAPI_SubscribedFile_GetDownloadData(int32_t index, void* buffer);

#ifdef __cplusplus
}
#endif

#endif
