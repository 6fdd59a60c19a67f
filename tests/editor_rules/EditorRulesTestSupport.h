#pragma once
// A program folder with a mod "T" for the editor's rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/System/FileSystem.h"
#include "tests/editor_rules/EditorRulesSet.h"
#include "tests/gamedata/GameDataTestSupport.h"

// A program folder whose current mod is "T".
class TModFolder : public TProgramFolder {
 public:
  explicit TModFolder(const std::string& prefix) : TProgramFolder(prefix) {
    Data.CurrentModPath = "Mods\\T\\";
    Data.ModList = {"T"};
    MakeFolder("Mods\\T\\Config");
  }
  // The bytes of a file under the mod's "Config\" ("Eng\Items.Eng"); empty when missing.
  std::string Config(const std::string& relative) const {
    std::string bytes;
    Platform_ReadFile(Engine("Mods\\T\\Config\\" + relative), bytes);
    return bytes;
  }
};
