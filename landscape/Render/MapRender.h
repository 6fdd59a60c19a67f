#pragma once
// What the landscape's render code needs of the program around it: which program it serves
// (the game and the editor differ in places), where the data lies, and the editor's log,
// message boxes and progress bar (left empty in the game and in tests).
#include <cstdint>
#include <functional>
#include <string>

#include "gamedata/Global/Folders.h"

class T3D_Render;

enum class TMapProgram : uint8_t { Game, Editor };

struct TMapRenderHost {
  T3D_Render* Render = nullptr;
  TDataFolders Folders;
  TMapProgram Program = TMapProgram::Game;
  // The editor's log (kind, text), its message boxes (caption, text) and its progress step.
  std::function<void(int32_t, const std::string&)> Log;
  std::function<void(const std::string&, const std::string&)> MessageBox;
  std::function<void()> ProgressStep;

  bool Editor() const { return Program == TMapProgram::Editor; }
  void LogLine(int32_t kind, const std::string& text) const {
    if (Editor() && Log) Log(kind, text);
  }
  void Box(const std::string& caption, const std::string& text) const {
    if (Editor() && MessageBox) MessageBox(caption, text);
  }
  void Step() const {
    if (ProgressStep) ProgressStep();
  }
};
