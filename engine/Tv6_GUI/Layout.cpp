// Layout variables and formulas of graphic windows.
#include <cmath>

#include "engine/Calculator/Calculator.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/TextConvert.h"

// A replaceable function pointer that supplies the size behind screen.width and screen.height. On
// false, Layout leaves those names in the formulas unreplaced.
bool (*GUI_ScreenSize)(T3D_Render* render, int32_t layer, const std::string& passName, int32_t& width,
                       int32_t& height) = [](T3D_Render* render, int32_t layer, const std::string& passName,
                                             int32_t& width, int32_t& height) {
  if (render == nullptr) return false;
  T3D_Scene* scene = render->Scene_Get(layer);
  if (const T3D_RenderPass* pass = scene ? scene->RenderPass_Find(passName) : nullptr) {
    width = pass->Width, height = pass->Height;
    return true;
  }
  // A layer without that pass: the screen itself.
  width = render->ScreenWidth, height = render->ScreenHeight;
  return true;
};

namespace {

// The range 65 to 122 covers both letter cases and the underscore between them. A dot is no word
// character, so "box" also matches at the front of "box.x".
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 65 && u <= 122);
}

// Two overloads for integers and floats. An int32_t would fit both equally and not compile, hence
// the casts to int64_t at the calls.
std::string Number(int64_t value) { return Int64ToStr(false, value); }
std::string Number(float value) { return FloatToStrN(value, -1); }

}  // namespace

