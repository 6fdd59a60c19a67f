#pragma once
// The difficulty screen of a new game, over the hero screen: the difficulty 1..4, the unit
// personalization switch when the scenario offers it, and Next into the scenario loading screen.
#include <cstdint>

class TGUI_Window;
class TGUI_GraphicWindow;

// Unit personalization is on for the new game.
extern bool PersonalizationOn;

TGUI_GraphicWindow* SelectLevel_CreateWindow();
void SelectLevel_BuildWindow(TGUI_GraphicWindow& window);
void SelectLevel_WindowProc(int32_t code, TGUI_Window* window);
TGUI_GraphicWindow* SelectLevel_Window();
void SelectLevel_Show();
// The level buttons, their labels and the personalization switch, wired once the scenario list
// exists (the switch follows the chosen row); then difficulty 2.
void SelectLevel_SetupControls();
// Difficulty n (1..4): its button held down, the others released, the game's difficulty set.
void SelectLevel_Choose(int32_t level);
// The switch shown and taking input exactly for a scenario that offers it; hidden, also unchecked.
void SelectLevel_ShowPersonalization(bool offered);
void SelectLevel_Free();
