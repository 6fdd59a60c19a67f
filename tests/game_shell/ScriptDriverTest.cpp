// The scripted input driver: script lines, a whole scripted run through the game's frame hooks
// (waits, clicks by name and by label text, keys, wheel, typed text, a window no screen opens,
// the printed windows and their pictures), and the failures that end a run with exit code 1.
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/PngWrite.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_shell/ReplayTestHarness.h"

namespace {

// A file that cannot be opened reads as an empty string, which DecodePng then refuses as too
// short, so a missing picture fails the test there.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// PNG stores numbers with the high byte first: 00 00 01 40 is 320. Each char goes through uint8_t
// first, since a signed char of 0x80 or more would otherwise spread its sign over the upper bits.
// The caller must make sure four bytes are there.
uint32_t Big32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// Decodes what Png_Encode writes (8-bit RGB, one IDAT, no filters), checking each chunk's CRC.
bool DecodePng(const std::string& file, int32_t& w, int32_t& h, std::vector<uint8_t>& rgb) {
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string idat;
  // A chunk is 4 bytes of length, 4 of type, n of data and 4 of CRC, hence the 12 here and in the
  // step at the end. The walk stops when less than an empty chunk is left.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t n = Big32(file, at);
    if (at + 12 + n > file.size()) return false;
    const std::string type = file.substr(at + 4, 4), data = file.substr(at + 8, n);
    const std::string body = file.substr(at + 4, 4 + n);
    // The CRC covers the type and the data but not the length, so body starts at the type. The
    // stored value follows the data, at + 8 + n.
    if (crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())) != Big32(file, at + 8 + n))
      return false;
    if (type == "IHDR") w = int32_t(Big32(data, 0)), h = int32_t(Big32(data, 4));
    // Bit depth 8 and colour type 2 mean three bytes a pixel without alpha; the row arithmetic
    // below holds for no other format.
    if (type == "IHDR" && (data[8] != 8 || data[9] != 2)) return false;
    if (type == "IDAT") idat += data;
    at += 12 + n;
  }
  // Each row has one filter byte before its pixels. For 320 by 240 that is 320 * 240 * 3 + 240 =
  // 230640 bytes.
  std::vector<uint8_t> raw(size_t(w) * size_t(h) * 3 + size_t(h));
  uLongf size = uLongf(raw.size());
  // size goes in as the room available and comes back as the bytes written. A stream that is too
  // long fails in uncompress, and one that is too short fails the comparison after it.
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) !=
          Z_OK ||
      size != raw.size())
    return false;
  rgb.clear();
  // A row takes w * 3 + 1 bytes. The leading filter byte is dropped and no filter is undone, so
  // the pixels are right only for rows written with filter 0.
  for (int32_t y = 0; y < h; ++y)
    rgb.insert(rgb.end(), raw.begin() + y * (w * 3 + 1) + 1, raw.begin() + (y + 1) * (w * 3 + 1));
  return true;
}

}  // namespace

