// The console's commands over a running game: what each one changes and writes, the answers to
// unknown commands, the help texts, and the refusal while no scenario can be reached.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "campaign/Experience.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "tests/game_shell/ConsoleTestFixture.h"

namespace {

class ConsoleCommands : public ConsoleFixture {
 protected:
  TGameArmy& Army(int32_t a) { return Session->State.ArmyTable[size_t(a)]; }
  std::vector<int32_t>& Variables() { return Session->Map.EventVariableValues; }
  bool ValuesAre(int32_t a, int32_t b, int32_t c) { return Variables() == std::vector<int32_t>{a, b, c}; }

  // Two story events with unique ids 41 and 42 and their titles.
  void AddEvents() {
    TMapState& map = Session->Map;
    map.StoryEventCount = 2;
    map.StoryEvents.assign(3, TStoryEventStart{});
    map.StoryEvents[1].UID = 41;
    map.StoryEvents[2].UID = 42;
    map.StoryEventTexts.assign(3, TStoryEventText{});
    map.StoryEventTexts[2].Title = u"The Mill";
  }
};

TEST_F(ConsoleCommands, EachCommandChangesTheGameAsTyped) {
  AddEvents();
  int32_t topBarRefreshes = 0;
  Console_UpdateTopBar = [&topBarRefreshes] { ++topBarRefreshes; };
  struct TCase {
    const char* Line;
    std::function<bool()> Holds;  // on the game after the line
    const char* LastRow;          // empty: not checked
  };
  const int32_t heroGold = Army(0).Gold, gold2 = Army(2).Gold;
  const std::vector<TCase> cases = {
      // Input is lower-cased; the army defaults to the player's.
      {"  ADDGOLD 500 ", [&] { return Army(0).Gold == heroGold + 500; }, "  Army[PLAYER_ARMY].Gold = "},
      {"addgold 7 2", [&] { return Army(2).Gold == gold2 + 7 && Army(0).Gold == heroGold + 500; }, ""},
      {"addgold -100000", [&] { return Army(0).Gold == 0; }, "  Army[PLAYER_ARMY].Gold = 0"},
      // An army outside the tables and an unreadable amount change nothing.
      {"addgold 50 999", [&] { return Army(0).Gold == 0; }, "console> addgold 50 999"},
      {"addgold lots", [&] { return Army(0).Gold == 0; }, ""},
      // Variable 2 is named "Bridge"; its value is kept at index 1, as the story's rows read it.
      {"varset 2 17", [&] { return ValuesAre(0, 17, 0); }, "Done."},
      {"varset 1 4", [&] { return ValuesAre(4, 17, 0); }, "Done."},
      {"varset 0 5", [&] { return ValuesAre(4, 17, 0); }, "Done."},
      {"varset 3 5", [&] { return ValuesAre(4, 17, 0); }, "Done."},
      {"setlevel 3", [&] { return Session->Context.Campaign_Difficulty == 3 && topBarRefreshes == 1; },
       "Done."},
      {"setlevel 5", [&] { return Session->Context.Campaign_Difficulty == 3 && topBarRefreshes == 1; },
       "Done."},
      {"eventrun 42", [] { return Event_Current == -2 && Event_CheckDue; }, "Done."},
      {"eventrun 77", [] { return Event_Current == -2; }, "console> eventrun 77"},
      {"expand", [] { return Console_OutputHeight == GuiHeight / 2; }, "Console expanded."},
      {"collapse", [] { return Console_OutputHeight == Console_CommandHeight; }, "Console collapsed."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    Console_Execute(c.Line);
    EXPECT_TRUE(c.Holds());
    if (*c.LastRow != '\0') {
      EXPECT_EQ(LastRow().rfind(c.LastRow, 0), 0u) << LastRow();
    }
  }
  EXPECT_TRUE(OutputHas("  EventsVar[2] \"Bridge\" = 17"));
  EXPECT_TRUE(OutputHas("  EventsVar[1] \"Gate\" = 4"));
  // Sums past the 32-bit range stop at its end instead of wrapping to nothing.
  Army(1).Gold = INT32_MAX - 10;
  Console_Execute("addgold 100 1");
  EXPECT_EQ(Army(1).Gold, INT32_MAX);
  int32_t levelChecks = 0;
  Session->Hooks.Unit_LevelUp = [&levelChecks](int32_t, int32_t, int32_t, std::vector<int32_t>&) {
    ++levelChecks;
  };
  Session->Units.Place(1, 1)->Experience = INT32_MAX - 10;
  Console_Execute("addexp 60 1 1");
  EXPECT_EQ(Session->Units.Place(1, 1)->Experience, INT32_MAX);
  // A huge amount stops at the first step that gains nothing, not after forty million steps.
  levelChecks = 0;
  Session->Units.Place(1, 1)->Experience = INT32_MAX - 70;
  Console_Execute("addexp 2000000000 1 1");
  EXPECT_EQ(Session->Units.Place(1, 1)->Experience, INT32_MAX);
  EXPECT_EQ(levelChecks, 3);
  EXPECT_TRUE(OutputHas("  DifficultLevel  = 3"));
  EXPECT_TRUE(OutputHas("  Events[2] \"The Mill\" activated"));
}

TEST_F(ConsoleCommands, ExperienceGoesInStepsOfFiftyWithALevelCheckAfterEach) {
  ASSERT_GE(Army(3).UnitCount, 2);
  // Each level check records the experience added since the last one; a level-up spends it.
  std::vector<std::pair<int32_t, int32_t>> steps;  // (place, experience added)
  int32_t last = Session->Units.Place(3, 2)->Experience;
  Session->Hooks.Unit_LevelUp = [this, &steps, &last](int32_t army, int32_t place, int32_t choice,
                                                      std::vector<int32_t>& removed) {
    EXPECT_EQ(army, 3);
    EXPECT_EQ(choice, -1);
    TUnit& unit = *Session->Units.Place(army, place);
    steps.emplace_back(place, unit.Experience - last);
    Unit_LevelUp(Session->Units, army, place, choice, removed);
    last = unit.Experience;
  };
  const int32_t level = Session->Units.Place(3, 2)->ExperienceLevel;
  Console_Execute("addexp 120 3 2");
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{2, 50}, {2, 50}, {2, 20}}));
  // The type's first threshold is 100: the level came between the second and the third step.
  EXPECT_EQ(Session->Units.Place(3, 2)->ExperienceLevel, level + 1);
  EXPECT_EQ(Session->Units.Place(3, 2)->Experience, 20);
  EXPECT_TRUE(OutputHas("  Army[Army].Pers[Soldier].Exp +120"));
  EXPECT_EQ(LastRow(), "Done.");

  // Without a slot every unit of the army gets it; nothing for an amount of 0 or a missing army.
  steps.clear();
  last = 0;
  Console_Execute("addexp 30 3");
  EXPECT_EQ(steps.size(), size_t(Army(3).UnitCount));
  steps.clear();
  Console_Execute("addexp 0 3 1");
  Console_Execute("addexp 30 200 1");
  EXPECT_TRUE(steps.empty());
}

