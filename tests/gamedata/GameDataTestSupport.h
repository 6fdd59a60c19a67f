#pragma once
// A program folder of the test's own, with a game data context pointing at it.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/GameData.h"
#include "tests/support/TestSupport.h"

class TProgramFolder {
 public:
  explicit TProgramFolder(const std::string& prefix) : folder_(prefix) { GameData_Init(Data, Engine()); }

  // The program folder in engine form, with its trailing backslash.
  std::string Engine() const { return NativeToEnginePath(folder_.Path().string()) + "\\"; }
  // A path under the program folder in engine form ("Config\Units.Ini").
  std::string Engine(const std::string& relative) const { return Engine() + relative; }
  std::filesystem::path Native(const std::string& relative) const {
    std::string native = relative;
    for (char& c : native)
      if (c == '\\') c = '/';
    return folder_.Path() / native;
  }
  // Writes a file (making its folders) under the program folder.
  void Write(const std::string& relative, const std::string& bytes = "x") const {
    const std::filesystem::path path = Native(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(Native(relative));
  }

  TGameData Data;

 private:
  TTestFolder folder_;
};
