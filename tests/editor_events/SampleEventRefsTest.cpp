// Every scenario the sample maker wrote, as the event editor sees it: no event is marked faulty,
// and every row naming an event variable names one of the scenario's, counted from 0 as the
// editor's list and the game count them (variable k is the k + 1st name).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/Edit_Events/EventMarks.h"
#include "editor/RavOzav/StoryRowRefs.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioReader.h"
#include "platform/System/CodePage.h"

namespace {

namespace fs = std::filesystem;

// The scenarios in the program folder, where the build has the maker write them all.
std::vector<fs::path> MadeScenarios() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(TV_PROGRAM_DIR) / "Scenarios"))
    if (entry.is_regular_file() && entry.path().extension() == ".Zvl") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Title(const TMapScenario& map, int32_t e) {
  return size_t(e) < map.StoryEventTexts.size() ? Wide_ToUtf8(map.StoryEventTexts[size_t(e)].Title)
                                                : std::string();
}

TEST(SampleEventRefs, EveryEventOfEveryMadeScenarioNamesWhatTheScenarioHas) {
  TGameData data;
  GameData_Init(data, NativeToEnginePath(TV_PROGRAM_DIR) + "\\");
  ASSERT_TRUE(Language_Switch(data, langEng));
  auto rules = std::make_unique<TRulesTables>();
  Engine_ClearErrorText();
  Load_Bonuses(*rules, data, false);
  Load_Spells(*rules, data, false);
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  ASSERT_GT(rules->UnitCount, 0);

  const std::vector<fs::path> files = MadeScenarios();
  std::vector<std::string> names;
  for (const fs::path& file : files) names.push_back(file.stem().string());
  for (const char* made : {"Sample", "CampaignA", "CampaignB", "Bench"})
    EXPECT_NE(std::find(names.begin(), names.end(), made), names.end()) << made;

  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    auto map = std::make_unique<TMapState>();
    TScenarioReadContext context;
    context.Data = &data;
    context.Rules = rules.get();
    ASSERT_TRUE(Map_ReadScenario(*map, NativeToEnginePath(file.string()), context)) << Engine_ErrorText();
    const int32_t variables = map->EventVariableCount;
    // A story without variables may keep no name table at all.
    if (variables > 0) ASSERT_GE(int32_t(map->EventVariableNames.size()), variables + 1);
    const TRefCounts counts = RefCounts(*map, variables, rules->ItemCount, rules->UnitCount);
    ASSERT_GT(map->StoryEventCount, 0);
    for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
      SCOPED_TRACE("event " + std::to_string(e) + " " + Title(*map, e));
      EXPECT_FALSE(Event_Faulty(*map, e, counts));
      auto variable = [&](int32_t v) {
        EXPECT_TRUE(v >= 0 && v < variables) << "variable " << v << " of " << variables;
        if (v >= 0 && v < variables) {
          EXPECT_FALSE(map->EventVariableNames[size_t(v) + 1].empty()) << "variable " << v;
        }
      };
      TStoryEventRows rows = map->StoryEventRows[size_t(e)];
      VisitEventRows(rows, [&](TStoryRefKind kind, int32_t& value) {
        if (kind == TStoryRefKind::Variable) variable(value);
      });
      const TStoryEventStart& start = map->StoryEvents[size_t(e)];
      if (start.ChoiceMode == 4) {
        int32_t chosenBy = 0;
        std::memcpy(&chosenBy, start.Carried40, sizeof chosenBy);
        variable(chosenBy);
      }
    }
  }
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

}  // namespace
