#pragma once
// The saved-game writer's hand-over to the frame hooks: the writer thread sets SaveGame_State to 3
// as its last action, and the after-frame hook joins it and sets 0.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// ---- The saved-game file ------------------------------------------------------------------------
// A named-table container: "GameHead" (the record below), "GameScenario" and "GameScenarioFolder"
// (texts), the campaign's saved tables (campaign/SavedTables.h), the optional pictures
// "ImageScreen" and "ImageMap", "TutorialsData" and "StatData". The scenario itself is not stored:
// loading reads it again when another one is loaded.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "campaign/CampaignState.h"

struct TDatFile;
struct TGameSession;

constexpr int32_t SaveGame_Version = 4;
constexpr int32_t SaveGame_NameLength = 63;           // characters of the display and hero names
constexpr int32_t SaveGame_KeyLength = 64;            // bytes of the scenario name and the save key
constexpr int32_t SaveGame_FolderLength = 64;         // bytes of the scenario folder kept
constexpr int64_t SaveGame_MaxTextBytes = 4096;       // a text table the reader unpacks
constexpr int64_t SaveGame_MaxTutorialPages = 65535;  // one byte a page

// Little-endian on disk, byte for byte; reserved bytes are written 0.
#pragma pack(push, 1)
struct TSaveGameHead {
  int32_t Version;
  int32_t MapSizeCode;
  int64_t GameClock;
  int32_t DateOrigin;  // game minutes; 0: the scenario's start
  int32_t HeroType;
  int32_t Gold;  // the save list's
  int32_t Reserved28;
  int32_t UnitCount;  // the save list's
  float Camera[13];
  float MapSpeed;
  uint8_t ScenarioNameLength;  // the scenario file's lower-case base name
  char ScenarioName[SaveGame_KeyLength];
  uint8_t Reserved157;
  char16_t DisplayName[SaveGame_NameLength];
  uint16_t DisplayNameLength;
  char16_t HeroName[SaveGame_NameLength];
  uint16_t HeroNameLength;
  uint8_t Reserved414[2];
  int32_t GameSeed;
  int32_t SaveCounter;  // the scenario header's
  int32_t DailyBattleCount;
  uint8_t SaveKeyLength;
  char SaveKey[SaveGame_KeyLength];
  uint8_t Reserved493[3];
  int32_t Difficulty;
  int32_t GoldHistory[24];  // slot (hour - 9) mod 24
  int32_t Reserved596;
  int32_t Reserved600;
  uint8_t Personalization;
  uint8_t Reserved605[3];
  int32_t Reserved608;
  uint8_t Reserved612[4];
};
#pragma pack(pop)
static_assert(sizeof(TSaveGameHead) == 616);
static_assert(offsetof(TSaveGameHead, GameClock) == 8);
static_assert(offsetof(TSaveGameHead, DateOrigin) == 16);
static_assert(offsetof(TSaveGameHead, HeroType) == 20);
static_assert(offsetof(TSaveGameHead, Gold) == 24);
static_assert(offsetof(TSaveGameHead, UnitCount) == 32);
static_assert(offsetof(TSaveGameHead, Camera) == 36);
static_assert(offsetof(TSaveGameHead, MapSpeed) == 88);
static_assert(offsetof(TSaveGameHead, ScenarioNameLength) == 92);
static_assert(offsetof(TSaveGameHead, DisplayName) == 158);
static_assert(offsetof(TSaveGameHead, DisplayNameLength) == 284);
static_assert(offsetof(TSaveGameHead, HeroName) == 286);
static_assert(offsetof(TSaveGameHead, HeroNameLength) == 412);
static_assert(offsetof(TSaveGameHead, GameSeed) == 416);
static_assert(offsetof(TSaveGameHead, SaveCounter) == 420);
static_assert(offsetof(TSaveGameHead, DailyBattleCount) == 424);
static_assert(offsetof(TSaveGameHead, SaveKeyLength) == 428);
static_assert(offsetof(TSaveGameHead, Difficulty) == 496);
static_assert(offsetof(TSaveGameHead, GoldHistory) == 500);
static_assert(offsetof(TSaveGameHead, Personalization) == 604);

