#pragma once
// The Workshop form: the upload's name, title, description, preview and visibility; publish a new
// item or update a published one through the wrapper, and say how it went.
#include <QDialog>
#include <functional>
#include <string>

#include "editor/SteamWorkshop/Workshop.h"
#include "engine/Tv6_System/IniFile.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

struct TWorkshopContext {
  std::string ProgramFolder;  // native, trailing "/"
  std::string TmpFolder;      // native, trailing "/"
  TWorkshopUpload Upload;     // its Item: 1..3 publish (scenario, campaign, mod), 0 and below update
};

class TWorkshop : public QDialog {
 public:
  TWorkshop(QWidget* parent, TSteamWrapper& wrapper, TIniFile& texts, const TWorkshopContext& context);
  void bbPublishingClick();
  void bbUpdateClick();
  // The preview's name was chosen or cleared.
  void FilenameEditPreviewChanged();

  QLabel* LabelCurName;
  QLineEdit* EditTitle;
  QPlainTextEdit* MemoDescription;
  QLineEdit* FilenameEditPreview;
  QLabel* LabelPreviewImage;
  QRadioButton *RadioButtonUser, *RadioButtonFriends, *RadioButtonAll;
  QPushButton *bbPublishing, *bbUpdate, *bbClose;
  bool WorkshopResult = false;
  // The outcome's message; a box unless a test listens.
  std::function<void(bool ok, const QString& text)> ShowMessage;
  std::function<void(int32_t ms)> Wait;

 private:
  void Send();
  TSteamWrapper& wrapper_;
  TIniFile& texts_;
  TWorkshopContext context_;
};
