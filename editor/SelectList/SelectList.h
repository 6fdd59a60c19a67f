#pragma once
// The drop-down tree picker: a borderless modal pop-up under the control that asks, over the lists
// of SelectRules. Only mouse clicks choose; the keyboard moves the selection, Enter confirms the
// last clicked (or preselected) entry, Esc cancels.
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <vector>

#include "editor/SelectList/SelectRules.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct TSelectValContext {
  TSelectSource Source;
  TIniFile* Texts = nullptr;        // the editor's texts; none: the built-in captions
  std::vector<QPixmap> EventIcons;  // the event trees' icons by number; none: no icons
  // The list card of a row of the unit trees (items false) or the item tree: its value, text and
  // whether it is selected; none, or a null picture: the row's text.
  std::function<QImage(bool items, int32_t value, const QString& text, bool selected)> Card;
  int32_t WorkBottom = -1;          // the work area's bottom; -1: the screen's
};

class TSelectVal : public QDialog {
 public:
  TSelectVal(QWidget* parent, int32_t kind, int32_t current, const TSelectValContext& context);
  void TreeViewClick(QTreeWidgetItem* item);
  void TreeViewDblClick(QTreeWidgetItem* item);
  // The pending value after OK, else the current one.
  int32_t Result() const;

  QTreeWidget* TreeView;
  QPushButton *bbExit, *bbSelect;
  TSelectTree Tree;
  TSelectState State;
  std::vector<QTreeWidgetItem*> Items;  // by node index

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<QPixmap> icons_;
  TSelectValContext context_;
};

// Opens the picker of the kind (0..7) at left, top with the width, on current; the chosen value,
// or current when cancelled.
int32_t Show_SelectVal(QWidget* parent, int32_t kind, int32_t left, int32_t top, int32_t width,
                       int32_t current, const TSelectValContext& context);
// The same under the control that asks: left at its row's (its parent's) left edge, top at its
// bottom, as wide as from there to its right edge. No control: at the mouse, 346 wide.
int32_t Show_SelectValUnder(QWidget* parent, const QWidget* control, int32_t kind, int32_t current,
                            const TSelectValContext& context);