// A picture to keep in a save: width x height pixels of bits / 8 bytes each.
struct TSavePicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bits = 0;
  std::vector<uint8_t> Pixels;
};

// Builds the whole save of the session in memory and writes it on SaveGame_Thread to path (a
// temporary file renamed over it); returns at once, true when the writer was started. Nothing
// happens while SaveGame_State is not 0; a save that cannot be built starts no writer and sets
// SaveGame_Failed.
bool SaveGame_Write(TGameSession& session, std::u16string_view displayName, std::string_view path,
                    std::u16string_view heroName, const TSavePicture* mapPicture,
                    const TSavePicture* screenPicture, float mapSpeed);
// The writer thread's body: writes the prepared container, frees it, SaveGame_State 3.
void SaveGame_WriteThread();
// Waits in 10 ms sleeps while a save is being written, then joins its thread: SaveGame_State 0.
void SaveGame_Finish();

// Loads the save at path into the session: the scenario (read again only when the save belongs to
// another one), every saved table, then the path grid and the campaign rebuilt. False, with one
// error line naming the file, when the save cannot be used (the running game keeps its tables) or
// its scenario cannot be read.
bool SaveGame_Read(TGameSession& session, std::string_view path, float& mapSpeed, std::u16string& heroName);
// Whether the save opens and the scenario file it names exists; programFolder empty:
// Engine_ProgramFolder.
bool SaveGame_ScenarioExists(std::string_view path, std::string_view programFolder = {});
// The same, giving the head and the "GameScenario" text of a save that passes.
bool SaveGame_ReadInfo(std::string_view path, std::string_view programFolder, TSaveGameHead& head,
                       std::string& scenarioName);

// ---- Steps of the above, for the save list, the tests and the fuzz target ------------------------

// The container of a save of the session, as SaveGame_Write hands it to its thread. False, with
// one error line, when the campaign tables cannot be written.
bool SaveGame_Build(TGameSession& session, TDatFile& file, std::u16string_view displayName,
                    std::u16string_view heroName, const TSavePicture* mapPicture,
                    const TSavePicture* screenPicture, float mapSpeed);

// What a save holds, read and checked whole before anything of the running game changes.
struct TSaveGameData {
  TSaveGameHead Head{};
  std::string ScenarioFolder;  // as stored, cut to 64 bytes
  std::unique_ptr<TCampaignState> Tables = std::make_unique<TCampaignState>();
  std::vector<int32_t> Variables;
  bool HasTutorials = false;
  std::vector<uint8_t> Tutorials;

  std::string ScenarioBaseName() const;
  std::string SaveKey() const;
};
// Reads the head, the scenario folder and every state table of an open container. False, with one
// error line naming the file, when the head is missing or lies, a name cannot be a file name, or a
// table is refused.
bool SaveGame_ReadData(TDatFile& file, TSaveGameData& data);
// Fits the read tables to the loaded scenario and puts them into the session: garrisons and
// initial states for the scenario's added buildings, the points and the event variables sized to
// it, the head's values restored.
void SaveGame_Apply(TGameSession& session, TSaveGameData& data);
// The scenario file of a save: programFolder + folder + "Scenarios\" (the default scenarios folder
// when folder is empty or "\") + baseName + ".Zvl".
std::string SaveGame_ScenarioPath(std::string_view programFolder, std::string_view folder,
                                  std::string_view baseName);

// 0 idle, 1 writing, 3 written; SaveGame_Failed beside it says whether the last save was refused
// or its file not written (the old file then stays as it was).
extern std::atomic<int32_t> SaveGame_State;
extern std::atomic<bool> SaveGame_Failed;
extern std::thread SaveGame_Thread;

// The running scenario's save key (names its restart copy "<key>.startscenario" in the user
// folder) and the saves made since it started.
extern std::string GameSaveKey;
extern int32_t SavesSinceStart;
