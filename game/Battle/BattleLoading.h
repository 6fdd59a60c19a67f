#pragma once
// The battle loading screen: where the battle is fought (the arena scene by the terrain sample and
// the time of day), the pick codes of the field, the progress estimate, and the loading thread,
// which loads the scene and builds the personages while the main thread keeps drawing. The thread
// queues its device objects for the main thread and writes nothing the main thread reads except its
// state and the measured size; the main thread records that size in "Options_Game.ini".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "campaign/BattleTerrain.h"

class TIniFile;

// The scene name of a terrain kind and whether it is a siege scene; false for kind 0 and kinds
// outside the table (the previous scene is kept).
bool Arena_NameForKind(uint8_t kind, std::string& name, bool& siege);
// Sets ArenaName and ArenaIsSiege from the sample. Kind 0 keeps the previous scene; before any
// battle that is "Plain", so a scene is always named.
void Arena_ChooseScene(const TBattleTerrain& terrain);
// The arena scene file below folder (the arenas folder, with its backslash) for the scene name at
// the game time (ten-thousandths of a minute): the time-of-day file when it exists, else the plain
// one. exists: engine path -> present; empty: the file system.
std::string Arena_LightFileForTime(const std::string& folder, const std::string& name, int64_t time,
                                   const std::function<bool(const std::string&)>& exists = {});
// The scene tag text: the sample's feature words, "island" for a lake, "-collision" unless a tag
// names collisions.
std::string Arena_TagText(const TBattleTerrain& terrain, const std::string& name);

// Pick codes written as colours into the pick pass: a personage's, its sub-hex i's, and a cell's
// (all 18 sub-hexes of a cell share it).
inline int32_t Personage_PickCode(int32_t side, int32_t unit) { return unit + 32 * side; }
inline int32_t SubHex_PickCode(int32_t code, int32_t i) { return code + 2048 * i; }
inline int32_t Cell_PickCode(int32_t x, int32_t y) { return x * 2048 + y + 6239; }

// The 30 cells of the field in build order: columns -3..3, 3 4 5 6 5 4 3 rows; Row counts within
// the column from 0.
struct TFieldCell {
  int32_t X = 0, Y = 0, Row = 0;
};
const std::vector<TFieldCell>& BattleField_Cells();
std::string CellMarker_Name(const TFieldCell& cell);

// The bar's width in pixels (0..254) for the bytes loaded against the estimates.
int32_t BattleLoading_BarWidth(int64_t progress, int64_t arenaEstimate, int64_t modelsEstimate);
// The estimate of the personage models: per distinct model type, 2,796,640 and 299,461 more when
// its mesh is not loaded yet. meshLoaded(type) says whether the type's shared mesh is loaded.
int64_t BattleLoading_ModelsEstimate(const std::vector<int32_t>& modelTypes,
                                     const std::function<bool(int32_t)>& meshLoaded);
// The section "Arenas" of the options file: the size a scene took last time (0 when missing) and
// recording it. The current section is "Main" again afterwards.
int32_t Arena_ReadEstimate(TIniFile& ini, const std::string& name);
bool Arena_WriteEstimate(TIniFile& ini, const std::string& name, int64_t bytes);

// What the loading thread does; the game fills it with the renderer and the arena, the tests with
// their own. Every field may be empty.
struct TBattleLoadSteps {
  std::function<int32_t()> SaveWriterState;  // 0 idle, 1 writing, 3 written
  std::function<void()> SaveWriterClose;     // closes the written save's thread, state 0
  std::function<void()> Begin;               // device objects queued for the main thread from now
  std::function<void(const std::string& sceneFile, const std::string& tags)> LoadScene;
  std::function<void()> BuildScene;
  std::function<void()> End;
  std::function<int64_t()> LoadedBytes;  // the renderer's bytes of meshes and textures
  std::function<void()> ProcessQueue;    // main thread: the creation queue, one frame's budget
  std::function<bool()> QueueEmpty;
  std::function<bool(const std::string&)> FileExists;
  std::string ArenasFolder;  // with its backslash
  int64_t GameClock = 0;
};
// The thread body: waits for the save writer, loads and builds, measures, sets state 3.
void BattleLoading_Thread(const TBattleLoadSteps& steps);
// The bytes the thread measured for the scene; read by the main thread after state 3.
int64_t BattleLoading_MeasuredBytes();
// One frame's part of the loading on the main thread: starts the thread, closes it when done and
// records the scene's size in ini (when given), processes the creation queue. True when the
// battle screen may take over.
bool BattleLoading_Poll(const TBattleLoadSteps& steps, TIniFile* ini);
// Joins a running thread (program end, tests).
void BattleLoading_Wait();

struct TGameSession;
// The window-free part of opening the loading screen: the scene from the terrain at the player's
// army, both formations arranged and sides prepared, the battle record set to the start of a
// shown battle (the forecast run in mode 0), the step state cleared. False when an army number is
// outside the tables.
bool BattleLoading_Prepare(TGameSession& session, int32_t opponent);

class TGUI_GraphicWindow;
class TGUI_Window;
// The window: built on the loader thread at start; its procedure opens the battle and hands over
// to "Battle_Window" when the thread is done and the creation queue is empty.
TGUI_GraphicWindow* BattleLoading_CreateWindow();
// Opens the loading screen for a battle against the opponent (an army, or a building negated).
void BattleLoading_Open(int32_t opponent);
void BattleLoading_WindowProc(int32_t code, TGUI_Window* window);
// The game's loading steps: the renderer's deferral, the arena scene and its tags, the scene build.
TBattleLoadSteps BattleLoading_GameSteps();
// Builds the battle's personages, markers, cells and arrow in the arena (on the loading thread);
// empty: nothing is built.
extern std::function<void(int32_t opponent)> BattleScene_Build;
// Frees everything the battle put into the arena: the scene objects' meshes, the personages, the
// markers' bar sprites, the arena's scene meshes and textures; the lists are emptied. Other screens
// that use the arena may replace it.
void ArenaScene_ClearAll();
extern std::function<void()> ArenaScene_Clear;
// How often the arena was cleared: a screen's scene is still there while the count stands.
extern int32_t ArenaScene_Clears;
