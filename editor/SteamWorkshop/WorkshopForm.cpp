/*
 * Runs a modal dialog around one prepared upload and sends it when the visible Publish or Update
 * button is pressed. The constructor copies the context, builds and translates the widgets, and
 * fills them from the context's upload. Both buttons end in Send, which lays the edited fields
 * over a copy of that upload and passes it to Workshop_Send. The outcome reaches the user through
 * ShowMessage; a caller can replace it and Wait once the form is built.
 */
#include "editor/SteamWorkshop/WorkshopForm.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include "editor/Option/FormTexts.h"

namespace {
// Returns the widget it was given, so creating, naming and storing it fit in one expression; Qt
// can then find the child by that name.
template <class T>
T* Named(const char* name, T* widget) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
}  // namespace

TWorkshop::TWorkshop(QWidget* parent, TSteamWrapper& wrapper, TIniFile& texts,
                     const TWorkshopContext& context)
    : QDialog(parent), wrapper_(wrapper), texts_(texts), context_(context) {
  setObjectName("Workshop");
  setModal(true);
  auto* form = new QFormLayout(this);
  LabelCurName = Named("LabelCurName", new QLabel(this));
  EditTitle = Named("EditTitle", new QLineEdit(this));
  MemoDescription = Named("MemoDescription", new QPlainTextEdit(this));
  FilenameEditPreview = Named("FilenameEditPreview", new QLineEdit(this));
  LabelPreviewImage = Named("LabelPreviewImage", new QLabel("Preview", this));
  RadioButtonUser = Named("RadioButtonUser", new QRadioButton("User", this));
  RadioButtonFriends = Named("RadioButtonFriends", new QRadioButton("Friends", this));
  RadioButtonAll = Named("RadioButtonAll", new QRadioButton("All", this));
  bbPublishing = Named("bbPublishing", new QPushButton("Publish", this));
  bbUpdate = Named("bbUpdate", new QPushButton("Update", this));
  bbClose = Named("bbClose", new QPushButton("Close", this));
  form->addRow(LabelCurName);
  form->addRow(EditTitle);
  form->addRow(MemoDescription);
  form->addRow(LabelPreviewImage, FilenameEditPreview);
  auto* visibility = new QHBoxLayout;
  for (QRadioButton* r : {RadioButtonUser, RadioButtonFriends, RadioButtonAll}) visibility->addWidget(r);
  form->addRow(visibility);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {bbPublishing, bbUpdate, bbClose}) buttons->addWidget(b);
  form->addRow(buttons);
  // The section must be selected before its texts are read; without it the English captions given
  // above stay.
  if (texts_.SelectSection("Workshop")) {
    setWindowTitle(QString::fromStdString(texts_.ReadString("Caption")));
    ApplyFormTexts(*this, texts_, TFormKind::Workshop);
  }
  RadioButtonUser->setChecked(true);
  const TWorkshopUpload& u = context_.Upload;
  EditTitle->setText(QString::fromStdString(u.Title));
  MemoDescription->setPlainText(QString::fromStdString(u.Description));
  // The sign of Item picks the mode: 1 to 3 publish, while -2 updates the item of index 2.
  const bool update = u.Item <= 0;
  LabelCurName->setText(QString::fromStdString(u.UploadName));
  FilenameEditPreview->setEnabled(!update);
  LabelPreviewImage->setEnabled(!update);
  bbPublishing->setVisible(!update);
  bbUpdate->setVisible(update);
  // A publish needs a preview, so its button stays off until FilenameEditPreviewChanged sees a
  // name.
  bbPublishing->setEnabled(false);
  connect(FilenameEditPreview, &QLineEdit::textChanged, this, [this] { FilenameEditPreviewChanged(); });
  connect(bbPublishing, &QPushButton::clicked, this, [this] { bbPublishingClick(); });
  connect(bbUpdate, &QPushButton::clicked, this, [this] { bbUpdateClick(); });
  connect(bbClose, &QPushButton::clicked, this, [this] { reject(); });
  ShowMessage = [this](bool ok, const QString& text) {
    ok ? QMessageBox::information(this, windowTitle(), text)
       : QMessageBox::critical(this, windowTitle(), text);
  };
  Wait = [](int32_t ms) { QThread::msleep(ms); };
}

void TWorkshop::FilenameEditPreviewChanged() {
  const bool chosen = !FilenameEditPreview->text().isEmpty();
  bbPublishing->setEnabled(chosen);
  bbUpdate->setEnabled(true);
}

void TWorkshop::bbPublishingClick() { Send(); }
void TWorkshop::bbUpdateClick() { Send(); }

void TWorkshop::Send() {
  // Works on a copy, so a second press starts again from the same files and Item.
  TWorkshopUpload upload = context_.Upload;
  upload.Title = EditTitle->text().toStdString();
  upload.Description = MemoDescription->toPlainText().toStdString();
  upload.PreviewFile = FilenameEditPreview->text().toStdString();
  upload.Visibility = RadioButtonAll->isChecked() ? 2 : RadioButtonFriends->isChecked() ? 1 : 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TWorkshopOutcome outcome =
      Workshop_Send(wrapper_, context_.ProgramFolder, context_.TmpFolder, upload, Wait);
  // Restored before the message, so that the box does not open under the wait cursor.
  QApplication::restoreOverrideCursor();
  // The texts object is shared with the caller, so the section is selected again before reading.
  texts_.SelectSection("Workshop");
  const QString text = QString::fromStdString(texts_.ReadString(Workshop_MessageKey(outcome)));
  const bool ok = outcome == TWorkshopOutcome::AllOk;
  // Set on success and not cleared by a later failure, so it tells whether any send of this form
  // went through.
  if (ok) WorkshopResult = true;
  // An outcome without a text shows its key rather than an empty box.
  ShowMessage(ok, text.isEmpty() ? QString::fromLatin1(Workshop_MessageKey(outcome)) : text);
}
