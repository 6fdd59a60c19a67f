/*
 * Shows a frameless tree picker for one kind of value and returns the value chosen. SelectVal_Fill
 * supplies the nodes, the constructor builds one tree item per node, and State, updated by
 * SelectVal_Preselect and SelectVal_Click, holds the selection that Result reads after the dialog
 * closes. Rows and branches are painted by the delegate and tree view defined here. Show_SelectVal
 * places the form and runs it; Show_SelectValUnder first works out a position below a control.
 */
#include "editor/SelectList/SelectList.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "editor/Colors/Colors.h"

namespace {

constexpr int ValueRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

// Red sits in the lowest byte and blue in the third: 0x0000FF is pure red.
QColor ColourOf(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The selected row: the tree's colour at 90 % brightness.
QColor SelectedColour(const QColor& back) {
  return ColourOf(Color_Brightness(Color_Make(back.red(), back.green(), back.blue()), 90));
}

// Every row drawn here: the selection a shade darker than the tree, events with their icon in
// black, choices in grey, units and items as a card with the name.
class TSelectDelegate : public QStyledItemDelegate {
 public:
  // The icons and the context are held by reference, so both must outlive the delegate.
  TSelectDelegate(QObject* parent, bool cards, bool items, const std::vector<QPixmap>& icons,
                  const TSelectValContext& context)
      : QStyledItemDelegate(parent), cards_(cards), items_(items), icons_(icons), context_(context) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const QRect r = option.rect;
    const QColor back = option.palette.color(QPalette::Base);
    p->fillRect(r, option.state & QStyle::State_Selected ? SelectedColour(back) : back);
    const int32_t value = index.data(ValueRole).toInt();
    const int32_t image = index.data(ImageRole).toInt();
    const QString text = index.data(Qt::DisplayRole).toString();
    int x = r.left() + 2;
    // The context may supply a ready picture of the row. Without a callback, or when it returns a
    // null image, the plain card below is drawn instead.
    const QImage card = cards_ && context_.Card
                            ? context_.Card(items_, value, text, bool(option.state & QStyle::State_Selected))
                            : QImage();
    if (!card.isNull()) {
      p->drawImage(r.left(), r.top(), card);
    } else if (cards_) {
      // Headers and the zero value get no frame, only their text.
      if (value != SelectVal_Header && value != 0) {
        p->setPen(QColor(128, 128, 128));
        p->drawRect(r.adjusted(0, 1, -1, -2));
      }
      QFont font = option.font;
      font.setBold(value == SelectVal_Header);
      p->setFont(font);
      p->setPen(Qt::black);
      p->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
      // A value of 30 is an event row and 32 a choice row, as only multiples of ten count as
      // events.
      const bool choice = value % 10 != 0;  // choice rows carry no icon
      if (!choice && image >= 0 && static_cast<size_t>(image) < icons_.size()) {
        p->drawPixmap(x, r.top() + 1, icons_[static_cast<size_t>(image)]);
        // The text moves right only if an icon was drawn; an image index outside the list leaves
        // it at the row's edge.
        x += icons_[static_cast<size_t>(image)].width() + 4;
      }
      p->setPen(choice ? QColor(128, 128, 128) : QColor(Qt::black));
      p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Cards have a fixed height; other rows are at least 18 pixels high to make room for the
    // icons.
    return {size.width(), cards_ ? SelectVal_RowHeight : std::max(size.height(), 18)};
  }

 private:
  bool cards_, items_;
  const std::vector<QPixmap>& icons_;
  const TSelectValContext& context_;
};

// The branch column drawn here too: the row's fill and, for a node with children, a black box with
// a maroon minus, and the plus's upright while it is collapsed.
class TSelectTreeView : public QTreeWidget {
 public:
  TSelectTreeView(QWidget* parent, int box) : QTreeWidget(parent), box_(box) {}

 protected:
  void drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const override {
    const QColor back = palette().color(QPalette::Base);
    // Uses the same colours as the delegate, so the selection runs unbroken across the branch
    // column and the row.
    p->fillRect(rect, selectionModel()->isSelected(index) ? SelectedColour(back) : back);
    if (!model()->hasChildren(index)) return;
    // Centres the box in the innermost indentation step. With a box of 9, h is 4 and the outline
    // covers cx - 4 to cx + 4, because drawRect's outline is one pixel larger than the size given.
    const int cx = rect.right() - indentation() / 2, cy = rect.center().y(), h = box_ / 2;
    p->save();
    p->setPen(Qt::black);
    p->setBrush(Qt::white);
    p->drawRect(cx - h, cy - h, box_ - 1, box_ - 1);
    p->setPen(QColor(128, 0, 0));
    p->drawLine(cx - 2, cy, cx + 2, cy);
    if (!isExpanded(index)) p->drawLine(cx, cy - 2, cx, cy + 2);
    p->restore();
  }

 private:
  int box_;
};

QPushButton* GlyphButton(QWidget* parent, const char* name, const QString& glyph) {
  auto* b = new QPushButton(glyph, parent);
  b->setObjectName(name);
  b->setFixedSize(24, 24);
  // Keeps the keyboard focus in the tree, whose key presses eventFilter handles.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

TSelectVal::TSelectVal(QWidget* parent, int32_t kind, int32_t current, const TSelectValContext& context)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), icons_(context.EventIcons), context_(context) {
  setObjectName("SelectVal");
  setModal(true);
  // The dialog is still hidden, so Qt holds the resize event back until it is shown; by then the
  // tree and buttons that resizeEvent moves exist.
  resize(346, SelectVal_FormHeight);
  const TSelectTexts texts = context.Texts ? SelectVal_ReadTexts(*context.Texts) : TSelectTexts();
  Tree = SelectVal_Fill(kind, context.Source, texts);
  setWindowTitle(QString::fromStdU16String(Tree.Caption));

  // Kinds 4 to 7 are drawn as cards with a larger branch box; of these, kind 7 is the one passed
  // to the delegate as items.
  const bool cards = kind >= 4 && kind <= 7;
  TreeView = new TSelectTreeView(this, cards ? 13 : 9);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setIndentation(19);
  TreeView->setUniformRowHeights(true);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette colours = TreeView->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  TreeView->setPalette(colours);
  QFont font("Arial");
  font.setPixelSize(12);
  TreeView->setFont(font);
  TreeView->setItemDelegate(new TSelectDelegate(TreeView, cards, kind == 7, icons_, context_));
  // Items runs parallel to Tree.Nodes: the item at position i shows node i. State's indexes and
  // TreeViewClick rely on this, so every node must add exactly one item, in order.
  Items.reserve(Tree.Nodes.size());
  for (const TSelectNode& node : Tree.Nodes) {
    // The parent's item is looked up in Items, so a parent must come before its children in
    // Tree.Nodes.
    auto* item = node.Parent < 0 ? new QTreeWidgetItem(TreeView)
                                 : new QTreeWidgetItem(Items[static_cast<size_t>(node.Parent)]);
    item->setText(0, QString::fromStdU16String(node.Text));
    item->setData(0, ValueRole, node.Value);
    item->setData(0, ImageRole, node.Image);
    Items.push_back(item);
  }
  TreeView->installEventFilter(this);

  bbExit = GlyphButton(this, "bbExit", QString::fromUtf8("\u2715"));
  bbSelect = GlyphButton(this, "bbSelect", QString::fromUtf8("\u2713"));
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(bbSelect, &QPushButton::clicked, this, [this] {
    // The button's enabled state is updated only by clicks in the tree, so State is checked here
    // as well.
    if (State.SelectEnabled) accept();
  });
  connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeViewClick(item); });
  connect(TreeView, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { TreeViewDblClick(item); });

