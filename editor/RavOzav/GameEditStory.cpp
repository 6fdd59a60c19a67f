// The scenario settings and point dialogs from the main window: the scenario menu's settings
// entry and tool button, and the point menu, which lists the points when it opens.
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

#include "editor/Edit_Point/EditPoint.h"
#include "editor/Edit_Story/EditStory.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/SelectImage/SelectImage.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

// "Name|*.a; *.b|Name 2|*.c" as the file dialog's "Name (*.a *.b);;Name 2 (*.c)".
QString DialogFilter(const QString& filter) {
  const QStringList parts = filter.split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ').simplified() + ")";
  return filters.join(";;");
}

}  // namespace

void TGameEdit::CreateStoryMenus(QMenu* quest) {
  MiMapOption->setEnabled(true);
  sbStoryOption->setEnabled(true);
  connect(MiMapOption, &QAction::triggered, this, [this] { MiMapOptionClick(); });
  connect(sbStoryOption, &QToolButton::clicked, this, [this] { MiMapOptionClick(); });
  MiPoints = quest->addMenu(QString::fromUtf8("Точки"));
  MiPoints->setObjectName("MiPoints");
  connect(MiPoints, &QMenu::aboutToShow, this, [this] {
    MiPoints->clear();
    if (!Scene || !Scene->HasMap()) return;
    const TMapState& map = Scene->Map();
    for (int32_t p = 1; p <= map.MapPointCount && static_cast<size_t>(p) < map.PointTexts.size(); ++p) {
      const QString name = QString::fromStdU16String(Narrow_ToWide(map.PointTexts[p]));
      QAction* a = MiPoints->addAction(QString::fromUtf8("№ %1 %2").arg(p).arg(name));
      connect(a, &QAction::triggered, this, [this, p] { MiPointClick(p); });
    }
  });
  if (TextsIni.SelectSection("EditPoint") && TextsIni.KeyExists("Menu"))
    MiPoints->setTitle(QString::fromStdU16String(TextsIni.ReadWideString("Menu", -1)));
}

void TGameEdit::MiMapOptionClick() {
  if (!Scene || !Scene->HasMap()) return;
  TEditStoryContext context;
  context.Rules = &GameRules();
  context.EditorFolder = Environment.ProgramFolder + "Editor/";
  context.SetModified = [this] { SetModified(); };
  context.ShowError = ShowError;
  context.OpenFile = [this](const QString& filter) {
    return QFileDialog::getOpenFileName(this, {}, QString::fromStdString(Doc.CurrentFolder),
                                        DialogFilter(filter))
        .toStdString();
  };
  context.CoatSheet.load(QString::fromStdString(context.EditorFolder + "IconCoats.Png"));
  if (!context.CoatSheet.isNull())
    context.PickCoat = [this, sheet = context.CoatSheet](int32_t current) {
      return Show_SelectImg(this, current, 1, sheet, &TextsIni);
    };
  if (Show_EditStory(this, Scene->Map(), TextsIni, context)) UpdateCaption();
}

void TGameEdit::MiPointClick(int32_t index) {
  if (!Scene || !Scene->HasMap()) return;
  TEditPointContext context;
  context.SetModified = [this] { SetModified(); };
  context.ShowError = ShowError;
  Show_EditPoint(this, Scene->Map(), index, TextsIni, context);
}
