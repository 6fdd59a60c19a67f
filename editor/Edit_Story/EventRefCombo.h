#pragma once
// A drop-down showing one story-event reference (event x 10 + choice, 0 none) as the main window's
// pick edits draw it: the event's icon and title, the choice's label after it in grey. It opens a
// picker instead of its list.
#include <QComboBox>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QRect;
struct TMapScenario;
struct TSelectTexts;

class TEventRefCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<bool()> Pick;  // true when it picked: the list is not dropped down
  // While the combo shows a reference (Ref), its owner draws it into the edit field.
  bool Ref = false;
  std::function<void(QPainter& painter, const QRect& field)> PaintRef;
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The reference drawn into field with the painter's pen; icon gives the event sheet's image (none:
// a null icon). The sign of the reference is ignored; 0 shows the texts' "None".
void EventRef_Paint(QPainter& painter, const QRect& field, const TMapScenario& map, int32_t reference,
                    const TSelectTexts& texts, const std::function<QIcon(int32_t image)>& icon);
// The same as one line of text: "title -> label".
QString EventRef_Text(const TMapScenario& map, int32_t reference, const TSelectTexts& texts);
