#pragma once
// The two screens that close a scenario: the transfer screen between two scenarios of a campaign
// (the next scenario loads on a thread of its own under a progress bar, then the map takes over)
// and the scenario-end screen, which is also the main menu's credits: the credits text scrolls up
// over a candle-lit night until a key or a click goes back to the main menu.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Tv6_Particles/Particles.h"

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_StringList;

// The scenario start the transfer screen runs: its state (0 not started, 1 running, 3 finished,
// 4 thread joined) and its progress (resources expected, resources made so far).
struct TScenarioStartProgress {
  std::atomic<int32_t> State{0};
  std::atomic<int64_t> Expected{0}, Made{0};
};
extern TScenarioStartProgress ScenarioStartProgress;

struct TTransferScreen {
  TGUI_GraphicWindow* Window = nullptr;
  std::thread Thread;
  // The scenario start's work, run on the thread; the screen sets state 3 when it returns.
  std::function<void(TScenarioStartProgress&)> StartScenario;
  // What the hand-over does besides the windows: the save screen's mode reset on opening, a
  // random piece of map music (kind 0) and the map's pause flag cleared on leaving.
  std::function<void()> ResetSaveMode;
  std::function<int32_t(int32_t kind, int32_t delayMs)> PlayMusic;
  std::function<void()> ResumeMap;
  // The window shown next ("Map_Window"); nil: the loader's.
  TGUI_Window* NextWindow = nullptr;
};
extern TTransferScreen Transfer;

constexpr int32_t Transfer_BarWidth = 254, Transfer_BarHeight = 14;
// The bar's width: 254 x made / expected, 1 to 254 (1 without an expected count).
int32_t Transfer_BarPixels(int64_t made, int64_t expected);

TGUI_GraphicWindow* Transfer_CreateWindow();
void Transfer_BuildWindow(TGUI_GraphicWindow& window);
void Transfer_WindowProc(int32_t code, TGUI_Window* window);
// Waits for a scenario start still running on the screen's thread.
void Transfer_JoinThread();
// Joins a thread still running (the shut-down) and forgets the window.
void Transfer_Free();

// ---- Credits ----------------------------------------------------------------------------------
constexpr int32_t Credits_Capacity = 1000, Credits_LeadingLines = 41, Credits_MsPerPixel = 15;
constexpr int32_t Credits_Orange = int32_t(0xFFFFB743u), Credits_White = int32_t(0xFFFFFFFFu);

struct TScenarioEndScreen {
  TGUI_GraphicWindow* Window = nullptr;
  std::unique_ptr<TGUI_StringList> Credits;
  TParticles Candle;
  int32_t StartTime = 0;
  // Sound slots of the credits music and the main menu's music (0: none), set by the loader.
  int32_t CreditsMusic = 0, MenuMusic = 0;
  // The window ScenarioEnd_Close shows; nil: the loader's main menu.
  TGUI_Window* MenuWindow = nullptr;
};
extern TScenarioEndScreen ScenarioEnd;

// "CreditsRus.txt" for text language 0 (Russian), "CreditsEng.txt" for every other.
std::string Credits_FileName(uint8_t textLanguage);
// Fills the list: 41 empty lines, then the lines of section "Main" of the file up to "---" or the
// section's end ("$" heading, "#" orange title, else plain; the marker cut off), at most the
// list's capacity. A missing or unreadable file leaves the empty lines.
void Credits_Fill(TGUI_StringList& list, const std::string& path);

TGUI_GraphicWindow* ScenarioEnd_CreateWindow();
void ScenarioEnd_BuildWindow(TGUI_GraphicWindow& window);
void ScenarioEnd_WindowProc(int32_t code, TGUI_Window* window);
void ScenarioEnd_Close();
void ScenarioEnd_Free();
