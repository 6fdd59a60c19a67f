// The after-frame hook: the save writer's hand-over, the pointer sprite of CursorKind, and F11
// screenshots (one per release however long the key is held, named to the millisecond).
#include <fstream>

#include "game/Saves/SaveGame.h"
#include "game/Shell/ShellGlobals.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/WindowCursor.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_shell/ReplayTestHarness.h"

namespace {

constexpr int32_t kF11 = VK_F1 + 10;

std::vector<std::filesystem::path> Screenshots(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".tga") found.push_back(entry.path());
  return found;
}

}  // namespace

TEST(FrameHooksSaveTest, AFinishedSaveWriterIsJoinedAndTheStateCleared) {
  std::atomic<bool> release{false};
  SaveGame_Thread = std::thread([&release] {
    while (!release) std::this_thread::yield();
  });
  SaveGame_State = 1;
  Frame_AfterGui();  // still writing: left alone
  EXPECT_EQ(SaveGame_State.load(), 1);
  EXPECT_TRUE(SaveGame_Thread.joinable());
  release = true;
  SaveGame_State = 3;  // the writer's last action
  Frame_AfterGui();
  EXPECT_EQ(SaveGame_State.load(), 0);
  EXPECT_FALSE(SaveGame_Thread.joinable());
}

TEST(FrameHooksNameTest, ScreenshotNamesCarryFourMillisecondDigits) {
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 3, t.tm_min = 4, t.tm_sec = 5;
  EXPECT_EQ(Screenshot_FileName(t, 7), "Thornvale_ScreenShot_2026-01-02-0304050007.tga");
  EXPECT_NE(Screenshot_FileName(t, 7), Screenshot_FileName(t, 912)) << "two shots in one second";
}

class FrameHooksTest : public ShellFrameTest {
 protected:
  void TearDown() override {
    Screenshot_Folder.clear();
    CursorKind = 0;
    CursorSprites.fill(-1);
    SystemCursors = false;
    ShellFrameTest::TearDown();
  }
};

TEST_F(FrameHooksTest, HoldingF11TakesOneShotOnRelease) {
  Screenshot_Folder = Path("");
  TGUI_Window* window = MakeWindow("Shot_Window", 0x20A040);
  std::vector<size_t> counts;
  RunFrames(window, 14, nullptr, [&](int32_t frame) {
    counts.push_back(Screenshots(Folder).size());
    if (frame == 2) Window_InjectKey(kF11, true);
    if (frame == 9) Window_InjectKey(kF11, false);
  });
  // Held from frame 3 to 9, released in frame 10: the shot is taken then and only then.
  EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
  const auto shots = Screenshots(Folder);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].filename().string().rfind("Thornvale_ScreenShot_", 0), 0u);
  std::ifstream in(shots[0], std::ios::binary);
  const std::string tga((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(tga.size(), 18u + size_t(kWidth) * kHeight * 3);
  EXPECT_EQ(tga.substr(18, 3), "\x40\xA0\x20") << "the window's last presented frame, B G R";
}

TEST_F(FrameHooksTest, ThePointerSpriteFollowsCursorKind) {
  CursorSprites[3] = 17, CursorSprites[5] = 19;
  TGUI_Window* window = MakeWindow("Cursor_Window", 0);
  std::vector<int32_t> sprites;
  RunFrames(window, 4, nullptr, [&](int32_t frame) {
    sprites.push_back(Render->Cursor.Sprite);
    CursorKind = frame == 1 ? 3 : frame == 2 ? 5 : 0;
    if (frame == 3) SystemCursors = true, Render->Cursor.Sprite = 99;  // the system pointer: left alone
  });
  // Each frame applies the kind the previous frame left.
  EXPECT_EQ(sprites, (std::vector<int32_t>{-1, 17, 19, 99}));
}

TEST_F(FrameHooksTest, TheSystemPointerTakesTheShapeOfCursorKind) {
  // The offscreen video driver makes no cursors: two handles stand for the kinds' cursors, and
  // the window remembers which one it was given.
  const intptr_t arrow = 0x1001, sword = 0x1002;
  const auto saved = SystemCursorHandles;
  SystemCursorHandles.fill(0);
  SystemCursorHandles[1] = arrow, SystemCursorHandles[3] = sword;
  SystemCursors = true;
  Window_SetCursor(arrow);
  TGUI_Window* window = MakeWindow("SystemCursor_Window", 0);
  std::vector<intptr_t> pointers;
  // Kinds 3, 1, 0 (left as it is), 3, then 6, whose picture could not be made (left as it is).
  RunFrames(window, 6, nullptr, [&](int32_t frame) {
    pointers.push_back(Window_GetCursor());
    const uint8_t kinds[] = {3, 1, 0, 3, 6, 6};
    CursorKind = kinds[frame - 1];
  });
  SystemCursorHandles = saved;
  EXPECT_EQ(pointers, (std::vector<intptr_t>{arrow, sword, arrow, arrow, sword, sword}));
  EXPECT_EQ(Render->Cursor.Sprite, -1) << "no sprite cursor beside the system one";
}

