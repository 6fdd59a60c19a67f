#pragma once
// The options screen "Options_Window" of "Options.ini": three pages (game, sound, graphics) with a
// check box per switch, the difficulty, shadow, texture and interface-size buttons, the two volume
// bars, apply and cancel. The state it edits and the file's keys are game/Saves/Options.h; apply
// writes the options file, cancel reads it back. The main menu, the map menu and the battle menu
// open it with GUI_WND_SHOW; it keeps its state between openings.
#include <cstdint>

#include "game/Saves/Options.h"

class TGUI_GraphicWindow;
class TGUI_StringList;
class TGUI_Window;

// The option state the screen edits (its difficulty is DifficultyLevel's copy), and the copy taken
// after every load and every apply.
extern TOptionState OptionState, OptionStateCopy;
extern TGUI_GraphicWindow* Options_Window;
// The chosen difficulty's description (the difficulty choice screen clears it); nil before the
// window is built.
extern TGUI_StringList* Options_LevelText;

// Builds Options_Window (loader thread): the loader's window of that name when it made one, else
// one of its own from "Options.ini" of the interface folder (a mod's first); the starting state,
// the texts, the handlers, the description list, then Options_UpdateControls.
void Options_CreateWindow();
// Reads the option keys of OptionsIni into OptionState, DifficultyLevel and the game-wide switches,
// and the check boxes and volume bars when the window exists.
void Options_Load();
// Options_Load, the difficulty, shadow and texture buttons of the state shown pressed, the copy
// taken and the volumes applied.
void Options_UpdateControls();
// "b_Yes": the controls into the state, the state into the file (saved), the switches set, the
// copy taken, the volumes applied; the window hides and the map runs again.
void Options_Apply();
// "b_No": every change since the last apply dropped (the file read again, the running campaign's
// difficulty put back); the window hides and the map runs again.
void Options_Cancel();
void Options_WindowProc(int32_t code, TGUI_Window* window);
// Frees the description list and the window when it is the screen's own (program end); the
// loader's window, while it lives, is left without the list.
void Options_Free();

// Plays an interface sound (TInterfaceSound) while the interface-sound option is on.
void Options_PlayInterfaceSound(int32_t sound);
