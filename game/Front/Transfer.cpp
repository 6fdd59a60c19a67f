/*
 * Runs two full-screen windows: a loading bar over a scenario start that works on its own thread,
 * and credits that scroll up over a candle. The transfer window starts the thread on its first
 * active frame, polls the atomic ScenarioStartProgress from frame to frame, joins the thread at
 * state 3 and hands over once the renderer's deferred queue is empty. The scenario-end window gets
 * its list and particles when built and takes the scroll position from the clock. Transfer and
 * ScenarioEnd hold the state, and the build functions install the window procedures, so they must
 * run before the windows are shown.
 */
#include "game/Front/Transfer.h"

#include <algorithm>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/FrontWindows.h"
#include "game/Front/MainMenu.h"
#include "game/Front/ScenarioStart.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"

// Written by the loading thread through a reference and read by the window's frame, hence a global
// made of atomics.
TScenarioStartProgress ScenarioStartProgress;
TTransferScreen Transfer;
TScenarioEndScreen ScenarioEnd;

namespace {

constexpr int32_t kKeySpace = 0x20, kKeyEscape = 0x1B;
// About 2 hours 46 minutes, added to the clock to push the next music change far ahead.
constexpr int32_t kHoldMusicMs = 10'000'000;
constexpr int32_t kDeferredBudget = 10'000'000;

void RenderScene(TGUI_GraphicWindow& window) {
  if (window.Render == nullptr) return;
  if (T3D_Scene* scene = window.Render->Scene_Get(window.Layer)) scene->Render(true);
}

void SetBar(TGUI_GraphicWindow& window, int32_t width) {
  if (window.Render == nullptr) return;
  if (T3D_Sprite* bar = window.Render->Sprite_Get(window.FindSprite("s_Bar")))
    bar->SetSize(-1, float(width), Transfer_BarHeight);
}

// The progress state stays 4 here; TransferShow sets it back to 0 for the next start. When no next
// window is found, this one is still hidden and the map still resumed.
void HandOver(TGUI_GraphicWindow& window) {
  if (Transfer.PlayMusic) Transfer.PlayMusic(0, 0);
  window.SetState(GUI_WND_HIDE);
  TGUI_Window* next = Transfer.NextWindow != nullptr ? Transfer.NextWindow : Screen_FindWindow("Map");
  if (next != nullptr) next->SetState(GUI_WND_SHOW);
  if (Transfer.ResumeMap) Transfer.ResumeMap();
}

void TransferFrame(TGUI_GraphicWindow& window) {
  TScenarioStartProgress& progress = ScenarioStartProgress;
  SetBar(window, Transfer_BarPixels(progress.Made, progress.Expected));
  // Drawn and rendered before the thread is started, so that the screen is already up when loading
  // begins.
  window.Draw();
  Console_Draw();
  RenderScene(window);
  if (progress.State == 0) {
    // Stored before the thread exists. The other way round, a quick start could store 3 first and
    // have it overwritten by 1, and the screen would never hand over.
    progress.State = 1;
    Transfer.Thread = std::thread([work = Transfer.StartScenario, &progress] {
      if (work) work(progress);
      progress.State = 3;
    });
  }
  // 3 is the thread's last store, so the join hardly waits; state 4 then means that the thread is
  // gone.
  if (progress.State == 3) {
    if (Transfer.Thread.joinable()) Transfer.Thread.join();
    progress.State = 4;
  }
  T3D_Render* render = window.Render;
  if (render != nullptr && !render->Deferred_IsEmpty()) render->Deferred_Process(kDeferredBudget);
  // An empty queue counts only after the join, as the running start could still add to it. Without
  // a renderer state 4 is enough.
  if (progress.State == 4 && (render == nullptr || render->Deferred_IsEmpty())) HandOver(window);
}

// The music of the slot, held so that the map's director does not change it.
void PlayHeld(int32_t slot) {
  if (!MusicEnabled || slot <= 0) return;
  Music_Crossfade(slot);
  NextMusicChange = Clock_GetTime(false) + kHoldMusicMs;
}

bool Released(int32_t key) { return GUI_Keys[key].Released != 0; }

void ScenarioEndFrame(TGUI_GraphicWindow& window) {
  // Elapsed time, not a count of frames, gives the scroll, so the speed does not depend on the
  // frame rate: 3000 ms after opening, 3000 / 15 = 200 pixels.
  if (ScenarioEnd.Credits)
    ScenarioEnd.Credits->SetScroll((Clock_GetTime(false) - ScenarioEnd.StartTime) / Credits_MsPerPixel);
  window.Draw();
  if (ScenarioEnd.Candle.Active) {
    const T3D_Sprite* background =
        window.Render != nullptr ? window.Render->Sprite_Get(window.FindSprite("s_Background")) : nullptr;
    // The candle grows with the background: a width of 1920 gives scale 1.5, a missing sprite 1.
    const float scale = background != nullptr ? background->Width / 1280.0f : 1.0f;
    Particles_Process(ScenarioEnd.Candle, window.Layer, Clock_GetTime(false), GuiWidth / 2.0f,
                      GuiHeight / 2.0f, scale, true);
  }
  Hints_DrawAll();
  Console_Draw();
  RenderScene(window);
  if (Console_IsOpen()) return;
  if (Released(kKeySpace) || Released(kKeyEscape) || Released(GUI_KEY_LEFT) || Released(GUI_KEY_RIGHT))
    ScenarioEnd_Close();
}

// The loader's window of the layout, built by the screen.
TGUI_GraphicWindow* CreateWindow(std::string_view name, void (*build)(TGUI_GraphicWindow&)) {
  TGUI_GraphicWindow* window = Front_LayoutWindow(name);
  if (window != nullptr) build(*window);
  return window;
}

// Both screens: their opening, their frame on top, the window alone while covered.
void WindowProc(int32_t code, TGUI_Window* window, void (*show)(TGUI_GraphicWindow&),
                void (*active)(TGUI_GraphicWindow&)) {
  // The cast is unchecked, so the procedure may serve TGUI_GraphicWindow objects only. Codes other
  // than the three below do nothing.
  auto& graphic = *static_cast<TGUI_GraphicWindow*>(window);
  if (code == GUI_WND_SHOW) show(graphic);
  if (code == GUI_WND_ACTIVE) active(graphic);
  if (code == GUI_WND_COVERED) graphic.Draw();
}

void TransferShow(TGUI_GraphicWindow& window) {
  // A start still running from before keeps its thread until it ends; never two at once.
  if (Transfer.Thread.joinable()) Transfer.Thread.join();
  // Reset only after the join: the old thread ends by storing 3, which would make the new start
  // look finished before it began.
  ScenarioStartProgress.State = 0;
  ScenarioStartProgress.Expected = 0;
  ScenarioStartProgress.Made = 0;
  if (Transfer.ResetSaveMode) Transfer.ResetSaveMode();
  SetBar(window, 1);
}

void ScenarioEndShow(TGUI_GraphicWindow&) {
  // The scroll's origin, taken at each opening so that the credits begin from the top again.
  ScenarioEnd.StartTime = Clock_GetTime(true);
  PlayHeld(ScenarioEnd.CreditsMusic);
}

}  // namespace

