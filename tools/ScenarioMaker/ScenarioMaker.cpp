// ScenarioMaker: writes the sample scenarios into the program folder's "Scenarios" folder, each
// with its language files in English and Russian, through the game's scenario writer.
//   ScenarioMaker --out build/bin --data data
#include "tools/ScenarioMaker/ScenarioMaker.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioWriter.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "tools/ScenarioMaker/BattleLayout.h"
#include "tools/ScenarioMaker/Prologue.h"
#include "tools/ScenarioMaker/Story.h"

namespace {

// Returns 2 so that main can hand it straight back as the exit code, which keeps a bad command
// line apart from the 1 that main returns when loading or writing fails.
int Usage() {
  std::fprintf(stderr, "usage: ScenarioMaker --out FOLDER --data FOLDER\n");
  return 2;
}

// Builds the list that main walks by index: each entry becomes one map, one set of texts and one
// output name. The vector is sized up front and filled by position, so another scenario needs a
// larger count as well as its own block. Fields that a block doesn't assign keep what
// TScenarioSpec starts with.
std::vector<TScenarioSpec> Specs() {
  const TBiText border = {u"The Thornvale Border", u"Тернистое порубежье"};
  std::vector<TScenarioSpec> specs(5);
  // A custom scenario: the user list.
  specs[0].File = "Sample", specs[0].Seed = 11, specs[0].Armies = 20, specs[0].Events = 16;
  specs[0].ListKind = 1;
  specs[0].Name = {u"Sample: The Border Road", u"Образец: Пограничная дорога"};
  specs[0].Description = {
      u"The Red Hand gang robs the road from Eastmarch to Greywall, and at night the dead stir "
      u"in the barrows beyond Thornby. Keep the road, win the villages and end both troubles.",
      u"Шайка Красной Руки грабит дорогу от Восточной Марки до Серостена, а по ночам за "
      u"Терновкой шевелятся мертвецы в курганах. Сберегите дорогу, завоюйте доверие деревень "
      u"и покончите с обеими бедами."};
  specs[0].Story = story::SampleStory;
  specs[1].File = "CampaignA", specs[1].Seed = 21, specs[1].Armies = 15, specs[1].Events = 16,
  specs[1].Campaign = 1;
  // Has to match the next part's File plus the ".Zvl" that main appends, so renaming specs[2]
  // means changing this too.
  specs[1].NextMap = "CampaignB.Zvl";
  specs[1].ListKind = 0;
  specs[1].Name = {u"The Thornvale Border, part one: The Salt Road",
                   u"Тернистое порубежье, часть первая: Соляной путь"};
  specs[1].Description = {
      u"The king's envoy has vanished on the Salt Road. Find him, and find out who pays the "
      u"smugglers.",
      u"На Соляном пути пропал королевский посланник. Найдите его и узнайте, кто платит "
      u"контрабандистам."};
  specs[1].CampaignName = border;
  specs[1].Story = story::CampaignAStory;
  specs[2].File = "CampaignB", specs[2].Seed = 22, specs[2].Armies = 15, specs[2].Events = 16,
  specs[2].Campaign = 2;
  specs[2].Name = {u"The Thornvale Border, part two: Beyond the River",
                   u"Тернистое порубежье, часть вторая: За рекой"};
  specs[2].Description = {
      u"Count Malric of Blackwater arms his men with smuggled salt money. Cross the river and "
      u"bring him to the king's justice.",
      u"Граф Малрик Черноводский вооружает своих людей на деньги контрабандистов. "
      u"Переправьтесь через реку и предайте его королевскому суду."};
  specs[2].CampaignName = border;
  specs[2].ListKind = 0;
  specs[2].Story = story::CampaignBStory;
  specs[3].File = "Bench", specs[3].Side = 1024, specs[3].Seed = 31, specs[3].Armies = 60,
  specs[3].ExtraBuildings = 33;
  specs[3].Events = 25;
  specs[3].Name = {u"Bench", u"Испытание"};
  specs[3].Description = {u"A large map for measuring the campaign.", u"Большая карта для замеров кампании."};
  // A benchmark's world, in neither list.
  specs[3].ListKind = 2;
  // Replaces the whole entry, so anything set on specs[4] before this line would be lost.
  specs[4] = story::PrologueSpec();
  return specs;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, data;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options come in pairs, so a last argument with no value after it ends in the usage text,
    // whatever its name. The ++i below consumes the value: with "--out a --data b" the loop body
    // runs at i = 1 and i = 3. A repeated option keeps its last value.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--out")
      out = value;
    else if (arg == "--data")
      data = value;
    else
      return Usage();
  }
  if (out.empty() || data.empty()) return Usage();
  const auto start = std::chrono::steady_clock::now();
  TGameData game;
  GameData_Init(game, NativeToEnginePath(data) + "\\");
  auto rules = std::make_unique<TRulesTables>();
  // Emptied before the loads, because the check after them treats any text here as a failed load.
  Engine_ClearErrorText();
  // The stories name items and characters as the English rules do.
  Language_Switch(game, langEng);
  Load_Bonuses(*rules, game, false);
  Load_Spells(*rules, game, false);
  Load_Items(*rules, game, false);
  Load_Units(*rules, game, false, false);
  Load_Units(*rules, game, false, true);  // the editor's named characters, whom the stories cast
  // The unit count is tested as well, so a load that reports no error but yields no units also
  // stops the run.
  if (!Engine_ErrorText().empty() || rules->UnitCount == 0) {
    std::fprintf(stderr, "ScenarioMaker: the rules data did not load: %s\n", Engine_ErrorText().c_str());
    return 1;
  }
  const std::string folder = NativeToEnginePath(out + "/Scenarios");
  Platform_CreateDirs(folder);
  TScenarioWriteContext context;
  context.Modified = false;
  context.Now = [] { return int64_t(0); };  // the same bytes on every run
  // The maps are made side by side; the texts go in one language at a time, since the narrow
  // texts follow the process's code page.
  const std::vector<TScenarioSpec> specs = Specs();
  // Both vectors get their full size before the first thread starts, so no element moves while a
  // thread holds a reference to it, and each thread writes only to its own slot.
  std::vector<std::unique_ptr<TMapScenario>> maps(specs.size());
  std::vector<TScenarioTexts> texts(specs.size());
  std::vector<std::thread> makers;
  for (size_t k = 0; k < specs.size(); ++k) {
    maps[k] = std::make_unique<TMapScenario>();
    // k is copied because the loop goes on changing it while the threads run; the rest is captured
    // by reference and outlives them, as they are joined below. The rules tables are shared by all
    // the makers.
    makers.emplace_back([&, k] { Scenario_Make(specs[k], *rules, *maps[k], texts[k]); });
  }
  // Every map must be finished before the writing loop reads it, and destroying a thread that is
  // still joinable would terminate the program.
  for (std::thread& t : makers) t.join();
  for (size_t k = 0; k < specs.size(); ++k) {
    TMapScenario& map = *maps[k];
    const std::string path = folder + "\\" + specs[k].File + ".Zvl";
    // Set anew for each map, before its English texts are applied. The scenario file is written
    // while the map holds those texts; the Russian ones are applied to the same map afterwards and
    // go only into the language file. For "Sample" that gives Sample.Zvl, then the name ChangeExt
    // makes from it with "Rus".
    Platform_SetCodePage(CODEPAGE_WESTERN);
    Texts_Apply(map, texts[k], langEng);
    if (!Map_WriteScenario(map, path, context)) {
      std::fprintf(stderr, "ScenarioMaker: %s\n", Engine_ErrorText().c_str());
      return 1;
    }
    Platform_SetCodePage(CODEPAGE_CYRILLIC);
    Texts_Apply(map, texts[k], langRus);
    const bool russian = Map_WriteLanguageFile(map, ChangeExt(path, "Rus"));
    // Put back before the result is tested, so the failure path leaves with the Western page too.
    Platform_SetCodePage(CODEPAGE_WESTERN);
    if (!russian) {
      std::fprintf(stderr, "ScenarioMaker: cannot write %s\n", ChangeExt(path, "Rus").c_str());
      return 1;
    }
    // Frees each map as soon as its files are written, so memory use falls as the loop goes on.
    maps[k].reset();
  }
  // The battle test's sample layout.
  const std::string battles = NativeToEnginePath(out + "/Battles");
  Platform_CreateDirs(battles);
  auto layout = std::make_unique<TBattleTestSetup>();
  std::string message;
  // The save runs only if the layout was made; if making it fails, message is still empty and the
  // error line ends without a reason.
  if (!BattleLayout_MakeSample(*rules, *layout) ||
      !BattleTest_SaveFile(*layout, battles + "\\Sample.bsd", message)) {
    std::fprintf(stderr, "ScenarioMaker: the sample battle layout was not written %s\n", message.c_str());
    return 1;
  }
  // Covers everything after the command line was read, including the rules loading and the battle
  // layout, though the count printed below is of scenarios alone.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("ScenarioMaker: %zu scenarios in %.1f s\n", specs.size(), seconds);
  return 0;
}
