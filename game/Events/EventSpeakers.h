#pragma once
// The event window's speakers as personage models in the arena's "Event" scene, behind the window
// over the blurred map. A speaker's model is loaded the first time it speaks and stays in the scene
// for later events (hidden while another speaks); the models go when the arena is cleared (a battle,
// a scene of another screen) or when the rules no longer give the figure they were made from (a
// game loaded). Without an arena, or for a unit type without a model, the window shows portraits.
#include <cstdint>

class TGUI_Window;
struct TPersRenderAnimationData;

// Binds the window's speaker hooks and joins the arena's clear; once per window made.
void EventSpeakers_Install();
// The window opens: the "Event" scene ready in the arena (loaded unless it is already there), the
// camera set and the window drawn into the arena. False when there is no arena: the window stays
// on the "2D" scene.
bool EventSpeakers_Open(TGUI_Window& window);
// One frame: the shown speakers animated and the arena's passes brought up to date. The scene the
// window's frame renders.
int32_t EventSpeakers_Frame(TGUI_Window& window);
// The window closes: every model hidden, the window back on the "2D" scene.
void EventSpeakers_Close(TGUI_Window& window);

// The model of personage index (nullptr when it has none), and whether it is shown.
const TPersRenderAnimationData* EventSpeakers_Model(int32_t index);
bool EventSpeakers_Visible(int32_t index);
// How often the "Event" scene was loaded into the arena.
int32_t EventSpeakers_SceneLoads();