TEST_F(ConsoleCommands, ListingCommandsWriteTheGame) {
  // Each name beside its own value: the values are kept from 0, the names from 1.
  Variables() = {6, 8, 0};
  Console_Execute("varscan");
  EXPECT_TRUE(OutputHas("  EventsVar[1] \"Gate\" = 6"));
  EXPECT_TRUE(OutputHas("  EventsVar[2] \"Bridge\" = 8"));
  Console_Output->Clear();
  // Bounds beyond the variables are cut to them.
  Console_Execute("varscan 2 99");
  EXPECT_FALSE(OutputHas("EventsVar[1]"));
  EXPECT_TRUE(OutputHas("EventsVar[2]"));
  // A name without a value (a short values table) is neither listed nor set.
  Console_Output->Clear();
  Variables() = {6};
  Console_Execute("varscan");
  Console_Execute("varset 2 3");
  EXPECT_TRUE(OutputHas("  EventsVar[1] \"Gate\" = 6"));
  EXPECT_FALSE(OutputHas("EventsVar[2]"));
  EXPECT_EQ(Variables(), std::vector<int32_t>{6});

  Session->Units.Place(0, 1)->HealthDebt = 3;
  Console_Execute("armyinfo 0");
  EXPECT_TRUE(OutputHas("PLAYER_ARMY"));
  EXPECT_TRUE(OutputHas("(3)"));
  Army(2).Alive = 0, Army(2).Defeated = 1, Army(2).Victor = 1;
  Console_Execute("armyinfo 2");
  EXPECT_TRUE(OutputHas("Army inactive, winner #1 Army"));

  Console_Execute("mapinfo");
  for (const char* row : {"  Name: Saved Valley", "  Size: 512x512", "  Armies: 0...4", "  Buildings: 1...2",
                          "  Event variables: 1...2"})
    EXPECT_TRUE(OutputHas(row)) << row;
  Console_Execute("info");
  EXPECT_TRUE(OutputHas("  Screen dimensions: 1500 x 1050"));
  EXPECT_TRUE(OutputHas("  USE_XML_PARSER"));
}

