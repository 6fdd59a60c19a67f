// Every event of Sample's story played through the game's screens by script: the silent commission
// and the villages' slingers run in the chain by themselves, the Barrow King follows the marsh
// lights by himself (in a second game, as his battle ends its run whatever its outcome), the rest
// are started from the console's "eventrun". Pages are stepped with Space and pictured; a second
// answer is chosen in the choice list with the mouse (or Escape says No), each answer of a choice
// taken over from the quick save made before it; battles are resolved by F3. Each run's decision
// log is replayed on the model alone: after every answer the model's state hash is the game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/SanitizedBuild.h"
#include "tests/game/DecisionReplay.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace game_events {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace story::sample;

constexpr char kTest[] = "Story_Sample";

// How an event is answered on screen.
enum class TAnswer { First, Clicked, No };

// The event's window awaited, each of its pages pictured and stepped with Space, the answer given
// on the last one, its answer text pictured, and Space until the window named is on top.
std::string Play(int32_t e, int32_t pages, TAnswer answer, const std::string& until = "Map_Window") {
  const std::string name = "e" + std::to_string(e) + (answer == TAnswer::First ? "a0" : "a1");
  std::string lines = "wait Event_Window 200\nwait 3\n";
  for (int32_t p = 1; p <= pages; ++p) {
    lines += "shot " + name + "-page" + std::to_string(p) + "\n";
    if (p < pages) lines += "key space\nwait 3\n";
  }
  if (answer == TAnswer::Clicked)
    // Pressed at the list's middle, between its two rows, the pointer moves down into the second
    // (the highlight follows a held button) and away onto Next before it is let go.
    lines += "drag l_Choices b_Close\nwait 3\nshot " + name + "-chosen\nclick b_Close\n";
  else
    lines += answer == TAnswer::No ? "key escape\n" : "key space\n";
  return lines + "wait 3\nshot " + name + "-answered\nkeyuntil space " + until + "\nwait 5\n";
}

std::string Run(int32_t e, int32_t pages, TAnswer answer = TAnswer::First,
                const std::string& until = "Map_Window") {
  return game_program::ConsoleLine("eventrun " + std::to_string(e)) + Play(e, pages, answer, until);
}

// F5 on the map. The press copies the tables; the writer packs and writes them beside the frames
// that follow, long done when F8 comes.
constexpr char kQuickSave[] = "key f5\nwait 3\n";
// F8: the last quick save loaded again.
constexpr char kQuickLoad[] = "key f8\nwait ScenarioLoading_Window 200\nwait Map_Window 3000\nwait 20\n";
// A battle the answer started, resolved by F3, its outcome pictured.
constexpr char kBattle[] =
    "wait Battle_Window 2000\nwait 3\nkey f3\nwait Victory_Window 2000\nwait 3\nshot outcome\n";
// The victory closed: back on the paused map its keys work again (F8 next).
constexpr char kBackToTheMap[] = "click b_Close\nwait Map_Window 200\nwait 5\n";

// Both answers of a choice from the same quick save: the second first, then the first, which the
// story goes on from.
std::string BothAnswers(int32_t e, int32_t pages, TAnswer second) {
  return std::string(kQuickSave) + Run(e, pages, second) + kQuickLoad + Run(e, pages);
}

// The new game as the shared path makes it, without the tutorial reminder (the options turn the
// tutorials off) and at difficulty 2, where the hero's army wins the Red Hand's battles.
std::string ToTheMap() {
  std::string path = game_program::kToTheSampleMap;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"wait TutorReminder_Window\nclick b_No\n", ""},
        std::pair<std::string, std::string>{"b_DL3", "b_DL2"}}) {
    const size_t at = path.find(from);
    if (at != std::string::npos) path.replace(at, from.size(), to);
  }
  return path;
}

// Every event but the marsh lights and the Barrow King, ending on the scenario's end.
std::string Script() {
  std::string script = ToTheMap() + "wait 20\n";
  script += BothAnswers(Smoke, 2, TAnswer::Clicked);
  script += Run(Tracks, 1);
  script += BothAnswers(FerrymansDaughter, 2, TAnswer::Clicked);
  script += BothAnswers(Harvest, 2, TAnswer::No);
  script += BothAnswers(Court, 3, TAnswer::Clicked);
  script += Run(GangBroken, 1);
  // The villages' slingers follow unseen once Trust is above 3.
  script += Run(SeedCorn, 2);
  script += Run(Letter, 1);
  script += Run(Bounty, 1);
  // The toll paid, Gerd comes back for more and attacks; then, from the quick save, steel drawn.
  script += kQuickSave + Run(Gerd, 3, TAnswer::Clicked) +
            Run(TollNotEnough, 3, TAnswer::First, "Battle_Window") + kBattle + kBackToTheMap + kQuickLoad +
            Run(Gerd, 3, TAnswer::First, "Battle_Window") + kBattle + kBackToTheMap;
  return script + Run(Dawn, 1, TAnswer::First, "ScenarioEnd_Window");
}

