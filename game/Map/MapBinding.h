#pragma once
// Ties the running game to the map's 3D scene: the loader's map pipe, the world's models and the
// game session's armies become the "MAP" scene that a scenario start builds and the map screen
// draws each frame.
#include <string>

class T3D_Render;

// Once, after the loader built the screens: the session's scene hooks, the map scene's hooks, the
// map screen's drawing and the scenario start's map hooks.
void Map_BindGame();
// The scenario start's hooks of the map (MapBindingStart.cpp, apart: its header and the map
// scene's both name the ambience).
void Map_BindStartHooks();
// The player's army looked at from the camera's distance, straight on; no target building.
void Map_ResetCamera();
// The map screen after a start: the GUI quad in "MAP" (once), the name plates, the screen's state.
void Map_BuildScreen();
// The "2D" scene's sprites of this frame (the windows and the map's overlay) drawn into its GUI
// target alone, which the map's quad lays over the map: each map frame, before the map.
void Map_RenderWindowSprites(T3D_Render* render);
// The start runs on its own thread while the device objects are queued: the map image is drawn
// before the map's first frame, on the main thread.
void Map_RequestMapImage();
// Writes the last map image (rendered at a scenario start) as a PNG; false when there is none.
bool Map_WriteMapImage(const std::string& enginePath);