TEST(ScriptParseTest, ReadsEveryActionAndSkipsComments) {
  std::vector<TScriptAction> actions;
  std::string error;
  ASSERT_TRUE(
      Script_Parse("# a comment\n\nwait Main_Window\nwait Map_Window 30\r\nclick  New game \n"
                   "key space\nkey 122 down\nkey F11 up\nwheel -2\ntype Hello there\nshow Credits_Window\n"
                   "close\nkeyuntil space Map_Window\n",
                   actions, error))
      << error;
  // The comment and the blank line yield no action. The input also holds a CRLF ending, doubled
  // spaces and a trailing space, none of which may end up in a text.
  ASSERT_EQ(actions.size(), 11u);
  EXPECT_EQ(actions[0].Kind, TScriptAction::Wait);
  EXPECT_EQ(actions[0].Text, "Main_Window");
  EXPECT_EQ(actions[0].Number, Script_DefaultWaitFrames);
  EXPECT_EQ(actions[0].Line, 3);
  EXPECT_EQ(actions[1].Number, 30);
  EXPECT_EQ(actions[2].Kind, TScriptAction::Click);
  EXPECT_EQ(actions[2].Text, "New game");
  EXPECT_EQ(actions[3].Number, VK_SPACE);
  // KeyMode is 0 for a full press, 1 for down only and 2 for up only.
  EXPECT_EQ(actions[3].KeyMode, 0);
  EXPECT_EQ(actions[4].Number, 122);
  EXPECT_EQ(actions[4].KeyMode, 1);
  EXPECT_EQ(actions[5].Number, VK_F1 + 10);
  EXPECT_EQ(actions[5].KeyMode, 2);
  EXPECT_EQ(actions[6].Number, -2);
  EXPECT_EQ(actions[7].Text, "Hello there");
  EXPECT_EQ(actions[8].Kind, TScriptAction::Show);
  EXPECT_EQ(actions[9].Kind, TScriptAction::Close);
  EXPECT_EQ(actions[10].Kind, TScriptAction::KeyUntil);
  EXPECT_EQ(actions[10].Number, VK_SPACE);
  EXPECT_EQ(actions[10].Text, "Map_Window");
}

TEST(ScriptParseTest, NamesTheFirstBadLine) {
  // Parsing stops at the first bad line and counts from 1, comments included. A frame limit must
  // be above 0 with or without a window name, and key codes end at 255, so 256 is unknown.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump high", "line 1: unknown action \"jump\""},
      {"wait", "line 1: wait needs a window name"},
      {"# x\nwait Main_Window 0", "line 2: bad frame limit"},
      {"wait Main_Window soon", "line 1: bad frame limit"},
      {"key nokey", "line 1: unknown key"},
      {"wait 0", "line 1: bad frame limit"},
      {"key 256", "line 1: unknown key"},
      {"key a sideways", "line 1: key takes down or up"},
      {"wheel lots", "line 1: wheel needs a whole number"},
      {"click", "line 1: click needs an argument"},
      {"close\ntype", "line 2: type needs an argument"},
      {"keyuntil space", "line 1: keyuntil needs a window name"},
      {"keyuntil nokey Map_Window", "line 1: unknown key"},
      {"drag ItemCell0", "line 1: drag needs two objects"},
      {"rightdrag 10", "line 1: rightdrag needs two whole numbers"},
      {"report", "line 1: report needs a name"},
      {"watch", "line 1: watch needs a name"},
      {"waituntil battle", "line 1: waituntil needs a report and a word"},
      {"waituntil battle settled soon", "line 1: bad frame limit"},
      {"shotwhen battle walking=1", "line 1: shotwhen needs a report, a word and a label"},
      {"shotwhen battle effect=off plain before spell", "line 1: shotwhen takes \"after <label>\""},
  };
  for (const auto& c : cases) {
    std::vector<TScriptAction> actions;
    std::string error;
    EXPECT_FALSE(Script_Parse(c.text, actions, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ScriptParseTest, ADragNamesWhatItTakesAndWhereItLetsGo) {
  std::vector<TScriptAction> actions;
  std::string error;
  ASSERT_TRUE(Script_Parse("drag  ItemCell0   ArmyPersIcon2 \n", actions, error)) << error;
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].Kind, TScriptAction::Drag);
  // Text holds the object taken and To the one it is dropped on; the run of spaces between them
  // belongs to neither.
  EXPECT_EQ(actions[0].Text, "ItemCell0");
  EXPECT_EQ(actions[0].To, "ArmyPersIcon2");
}

