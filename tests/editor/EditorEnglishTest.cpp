// The editor as an English-speaking author meets it, under Xvfb on the sample scenario: every menu
// entry, button, label and list of the main window and of each window its menus open shows text of
// the English files and none is Cyrillic; every entry of the Settings menu opens its window; the
// brush's first stroke after start-up changes the map, and a stroke that changes nothing leaves
// the scenario unmodified. Pictures of the windows go to build/test-frames/editor_english_*.png
// (and editor_russian_*.png for the same windows in Russian).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

const std::string ProgramDir = TV_PROGRAM_DIR;

TEditorEnvironment Environment(const std::string& name, int32_t language) {
  TEditorEnvironment e = window_test::Environment(fs::current_path() / ("editor_" + name));
  e.SystemLanguage = language;
  return e;
}

bool HasCyrillic(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x530; });
}

// The words of the English files the editor reads its texts from: its interface texts, the rules'
// names and the scenarios' translations; and the rules' own tags and file names, which the rules
// windows list as they stand.
const std::set<QString>& EnglishWords() {
  static const std::set<QString> words = [] {
    std::set<QString> out;
    QStringList files;
    const std::pair<std::string, QString> sources[] = {
        {"Config/Eng", "*.Eng"}, {"Scenarios", "*.Eng"}, {"Config", "*.Ini"}, {"Config", "*.ini"}};
    for (const auto& [folder, mask] : sources) {
      const QDir dir(QString::fromStdString(ProgramDir + folder));
      for (const QString& file : dir.entryList({mask}, QDir::Files)) files << dir.filePath(file);
    }
    static const QRegularExpression word("[A-Za-z]+");
    for (const QString& path : files) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (auto it = word.globalMatch(text); it.hasNext();) out.insert(it.next().captured().toLower());
    }
    return out;
  }();
  return words;
}

// A text an author reads, and where.
struct TShown {
  QString Where, Text;
};

void AddMenuTexts(QMenu* menu, const QString& where, std::vector<TShown>& out) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString name = where + "/" + (action->objectName().isEmpty() ? action->text() : action->objectName());
    out.push_back({name, action->text()});
    if (QMenu* sub = action->menu()) AddMenuTexts(sub, name, out);
  }
}

// The texts of a window: its title, menus, buttons, labels, group boxes, lists, tabs and headers.
std::vector<TShown> ShownTexts(QWidget& window) {
  std::vector<TShown> out{{window.objectName() + " title", window.windowTitle()}};
  auto where = [](QObject* o) {
    QString name = o->objectName();
    for (QObject* p = o->parent(); p && name.isEmpty(); p = p->parent()) name = p->objectName() + ">";
    return name;
  };
  for (QMenuBar* bar : window.findChildren<QMenuBar*>())
    for (QAction* action : bar->actions())
      if (action->isVisible() && action->menu()) {
        out.push_back({action->menu()->objectName(), action->text()});
        AddMenuTexts(action->menu(), action->menu()->objectName(), out);
      }
  // The pop-up menus too: the roads, the weapons.
  for (QMenu* menu : window.findChildren<QMenu*>()) AddMenuTexts(menu, menu->objectName(), out);
  for (QAbstractButton* w : window.findChildren<QAbstractButton*>()) {
    if (!w->isVisibleTo(&window)) continue;
    out.push_back({where(w), w->text()});
    out.push_back({where(w) + " hint", w->toolTip()});
    if (QMenu* menu = qobject_cast<QToolButton*>(w) ? static_cast<QToolButton*>(w)->menu() : nullptr)
      AddMenuTexts(menu, where(w), out);
  }
  for (QLabel* w : window.findChildren<QLabel*>())
    if (w->isVisibleTo(&window)) out.push_back({where(w), w->text()});
  for (QGroupBox* w : window.findChildren<QGroupBox*>())
    if (w->isVisibleTo(&window)) out.push_back({where(w), w->title()});
  for (QSlider* w : window.findChildren<QSlider*>())
    if (w->isVisibleTo(&window)) out.push_back({where(w) + " hint", w->toolTip()});
  for (QComboBox* w : window.findChildren<QComboBox*>())
    if (w->isVisibleTo(&window))
      for (int i = 0; i < w->count(); ++i) out.push_back({where(w), w->itemText(i)});
  for (QTabBar* w : window.findChildren<QTabBar*>())
    if (w->isVisibleTo(&window))
      for (int i = 0; i < w->count(); ++i) out.push_back({where(w), w->tabText(i)});
  for (QHeaderView* w : window.findChildren<QHeaderView*>())
    if (w->isVisibleTo(&window) && w->model())
      for (int i = 0; i < w->count(); ++i)
        out.push_back({where(w), w->model()->headerData(i, w->orientation()).toString()});
  return out;
}

