/*
 * Runs the editor from process start to exit code. The surface format is set before QApplication
 * exists and the message box hook after it, because Qt's widgets need the application object. A
 * start that cannot take the instance lock passes on its scenario and returns before the engine
 * starts. Otherwise engine and log come up, the form lives through the event loop, and both are
 * shut down in reverse order.
 */
#include "editor/RavOzav/EditorMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <string>

#include "editor/RavOzav/EditorInstance.h"
#include "editor/RavOzav/EditorRules.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/Engine.h"
#include "platform/System/MessageBox.h"

namespace {

// The views need not end in a zero byte, so their lengths are passed along.
void QtMessageBox(std::string_view caption, std::string_view text, bool error) {
  const QString title = QString::fromUtf8(caption.data(), int(caption.size()));
  const QString body = QString::fromUtf8(text.data(), int(text.size()));
  if (error)
    QMessageBox::critical(nullptr, title, body);
  else
    QMessageBox::information(nullptr, title, body);
}

}  // namespace

void Editor_SetSurfaceFormat() {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);
}

int Editor_Main(int argc, char** argv) {
  Editor_SetSurfaceFormat();

  QApplication application(argc, argv);
  QApplication::setApplicationName(EditorInstanceName);
  Platform_SetMessageBoxHook(QtMessageBox);
  const TEditorEnvironment environment = Editor_SystemEnvironment(argc, argv);

  // A running editor takes this start's scenario (or only comes to the front) and this one ends.
  TEditorInstance instance;
  if (!instance.Start()) {
    const std::string first = environment.Arguments.empty() ? std::string() : environment.Arguments[0];
    // An argument that names no scenario, such as the mode word "Battle", is sent as empty text.
    instance.HandOver(Argument_NamesScenario(first) ? first : std::string());
    return 0;
  }

  Engine_Startup();
  Log_Start("Thornvale_RavOzav");
  int result = 0;
  {
    // The inner block destroys the form before the log ends and the engine shuts down.
    TGameEdit form(environment);
    if (form.FormCreate()) {
      // The text is stored before the window is activated, because activation can itself reach
      // AppActivate through the state handler below.
      instance.OnHandOver = [&form](const QString& text) {
        form.HandOverText = text;
        form.showNormal();
        form.raise();
        form.activateWindow();
        form.AppActivate();
      };
      // With the form as context object, Qt drops this connection when the form is destroyed.
      QObject::connect(&application, &QGuiApplication::applicationStateChanged, &form,
                       [&form](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) form.AppActivate();
                       });
      form.show();
      result = application.exec();
      // A non-zero code from the event loop wins; otherwise the form's own code is returned.
      if (result == 0) result = form.ExitCode;
    } else {
      result = form.ExitCode;
    }
  }
  Log_End();
  Engine_Shutdown();
  return result;
}