  State = SelectVal_Preselect(Tree, current);
  // Done after all items exist, and before scrolling, so that the chosen row is already unfolded
  // when it is scrolled to.
  for (int32_t parent : State.Expanded) Items[static_cast<size_t>(parent)]->setExpanded(true);
  if (State.Selected >= 0) {
    TreeView->setCurrentItem(Items[static_cast<size_t>(State.Selected)]);
    TreeView->scrollToItem(Items[static_cast<size_t>(State.Selected)]);
  }
  TreeView->setFocus();
}

void TSelectVal::TreeViewClick(QTreeWidgetItem* item) {
  // Finds the node's number from the item's position in Items; an unknown item is ignored.
  const auto at = std::find(Items.begin(), Items.end(), item);
  if (at == Items.end()) return;
  SelectVal_Click(State, Tree, static_cast<int32_t>(at - Items.begin()));
  bbSelect->setEnabled(State.SelectEnabled);
}

void TSelectVal::TreeViewDblClick(QTreeWidgetItem*) {
  // The first click of the pair has already updated State through TreeViewClick, so the item
  // itself is not needed.
  if (State.SelectEnabled) accept();
}

int32_t TSelectVal::Result() const { return SelectVal_Result(State, result() == QDialog::Accepted); }

bool TSelectVal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TreeView && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      bbExit->click();
      return true;
    }
    // Enter is consumed even when the select button is disabled, so it goes no further than this
    // filter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (bbSelect->isEnabled()) bbSelect->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSelectVal::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The tree fills the whole form and the buttons lie over its right edge, exit at the top and
  // select at the bottom; raising them keeps them above the tree.
  TreeView->setGeometry(rect());
  const int left = TreeView->width() - bbExit->width();
  bbExit->move(left, 0);
  bbSelect->move(left, TreeView->height() - bbSelect->height());
  bbExit->raise();
  bbSelect->raise();
}

int32_t Show_SelectVal(QWidget* parent, int32_t kind, int32_t left, int32_t top, int32_t width,
                       int32_t current, const TSelectValContext& context) {
  // The wait cursor covers building the tree and must be restored before exec, or it would stay
  // during the whole dialog.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TSelectVal form(parent, kind, current, context);
  int32_t bottom = context.WorkBottom;
  // A negative WorkBottom means the limit comes from the screen under the point, or else the
  // primary one. The 1 is added because QRect's bottom is the last row inside it.
  if (bottom < 0) {
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    bottom = screen ? screen->availableGeometry().bottom() + 1 : top + SelectVal_FormHeight + 32;
  }
  form.setGeometry(left, top, std::max(width, 48), SelectVal_Height(top, bottom));
  QApplication::restoreOverrideCursor();
  form.exec();
  return form.Result();
}

int32_t Show_SelectValUnder(QWidget* parent, const QWidget* control, int32_t kind, int32_t current,
                            const TSelectValContext& context) {
  QPoint at = QCursor::pos();
  int32_t width = 346;
  if (control) {
    // The form is as wide as the stretch from the left edge of the control's parent to the
    // control's right edge. If the parent starts at x = 200 and the control ends at (500, 340), it
    // opens at (200, 340), 300 wide. Without a control it opens at the pointer with the default
    // width.
    const QWidget* row = control->parentWidget() ? control->parentWidget() : control;
    const QPoint rowLeft = row->mapToGlobal(QPoint(0, 0));
    const QPoint controlEnd = control->mapToGlobal(QPoint(control->width(), control->height()));
    at = QPoint(rowLeft.x(), controlEnd.y());
    width = controlEnd.x() - rowLeft.x();
  }
  return Show_SelectVal(parent, kind, at.x(), at.y(), width, current, context);
}