// Every text is free of Cyrillic and made of words of the English files.
void ExpectEnglish(QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  static const QRegularExpression word("[A-Za-z]{2,}"), path("\\S*[/\\\\]\\S*|\\S+\\.[A-Za-z0-9]{2,4}\\b");
  for (const TShown& shown : ShownTexts(window)) {
    EXPECT_FALSE(HasCyrillic(shown.Text)) << shown.Where.toStdString() << ": " << shown.Text.toStdString();
    // Folders and file names are the author's.
    const QString words = QString(shown.Text).replace(path, " ");
    for (auto it = word.globalMatch(words); it.hasNext();) {
      const QString w = it.next().captured();
      EXPECT_TRUE(EnglishWords().count(w.toLower()))
          << shown.Where.toStdString() << ": \"" << w.toStdString() << "\" of \"" << shown.Text.toStdString()
          << "\" is in no English file";
    }
  }
}

// Every number field a window shows says what it holds: a text before its number, a label bound to
// it, a text just before it (a label, or the caption or choice of a button or list that names the
// value), a label just above it; or, in a table, a text at its row's start and a label at its
// column's head with only number fields between.
void ExpectLabelledNumbers(QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  const auto inWindow = [&window](const QWidget* w) {
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
  };
  const auto insideSpin = [](const QWidget* w) {
    for (const QObject* p = w->parent(); p; p = p->parent())
      if (qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
  };
  // What the eye meets beside a field: the innermost shown widgets, and the number fields whole.
  std::vector<std::pair<const QWidget*, QRect>> shown;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || insideSpin(w)) continue;
    const bool leaf = std::none_of(w->children().begin(), w->children().end(), [&](const QObject* c) {
      return c->isWidgetType() && static_cast<const QWidget*>(c)->isVisibleTo(&window);
    });
    if (leaf || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
      shown.emplace_back(w, inWindow(w));
  }
  const auto hasWord = [](const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  };
  const auto isLabel = [&](const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && hasWord(label->text());
  };
  const auto namesValue = [&](const QWidget* w) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return hasWord(button->text());
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return hasWord(combo->currentText());
    return isLabel(w);
  };
  // The nearest shown widget before the rectangle on its row (or above it in its column), when no
  // further than gap.
  const auto nearest = [&](const QRect& at, bool row, int gap) -> std::pair<const QWidget*, QRect> {
    const QWidget* found = nullptr;
    QRect best;
    for (const auto& [w, r] : shown) {
      const bool lined =
          row ? r.right() < at.left() && r.top() <= at.center().y() && r.bottom() >= at.center().y()
              : r.bottom() < at.top() && r.left() <= at.center().x() && r.right() >= at.center().x();
      if (lined && (!found || (row ? r.right() > best.right() : r.bottom() > best.bottom())))
        found = w, best = r;
    }
    if (found && (row ? at.left() - best.right() : at.top() - best.bottom()) > gap) found = nullptr;
    return {found, best};
  };
  // Walks from the field over number fields along its row or up its column to the widget past them.
  const auto past = [&](QRect at, bool row, int gap) {
    for (;;) {
      const auto [w, r] = nearest(at, row, gap);
      if (!w || !qobject_cast<const QAbstractSpinBox*>(w)) return w;
      at = r;
    }
  };
  constexpr int RowGap = 24, ColumnGap = 12;
  for (const auto& [w, r] : shown) {
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(w);
    if (!spin) continue;
    const auto* whole = qobject_cast<const QSpinBox*>(spin);
    const auto* real = qobject_cast<const QDoubleSpinBox*>(spin);
    if (hasWord(whole ? whole->prefix() : real ? real->prefix() : QString())) continue;
    const bool bound = std::any_of(shown.begin(), shown.end(), [&](const auto& other) {
      const auto* label = qobject_cast<const QLabel*>(other.first);
      return label && label->buddy() == spin && isLabel(label);
    });
    const QWidget* before = nearest(r, true, RowGap).first;
    const QWidget* above = nearest(r, false, ColumnGap).first;
    const QWidget* rowStart = past(r, true, RowGap);
    const QWidget* columnHead = past(r, false, ColumnGap);
    const bool labelled = bound || (before && namesValue(before)) || (above && isLabel(above)) ||
                          (rowStart && namesValue(rowStart) && columnHead && isLabel(columnHead));
    EXPECT_TRUE(labelled) << spin->objectName().toStdString() << " at " << r.x() << "," << r.y()
                          << " has no label";
  }
}