TEST(ScriptParseTest, ReportsWatchesAndShotsOnAReportsWord) {
  std::vector<TScriptAction> actions;
  std::string error;
  ASSERT_TRUE(
      Script_Parse("rightdrag 90 -40\nreport battle\nwatch battle\nunwatch battle\n"
                   "waituntil battle settled 300\nshotwhen battle effect=on spell\n"
                   "shotwhen battle effect=off plain after spell\n",
                   actions, error))
      << error;
  ASSERT_EQ(actions.size(), 7u);
  EXPECT_EQ(actions[0].Kind, TScriptAction::RightDrag);
  EXPECT_EQ(actions[0].DX, 90);
  EXPECT_EQ(actions[0].DY, -40);
  EXPECT_EQ(actions[1].Kind, TScriptAction::Report);
  EXPECT_EQ(actions[2].Kind, TScriptAction::Watch);
  EXPECT_EQ(actions[3].Kind, TScriptAction::Unwatch);
  EXPECT_EQ(actions[3].Text, "battle");
  EXPECT_EQ(actions[4].Kind, TScriptAction::WaitUntil);
  // To holds the awaited word and Number the frame limit, the same field that a plain wait uses.
  EXPECT_EQ(actions[4].To, "settled");
  EXPECT_EQ(actions[4].Number, 300);
  EXPECT_EQ(actions[5].Kind, TScriptAction::ShotWhen);
  EXPECT_EQ(actions[5].Label, "spell");
  // The "after <label>" part is optional. Left out, After stays empty; given, it names another
  // shot's label, here "spell" for the shot "plain".
  EXPECT_TRUE(actions[5].After.empty());
  EXPECT_EQ(actions[6].Label, "plain");
  EXPECT_EQ(actions[6].After, "spell");
}

TEST(ScriptParseTest, KeyNames) {
  EXPECT_EQ(Script_VirtualKey("A"), VK_A);
  EXPECT_EQ(Script_VirtualKey("z"), VK_A + 25);
  // A single digit names the key on the keyboard, while a longer number is a raw key code: "7" is
  // VK_0 + 7, but "13" below is code 13. Names ignore case, the function keys end at F24, and -1
  // means unknown.
  EXPECT_EQ(Script_VirtualKey("7"), VK_0 + 7);
  EXPECT_EQ(Script_VirtualKey("Escape"), VK_ESCAPE);
  EXPECT_EQ(Script_VirtualKey("enter"), VK_RETURN);
  EXPECT_EQ(Script_VirtualKey("f1"), VK_F1);
  EXPECT_EQ(Script_VirtualKey("F24"), VK_F1 + 23);
  EXPECT_EQ(Script_VirtualKey("f25"), -1);
  EXPECT_EQ(Script_VirtualKey("13"), 13);
  EXPECT_EQ(Script_VirtualKey("-1"), -1);
}

TEST(ScriptParseTest, FramesGoBesideTheProgramFolder) {
  const std::string kept = Engine_ProgramFolder;
  // The folder ends in a backslash although the rest uses slashes. The ending must be cut before
  // the last part is taken off, or the frames would land inside bin instead of beside it.
  Engine_ProgramFolder = "/tmp/tv/build/bin\\";
  EXPECT_EQ(Script_DefaultFramesDir(), "/tmp/tv/build/test-frames");
  Engine_ProgramFolder = kept;
}

class ScriptRunTest : public ShellFrameTest {
 protected:
  // Alpha (red) has the button "b_Next", which opens Beta (green); Beta's label "Continue" counts
  // its clicks; Gamma (blue) is opened by no window.
  void BuildWindows() {
    Alpha = MakeWindow("Alpha_Window", 0xC00000);
    Beta = MakeWindow("Beta_Window", 0x00C000);
    Gamma = MakeWindow("Gamma_Window", 0x0000C0);
    auto* next = AddWidget<TGUI_Button>(*Alpha, "b_Next", 100, 100, 80, 40);
    // Alpha is hidden before Beta is shown, so the two are not visible together during the change.
    next->OnLeftUp = [this](TGUI_Object*) {
      Alpha->SetState(GUI_WND_HIDE);
      Beta->SetState(GUI_WND_SHOW);
    };
    AddWidget<TGUI_Button>(*Beta, "b_Other", 10, 10, 20, 20);
    // The label has no name, so "click Continue" can find it only by its text.
    auto* label = AddWidget<TGUI_Label>(*Beta, "", 200, 150, 60, 30);
    label->SetText(u"Continue");
    label->OnLeftUp = [this](TGUI_Object*) { ++ContinueClicks; };
    // This hook lets "show" reach a window by name. It knows only Gamma, so a script asking for
    // Delta_Window gets a null and fails.
    Script_FindWindow = [this](std::string_view name) -> TGUI_Window* {
      return name == "Gamma_Window" ? Gamma : nullptr;
    };
  }

