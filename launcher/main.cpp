// The launcher program: one form, run until it closes.
#include <QApplication>
#include <QMessageBox>
#include <cstdint>
#include <string>

#include "engine/Tv6_System/Engine.h"
#include "launcher/MainLaunch.h"
#include "platform/System/MessageBox.h"

// Graphics drivers of hybrid machines look for these; the launcher leaves them 0 so it never wakes
// the discrete adapter itself.
extern "C" {
__attribute__((visibility("default"), used)) int32_t NvOptimusEnablement = 0;
__attribute__((visibility("default"), used)) int32_t AmdPowerXpressRequestHighPerformance = 0;
}

namespace {

void QtMessageBox(std::string_view caption, std::string_view text, bool error) {
  const QString title = QString::fromUtf8(caption.data(), static_cast<int>(caption.size()));
  const QString body = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (error)
    QMessageBox::critical(nullptr, title, body);
  else
    QMessageBox::information(nullptr, title, body);
}

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  QApplication application(argc, argv);
  Platform_SetMessageBoxHook(QtMessageBox);
  int result = 0;
  {
    TLauncher launcher(Launcher_SystemEnvironment(argc, argv));
    if (launcher.isVisible()) result = application.exec();
  }
  // Shows what went wrong (a refused package, say) in one box.
  Engine_Shutdown();
  return result;
}
