/*
 * Measures a window's visible widgets and reports layout faults as text. Layout_Check first goes
 * through the widgets, testing each for text width and screen bounds and collecting the ones that
 * are read or clicked. It then adds the parts the screen draws itself, and finally compares the
 * collected rectangles pair by pair. Nothing in the window is changed, and one widget can yield
 * several faults.
 */
#include "game/Shell/LayoutCheck.h"

#include <cstddef>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "platform/System/CodePage.h"

namespace {

struct TShownWidget {
  const TGUI_Object* Object = nullptr;
  std::string Name;
  TLayoutRect Rect;
};

// The index must be the object's place in window.Objects, as ObjectNames is read at the same
// place. An unnamed caption "Gold" at index 4 is reported as #4 "Gold".
std::string NameOf(const TGUI_Window& window, size_t index, const TGUI_Object& object) {
  std::string name;
  if (const auto* graphic = dynamic_cast<const TGUI_GraphicWindow*>(&window))
    if (index < graphic->ObjectNames.size()) name = graphic->ObjectNames[index].Name;
  if (name.empty()) name = "#" + std::to_string(index);
  if (const auto* label = dynamic_cast<const TGUI_Label*>(&object))
    name += " \"" + Wide_ToUtf8(label->GetText()) + "\"";
  return name;
}

std::string Describe(const TLayoutRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
}

// The text's width by its font, before any squeeze.
int32_t NaturalWidth(const TGUI_Label& label) {
  const T3D_Font* font = label.Render != nullptr ? label.Render->Font_Get(label.Font) : nullptr;
  // Without a font there is nothing to measure, so the current width stands in.
  if (font == nullptr) return label.Width;
  int32_t width = 0, height = 0;
  font->TextWidth(label.GetText(), width, true, label.Spacing, height);
  return width;
}

}  // namespace

// The transparent comparison lets a lookup use a string view or literal without building a string.
std::map<std::string, std::function<std::vector<TLayoutDrawn>()>, std::less<>> Layout_DrawnParts;

TLayoutRect Layout_RectOf(const TGUI_Object& object) {
  // Worked in 64 bits and clamped at the end, so extreme positions cannot overflow. For a caption
  // with X 100 and Width 40, alignment 2 covers 80 to 120, alignment 3 covers 60 to 100, and
  // others cover 100 to 140.
  int64_t left = object.X;
  if (const auto* label = dynamic_cast<const TGUI_Label*>(&object))
    left -= label->Align == 2 ? object.Width / 2 : label->Align == 3 ? object.Width : 0;
  return {GUI_Clamp32(left), object.Y, GUI_Clamp32(left + object.Width),
          GUI_Clamp32(static_cast<int64_t>(object.Y) + object.Height)};
}

std::vector<std::string> Layout_Check(const TGUI_Window& window, int32_t screenWidth, int32_t screenHeight,
                                      const std::vector<TLayoutDrawn>& drawn) {
  std::vector<std::string> faults;
  std::vector<TShownWidget> shown;
  const TLayoutRect screen{0, 0, screenWidth, screenHeight};
  for (size_t i = 0; i < window.Objects.size(); ++i) {
    const TGUI_Object* o = window.Objects[i];
    if (o == nullptr || !o->Shown || !o->Visible) continue;
    const auto* label = dynamic_cast<const TGUI_Label*>(o);
    // A caption without text or font draws nothing.
    if (label != nullptr && (label->GetText().empty() || label->Font == -1)) continue;
    TShownWidget widget{o, NameOf(window, i, *o), Layout_RectOf(*o)};
    // A widget without area is dropped before the width test too, so its text is not measured.
    if (widget.Rect.Empty()) continue;
    // A limit of 0 or less is not tested. With a limit of 80, a text of 80 pixels passes and one
    // of 81 is a fault.
    if (label != nullptr && label->WidthLimit > 0) {
      const int32_t natural = NaturalWidth(*label);
      if (natural > label->WidthLimit)
        faults.push_back(widget.Name + " needs " + std::to_string(natural) + " pixels in a box of " +
                         std::to_string(label->WidthLimit));
    }
    // The whole rectangle must lie within the screen; touching the edge is allowed.
    if (!screen.Holds(widget.Rect))
      faults.push_back(widget.Name + " lies off the screen at " + Describe(widget.Rect));
    // Pieces that only draw (a frame's parts lie over one another) are no controls: what is read
    // or clicked is.
    if (label != nullptr || o->Input) shown.push_back(std::move(widget));
  }
  // These come without a widget, so they skip the text width test but join the overlap test below.
  for (const TLayoutDrawn& part : drawn) {
    if (part.Rect.Empty()) continue;
    if (!screen.Holds(part.Rect)) faults.push_back(part.Name + " lies off the screen at " + Describe(part.Rect));
    shown.push_back({nullptr, part.Name, part.Rect});
  }
  // b starts after a, so each pair is compared once and nothing is compared with itself.
  for (size_t a = 0; a < shown.size(); ++a)
    for (size_t b = a + 1; b < shown.size(); ++b) {
      const TLayoutRect &p = shown[a].Rect, &q = shown[b].Rect;
      // Containment is accepted, as with a caption inside its button, and so are equal rectangles.
      // Shared edges do not meet: spans 0 to 50 and 50 to 90 pass, but 0 to 60 and 50 to 90 on the
      // same rows are a fault.
      if (p.Meets(q) && !p.Holds(q) && !q.Holds(p))
        faults.push_back(shown[a].Name + " " + Describe(p) + " overlaps " + shown[b].Name + " " +
                         Describe(q));
    }
  return faults;
}