// Runs look on the modal window that opens after open(), then closes it; false when none opened.
bool InModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
  bool seen = false;
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [&seen, poll, look] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll->stop();
    seen = true;
    QTest::qWait(100);
    look(*modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  poll->start();
  open();
  poll->stop();
  delete poll;
  return seen;
}

QString FramePath(const std::string& name) {
  const fs::path folder = fs::path(TV_FRAMES_DIR);
  fs::create_directories(folder);
  return QString::fromStdString((folder / (name + ".png")).string());
}

// No name of the scenario lost its letters to a code page that cannot hold them.
void ExpectWholeNames(QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  std::vector<QString> texts;
  for (const QLineEdit* w : window.findChildren<QLineEdit*>()) texts.push_back(w->text());
  for (const QComboBox* w : window.findChildren<QComboBox*>())
    for (int i = 0; i < w->count(); ++i) texts.push_back(w->itemText(i));
  for (const QListWidget* w : window.findChildren<QListWidget*>())
    for (int i = 0; i < w->count(); ++i) texts.push_back(w->item(i)->text());
  for (const QString& text : texts) EXPECT_FALSE(text.contains("??")) << text.toStdString();
}

// The same on every page of the window's tabbed pages, each page's picture saved under frame and
// its number; the first page is shown again after.
void ExpectLabelledNumbersOnEveryPage(QWidget& window, const char* name, const std::string& frame) {
  ExpectLabelledNumbers(window, name);
  int page = 0;
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(&window)) continue;
    const int shown = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      ExpectLabelledNumbers(window, (std::string(name) + ", page " + tabs->tabText(i).toStdString()).c_str());
      if (i != shown) window.grab().save(FramePath(frame + "_page" + std::to_string(++page)));
    }
    tabs->setCurrentIndex(shown);
  }
}

// The windows an author reaches from the main window's menus, by the entry that opens them.
struct TWindowEntry {
  const char* Action;
  const char* Window;  // the window's object name
};
constexpr TWindowEntry MenuWindows[] = {
    {"MiRavOzavOption", "Options"}, {"MiAbout", "AboutME"},     {"MiMapOption", "EditStory"},
    {"MiEvents", "EditEvents"},     {"MiItems", "InfoItems"},   {"MiPeople", "InfoUnit"},
    {"MiArtefact", "InfoItems"},    {"MiUnit", "InfoUnit"},     {"MiBonus", "InfoBonus"},
    {"MiSpells", "InfoSpell"}};

// The first entry of an item list menu: the dialog of the first army, building or point.
QAction* FirstListEntry(TGameEdit& form, const char* menu) {
  QMenu* list = form.findChild<QMenu*>(menu);
  if (!list) return nullptr;
  for (QAction* a : list->actions()) {
    if (QMenu* sub = a->menu()) {
      for (QAction* b : sub->actions())
        if (!b->isSeparator() && !b->menu() && b->isEnabled()) return b;
    } else if (!a->isSeparator() && a->isEnabled()) {
      return a;
    }
  }
  return nullptr;
}

