/*
 * Holds the program-wide values of the shell and the start-up steps that fill them from the
 * options, the texts file and the cursor pictures. Shell_OpenOptions has to run first: it sets
 * UserFolder, which the folder lock builds its path from, and OptionsIni, which the render and
 * screen size steps use without a null test. The language and virtual screen steps take their
 * input from the caller and copy part of the result on to the game data, the code page and the GUI
 * pass. The scenario start's counters are atomic because a second thread writes them while the
 * screens read.
 */
#include "game/Shell/ShellGlobals.h"

#include <vector>

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/PixelBuffer.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Shell/ScreenText.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Options.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/MapPipe.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/System/NamedLock.h"
#include "platform/Video/GameWindow.h"

std::string UserFolder;
// Borrowed from GameData().GameOptionsIni, so it must not be deleted here and is valid only while
// the game data keeps that object.
TIniFile* OptionsIni = nullptr;
std::unique_ptr<TIniFile> TextsIni;
std::string LanguageCode;
std::string LanguageCodeUpper;
std::string LanguageSuffix;
uint8_t TextLanguage = 0;
uint8_t FallbackLanguage = 0;
int32_t ScreenWidth = 0, ScreenHeight = 0;
int32_t GuiWidth = 0, GuiHeight = 0;
float GuiXScale = 1.0f, GuiYScale = 1.0f;
bool GuiScaled = false;
uint8_t CursorKind = 0;
bool SystemCursors = false;
bool MusicEnabled = false;
int32_t InventoryCellSize = 96, InventorySmallCellSize = 70, InventoryListHeight = 375;
int32_t MissingSprite = -1;
std::array<int32_t, 9> CursorSprites = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// Fallback is a Text number of this same table: "bel" has 0, the row of "rus", and "deu" has 1,
// the row of "eng". The blank row must stay last, because Shell_FindLanguage returns the last row
// for a code it cannot find.
constexpr std::array<TShellLanguage, 11> kLanguages = {{
    {"rus", "RUS", "_Rus", 0, 0, 1251},
    {"eng", "ENG", "_Eng", 1, 1, 1252},
    {"deu", "DEU", "_Deu", 2, 1, 1252},
    {"fra", "FRA", "_Fra", 3, 1, 1252},
    {"bel", "BEL", "_Bel", 4, 0, 1251},
    {"spa", "SPA", "_Spa", 5, 1, 1252},
    {"ita", "ITA", "_Ita", 6, 0, 0},
    {"por", "POR", "_Por", 7, 1, 1252},
    {"pol", "POL", "_Pol", 8, 1, 1252},
    {"ukr", "UKR", "_Ukr", 9, 0, 1251},
    {"", "", "", 0, 0, 1251},
}};

// Shadow maps are square targets: a size the device cannot make or a shadow matrix cannot divide
// by falls back to the launcher's lower choice.
int32_t ShadowSize(int32_t value) { return value >= 256 && value <= 8192 ? value : 1024; }

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference.
TMapPipe& GameMapPipe() {
  static TMapPipe pipe;
  return pipe;
}

TArena& GameArena() {
  static TArena arena;
  return arena;
}

const TShellLanguage& Shell_FindLanguage(std::string_view globalLanguage) {
  const std::string code = LowerStr(globalLanguage);
  for (const TShellLanguage& row : kLanguages)
    if (!row.Code.empty() && row.Code == code) return row;
  return kLanguages.back();
}

// An unknown code is still kept in LanguageCode: "XYZ" gives "xyz" with an empty LanguageSuffix,
// text language 0 and code page 1251 from the last row.
void Shell_SetLanguage(std::string_view globalLanguage) {
  const TShellLanguage& row = Shell_FindLanguage(globalLanguage);
  LanguageCode = LowerStr(globalLanguage);
  LanguageCodeUpper = row.Upper;
  LanguageSuffix = row.Suffix;
  TextLanguage = row.Text;
  FallbackLanguage = row.Fallback;
  GameData().TextLanguage = row.Text;
  GameData().FallbackLanguage = row.Fallback;
  if (row.CodePage != 0) Platform_SetCodePage(row.CodePage);
}

void Shell_SetVirtualScreen(int32_t screenWidth, int32_t screenHeight) {
  Gui_VirtualSize(screenWidth, screenHeight, GuiWidth, GuiHeight);
  // The scales are virtual units per screen pixel: a GuiWidth of 1500 on a screen 1000 wide gives
  // 1.5. A size of 0 keeps 1.0 instead of dividing by zero.
  GuiXScale = screenWidth > 0 ? static_cast<float>(GuiWidth) / static_cast<float>(screenWidth) : 1.0f;
  GuiYScale = screenHeight > 0 ? static_cast<float>(GuiHeight) / static_cast<float>(screenHeight) : 1.0f;
  GuiScaled = true;
  Support_SetupGuiPass(SupportRender(), screenWidth, screenHeight);
}

void Shell_OpenOptions(std::string_view userFolder) {
  TGameData& data = GameData();
  Options_LoadGameIni(data, userFolder);
  UserFolder = data.UserFolder;
  OptionsIni = data.GameOptionsIni.get();
  Base_LoadArenaList();
  // Selected last, so that "Main" is the current section whichever one the calls above have used.
  OptionsIni->SelectSection("Main");
}