// A second game: the marsh lights, the Barrow King rising after them by himself, and his attack,
// whatever its outcome, which ends the run.
std::string BarrowsScript() {
  return ToTheMap() + "wait 20\n" + game_program::ConsoleLine("eventrun " + std::to_string(MarshLights)) +
         Play(MarshLights, 1, TAnswer::First, "Event_Window") + "key space\nwait 5\n" +
         Play(TheBarrowKing, 3, TAnswer::First, "Battle_Window") + kBattle;
}

// What a run's decision log says of the story, and the model's replay of it held to the game.
struct TStoryRun {
  std::set<std::pair<int64_t, int64_t>> Answers;  // event, answer
  std::set<int64_t> Started, Found;               // from the console; by the story's scan
  int32_t Loads = 0, Compared = 0;
};

TStoryRun ReplayRun(const std::string& decisionText) {
  TStoryRun run;
  std::vector<TDecisionLine> decisions;
  std::string error;
  EXPECT_TRUE(DecisionLog_Parse(decisionText, decisions, error)) << error;
  decision_replay::TReplay replay;
  for (const TDecisionLine& line : decisions) {
    if (line.Verb == "answer") run.Answers.insert({line.Int(0), line.Int(1)});
    if (line.Verb == "eventstart") run.Started.insert(line.Int(0));
    if (line.Verb == "scan" && line.Int(0) > 0) run.Found.insert(line.Int(0));
    run.Loads += line.Verb == "load";
    // The model alone, line by line: after each answer its hash is the game's.
    if (!replay.Run(std::vector<TDecisionLine>{line})) {
      ADD_FAILURE() << replay.Error;
      break;
    }
    if (line.Verb == "answer" && line.Words.size() >= 3) {
      EXPECT_EQ(replay.Hash(), line.Words[2])
          << "event " << line.Words[0] << " answer " << line.Words[1] << " at line " << line.Number;
      ++run.Compared;
    }
  }
  // And at each marker: the saves, the loads, the map ready.
  for (const decision_replay::TMark& mark : replay.Marks)
    EXPECT_EQ(mark.Replayed, mark.Logged) << mark.Verb << " at line " << mark.Line;
  return run;
}

class StoryProgram : public game_program::TProgramTest {
 protected:
  StoryProgram() : TProgramTest("tv_story_program") {}
};

TEST_F(StoryProgram, EverySampleEventPlaysThroughTheScreensAndAnswersAsTheModel) {
  // Every Sample event played through the screens: a quarter of an hour under the sanitizer.
  if (SanitizedBuild) GTEST_SKIP() << "too slow under the address sanitizer";
  game_program::WriteQuietRunOptions(user_);
  const fs::path frames = game_program::FramesFolder();
  for (const fs::path& file : game_program::Frames(frames, kTest)) fs::remove(file);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  // Runs a script under a test name with a decision log of its own; the log's text.
  const auto play = [&](const std::string& script, const std::string& test) {
    const fs::path scriptPath = folder_.Path() / (test + ".script"), log = folder_.Path() / (test + ".log");
    game_program::WriteText(scriptPath, script);
    TScopedEnv decisions{DecisionLog_Variable, log.c_str()};
    const int code =
        game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                          output_, errors_, 1700s);
    const std::string text = game_program::ReadText(log);
    game_program::WriteText(frames / (test + "-decisions.log"), text);
    EXPECT_EQ(code, 0) << Log();
    return text;
  };
  const TStoryRun story = ReplayRun(play(Script(), kTest));
  const std::string barrowsTest = std::string(kTest) + "_Barrows";
  const TStoryRun barrows = ReplayRun(play(BarrowsScript(), barrowsTest));

  for (int32_t e = Commission; e <= VillagesStand; ++e)
    if (e != MarshLights && e != TheBarrowKing) EXPECT_TRUE(story.Answers.count({e, 0})) << e;
  // Each choice's second answer was taken too, from the same quick save.
  for (int32_t e : {Smoke, FerrymansDaughter, Harvest, Court, Gerd})
    EXPECT_TRUE(story.Answers.count({e, 1})) << e;
  EXPECT_EQ(story.Loads, 5);
  // Unbidden: the commission at the start (in both games) and the slingers after the seed corn.
  for (int32_t e : {Commission, VillagesStand}) {
    EXPECT_TRUE(story.Found.count(e)) << e;
    EXPECT_FALSE(story.Started.count(e)) << e;
  }
  EXPECT_GE(story.Compared, 19);
  // The marsh lights' outcome is drawn; the Barrow King comes after them by himself.
  EXPECT_TRUE(barrows.Answers.count({MarshLights, 0}) || barrows.Answers.count({MarshLights, 1}));
  EXPECT_TRUE(barrows.Answers.count({TheBarrowKing, 0}));
  EXPECT_TRUE(barrows.Found.count(TheBarrowKing));
  EXPECT_FALSE(barrows.Started.count(TheBarrowKing));
  EXPECT_GE(barrows.Compared, 3);

  // A picture of every page, and the outcome screens of the battles and the scenario's end.
  EXPECT_GE(game_program::Frames(frames, kTest, "-page").size(), 35u);
  EXPECT_EQ(game_program::Frames(frames, kTest, "outcome").size(), 3u);
  EXPECT_FALSE(game_program::Frames(frames, kTest, "ScenarioEnd_Window").empty());
}

}  // namespace
}  // namespace game_events