  // Runs the script through the command line as the game does.
  void RunScript(const char* script, int32_t maxFrames = 300,
                 const std::function<void(int32_t)>& after = nullptr,
                 const std::function<void(int32_t)>& before = nullptr) {
    // A null script writes no file, which gives the case of a script that cannot be read. The
    // temporary stream closes at the end of the statement, so the text is on disk before
    // Replay_Init.
    if (script != nullptr) std::ofstream(Path("test.script")) << script;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The value after --test becomes the start of the picture names, as in
    // run-01-Alpha_Window.png. The options must be handled before the first frame, since the frame
    // hooks act on them.
    Replay_Init({"--frames", Path("frames"), "--script", Path("test.script"), "--test", "run"});
    // RunFrames takes the before callback first, while RunScript takes after first; the swap here
    // is intended.
    RunFrames(Alpha, maxFrames, before, after);
    // Both captures end here, which lets a test start a new stderr capture for Script_Finish;
    // gtest allows one at a time for each stream.
    Out = testing::internal::GetCapturedStdout();
    Err = testing::internal::GetCapturedStderr();
  }

  TGUI_GraphicWindow *Alpha = nullptr, *Beta = nullptr, *Gamma = nullptr;
  int32_t ContinueClicks = 0;
  std::string Out, Err;
};

TEST_F(ScriptRunTest, PlaysTheScriptAndWritesEachWindow) {
  BuildWindows();
  Script_StateHash = [] { return uint64_t(4242); };
  bool sawA = false, sawTyped = false;
  int32_t wheel = 0;
  std::vector<uint32_t> clock;
  uint32_t seed = 0;
  RunScript(
      "wait Alpha_Window\nclick b_next\nwait Beta_Window 20\nclick Continue\nshow Gamma_Window\n"
      "wait Gamma_Window 5\nkey a down\nkey a up\ntype hi\nwheel 2\n",
      300,
      [&](int32_t frame) {
        // Keys and typed text last only for some frames, so the flags remember a single sighting.
        sawA |= GUI_Keys[VK_A].Held != 0;
        sawTyped |= GUI_TypedText == u"hi";
        // The wheel is summed over all frames, so the total is two notches however they are
        // spread.
        wheel += GUI_MouseWheel;
        Randomize_TSC();
        seed = RandomSeed;
      },
      [&](int32_t frame) {
        if (frame <= 3) clock.push_back(TimeSource(true));
      });
  EXPECT_EQ(Script_ExitCode(), 0) << Err;
  // Each window is printed once, in the order it comes on top, with the number from
  // Script_StateHash behind it.
  EXPECT_EQ(Out, "window Alpha_Window 4242\nwindow Beta_Window 4242\nwindow Gamma_Window 4242\n");
  EXPECT_EQ(ContinueClicks, 1);
  EXPECT_TRUE(sawA);
  EXPECT_TRUE(sawTyped);
  EXPECT_EQ(wheel, 2 * WHEEL_DELTA);
  EXPECT_EQ(clock, (std::vector<uint32_t>{1000, 1025, 1050}));  // 25 ms a frame, whatever the wall clock
  EXPECT_EQ(seed, 12345u);                                      // the fixed seed
  EXPECT_LT(Frames, 300) << "the run ends after its last line";

  // Each window's first drawn frame, in its own colour.
  const struct {
    const char* file;
    uint8_t r, g, b;
  } shots[] = {{"run-01-Alpha_Window.png", 0xC0, 0, 0},
               {"run-02-Beta_Window.png", 0, 0xC0, 0},
               {"run-03-Gamma_Window.png", 0, 0, 0xC0}};
  for (const auto& s : shots) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodePng(ReadFile(Folder / "frames" / s.file), w, h, rgb)) << s.file;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // The window fills the whole buffer, so one pixel is enough. The centre lies at (120 * 320 +
    // 160) * 3 = 115680.
    const size_t centre = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 3;
    EXPECT_EQ(rgb[centre], s.r) << s.file;
    EXPECT_EQ(rgb[centre + 1], s.g) << s.file;
    EXPECT_EQ(rgb[centre + 2], s.b) << s.file;
  }
}