bool Shell_LockUserFolder() {
  // The lock is static so that it outlives the call and is held until the program ends; a second
  // call finds it held and returns true.
  static TNamedLock lock;
  if (lock.Held()) return true;
  const std::string path = Platform_NativePath(UserFolder + UserFolderLockName);
  // A failed attempt alone is no refusal: only a file that another process holds gives false.
  return lock.TryAcquireFile(path) || !NamedLock_FileHeldElsewhere(path);
}

void Shell_LoadTexts() {
  // A new object each time, so TextsIni is never null after this call even when no file is found;
  // pointers to the former object end here.
  TextsIni = std::make_unique<TIniFile>();
  const std::string path = Config_GetPath("Texts.ini", CONFIG_FIND);
  if (!path.empty()) TextsIni->Load(path);
  TextsIni->SelectSection("Texts");
}

void Shell_ReadRenderSettings() {
  OptionsIni->SelectSection("Main");
  // An absent option reads as 0, which ShadowSize turns into 1024; 2048 is kept, while 16384 is
  // over the limit and becomes 1024 too. Both pipes get the same size.
  const int32_t shadows = ShadowSize(OptionsIni->ReadInteger("Render_ShadowsResolution", -1, 0));
  TMapPipe& pipe = GameMapPipe();
  pipe.ShadowTexelBase = 1024;
  pipe.PickTargetSize = 1024;
  pipe.EarlyZ = false;
  pipe.ShadowMapSize = shadows;
  TArena& arena = GameArena();
  arena.ShadowSize = shadows;
  arena.AlphaToCoverage = OptionsIni->ReadBool("Render_ATOC", -1, false);
  MusicEnabled = OptionsIni->ReadBool("Music_Enable", -1, false);
}

void Shell_ReadScreenSize(int32_t desktopWidth, int32_t desktopHeight) {
  OptionsIni->SelectSection("Main");
  ScreenWidth = OptionsIni->ReadInteger("ScreenResolution", 1, 0);
  ScreenHeight = OptionsIni->ReadInteger("ScreenResolution", 2, 0);
  // A size no device makes (a hostile or garbled file) counts as absent too.
  constexpr int32_t kLargest = 16384;
  // One bad value discards both, so a width from the file is never paired with a height of the
  // desktop: 1920 and 0 give the whole desktop size.
  if (ScreenWidth <= 0 || ScreenHeight <= 0 || ScreenWidth > kLargest || ScreenHeight > kLargest) {
    ScreenWidth = desktopWidth;
    ScreenHeight = desktopHeight;
  }
}

std::array<intptr_t, 9> SystemCursorHandles{};
// Indexed by cursor kind like SystemCursorHandles and CursorSprites, so the order is fixed; the
// blank entry fills the unused index 0.
const std::array<TCursorFile, 9> CursorFiles = {{{"", 0, 0},
                                                 {"Cursor.tga", 0, 0},
                                                 {"Loading.tga", 17, 10},
                                                 {"Cursor_battle.tga", 18, 17},
                                                 {"Cursor_action.tga", 0, 0},
                                                 {"Cursor_enter.tga", 15, 17},
                                                 {"Cursor_move.tga", 0, 0},
                                                 {"Inspect.tga", 0, 0},
                                                 {"Cursor_stop.tga", 0, 0}}};

bool Shell_LoadSystemCursors() {
  const std::string folder =
      GameData().Folders.InterfaceFolder + GameData().Folders.CommonFolder + "Cursors\\";
  for (int32_t kind = 1; kind <= 8; ++kind) {
    const TCursorFile& file = CursorFiles[static_cast<size_t>(kind)];
    int32_t format = 0;
    TPixelBuffer* pixels = nullptr;
    intptr_t& handle = SystemCursorHandles[static_cast<size_t>(kind)];
    // Cleared first, so a picture that is missing, unreadable or of another pixel depth leaves 0
    // for its kind.
    handle = 0;
    if (!Platform_FileExists(folder + file.Name) || !Load_TGA(folder + file.Name, format, pixels) || !pixels)
      continue;
    const int32_t bytes = pixels->bitsPerPixel / 8;
    if (bytes == 3 || bytes == 4) {
      // The cursor takes four bytes a pixel. A 24-bit picture has only three, so its fourth is
      // filled with 255, fully opaque; a 32-bit picture keeps its own alpha.
      std::vector<uint8_t> bgra(static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height) * 4);
      for (size_t i = 0, n = bgra.size() / 4; i < n; ++i)
        for (size_t k = 0; k < 4; ++k)
          bgra[i * 4 + k] =
              k < static_cast<size_t>(bytes) ? pixels->data[i * static_cast<size_t>(bytes) + k] : 255;
      handle = Window_CreateCursor(bgra.data(), pixels->width, pixels->height, file.HotX, file.HotY);
    }
    Buffer_Free(pixels);
  }
  // Only kind 1 decides the result, since it becomes the window's pointer; other kinds may be
  // missing without failing the call.
  if (SystemCursorHandles[1] == 0) return false;
  Window_SetCursor(SystemCursorHandles[1]);
  return true;
}

std::string SaveLoad_PendingLoad;
std::atomic<int32_t> StartState{0};
std::atomic<int32_t> LoadProgressCount{0};
std::atomic<int32_t> LoadProgressTotal{0};
bool MapSuspended = false;
bool MapPauseMode = true;
bool MapClickPending = false;