int32_t Transfer_BarPixels(int64_t made, int64_t expected) {
  // Worked in 64 bits and rounded down: 50 of 200 gives 254 x 50 / 200 = 63, and 1 of 1000 gives
  // 0, raised to 1. More made than expected still fills the bar exactly.
  if (expected <= 0 || made <= 0) return 1;
  if (made >= expected) return Transfer_BarWidth;
  return std::max<int32_t>(1, int32_t(Transfer_BarWidth * made / expected));
}

void Transfer_BuildWindow(TGUI_GraphicWindow& window) {
  Transfer.Window = &window;
  window.WindowProc = Transfer_WindowProc;
  // Hooks set before the build are kept; only empty ones get the game's own functions.
  if (!Transfer.StartScenario) Transfer.StartScenario = ScenarioStart_RunForTransfer;
  if (!Transfer.PlayMusic) Transfer.PlayMusic = Music_PlayRandom;
  if (!Transfer.ResetSaveMode)
    Transfer.ResetSaveMode = [] {
      // The link is looked up at the call, so it may be set after this window is built.
      if (MainMenuLinks.SetSaveLoadMode) MainMenuLinks.SetSaveLoadMode(0);
    };
  if (!Transfer.ResumeMap)
    Transfer.ResumeMap = [] {
      if (Front_ResumeMap) Front_ResumeMap();
    };
  if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
    Window_SetLabelText(window, "c_Title", TextsIni->ReadWideString("Transfer" + LanguageSuffix));
}

TGUI_GraphicWindow* Transfer_CreateWindow() { return CreateWindow("Transfer", Transfer_BuildWindow); }

void Transfer_WindowProc(int32_t code, TGUI_Window* window) {
  WindowProc(code, window, TransferShow, TransferFrame);
}

void Transfer_JoinThread() {
  if (Transfer.Thread.joinable()) Transfer.Thread.join();
}

void Transfer_Free() {
  // The join comes first, as destroying or replacing a std::thread that is still joinable ends the
  // program. The hooks stay set for a later build.
  Transfer_JoinThread();
  Transfer.Window = nullptr;
}

// ---- Credits ----------------------------------------------------------------------------------

std::string Credits_FileName(uint8_t textLanguage) {
  return textLanguage == 0 ? "CreditsRus.txt" : "CreditsEng.txt";
}

