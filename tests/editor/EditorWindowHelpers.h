#pragma once
// The main window under Xvfb: the application, a scratch program folder and waiting for the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/Engine.h"

namespace window_test {

inline QApplication& StartApplication() {
  static QApplication* app = nullptr;  // never destroyed: the GL driver outlives the tests
  if (app) return *app;
  // The view is an OpenGL widget: it needs the X server these tests run under.
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  Editor_SetSurfaceFormat();
  static int argc = 1;
  static char name[] = "editor_window_tests";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  Engine_Startup();
  return *app;
}

// The build's program folder linked into folder, the settings file copied: what the editor writes
// stays there.
inline void ScratchProgramFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::remove_all(folder);
  fs::create_directories(folder / "user");
  for (const auto& entry : fs::directory_iterator(TV_PROGRAM_DIR)) {
    const std::string file = entry.path().filename().string();
    if (file == "Options_RavOzav.ini")
      fs::copy_file(entry.path(), folder / file);
    else
      fs::create_symlink(entry.path(), folder / file);
  }
}

// A scratch program folder that opens the sample scenario first.
inline TEditorEnvironment Environment(const std::filesystem::path& folder) {
  StartApplication();
  ScratchProgramFolder(folder);
  TEditorEnvironment e;
  e.ProgramFolder = folder.string() + "/";
  e.UserFolder = e.ProgramFolder + "user/";
  e.Arguments.push_back(std::string(TV_PROGRAM_DIR) + "Scenarios/Sample.Zvl");
  e.UserName = "tester";
  return e;
}

template <class F>
bool WaitFor(F done, int ms = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QTest::qWait(20);
  return done();
}

// The form started and shown until its view holds a map: its error boxes collected into errors,
// its questions answered No.
inline ::testing::AssertionResult StartShown(TGameEdit& form, std::vector<std::string>& errors) {
  form.ShowError = [&errors](const QString& text) { errors.push_back(text.toStdString()); };
  form.AskQuestion = [] { return TAskAnswer::No; };
  if (!form.FormCreate()) return ::testing::AssertionFailure() << "the start-up failed";
  form.show();
  if (!WaitFor([&] { return form.Scene && form.Scene->HasMap(); }))
    return ::testing::AssertionFailure() << "no map shown: " << form.RenderError;
  QTest::qWait(200);
  return ::testing::AssertionSuccess();
}

// The view as it draws now, written to folder/name.png.
inline void WriteFrame(TGameEdit& form, const std::filesystem::path& folder, const std::string& name) {
  form.Redraw(2);
  QTest::qWait(150);
  std::filesystem::create_directories(folder);
  const QImage frame = form.GrabView();
  EXPECT_FALSE(frame.isNull()) << name;
  frame.save(QString::fromStdString((folder / (name + ".png")).string()));
}

}  // namespace window_test
