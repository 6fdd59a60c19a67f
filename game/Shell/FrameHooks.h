#pragma once
// The two hooks the GUI processor runs in every frame step: input recording, playback and the
// scripted input driver before the GUI, and after it the save writer's hand-over, the pointer
// shape, the map music, the sound work and F11 screenshots.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class T3D_Render;

void Frame_BeforeGui();
void Frame_AfterGui();

// Where F11 screenshots go; empty: the program folder.
extern std::string Screenshot_Folder;
// "Thornvale_ScreenShot_<year>-<month>-<day>-<hour><minute><second><milliseconds>.tga", the
// milliseconds with four digits, so two shots in one second differ.
std::string Screenshot_FileName(const std::tm& local, int32_t milliseconds);

// The last presented frame in a new off-screen texture of the back buffer's size, which the caller
// frees (Texture_Flush with free); -1 when there is no device.
int32_t Frame_ReadBack(T3D_Render& render);
// The same as 8-bit RGB rows, top first.
bool Frame_ReadBackRgb(T3D_Render& render, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb);
