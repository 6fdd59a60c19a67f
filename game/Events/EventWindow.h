#pragma once
// The story event window over the map ("Event.ini"): an event's text as dialogue pages, one per
// speaker, the speakers beside the text, the answers on the last page; and the chain of events it
// drives: the next due event, silent events carried out without the window, the answer text, the
// map results and the results panel of every answer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "campaign/StoryResults.h"
#include "game/Events/EventMarkup.h"

class TGUI_Window;
struct TGameSession;
class TGUI_GraphicWindow;
class TGUI_Button;

extern TGUI_GraphicWindow* Event_Window;

// Event_Current and Event_CheckDue live with the console (game/Shell/Console.h).
extern int32_t Event_Answer;
extern int32_t Event_Last;
extern bool Event_AnswerPending;
extern int32_t Event_Page;        // -1: a text without speakers
extern int32_t Event_ButtonMode;  // 1 Next, 2 Yes/No
extern bool Event_KeyHeld;
extern bool Event_ImageShown;
extern std::vector<TEventParagraph> Event_Paragraphs;

// A speaker met since the window was made; its model stays loaded for later events.
struct TEventPersonage {
  bool Loaded = false;
  int32_t UnitType = 0;
  int32_t ShownSide = 0;  // 0 hidden
  bool HasModel = false;  // a 3D model stands for it; without one its portrait does
};
extern std::vector<TEventPersonage> Event_Personages;

// What the window calls in screens built elsewhere; empty does nothing.
struct TEventLinks {
  std::function<void(int32_t event)> JournalUpdateEvent;
  std::function<bool()> BuildingOpen;
  // A talk begun in the open building ended with this event: the building shows its encounters
  // again, or starts the chosen encounter anew.
  std::function<void(int32_t lastEvent)> BuildingTalkEnded;
  // The speaker models: loads personage i of that unit type (once), shows it on a side (0 hides).
  std::function<void(int32_t index, int32_t unitType)> LoadSpeaker;
  std::function<void(int32_t index, int32_t side)> ShowSpeakerModel;
};
extern TEventLinks EventLinks;

// Loader entry: the window from "Event.ini" with its lists, labels and handlers.
TGUI_GraphicWindow* Event_CreateWindow();
// Frees the window and its widgets (program end, before the renderer goes).
void Event_Free();
// The map's story-event check runs the event step (on), or nothing (off).
void Event_BindMapHook(bool on);
// The event step: the next due event shown or carried out silently, or the pending answer text.
void Event_PrepareText();
// The story's services over the session, as the window's answers execute events with them.
TStoryContext Event_StoryContext(TGameSession& session);
// Fills the window for paragraph index (-1: a text without speakers).
void Event_ShowPage(int32_t index);
void Event_OnNext(TGUI_Button* button);
void Event_OnNo(TGUI_Button* button);
void Event_WindowProc(int32_t code, TGUI_Window* window);

// Speakers.
void Event_AddPersonage(int32_t unitType);
// Loads every listed personage not loaded yet; the loaded ones stay as they are.
void Event_LoadPersonages();
void Event_ShowSpeaker(int32_t unitType, int32_t side);
// How many speaker models were loaded since the program started (each at most once).
int32_t Event_SpeakerLoads();

// The results panel over the window.
void EventResults_Init();
void EventResults_Clear();
void EventResults_Collect(int32_t event, int32_t answer);
void EventResults_Draw();