// A window that comes on top while the loader holds the device's creations (a loading screen) is
// written once they are made again, even after many quick frames: here 260.
TEST_F(ScriptRunTest, AWindowsPictureWaitsForTheLoaderBeyondTwoHundredFrames) {
  BuildWindows();
  // The wait of 300 keeps the script running past frame 260, where the loader ends, and the limit
  // of 400 leaves room for it to finish.
  RunScript("wait Alpha_Window\nwait 300\n", 400, nullptr, [&](int32_t frame) {
    if (frame == 1) Render->Deferred_Begin();
    if (frame == 260) Render->Deferred_End();
  });
  EXPECT_EQ(Script_ExitCode(), 0) << Err;
  EXPECT_EQ(Err.find("no picture"), std::string::npos) << Err;
  EXPECT_TRUE(std::filesystem::exists(Folder / "frames" / "run-01-Alpha_Window.png")) << Err;
}

// A pressed key is held in one frame and let go in a later one, as the screens' shortcuts need;
// the next line waits until the release was seen; "wait 10" lets ten frames pass.
TEST_F(ScriptRunTest, APressedKeyIsHeldForAFrameBeforeItIsLetGo) {
  BuildWindows();
  int32_t heldAt = -1, releasedAt = -1, escapeAt = -1;
  RunScript("wait Alpha_Window\nkey b\nwait 10\nkey escape down\n", 300, [&](int32_t frame) {
    // Only the first sighting is stored; without the test for a negative value a key held over
    // several frames would move the mark.
    if (GUI_Keys[VK_A + 1].Held != 0 && heldAt < 0) heldAt = frame;
    if (GUI_Keys[VK_A + 1].Released != 0 && releasedAt < 0) releasedAt = frame;
    if (GUI_Keys[VK_ESCAPE].Held != 0 && escapeAt < 0) escapeAt = frame;
  });
  EXPECT_EQ(Script_ExitCode(), 0) << Err;
  ASSERT_GE(heldAt, 0);
  EXPECT_GT(releasedAt, heldAt);
  // The ten frames start after the release of b has been seen, not at the press, so escape is
  // measured from releasedAt.
  EXPECT_GE(escapeAt, releasedAt + 10);
}

struct TFailureCase {
  // The name becomes the end of the test's name, so it must be unique and hold only letters,
  // digits or underscores. A null script means no file is written, and error needs to be only part
  // of the output.
  const char* name;
  const char* script;
  const char* error;
};