struct TShownEditor {
  explicit TShownEditor(const std::string& name, int32_t language) : Form(Environment(name, language)) {
    EXPECT_TRUE(window_test::StartShown(Form, Errors));
  }
  ~TShownEditor() {
    Form.Modified = false;  // no save question on closing
    Form.close();
  }
  TGameEdit Form;
  std::vector<std::string> Errors;
};

TEST(EditorEnglish, EveryTextOfTheMainWindowAndItsWindowsIsEnglish) {
  const struct {
    int32_t Language;
    const char* Prefix;
  } languages[] = {{1, "editor_english_"}, {0, "editor_russian_"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.Prefix);
    TShownEditor editor(std::string(l.Prefix) + "texts", l.Language);
    TGameEdit& form = editor.Form;
    // The panels that start hidden: the light panel, the time of day, the objects page.
    form.MiRavOzavLight->trigger();
    form.MiShowTimeLight->trigger();
    QTest::qWait(100);
    if (l.Language == 1) ExpectEnglish(form, "main window, light panel");
    ExpectLabelledNumbers(form, "main window, light panel");
    EXPECT_TRUE(form.grab().save(FramePath(std::string(l.Prefix) + "main_light")));
    form.MiRavOzavLight->trigger();
    form.sbObjects->click();
    QTest::qWait(100);
    if (l.Language == 1) ExpectEnglish(form, "main window");
    ExpectLabelledNumbers(form, "main window");
    // The tool buttons' faces are glyphs, whatever the language's hints.
    for (QWidget* bar : {form.MainToolBar, static_cast<QWidget*>(form.sGroupBoxTools)})
      for (QToolButton* b : bar->findChildren<QToolButton*>())
        EXPECT_LE(b->text().size(), 3) << b->objectName().toStdString() << ": " << b->text().toStdString();
    EXPECT_TRUE(form.grab().save(FramePath(std::string(l.Prefix) + "main")));
    for (const TWindowEntry& entry : MenuWindows) {
      SCOPED_TRACE(entry.Action);
      QAction* action = form.findChild<QAction*>(entry.Action);
      ASSERT_NE(action, nullptr);
      EXPECT_TRUE(InModal([&] { action->trigger(); },
                          [&](QWidget& window) {
                            EXPECT_EQ(window.objectName(), entry.Window);
                            if (l.Language == 1) ExpectEnglish(window, entry.Window);
                            ExpectWholeNames(window, entry.Window);
                            ExpectLabelledNumbersOnEveryPage(window, entry.Window,
                                                             l.Prefix + std::string(entry.Window));
                            EXPECT_TRUE(window.grab().save(FramePath(std::string(l.Prefix) + entry.Window)));
                          }));
    }
    const TWindowEntry lists[] = {
        {"MiArmyList", "EditArmy"}, {"MiBuildingList", "EditBuilding"}, {"MiPointList", "EditPoint"}};
    for (const TWindowEntry& entry : lists) {
      SCOPED_TRACE(entry.Action);
      QAction* first = FirstListEntry(form, entry.Action);
      ASSERT_NE(first, nullptr) << "the sample has no " << entry.Window;
      EXPECT_TRUE(InModal([&] { first->trigger(); },
                          [&](QWidget& window) {
                            EXPECT_EQ(window.objectName(), entry.Window);
                            if (l.Language == 1) ExpectEnglish(window, entry.Window);
                            ExpectWholeNames(window, entry.Window);
                            ExpectLabelledNumbersOnEveryPage(window, entry.Window,
                                                             l.Prefix + std::string(entry.Window));
                            EXPECT_TRUE(window.grab().save(FramePath(std::string(l.Prefix) + entry.Window)));
                          }));
    }
    EXPECT_TRUE(editor.Errors.empty()) << editor.Errors.front();
  }
}