void Credits_Fill(TGUI_StringList& list, const std::string& path) {
  const TGameFonts& fonts = SupportRender().Fonts;
  const int32_t small = fonts.Candara[font19], plain = fonts.Candara[font25], title = fonts.Candara[font30];
  list.Clear();
  for (int32_t i = 0; i < Credits_LeadingLines; ++i)
    list.Add_Item(u"", small, -1, 2, true, Credits_White, -1000);
  TIniFile ini;
  if (!FileFound(path) || !ini.Load(path) || !ini.SelectSection("Main")) return;
  const int32_t keys = ini.KeyCount();
  // The leading lines count towards the capacity: with 1000 items and 41 blank ones, 959 lines of
  // text fit.
  for (int32_t k = 0; k < keys && list.Count < list.Capacity(); ++k) {
    std::u16string line = ini.NextLineW();
    if (line == u"---") break;
    int32_t font = plain, color = Credits_White;
    // One marker character is cut, so "#Music" becomes an orange "Music" and "##A" shows as "#A".
    if (!line.empty() && line[0] == u'$') {
      font = small;
      line.erase(0, 1);
    } else if (!line.empty() && line[0] == u'#') {
      font = title, color = Credits_Orange;
      line.erase(0, 1);
    }
    list.Add_Item(line, font, -1, 2, true, color, -1000);
  }
  list.SetLineSpacing(-1, 1.3333f);
  // Past the last line the text keeps rising until it has left the screen.
  list.MaxScroll = std::max(list.MaxScroll, list.TextHeight());
}

void ScenarioEnd_BuildWindow(TGUI_GraphicWindow& window) {
  // A rebuild first takes the old list out of the old window, which must therefore still exist.
  ScenarioEnd_Free();
  ScenarioEnd.Window = &window;
  window.WindowProc = ScenarioEnd_WindowProc;
  const auto& folders = GameData().Folders;
  const std::string candle = folders.InterfaceFolder + "Common\\Images\\Book_Candle\\Book_Candle.psi";
  if (FileFound(candle)) {
    Particles_Load(candle, folders.SpriteShadersFolder + "Sprite_VS.bin",
                   folders.SpriteShadersFolder + "Sprite_PS.bin", "GUI", ScenarioEnd.Candle);
    // Started where it is drawn, so that its first frame draws no trail from the corner.
    Particles_Start(ScenarioEnd.Candle, Clock_GetTime(false) - 3000, GuiWidth / 2.0f, GuiHeight / 2.0f);
  }
  auto list = std::make_unique<TGUI_StringList>(window.Render, Credits_Capacity);
  list->Input = 0;
  list->Blending = 2;  // the glyphs by their alpha
  // Half the screen wide and centred: on 1920 pixels, 960 wide starting at 480.
  list->Width = GuiWidth / 2;
  list->X = (GuiWidth - list->Width) / 2;
  list->Y = 0;
  list->SetHeight(GuiHeight);
  Credits_Fill(*list, folders.InterfaceFolder + Credits_FileName(TextLanguage));
  // The window gets a bare pointer while ScenarioEnd.Credits owns the list; moving the unique_ptr
  // leaves the address unchanged.
  window.AddObject(list.get(), "Credits", 2);
  ScenarioEnd.Credits = std::move(list);
}

TGUI_GraphicWindow* ScenarioEnd_CreateWindow() {
  return CreateWindow("ScenarioEnd", ScenarioEnd_BuildWindow);
}

void ScenarioEnd_WindowProc(int32_t code, TGUI_Window* window) {
  WindowProc(code, window, ScenarioEndShow, ScenarioEndFrame);
}

void ScenarioEnd_Close() {
  if (ScenarioEnd.Window != nullptr) ScenarioEnd.Window->SetState(GUI_WND_HIDE);
  TGUI_Window* menu = ScenarioEnd.MenuWindow != nullptr ? ScenarioEnd.MenuWindow : MainMenu_Window();
  if (menu != nullptr) menu->SetState(GUI_WND_SHOW);
  // Replaces the credits music and holds the menu's piece in the same way.
  PlayHeld(ScenarioEnd.MenuMusic);
}

void ScenarioEnd_Free() {
  // The list leaves the window before it is destroyed, or the window would keep a dangling
  // pointer. Music slots and MenuWindow are kept.
  if (ScenarioEnd.Window != nullptr && ScenarioEnd.Credits)
    ScenarioEnd.Window->RemoveObject(ScenarioEnd.Credits.get());
  ScenarioEnd.Credits.reset();
  if (ScenarioEnd.Candle.Active) Particles_Free(ScenarioEnd.Candle);
  ScenarioEnd.Window = nullptr;
}
