// The editor's "Events" start mode on the build's program folder, on Qt's offscreen platform: a
// scenario it cannot read is one clear error and the program ends with a failure.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/Engine.h"
#include "tests/editor/EditorWindowHelpers.h"
#include "tests/editor/FormTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The mode started on a scratch program folder that remembers scenario (none: nothing); what
// the program showed as errors, and its exit code.
std::pair<std::vector<QString>, int32_t> RunEventsMode(const fs::path& folder, const std::string& scenario) {
  form_test::StartOffscreenApplication();
  static const bool started = (Engine_Startup(), true);
  (void)started;
  window_test::ScratchProgramFolder(folder);
  if (!scenario.empty()) {
    // The options file names its scenario under the user's key.
    std::ifstream in(folder / "Options_RavOzav.ini");
    std::string options((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string section = "[FilesList]\n";
    options.insert(options.find(section) + section.size(), "tester_CurrentFile=" + scenario + "\n");
    std::ofstream(folder / "Options_RavOzav.ini") << options;
  }
  TEditorEnvironment e;
  e.ProgramFolder = folder.string() + "/";
  e.UserFolder = e.ProgramFolder + "user/";
  e.Arguments.push_back("Events");
  e.UserName = "tester";
  TGameEdit form(e);
  std::vector<QString> errors;
  form.ShowError = [&errors](const QString& text) { errors.push_back(text); };
  EXPECT_FALSE(form.FormCreate());
  return {errors, form.ExitCode};
}

TEST(EditorEventsMode, AScenarioItCannotReadIsOneErrorAndAFailure) {
  const fs::path folder = fs::current_path() / "events_mode";
  {
    const auto [errors, code] = RunEventsMode(folder, "");
    EXPECT_EQ(code, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "cannot read (no scenario)");
  }
  {
    const std::string missing = (folder / "user" / "Gone.Zvl").string();
    const auto [errors, code] = RunEventsMode(folder, missing);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QString::fromStdString("cannot read " + missing));
  }
  {
    const std::string hostile = (fs::current_path() / "events_mode_Bad.Zvl").string();
    std::ofstream(hostile, std::ios::binary) << "not a scenario";
    const auto [errors, code] = RunEventsMode(folder, hostile);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QString::fromStdString(hostile + ": "))) << errors[0].toStdString();
    EXPECT_GT(errors[0].size(), int(hostile.size() + 2));  // a reason follows the file
  }
}

}  // namespace