TEST(EditorEnglish, EverySettingsMenuEntryOpensItsWindow) {
  TShownEditor editor("english_settings", 1);
  TGameEdit& form = editor.Form;
  QMenu* settings = form.findChild<QMenu*>("MiNst");
  ASSERT_NE(settings, nullptr);
  // The toggles show their panel or overlay; the others open their window.
  const struct {
    const char* Action;
    const char* Window;             // a modal window's object name, or
    std::function<bool()> Shown;  // what the entry shows in the main window
  } entries[] = {
      {"MiGrid", nullptr, [&] { return form.Switches.ShowGrid; }},
      {"MiGridMove", nullptr, [&] { return form.Switches.ShowPassability; }},
      {"MiRavOzavLight", nullptr, [&] { return form.sGroupBoxMapLight->isVisible(); }},
      {"MiShowTimeLight", nullptr, [&] { return form.sGroupBoxTime->isVisible(); }},
      {"MiRavOzavOption", "Options", {}},
      {"MiArtefact", "InfoItems", {}},
      {"MiUnit", "InfoUnit", {}},
      {"MiBonus", "InfoBonus", {}},
      {"MiSpells", "InfoSpell", {}}};
  std::set<std::string> tested;
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.Action);
    tested.insert(entry.Action);
    QAction* action = form.findChild<QAction*>(entry.Action);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(settings->actions().contains(action));
    EXPECT_TRUE(action->isVisible() && action->isEnabled());
    if (entry.Window) {
      QString opened;
      EXPECT_TRUE(InModal([&] { action->trigger(); }, [&](QWidget& window) { opened = window.objectName(); }));
      EXPECT_EQ(opened, entry.Window);
    } else {
      EXPECT_FALSE(entry.Shown());
      action->trigger();
      QTest::qWait(50);
      EXPECT_TRUE(entry.Shown());
    }
  }
  // No entry of the menu is left out of the table.
  for (QAction* action : settings->actions())
    if (!action->isSeparator() && action->isVisible())
      EXPECT_TRUE(tested.count(action->objectName().toStdString())) << action->objectName().toStdString();
  // The tool bar's item and unit buttons open their windows all session.
  for (const auto& [button, window] : {std::pair{form.sbItems, "InfoItems"}, std::pair{form.sbPeople, "InfoUnit"}}) {
    EXPECT_TRUE(button->isEnabled());
    QString opened;
    EXPECT_TRUE(InModal([button = button] { button->click(); }, [&](QWidget& w) { opened = w.objectName(); }));
    EXPECT_EQ(opened, window);
  }
}

void Send(TGameEdit& form, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), form.Panel3D->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(form.Panel3D, &e);
}

