/*
 * Runs the work around each GUI step and copies the back buffer for screenshots and pixel reads.
 * Before the GUI come playback, the script and, in replay mode 1, the capture. After it, a
 * finished save is handed over first, then the pointer, music and sound are served, and the script
 * has the last turn. Both picture paths go through Frame_ReadBack, which returns a texture slot
 * that its caller must flush.
 */
#include "game/Shell/FrameHooks.h"

#include <chrono>
#include <cstdio>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoad.h"
#include "game/Shell/Music.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Support/Screenshot.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"
#include "platform/Video/WindowCursor.h"

std::string Screenshot_Folder;

namespace {

// The function keys have consecutive codes, so F11 lies ten after F1.
constexpr int32_t VK_F11 = VK_F1 + 10;

void TakeScreenshot(T3D_Render& render) {
  const int32_t slot = Frame_ReadBack(render);
  if (slot < 0) return;  // nothing to read: not reported
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder within the current second, 0 to 999.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // The file name is appended directly, so the folder must already end with its separator.
  const std::string folder = Screenshot_Folder.empty() ? Engine_ProgramFolder : Screenshot_Folder;
  const T3D_Texture* copy = render.Texture_Get(slot);
  RenderTarget_SaveTGA(render, slot, folder + Screenshot_FileName(local, int32_t(ms)), 0, 0, copy->AllocWidth,
                       copy->AllocHeight);
  render.Texture_Flush(slot, true);
}

// With system cursors the window's pointer is set and the renderer is not needed; otherwise the
// renderer draws a sprite, and kinds outside 1 to 8 pass -1.
void ApplyCursor(T3D_Render* render) {
  if (SystemCursors) {
    // Kind 0 and a kind whose picture could not be made leave the pointer as it is.
    const intptr_t cursor = CursorKind >= 1 && CursorKind <= 8 ? SystemCursorHandles[CursorKind] : 0;
    // The comparison skips the call while the pointer already has the wanted shape, since this
    // runs every frame.
    if (cursor != 0 && Window_GetCursor() != cursor) Window_SetCursor(cursor);
    return;
  }
  if (render == nullptr) return;
  const int32_t sprite = CursorKind >= 1 && CursorKind <= 8 ? CursorSprites[CursorKind] : -1;
  render->Cursor_Set(sprite, nullptr, nullptr, nullptr);
}

}  // namespace

std::string Screenshot_FileName(const std::tm& local, int32_t milliseconds) {
  char name[80];
  // tm_year counts from 1900 and tm_mon from 0, so month 0 is written as 01; 42 milliseconds
  // become 0042.
  std::snprintf(name, sizeof(name), "Thornvale_ScreenShot_%d-%02d-%02d-%02d%02d%02d%04d.tga",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, milliseconds);
  return name;
}

int32_t Frame_ReadBack(T3D_Render& render) {
  if (render.Device == nullptr || render.BackBuffer == nullptr) return -1;
  const TVideoSurface& back = *render.BackBuffer;
  // GetRenderTargetData needs a destination of the same size and format as the source, so both are
  // taken from the back buffer.
  const int32_t slot =
      render.Texture_Create(TEXTURE_OFFSCREEN, back.Width(), back.Height(), 1, back.Format(), 0);
  const T3D_Texture* copy = render.Texture_Get(slot);
  if (copy == nullptr || copy->OffScreenSurface == nullptr ||
      render.Device->GetRenderTargetData(render.BackBuffer, copy->OffScreenSurface) != D3D_OK) {
    // A texture that was created but could not be filled is freed here, because the caller gets -1
    // and has no slot to flush.
    if (copy != nullptr) render.Texture_Flush(slot, true);
    return -1;
  }
  return slot;
}

// The outputs are written only after the lock succeeds; on false, width, height and rgb keep their
// old contents.
bool Frame_ReadBackRgb(T3D_Render& render, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) {
  const int32_t slot = Frame_ReadBack(render);
  if (slot < 0) return false;
  const T3D_Texture& copy = *render.Texture_Get(slot);
  TVideoLockedRect locked{};
  const TVideoRect rect{0, 0, copy.AllocWidth, copy.AllocHeight};
  // The loop below steps four bytes a pixel, so other depths are refused before anything is
  // locked.
  if (T3D_Texture::BitsPerPixel(copy.Format) != 32 ||
      render.Device->LockRect(copy.OffScreenSurface, &locked, &rect, D3DLOCK_READONLY) != D3D_OK) {
    render.Texture_Flush(slot, true);
    return false;
  }
  width = copy.AllocWidth, height = copy.AllocHeight;
  rgb.resize(size_t(width) * size_t(height) * 3);
  for (int32_t y = 0; y < height; ++y) {
    // Source rows are pitch bytes apart, which may exceed width * 4, while output rows are packed.
    // At width 100, row 2 starts at byte 600 of rgb.
    const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
    uint8_t* out = rgb.data() + size_t(y) * size_t(width) * 3;
    // The source bytes are read as blue, green, red and an unused fourth, so indices 2, 1, 0 give
    // red, green, blue.
    for (int32_t x = 0; x < width; ++x, out += 3)
      out[0] = row[x * 4 + 2], out[1] = row[x * 4 + 1], out[2] = row[x * 4];
  }
  render.Device->UnlockRect(copy.OffScreenSurface);
  render.Texture_Flush(slot, true);
  return true;
}

void Frame_BeforeGui() {
  Replay_PlayFrame();
  Script_BeforeGui();
  if (ReplayMode == 1) {
    Replay_Capture();
    Replay_WriteBlock(false);
  }
}

void Frame_AfterGui() {
  // The save writer sets 3 as its last action: its thread is done. A save of the save list is
  // counted now, with the save screen long closed: leaving for the menu keeps the restart copy.
  if (SaveGame_State.load() == 3) SaveLoad_Poll();
  // The state is read again because the poll runs in between; only a state still at 3 is reset
  // here.
  if (SaveGame_State.load() == 3) {
    // Joining a thread that is not joinable throws, hence the test. The thread has already set its
    // last state, so the wait is short.
    if (SaveGame_Thread.joinable()) SaveGame_Thread.join();
    SaveGame_State = 0;
  }
  T3D_Render* render = GUI_Processor != nullptr ? GUI_Processor->Render : nullptr;
  ApplyCursor(render);
  if (MusicEnabled) {
    // The random pick is made only once the clock reaches NextMusicChange; with music disabled,
    // Sound_Update is skipped as well.
    if (GUI_Clock(false) >= NextMusicChange) Music_PlayRandom(0, 0);
    Sound_Update();
  }
  // Acts on the key's release, and only with a renderer to read from.
  if (GUI_Keys[VK_F11].Released && render != nullptr) TakeScreenshot(*render);
  Script_AfterGui();
}
