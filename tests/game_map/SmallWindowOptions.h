#pragma once
// The program's options with a small window and small shadows for the scripted runs that reach the
// map: it draws in software here, and a quarter of the pixels keeps a run of a few dozen map frames
// short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/GameProgramRun.h"

namespace game_program {

// The program's options with the window of the given size ("w,h") and small shadows.
inline void WriteWindowOptions(const std::filesystem::path& user, const char* resolution) {
  std::string options = ReadText(std::filesystem::path(TV_PROGRAM_DIR) / "Options_Game.ini");
  for (const auto& [key, value] :
       {std::pair{"ScreenResolution=", resolution}, std::pair{"Render_ShadowsResolution=", "256"}}) {
    const size_t at = options.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t from = at + std::string(key).size();
    options.replace(from, options.find_first_of("\r\n", from) - from, value);
  }
  WriteText(user / "Thornvale" / "Options_Game.ini", options);
}

inline void WriteSmallWindowOptions(const std::filesystem::path& user) {
  WriteWindowOptions(user, "400,300");
}

// The small window, and the options a scripted run through the story wants: English, no tutorials
// (no reminder before the scenario list) and no automatic saves.
inline void WriteQuietRunOptions(const std::filesystem::path& user) {
  WriteSmallWindowOptions(user);
  const std::filesystem::path path = user / "Thornvale" / "Options_Game.ini";
  std::string options = ReadText(path);
  for (const auto& [key, value] :
       {std::pair{"Global_Language=", "eng"}, std::pair{"AutoSave=", "No"}, std::pair{"UseTutorial=", "No"},
        std::pair{"TutorialCompleted=", "Yes"}}) {
    const size_t at = options.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t from = at + std::string(key).size();
    options.replace(from, options.find_first_of("\r\n", from) - from, value);
  }
  WriteText(path, options);
}

}  // namespace game_program
