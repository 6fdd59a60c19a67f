#pragma once
// The launcher's one form: language, display and sound options, the mod choice, the Workshop
// update, and the buttons that start the game or the editor. The controls carry their component
// names as object names, so the texts file addresses them by name.
#include <QGroupBox>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"
#include "platform/Steam/SteamWrapper.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// A caption and a column of exclusive radio items; setting the index from code runs the click
// handler when the index changes, as a click does.
class TRadioGroup : public QGroupBox {
 public:
  explicit TRadioGroup(QWidget* parent);
  void SetItems(const QStringList& items);
  int ItemCount() const { return static_cast<int>(buttons_.size()); }
  QString ItemText(int index) const;
  void SetItemText(int index, const QString& text);
  QRadioButton* Item(int index) const;
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);
  std::function<void()> OnClick;

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  int index_ = -1;
};

// Where the launcher runs: the real program takes these from the system, the tests set them.
struct TLauncherEnvironment {
  std::string ProgramFolder;  // native, trailing "/"
  std::string UserFolder;     // native, trailing "/"
  std::string LogFile;        // the launcher's log file
  TStringArray Arguments;     // the command line without the program
  std::string LocaleName;     // e.g. "de_DE"
  int ScreenWidth = 0;        // 0: the primary screen's size
  int ScreenHeight = 0;
  bool CheckMachine = true;  // sound and graphics checks
};
TLauncherEnvironment Launcher_SystemEnvironment(int argc, char** argv);

class TLauncher : public QWidget {
 public:
  explicit TLauncher(const TLauncherEnvironment& environment);
  ~TLauncher() override;

  // Start-up: texts, options, machine checks, lists, the Workshop binding.
  void FormCreate();
  void rgLanguageClick();
  void cbAspectRatioClick();
  void cbWindowClick();
  void sComboBoxResolutionChange();
  void cbNoSoundClick();
  void bbRunClick();
  void bbEditorClick();
  void bbExitClick();
  void bbUpdateClick();
  // Reaps the started program when it has ended: its exit code, else -1.
  int ReapChild();

  std::string LangKey(const std::string& base);
  // The whole value of the key for base in the current language, as shown.
  QString LangText(const std::string& base);
  void ApplyTexts();
  void FillResolutions(bool keepAspect);
  void Arrange();
  // Widens the controls whose captions or lists outgrow the design sizes (other fonts, longer
  // translations); the design places and sizes are the least, the neighbours move along.
  void FitToTexts();
  // After a start: closes the form and leaves the event loop, so the launcher ends.
  void EndAfterStart();
  void UpdateMessageBox();
  bool SaveOptions();
  void UpdateSubscribes();
  void AddMemoLine(const QString& line);

  // Form state.
  TIniFile OptionsIni;
  TIniFile TextsIni;
  TIniFile SubscribesIni;
  std::string LangCode = "Eng";
  std::string GameProgram;
  int32_t ResWidth = 0;
  int32_t ResHeight = 0;
  int32_t GameStartDelay = 2000;
  bool SteamStarted = false;
  TSteamWrapper Wrapper;
  TLauncherEnvironment Environment;
  // Set once the game or the editor was started; the form closes and the launcher ends then.
  bool Started = false;
  // The started program's process id (0 before a start).
  int ChildPid = 0;
  // The client width: the design's 436, or more when the texts need it.
  int FormWidth = 436;

  // Components.
  QWidget* PanelMain;
  QLabel* Image1;
  QLabel* LabelVer;
  TRadioGroup* rgLanguage;
  QGroupBox* GroupBoxGraph;
  QCheckBox* cbShadowQuality;
  QCheckBox* cbSystemCursor;
  QCheckBox* cbWindow;
  QCheckBox* cbAntiAliasing;
  QLabel* LabelScreenResolution;
  QComboBox* sComboBoxResolution;
  QCheckBox* cbAspectRatio;
  QLabel* LabelrunOn;
  QComboBox* sComboBoxVideo;
  QGroupBox* GroupBoxSound;
  QCheckBox* cbNoSound;
  QCheckBox* cbNotUse3Dsound;
  QGroupBox* GroupBoxSubscribes;
  QCheckBox* cbAutoLoad;
  QPushButton* bbUpdate;
  QGroupBox* GroupBoxSelectMod;
  QListWidget* ListBoxMod;
  QGroupBox* GroupBoxMessage;
  QPlainTextEdit* Memo;
  QPushButton* bbEditor;
  QPushButton* bbRun;
  QPushButton* bbExit;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  void CheckMachine();
  void SetMemoRed();
  int ModItemHeight() const;
  int ScreenWidth() const;
  int ScreenHeight() const;
  bool memoRed_ = false;
};

// Names of the display adapters (the OpenGL renderer), empty when no OpenGL context can be made.
// videoMemoryMB is the memory the driver reports, -1 when it does not say.
TStringArray Render_AdapterNames(int64_t& videoMemoryBytes);