TEST_F(ConsoleCommands, UnknownCommandsHelpAndClear) {
  Console_Execute("fly me");
  const std::vector<std::string> rows = OutputRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 3], "console> fly me");
  EXPECT_EQ(rows[rows.size() - 2], "Unknown command: fly");
  EXPECT_EQ(rows.back(), "  Use ? or help for detailed information about console commands.");

  // "?" lists the registered commands, a new row before the 16th.
  Console_Execute("?");
  EXPECT_TRUE(OutputHas("Registered commands:"));
  EXPECT_TRUE(OutputHas("  clear  help  info  addgold"));
  EXPECT_EQ(LastRow(), "  eventapplyresult  varscan  varset  setlevel");

  // A command with arguments shows its help when they are missing or ask for it.
  const int32_t gold = Army(0).Gold;
  Console_Execute("addgold");
  Console_Execute("addgold ?");
  EXPECT_EQ(Army(0).Gold, gold);
  EXPECT_EQ(LastRow(), "  Syntax: addgold amount [army]");
  EXPECT_TRUE(OutputHas("  Description:" + Wide_ToNarrow(u" добавить золота")));

  // A name registered twice runs both handlers, with their own indexes.
  std::vector<int32_t> ran;
  Console_AddCommand(" Twice ", [&ran](const std::string& arguments, int32_t index) {
    EXPECT_EQ(arguments, "a b");
    ran.push_back(index);
  });
  Console_AddCommand("twice", [&ran](const std::string&, int32_t index) { ran.push_back(index); });
  Console_Execute("TWICE  A B ");
  const int32_t last = int32_t(Console_Commands.size()) - 1;
  EXPECT_EQ(ran, (std::vector<int32_t>{last - 1, last}));

  Console_Execute("clr");
  EXPECT_EQ(OutputRows(), (std::vector<std::string>{"Console cleared."}));
}

TEST_F(ConsoleCommands, GameCommandsAreRefusedWithoutARunningScenario) {
  const int32_t gold = Army(0).Gold;
  const std::string error = "Error:" + Wide_ToNarrow(u" нет доступа к активному игровому сценарию!");
  LoaderState = 3;
  Console_Execute("addgold 10");
  EXPECT_EQ(LastRow(), error);
  LoaderState = 4;
  // A loading or menu screen on the stack, even covered.
  TGUI_GraphicWindow* loading = Loading_Window;
  auto menu = std::make_unique<TGUI_GraphicWindow>(Render, "Loading_Window");
  Loading_Window = nullptr;
  Console_Execute("addgold 10");
  EXPECT_EQ(Army(0).Gold, gold + 10);
  Loading_Window = menu.get();
  menu->IsOpen = 1, menu->State = GUI_WND_COVERED;
  Console_Execute("varset 1 9");
  EXPECT_EQ(LastRow(), error);
  EXPECT_EQ(Variables()[0], 0);
  Loading_Window = loading;

  // No tables: nothing to act on.
  game_saves::TSaveWorld empty("console_empty");
  Console_UseSession(empty.Session.get());
  Console_Execute("armyinfo 0");
  EXPECT_EQ(LastRow(), error);
  // Commands that do not touch the game still run.
  Console_Execute("collapse");
  EXPECT_EQ(LastRow(), "Console collapsed.");
}

TEST_F(ConsoleCommands, HostileLinesAreRefusedOrBounded) {
  AddEvents();
  const int32_t gold = Army(0).Gold;
  const std::vector<int32_t> variables = Variables();
  std::string nulByte = "addgold 5";
  nulByte.insert(4, 1, '\0');
  const std::vector<std::string> lines = {std::string(100000, 'x'),
                                          std::string(5000, ' ') + "addgold",
                                          "addgold 99999999999999999999 0",
                                          "addgold 5 -2147483648",
                                          "addexp 50 0 -7",
                                          "addexp 50 0 2147483647",
                                          "armyinfo -1",
                                          "varscan -5 2147483647",
                                          "varscan 2147483647 -2147483648",
                                          "varset -1 5",
                                          "varset 2147483647 1",
                                          "eventrun -1",
                                          "eventapplyresult 2147483647",
                                          "setlevel -2147483648",
                                          "\xFF\xFE\x01 \x80",
                                          "help help help help",
                                          nulByte,
                                          ";;;;",
                                          "?"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    Console_Execute(line);
    EXPECT_EQ(Army(0).Gold, gold);
    EXPECT_EQ(Variables(), variables);
  }
}

}  // namespace
