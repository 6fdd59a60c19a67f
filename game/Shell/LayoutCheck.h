#pragma once
// What a player would see wrong in a window as it stands on the screen: a caption whose text,
// measured with its font, is wider than the box it has (its width limit), two shown controls (the
// captions and the widgets that take the mouse) that overlap where neither holds the other, a
// widget that reaches off the screen. Numbers and bars a screen draws itself, not as widgets, are
// checked with them when the screen names them (Layout_DrawnParts). The script driver's
// "layout" line runs it over the top window.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TGUI_Window;
class TGUI_Object;

struct TLayoutRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Holds(const TLayoutRect& r) const {
    return Left <= r.Left && Top <= r.Top && r.Right <= Right && r.Bottom <= Bottom;
  }
  bool Meets(const TLayoutRect& r) const {
    return Left < r.Right && r.Left < Right && Top < r.Bottom && r.Top < Bottom;
  }
};

// A text or bar a screen draws without a widget, where it stands on the screen.
struct TLayoutDrawn {
  std::string Name;
  TLayoutRect Rect;
};
// By window name: what that window draws itself this frame, read by the "layout" line.
extern std::map<std::string, std::function<std::vector<TLayoutDrawn>()>, std::less<>> Layout_DrawnParts;

// The rectangle a widget covers on the screen: a caption's is its text's, placed by its alignment.
TLayoutRect Layout_RectOf(const TGUI_Object& object);

// One line per fault, naming the widgets (by their layout names where the window has them); empty
// when the window reads right on a screen of that size.
// The drawn parts count as shown controls.
std::vector<std::string> Layout_Check(const TGUI_Window& window, int32_t screenWidth, int32_t screenHeight,
                                      const std::vector<TLayoutDrawn>& drawn = {});
