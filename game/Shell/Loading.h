#pragma once
// The loading screen: the "2D" scene every screen draws into, the pipes of the map and arena
// scenes, the cursors and fonts, and the window that shows a progress bar and a tip while the
// loader thread reads the rules, the world, the shared pictures and every screen's window. When
// the thread has ended and the device objects it queued are made, the main menu takes over.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_StringList;
struct TWorldResources;
struct TLightState;

// 0 not started, 1 running, 3 finished (the thread's last write), 4 thread joined.
extern std::atomic<int32_t> LoaderState;
extern TGUI_GraphicWindow* Loading_Window;
extern TGUI_StringList* LoadingTips;
// The option "Loading_ProgressBarSize", the renderer's texture and mesh bytes when the screen
// was shown, and the bytes loaded since.
extern int32_t LoadingBarSize;
extern int64_t LoadingStartBytes, LoadingProgress;
extern int32_t LoadingBackground;  // texture slot of the background picture, 0 none yet
extern std::array<std::u16string, 12> MonthNames;
extern std::string PlayerName;
extern int32_t ScreenshotSurface;
extern int32_t ScreenFont;  // the screens' own copy of the 15 pixel font

// The scene every window draws into.
inline constexpr char GuiSceneName[] = "2D";
extern int32_t GuiScene;

// The screens' colours by position (red, green, blue, alpha).
struct TScreenColor {
  uint8_t R, G, B, A;
};
extern std::vector<TScreenColor> ScreenColors;
void Screen_InitColors();

// The battle field's meshes: the hex circle, the 18 hex parts (R, C, L of 01, then of 02, ...),
// which side and slot of a hex each part shows, the flat arrow and the map's path arrow.
extern int32_t HexCircleMesh, HexFlatArrowMesh, WayArrowMesh;
extern std::array<int32_t, 18> HexPartMeshes;
extern const std::array<int32_t, 18> HexPartSide, HexPartSlot;

// The sprites every screen shares (slot -1 until loaded).
struct TSharedSprites {
  int32_t ArmyLocked = -1;
  std::array<int32_t, 3> ArmySelection{-1, -1, -1};
  std::array<int32_t, 5> ArmySlots{-1, -1, -1, -1, -1};
  int32_t SavingCaption = -1, SavingIcon = -1, Gold = -1;
  std::array<int32_t, 9> StatIcons{};
  int32_t Trophy = -1;
  std::array<int32_t, 2> HexGrid{-1, -1};
  std::array<int32_t, 8> StatusIcons{};
  std::array<int32_t, 3> InventoryMarks{-1, -1, -1};
  std::array<int32_t, 6> BattleActionIcons{};
  // Each arrow and its mirrored copy in turn, then "inactive" and "active" once more.
  std::array<int32_t, 14> TalentArrows{};
  std::array<int32_t, 2> TalentSlots{-1, -1};
  int32_t NewLevelSign = -1, ArmySelection2 = -1, ItemSelection = -1;
  std::array<int32_t, 7> InventorySlots{};
  std::array<int32_t, 6> ShopSlots{};
  int32_t ItemLocked = -1;
  std::array<int32_t, 4> ItemCellSelections{-1, -1, -1, -1};
  std::array<std::array<int32_t, 4>, 2> TradeButtons{};
  std::array<int32_t, 4> SaveSlots{-1, -1, -1, -1};
  int32_t NoIcon = -1;
};
extern TSharedSprites SharedSprites;
// An army place's frame (occupied, selected, and the empty frames of rows 1 to 3) is drawn at this
// size whatever its picture's: it holds the place's 70 x 80 portrait and the health bar below it.
inline constexpr int32_t ArmySlotWidth = 76, ArmySlotHeight = 98;
// Loads the five frames into SharedSprites.ArmySlots at that size.
void Loading_LoadArmySlots();

// The world's textures and models and the day-period light sets of the map.
TWorldResources& GameWorld();
TLightState& GameLight();

// The windows the loader makes from their description files, in the order it builds them.
extern const std::array<std::string_view, 23> ScreenWindowNames;
// The window "<name>_Window" (or "<name>", any letter case) the loader made, or nil.
TGUI_GraphicWindow* Screen_FindWindow(std::string_view name);
// The window the loading screen hands over to.
TGUI_GraphicWindow* MainMenu_Window();
// Screens of the folders above the shell make their own windows: the program registers each
// builder by window name ("MainMenu") before the loading screen is built, and the loader calls it
// in place of making the window from its file. The builder keeps the window it returns.
using TScreenBuilder = std::function<TGUI_GraphicWindow*()>;
void Screen_RegisterBuilder(std::string_view name, TScreenBuilder builder);
// What the folders above the shell add to the loading, set by the program: the hint table (made
// after the rules) and the hints drawn over the shell's own windows.
struct TLoadingHooks {
  std::function<void()> CreateHints;
  std::function<void()> DrawHints;
  // Windows built in code, after the windows of the description files.
  std::function<void()> CreateScreens;
  // The options screen's state: read after the texts, shown on its controls after the sounds.
  std::function<void()> LoadOptions;
  std::function<void()> UpdateOptionControls;
  // The battle's effect definitions after the rules, and their sounds after the other sounds.
  std::function<void()> LoadEffects;
  std::function<void()> LoadEffectSounds;
};
extern TLoadingHooks LoadingHooks;
// A window made from "<name>.ini" of the interface folder (the mod's first) on the "2D" scene,
// with the "%%" alias, drawn into "GUI"; its message procedure draws it and shows the scene.
TGUI_GraphicWindow* Screen_LoadWindow(std::string_view name);

// The progress bar's width for the bytes loaded and the expected total: 0 before the first
// byte or without a total, else 1..230 (ties to even).
int32_t Loading_BarWidth(int64_t progress, int32_t barSize);
// The scene "2D": "BLUR" (off) over the map's backdrop, "GUI" on the virtual screen with the
// windows' sprites, "MAIN" stretching it to the back buffer; and the quad that lays the GUI
// picture over the map and arena scenes.
void Loading_CreateScene2D();
// A random tip of "Texts.ini" in the frame of the window (into LoadingTips), the frame hidden
// when there is none.
void Loading_ShowTip(TGUI_GraphicWindow& window);
void Loading_CreateWindow();
void Loading_WindowProc(int32_t code, TGUI_Window* window);
// The loader thread's work, step by step in its order.
struct TLoaderStep {
  const char* Name;
  void (*Run)();
};
extern const std::array<TLoaderStep, 7> LoaderSteps;
void Loading_LoaderThread();
// Waits for a loader thread still running (a run that ends before the loading screen does).
void Loading_JoinThread();
// Frees what the loading screen and the loader made (the windows, the scene's pipes stay with
// the renderer); the shut-down calls it before the renderer goes.
void Loading_Free();