void Click(TGameEdit& form, QPoint at) {
  Send(form, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  Send(form, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(form, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  QTest::qWait(50);
}

bool SameCells(const TMapState& a, const TMapState& b) { return a.MapCells == b.MapCells; }

TEST(EditorEnglish, TheBrushsFirstStrokeAfterStartUpChangesTheMap) {
  TShownEditor editor("english_brush", 1);
  TGameEdit& form = editor.Form;
  ASSERT_FALSE(form.Modified);
  TMapState& map = form.Scene->Map();
  const QPoint middle(form.Panel3D->width() / 2, form.Panel3D->height() / 2);

  // The texture page as the author first opens it: its brush at the default size and force.
  form.sbTextures->click();
  EXPECT_EQ(form.ToolMode, ToolTexture);
  EXPECT_EQ(form.PaletteEntry, 1);
  EXPECT_EQ(form.BrushSize, 10);
  EXPECT_EQ(form.BrushForce, 10);
  EXPECT_TRUE(form.TrackBarSize->isEnabled());
  const auto before = std::make_unique<TMapState>(map);
  Click(form, middle);
  EXPECT_FALSE(SameCells(*before, map)) << "the first stroke painted nothing";
  EXPECT_TRUE(form.Modified);

  // The relief page's first entry changes the ground as well.
  form.sbUpDown->click();
  EXPECT_EQ(form.BrushSize, 10);
  const auto painted = std::make_unique<TMapState>(map);
  Click(form, middle + QPoint(40, 0));
  EXPECT_FALSE(SameCells(*painted, map)) << "the first relief stroke changed nothing";
  EXPECT_TRUE(editor.Errors.empty()) << editor.Errors.front();
}

TEST(EditorEnglish, ThePaletteFramesTheClickedCellAndNamesItsCells) {
  TShownEditor editor("english_palette", 1);
  TGameEdit& form = editor.Form;
  form.sbTextures->click();
  QScrollBar* bar = form.WorkScrollBox->verticalScrollBar();
  bar->setValue(PaletteRowHeight);
  // The second row's middle cell: texture 5.
  const QPoint cell(PaletteRowHeight + PaletteRowHeight / 2, PaletteRowHeight + PaletteRowHeight / 2);
  QTest::mouseClick(form.PaletteImage, Qt::LeftButton, {}, cell);
  QTest::qWait(100);
  EXPECT_EQ(form.PaletteEntry, 5);
  EXPECT_EQ(bar->value(), PaletteRowHeight) << "a click moved the palette under the pointer";
  const QImage shown = form.PaletteImage->pixmap().toImage();
  const QRgb frame = form.palette().color(QPalette::Highlight).rgb();
  EXPECT_EQ(shown.pixel(PaletteRowHeight + 1, PaletteRowHeight + 45), frame) << "no frame on the clicked cell";
  EXPECT_NE(shown.pixel(1, 45), frame) << "the frame stayed on the first cell";
  EXPECT_TRUE(form.grab().save(FramePath("editor_english_palette")));
  // Every cell of every page says what it is, in English.
  for (QToolButton* page : {form.sbTextures, form.sbUpDown, form.sbForests, form.sbBuildings, form.sbObjects,
                            form.sbArmies}) {
    page->click();
    const int rows = form.PaletteImage->pixmap().height() / PaletteRowHeight;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 3; ++x) {
        const QString name = form.PaletteCellName(x * PaletteRowHeight + 20, y * PaletteRowHeight + 20);
        // Past the relief page's level cells and the army picture's cells nothing is chosen.
        if ((page == form.sbArmies && y * 3 + x >= ArmyPictureCells) || (page == form.sbUpDown && y * 3 + x >= 19))
          continue;
        EXPECT_FALSE(name.isEmpty()) << page->objectName().toStdString() << " cell " << y * 3 + x + 1;
        EXPECT_FALSE(HasCyrillic(name)) << name.toStdString();
      }
  }
}

TEST(EditorEnglish, AStrokeThatChangesNothingLeavesTheScenarioUnmodified) {
  // The new empty map, saved: it has no tree to erase.
  TEditorEnvironment e = Environment("english_unchanged", 1);
  e.Arguments.clear();
  TGameEdit form(e);
  std::vector<std::string> errors;
  ASSERT_TRUE(window_test::StartShown(form, errors));
  const std::string saved = e.UserFolder + "Unchanged.Zvl";
  form.SaveFileDialog = [&](const std::string&, const std::string&) { return saved; };
  ASSERT_TRUE(form.MiSaveClick(1));
  ASSERT_FALSE(form.Modified);
  TMapState& map = form.Scene->Map();
  ASSERT_EQ(map.MapTreeCount, 0);
  const QPoint middle(form.Panel3D->width() / 2, form.Panel3D->height() / 2);

  form.sbForests->click();
  form.sbDelete->click();
  ASSERT_EQ(form.ToolMode, ToolDelete);
  const auto before = std::make_unique<TMapState>(map);
  Click(form, middle);
  EXPECT_TRUE(SameCells(*before, map));
  EXPECT_FALSE(form.Modified) << "an erase that erased nothing marked the scenario modified";
  EXPECT_FALSE(form.sbSave->isEnabled());

  // A stroke that paints marks it.
  form.sbTextures->click();
  Click(form, middle);
  EXPECT_FALSE(SameCells(*before, map));
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(errors.empty()) << errors.front();
  form.Modified = false;
  form.close();
}

}  // namespace
