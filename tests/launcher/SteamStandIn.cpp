// A stand-in for the Steam wrapper library, built by the tests. It reads what to report from
// "standin_fixture.txt" beside itself and appends every call it receives to "standin_calls.txt"
// there, so a test sees exactly what the launcher asked for.
//
// Fixture lines:  start<TAB>0|1
//                 item<TAB>file name<TAB>title<TAB>update time<TAB>payload file<TAB>polls until done
// polls < 0 never completes the download.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Steam/QSAPI.h"

namespace {

// One "item" line of the fixture. Polled is not read from it: it counts the progress queries made
// so far, and a new StartDownload does not reset it.
struct TItem {
  std::string FileName;
  std::string Title;
  uint32_t Time = 0;
  std::string Payload;
  int Polls = 0;
  int Polled = 0;
};

// These must stay defined above LoadOnce: its constructor fills them while the library loads, and
// globals of one source file are constructed in the order of their definition.
std::string Folder;
bool StartResult = true;
std::vector<TItem> Items;

void Record(const std::string& line) {
  // Opened and closed for each line, so a test can read the log while the library is still loaded.
  // Appending keeps the lines of earlier loads from the same folder.
  std::ofstream out(Folder + "standin_calls.txt", std::ios::app);
  out << line << "\n";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TItem* ItemAt(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(Items.size()) ? &Items[index] : nullptr;
}

void StandInLoad() {
  Dl_info info{};
  // Asks the dynamic linker which file holds this function. That yields the copy in the test's own
  // folder, whatever the working folder is; the name is then cut after its last slash.
  dladdr(reinterpret_cast<void*>(&StandInLoad), &info);
  Folder = info.dli_fname != nullptr ? info.dli_fname : "";
  Folder = Folder.substr(0, Folder.rfind('/') + 1);
  std::ifstream fixture(Folder + "standin_fixture.txt");
  std::string line;
  while (std::getline(fixture, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string part; std::getline(s, part, '\t');) f.push_back(part);
    if (f.size() >= 2 && f[0] == "start") StartResult = f[1] == "1";
    // The word "item" counts as a field, so five values must follow it. Shorter lines are skipped.
    if (f.size() >= 6 && f[0] == "item") {
      TItem item;
      item.FileName = f[1];
      item.Title = f[2];
      item.Time = static_cast<uint32_t>(std::stoul(f[3]));
      item.Payload = f[4];
      item.Polls = std::stoi(f[5]);
      Items.push_back(item);
    }
  }
  // Comes last because Record needs Folder. The line proves to a test that the library was really
  // loaded, even if no function was called.
  Record("load");
}

// Runs when the library is loaded, after the globals above are constructed.
struct TStandInLoad {
  TStandInLoad() { StandInLoad(); }
} LoadOnce;

}  // namespace

extern "C" {

bool QSAPI_Start(void) {
  Record("QSAPI_Start");
  return StartResult;
}
void QSAPI_Shutdown(void) { Record("QSAPI_Shutdown"); }
#ifndef STANDIN_WITHOUT_ACHIEVEMENT
bool QSAPI_SetAchievement(const char* identifier) {
  Record(std::string("QSAPI_SetAchievement ") + identifier);
  return true;
}
#endif
// The functions from here to QSAPI_CatchAllUserPublishedFiles give fixed answers and leave no line
// in the log.
void QSAPI_SetCallbackWaitTimeLimit(int32_t) {}
bool QSAPI_WriteToCloud(const char*, const void*, int32_t) { return false; }
bool QSAPI_FileShare(const char* const*) { return false; }
bool QSAPI_FilePublish(const char*, const char*, const char*, const char*, int32_t) { return false; }
bool QSAPI_FileUpdate(int32_t, const char*, const char*, const char*, const char*, int32_t) { return false; }
int32_t QSAPI_CatchAllUserPublishedFiles(void) { return 0; }
int32_t QSAPI_CatchAllUserSubscribedFiles(void) {
  Record("QSAPI_CatchAllUserSubscribedFiles");
  return static_cast<int32_t>(Items.size());
}
const char* QSAPI_RequestedFile_GetFileName(int32_t index) {
  const TItem* item = ItemAt(index);
  return item != nullptr ? item->FileName.c_str() : "";
}
const char* QSAPI_RequestedFile_GetPreviewFile(int32_t) { return ""; }
const char* QSAPI_RequestedFile_GetTitle(int32_t index) {
  const TItem* item = ItemAt(index);
  return item != nullptr ? item->Title.c_str() : "";
}
const char* QSAPI_RequestedFile_GetDescription(int32_t) { return ""; }
int32_t QSAPI_RequestedFile_GetFileSize(int32_t index) {
  const TItem* item = ItemAt(index);
  // Measured from the same payload file that GetDownloadData copies, so a buffer of this size
  // holds the whole download.
  return item != nullptr ? static_cast<int32_t>(ReadAll(item->Payload).size()) : 0;
}
uint32_t QSAPI_RequestedFile_GetTimeUpdated(int32_t index) {
  const TItem* item = ItemAt(index);
  return item != nullptr ? item->Time : 0;
}
void QSAPI_SubscribedFile_StartDownload(int32_t index) {
  Record("QSAPI_SubscribedFile_StartDownload " + std::to_string(index));
}
int32_t QSAPI_SubscribedFile_GetDownloadProgress(int32_t index) {
  TItem* item = ItemAt(index);
  if (item == nullptr || item->Polls < 0) return 0;
  // With Polls = 2 the first query gives 100 * 1 / 3 = 33 and the second gives 100. With Polls = 0
  // the first query already reports 100.
  return ++item->Polled >= item->Polls ? 100 : 100 * item->Polled / (item->Polls + 1);
}
#ifndef STANDIN_WITHOUT_DOWNLOAD_DATA
void QSAPI_SubscribedFile_GetDownloadData(int32_t index, void* buffer) {
  Record("QSAPI_SubscribedFile_GetDownloadData " + std::to_string(index));
  const TItem* item = ItemAt(index);
  if (item == nullptr) return;
  const std::string data = ReadAll(item->Payload);
  // Copies the bare bytes with no terminator; the caller's buffer must have room for the full
  // payload.
  std::copy(data.begin(), data.end(), static_cast<char*>(buffer));
}
#endif
}