// Replaces whole words only: "w" by "5" turns "w+row*w" into "5+row*5". The search runs over the
// original text, so a replacement is not scanned again, even if it contains the name.
std::string GUI_ReplaceWord(const std::string& text, const std::string& name,
                            const std::string& replacement) {
  // An empty name would match at every position without moving forward, and the loop would not
  // end.
  if (name.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t found = text.find(name, pos);
    // Skip matches that sit inside a longer word.
    while (found != std::string::npos) {
      const bool before = found > 0 && IsWordChar(text[found - 1]);
      const size_t end = found + name.size();
      const bool after = end < text.size() && IsWordChar(text[end]);
      if (!before && !after) break;
      found = text.find(name, found + 1);
    }
    if (found == std::string::npos) break;
    out.append(text, pos, found - pos);
    out += replacement;
    pos = found + name.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Puts a value in place of a name, from formula start up to and including the one that defines the
// name. Later formulas are left for that formula's own result, which Layout passes on once it is
// known. A fixed value instead overrides the defining formula and reaches all the rest.
void TGUI_GraphicWindow::SubstituteValue(const std::string& name, const std::string& text, bool fixed,
                                         size_t start) {
  for (size_t i = start; i < Formulas.size(); ++i) {
    TGUI_LayoutFormula& f = Formulas[i];
    // Values go in without parentheses. A negative one still works, because the calculator reads a
    // sign as part of a number: "10-a.x" with -5 becomes "10--5" = 15.
    f.WorkText = GUI_ReplaceWord(f.WorkText, name, text);
    if (f.Name == name) {
      if (!fixed) break;
      f.WorkText = text;
    }
  }
}

// Names are kept in lower case and are unique in Variables. The new text has no effect on
// positions until the next Layout.
void TGUI_GraphicWindow::SetVariable(const std::string& name, const std::string& text, bool fixed) {
  const std::string lower = LowerStr(name);
  for (TGUI_LayoutVariable& v : Variables)
    if (v.Name == lower) {
      v.Text = text;
      v.Fixed = fixed ? 1 : 0;
      return;
    }
  Variables.push_back(TGUI_LayoutVariable{lower, text, static_cast<uint8_t>(fixed ? 1 : 0)});
}

void TGUI_GraphicWindow::SetVariableInt(const std::string& name, int32_t value, bool fixed) {
  SetVariable(name, Number(static_cast<int64_t>(value)), fixed);
}

// A fixed variable wins over formulas; after that the last formula of the name counts. A variable
// that is not fixed is not consulted, and an unknown name gives 0.
int32_t TGUI_GraphicWindow::GetVariable(const std::string& name) const {
  const std::string lower = LowerStr(name);
  for (const TGUI_LayoutVariable& v : Variables)
    if (v.Name == lower && v.Fixed) return GUI_Round(ParseFloat(v.Text));
  for (size_t i = Formulas.size(); i-- > 0;)
    if (Formulas[i].Name == lower) return GUI_Round(Formulas[i].Value);
  return 0;
}

// Writes a formula's rounded result to the object or sprite it names. The property is the letter
// after a dot, so "ok.width" sets w; a name without such a part only serves other formulas.
void TGUI_GraphicWindow::Apply(const TGUI_LayoutFormula& f) {
  const int32_t r = GUI_Round(f.Value);
  char property = 0;
  for (char p : {'x', 'y', 'w', 'h', 'v'})
    if (f.Name.find(std::string(".") + p) != std::string::npos) {
      property = p;
      break;
    }
  if (property == 0) return;
  if (f.Kind >= GUI_KIND_BUTTON && f.Kind <= GUI_KIND_CODE) {
    if (f.Index < 0 || static_cast<size_t>(f.Index) >= Objects.size()) return;
    TGUI_Object* o = Objects[f.Index];
    TGUI_ObjectName& record = ObjectNames[f.Index];
    // Mode 2 objects are inputs to the layout: their geometry feeds formulas but is not changed by
    // them.
    if (o == nullptr || record.LayoutMode == 2) return;
    // For the other kinds a width or height result is computed but not applied.
    const bool sized = f.Kind == GUI_KIND_SCROLLBAR || f.Kind == GUI_KIND_CODE;
    switch (property) {
      case 'x':
        o->X = r;
        break;
      case 'y':
        o->Y = r;
        break;
      case 'w':
        if (sized) o->Width = r;
        break;
      case 'h':
        if (sized) o->Height = r;
        break;
      case 'v':
        // Only a result that rounds to 1 shows the object. Input follows, so a hidden object takes
        // none, and LayoutVisible keeps the answer for the next Layout.
        o->Visible = o->Input = record.LayoutVisible = r == 1 ? 1 : 0;
        break;
    }
  } else if (f.Kind == GUI_KIND_SPRITE || f.Kind == GUI_KIND_TILE) {
    if (f.Index < 0 || static_cast<size_t>(f.Index) >= Sprites.size()) return;
    TGUI_WindowSprite& record = Sprites[f.Index];
    T3D_Sprite* s = Render ? Render->Sprite_Get(record.Slot) : nullptr;
    if (s == nullptr) return;
    // MoveTo needs both coordinates, so the one not being set is read back from the first vertex.
    const float cx = s->Vertices.empty() ? 0.0f : static_cast<float>(GUI_Round(s->Vertices[0].X));
    const float cy = s->Vertices.empty() ? 0.0f : static_cast<float>(GUI_Round(s->Vertices[0].Y));
    switch (property) {
      case 'x':
        s->MoveTo(static_cast<float>(r), cy);
        break;
      case 'y':
        s->MoveTo(cx, static_cast<float>(r));
        break;
      case 'w':
        if (f.Kind == GUI_KIND_SPRITE)
          s->SetSize(-1, static_cast<float>(r), s->Height);
        else
          s->ResizeQuad(0, static_cast<float>(r), s->Height);
        // Stored in both cases, because a following height formula passes s->Width on as the
        // current width.
        s->Width = static_cast<float>(r);
        break;
      case 'h':
        if (f.Kind == GUI_KIND_SPRITE)
          s->SetSize(-1, s->Width, static_cast<float>(r));
        else
          s->ResizeQuad(0, s->Width, static_cast<float>(r));
        s->Height = static_cast<float>(r);
        break;
      case 'v':
        record.Visible = r == 1 ? 1 : 0;
        break;
    }
  }
}

// Recomputes all formulas in three steps: copy each Formula to WorkText, replace names by current
// values, then evaluate from first to last. Order matters: a formula sees the new results of those
// before it, but the old geometry of names defined at its own place or later. With a.x at 10,
// "a.x+5" gives 15, and a later "a.x*2" gives 30.
void TGUI_GraphicWindow::Layout() {
  for (TGUI_LayoutFormula& f : Formulas) f.WorkText = f.Formula;
  int32_t screenWidth = 0, screenHeight = 0;
  if (GUI_ScreenSize(Render, Layer, PassName, screenWidth, screenHeight)) {
    SubstituteValue("screen.width", Number(static_cast<int64_t>(screenWidth)), true, 0);
    SubstituteValue("screen.height", Number(static_cast<int64_t>(screenHeight)), true, 0);
  }
  auto geometry = [this](const std::string& name, int32_t w, int32_t h, int32_t x, int32_t y, bool fixed) {
    SubstituteValue(name + ".width", Number(static_cast<int64_t>(w)), fixed, 0);
    SubstituteValue(name + ".height", Number(static_cast<int64_t>(h)), fixed, 0);
    SubstituteValue(name + ".x", Number(static_cast<int64_t>(x)), fixed, 0);
    SubstituteValue(name + ".y", Number(static_cast<int64_t>(y)), fixed, 0);
  };
  if (!LayoutName.empty()) geometry(LayoutName, Width, Height, X, Y, false);
  for (size_t i = 0; i < Objects.size() && i < ObjectNames.size(); ++i) {
    TGUI_ObjectName& record = ObjectNames[i];
    const TGUI_Object* o = Objects[i];
    if (o == nullptr || record.LayoutMode == 0 || record.Name.empty()) continue;
    const bool fixed = record.LayoutMode == 2;
    geometry(record.Name, o->Width, o->Height, o->X, o->Y, fixed);
    // Mode 2 objects report their real visibility; the others report what their last formula
    // decided.
    if (fixed) record.LayoutVisible = o->Visible ? 1 : 0;
    SubstituteValue(record.Name + ".visible", Number(static_cast<int64_t>(record.LayoutVisible)), fixed, 0);
  }
  for (const TGUI_WindowSprite& record : Sprites) {
    const T3D_Sprite* s = Render ? Render->Sprite_Get(record.Slot) : nullptr;
    if (s == nullptr) continue;
    const float x = s->Vertices.empty() ? 0.0f : s->Vertices[0].X,
                y = s->Vertices.empty() ? 0.0f : s->Vertices[0].Y;
    SubstituteValue(record.Name + ".width", Number(s->Width), false, 0);
    SubstituteValue(record.Name + ".height", Number(s->Height), false, 0);
    SubstituteValue(record.Name + ".x", Number(x), false, 0);
    SubstituteValue(record.Name + ".y", Number(y), false, 0);
    SubstituteValue(record.Name + ".visible", Number(static_cast<int64_t>(record.Visible)), false, 0);
  }
  // Variables come last, so a name already replaced by screen, window, object or sprite geometry
  // is not affected by a variable of the same name.
  for (const TGUI_LayoutVariable& v : Variables) SubstituteValue(v.Name, v.Text, v.Fixed != 0, 0);
  for (size_t i = 0; i < Formulas.size(); ++i) {
    TGUI_LayoutFormula& f = Formulas[i];
    f.Value = static_cast<double>(Calc(f.WorkText));
    Apply(f);
    // Starts at i + 1, since formulas up to here are already evaluated.
    SubstituteValue(f.Name, Number(static_cast<float>(f.Value)), false, i + 1);
  }
}

// Shifts objects by the window's own displacement, so moving from X 100 to 130 adds 30 to each.
// Sprites are not shifted here; they move only through formulas.
void TGUI_GraphicWindow::MoveTo(int32_t x, int32_t y) {
  const int64_t dx = static_cast<int64_t>(x) - X, dy = static_cast<int64_t>(y) - Y;
  for (size_t i = 0; i < Objects.size(); ++i) {
    TGUI_Object* o = Objects[i];
    if (o == nullptr) continue;
    const TGUI_ObjectName* record = i < ObjectNames.size() ? &ObjectNames[i] : nullptr;
    // Named objects of the layout follow their formulas instead.
    if (record != nullptr && !record->Name.empty() && record->LayoutMode != 0 && record->LayoutMode != 2)
      continue;
    o->X = GUI_Clamp32(o->X + dx);
    o->Y = GUI_Clamp32(o->Y + dy);
  }
  // Set before Layout, which feeds the window's X and Y into the formulas.
  X = x;
  Y = y;
  if (Script && !SectionName.empty()) Layout();
}
