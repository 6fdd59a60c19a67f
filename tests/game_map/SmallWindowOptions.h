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

inline void WriteSmallWindowOptions(const std::filesystem::path& user) {
  std::string options = ReadText(std::filesystem::path(TV_PROGRAM_DIR) / "Options_Game.ini");
  for (const auto& [key, value] :
       {std::pair{"ScreenResolution=", "400,300"}, std::pair{"Render_ShadowsResolution=", "256"}}) {
    const size_t at = options.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t from = at + std::string(key).size();
    options.replace(from, options.find_first_of("\r\n", from) - from, value);
  }
  WriteText(user / "Thornvale" / "Options_Game.ini", options);
}

}  // namespace game_program