class ScriptFailureTest : public ScriptRunTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(ScriptFailureTest, EndsTheRunWithExitCodeOne) {
  BuildWindows();
  RunScript(GetParam().script, 100);
  EXPECT_EQ(Script_ExitCode(), 1);
  EXPECT_NE(Err.find(GetParam().error), std::string::npos) << Err;
  // The longest case waits 5 frames. A count near the limit of 100 would mean that RunFrames, not
  // the driver, had closed the run.
  EXPECT_LT(Frames, 20) << "the run is closed at once";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFailureTest,
    ::testing::Values(TFailureCase{"WaitTimesOut", "wait Beta_Window 5\n",
                                   "line 1: wait Beta_Window timed out after 5 frames"},
                      TFailureCase{"NoSuchObject", "click Nothing here\n",
                                   "line 1: no object \"Nothing here\" in the top window"},
                      TFailureCase{"NoSuchWindow", "show Delta_Window\n", "line 1: no window Delta_Window"},
                      TFailureCase{"BadLine", "wait Alpha_Window\nfly\n", "line 2: unknown action \"fly\""},
                      TFailureCase{"NoScript", nullptr, "cannot read the script"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

// A plain "key" line is a press a screen sees held in one frame and released in a later one, as
// an edit line's Enter and a screen's released keys both need.
TEST_F(ScriptRunTest, APlainKeyIsSeenHeldThenReleased) {
  BuildWindows();
  int32_t heldAt = -1, releasedAt = -1;
  RunScript("wait Alpha_Window\nkey enter\nkey f3\n", 300, [&](int32_t frame) {
    if (GUI_Keys[VK_RETURN].Held && heldAt < 0) heldAt = frame;
    if (GUI_Keys[VK_RETURN].Released && releasedAt < 0) releasedAt = frame;
  });
  EXPECT_EQ(Script_ExitCode(), 0) << Err;
  ASSERT_GE(heldAt, 0);
  EXPECT_GT(releasedAt, heldAt);
}

TEST_F(ScriptRunTest, EngineErrorsFailTheRun) {
  BuildWindows();
  RunScript("wait Alpha_Window\nwait Beta_Window 50\n", 100, [](int32_t frame) {
    // The error comes while the script waits up to 50 frames for Beta. Ending before frame 10
    // shows that the error closed the run and not the timeout.
    if (frame == 3) Engine_AppendError("Texture_Load", "Missing.dds", "FILE NOT FOUND");
  });
  EXPECT_EQ(Script_ExitCode(), 1);
  EXPECT_NE(Err.find("Texture_Load(Missing.dds) -> FILE NOT FOUND!"), std::string::npos) << Err;
  EXPECT_LT(Frames, 10);
}

TEST_F(ScriptRunTest, TheExitCodeTakesALastLookAtTheEnd) {
  BuildWindows();
  RunScript("wait Alpha_Window\n", 100);
  testing::internal::CaptureStderr();
  // The first call finds nothing wrong; the second must look at the engine's errors again instead
  // of repeating that answer.
  EXPECT_EQ(Script_Finish(), 0);
  Engine_AppendError("Sound_Update", "Music", "STREAM LOST");  // during the last frames
  EXPECT_EQ(Script_Finish(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Sound_Update(Music) -> STREAM LOST!"),
            std::string::npos);
}

// "layout <window>" checks that window as it comes on top while the script goes on; a window that
// never comes on top fails the run at its end.
TEST_F(ScriptRunTest, ALayoutOfANamedWindowIsCheckedAsItComesOnTop) {
  BuildWindows();
  RunScript("wait Alpha_Window\nlayout Beta_Window\nlayout Gamma_Window\nclick b_next\nwait Beta_Window 20\nwait 3\n");
  // Checked (this harness has no virtual screen, so what it finds is beside the point).
  EXPECT_NE(Out.find("window Beta_Window 0\nlayout Beta_Window "), std::string::npos) << Out;
  EXPECT_EQ(Out.find("layout Gamma_Window"), std::string::npos) << Out;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Script_Finish(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 3: layout Gamma_Window: the window never came on top"),
            std::string::npos);
}

TEST_F(ScriptRunTest, AGameThatEndsWithLinesLeftFails) {
  BuildWindows();
  RunScript("wait Alpha_Window\nkey space\nwait Beta_Window 500\n", 5);  // the window closes at frame 5
  testing::internal::CaptureStderr();
  EXPECT_EQ(Script_Finish(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the game ended before line 3"), std::string::npos);
}
