/*
 * Builds a window from a text description made of declarations such as "ok: button" and properties
 * such as "ok.file = a.png,b.png". Both load methods empty the window and run Parse, which sends
 * the lines of the first section in order to Declare or Property, so an object has to be declared
 * before its images, colours and texts are set. Positions, sizes, visibility and unknown names are
 * only collected in Formulas. Objects and ObjectNames share their indexes, and DrawOrder and
 * Formulas refer to them, so adding, removing and reordering must keep all four in step.
 */
#include "engine/Tv6_GUI/WindowDescription.h"

#include <algorithm>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

// Being a pointer, the test can be replaced; image, font and shader lookups here all ask it.
bool (*GUI_FileExists)(std::string_view path) = Platform_FileExists;

namespace {

// Items of a comma list as written: a space after a comma belongs to the next item.
TStringArray SplitItems(const std::string& value) {
  TStringArray items;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    // Empty items are kept so that positions hold: "a,,b" gives three items and an empty value
    // gives one empty item.
    items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// An item past the end reads as empty, so callers can ask for more items than were written.
std::string Item(const TStringArray& items, size_t n) { return n < items.size() ? items[n] : std::string(); }

// A blank text gives NUL, which matches none of the letters the callers test.
char FirstLower(const std::string& text) {
  const std::string lower = LowerStr(TrimStr(text));
  return lower.empty() ? '\0' : lower[0];
}

// The dot must follow the last separator and have something after it: "a/b.png" has an extension,
// "a.b/c" and "b." do not.
bool HasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < name.size();
}

std::string FileNamePart(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// An empty folder stays empty, so joining it to a name gives the bare name and not a path from the
// root.
std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
  return folder + "\\";
}

T3D_Sprite* SpriteOf(T3D_Render* render, int32_t slot) { return render ? render->Sprite_Get(slot) : nullptr; }

// Shaders are shipped as GLSL under the base name of the file the window names.
bool ShaderFileExists(std::string_view path) { return Shader_FileExists(std::string(path), GUI_FileExists); }

}  // namespace

TGUI_GraphicWindow::TGUI_GraphicWindow(T3D_Render* render, std::string_view name)
    : TGUI_Window(render, name) {}

// Has to run here, since the base destructor neither deletes widgets nor frees sprites.
TGUI_GraphicWindow::~TGUI_GraphicWindow() { Clear(); }

// Aliases are applied while lines are parsed, so they must be added before loading. Clear keeps
// them, so they serve later loads too.
void TGUI_GraphicWindow::AddAlias(const std::string& text, const std::string& replacement) {
  Aliases.push_back(TGUI_Alias{text, replacement});
}

void TGUI_GraphicWindow::LoadFromFile(const std::string& fileName, const std::string& passName,
                                      const std::string& fallbackImage) {
  if (Script && !ScriptShared) Script.reset();
  Clear();
  const size_t slash = fileName.find_last_of("\\/");
  // The folder keeps its separator, so names can be appended directly: "ui\main.txt" gives "ui\",
  // and a bare file name gives an empty folder.
  folder_ = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  Script = std::make_unique<TScript>(fileName, true);
  PassName = passName;
  fallbackImage_ = fallbackImage;
  Parse();
}

void TGUI_GraphicWindow::LoadFromBuffer(std::string_view bytes, const std::string& folder,
                                        const std::string& passName, const std::string& fallbackImage) {
  if (Script && !ScriptShared) Script.reset();
  Clear();
  // A folder passed by the caller may lack the closing separator that the lookups rely on.
  folder_ = WithSeparator(folder);
  Script = std::make_unique<TScript>(TScript::FromBuffer(bytes, true));
  PassName = passName;
  fallbackImage_ = fallbackImage;
  // PassName and fallbackImage_ must be set by now, because parsing already builds sprites with
  // them.
  Parse();
}

bool TGUI_GraphicWindow::ResolveFile(const std::string& name, std::string& path) const {
  return ResolveWith(name, path, GUI_FileExists);
}

bool TGUI_GraphicWindow::ResolveShader(const std::string& name, std::string& path) const {
  return ResolveWith(name, path, ShaderFileExists);
}

// For "img\a.png" with folder "ui\" and search path "gfx" the candidates are the name as written,
// "ui\img\a.png", "gfx\a.png" and "ui\gfx\a.png". Search paths use the file name alone. The first
// search path that has the file wins, and path is written only on success. A name without an
// extension is refused, which lets WidgetImage take it for a sprite name.
bool TGUI_GraphicWindow::ResolveWith(const std::string& name, std::string& path,
                                     bool (*exists)(std::string_view)) const {
  if (!HasExtension(name)) return false;
  const bool hasFolder = name.find_first_of("\\/") != std::string::npos;
  if (hasFolder && exists(name)) {
    path = name;
    // A name found beside the window file wins over the same name found as written.
    if (!folder_.empty() && exists(folder_ + name)) path = folder_ + name;
    return true;
  }
  if (exists(folder_ + name)) {
    path = folder_ + name;
    return true;
  }
  const std::string file = FileNamePart(name);
  for (const std::string& searchPath : SearchPaths) {
    const std::string p = WithSeparator(searchPath);
    if (exists(p + file)) {
      path = p + file;
      return true;
    }
    if (exists(folder_ + p + file)) {
      path = folder_ + p + file;
      return true;
    }
  }
  return false;
}

void TGUI_GraphicWindow::ApplyDefaultShaders(T3D_Sprite& sprite) const {
  // A default kept as written because it did not resolve would halt the shader loader.
  if (ShaderFileExists(DefaultVertexShader)) sprite.SetShader(DefaultVertexShader, PassName, 1);
  if (ShaderFileExists(DefaultPixelShader)) sprite.SetShader(DefaultPixelShader, PassName, 0);
}

// A negative slot asks for a new sprite; otherwise the given one is reloaded, so whatever already
// refers to that slot stays valid. The slot is returned even when no image could be loaded,
// leaving a sprite without a new picture.
int32_t TGUI_GraphicWindow::LoadImageSprite(const std::string& file, uint8_t clamp, int32_t slot) {
  if (Render == nullptr) return -1;
  if (slot < 0) slot = Render->Sprite_Create(0, 0, 0);
  T3D_Sprite* sprite = Render->Sprite_Get(slot);
  if (sprite == nullptr) return slot;
  ApplyDefaultShaders(*sprite);
  sprite->SetState(0x300, 0);
  sprite->SetState(0xE000000, 0x2000000);
  sprite->SetState(0x30000000, 2);
  sprite->SetState(static_cast<int32_t>(0xC0000000u), 2);
  sprite->SetState(0xC, 4);
  std::string path = file;
  // The fallback replaces a missing file, and is itself checked before loading.
  if (!GUI_FileExists(path)) path = fallbackImage_;
  if (path.empty() || !GUI_FileExists(path)) return slot;
  sprite->LoadImage(path, 0);
  for (T3D_SpriteTexture& texture : sprite->Textures)
    if (texture.Stage == 0) texture.Clamp = clamp;
  return slot;
}

void TGUI_GraphicWindow::Parse() {
  TScript& script = *Script;
  // A script without sections leaves the window empty.
  if (script.LastSectionIndex() < 0) return;
  script.SelectIndex(0);
  SectionName = script.SectionName(0);
  // Search paths and default shaders are read before the lines, because Declare and Property use
  // them while they build sprites and find files.
  const int32_t paths = script.ValueCount("DefaultSearchPaths");
  for (int32_t i = 1; i <= paths; ++i) SearchPaths.push_back(script.ReadString("DefaultSearchPaths", i));
  for (auto [key, target] : {std::pair{"DefaultVertexShader", &DefaultVertexShader},
                             std::pair{"DefaultPixelShader", &DefaultPixelShader}}) {
    const std::string written = script.ReadString(key, 0);
    std::string resolved;
    *target = ResolveShader(written, resolved) ? resolved : written;
  }
  const int32_t count = script.LineCount();
  for (int32_t n = 0; n < count; ++n) {
    std::string line = script.Line(n);
    // The comment mark cuts the line wherever it stands, inside a value too.
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    if (TrimStr(line).empty()) continue;
    const bool hasDot = line.find('.') != std::string::npos;
    if (!hasDot && line.find(':') == std::string::npos) continue;
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      if (TrimStr(line.substr(equals + 1)).empty()) continue;
      // Drops settings whose only dot is in the value, such as "DefaultPixelShader = glow.ps"; an
      // object property needs its dot on the left side.
      if (line.substr(0, equals).find('.') == std::string::npos) continue;
    }
    // A dot decides before a colon does, so "ok.text = a: b" is a property and a declaration can
    // hold no dot.
    if (!hasDot) {
      const size_t colon = line.find(':');
      Declare(LowerStr(TrimStr(line.substr(0, colon))), LowerStr(TrimStr(line.substr(colon + 1))));
    } else {
      Property(line);
    }
  }
}

void TGUI_GraphicWindow::Declare(const std::string& name, const std::string& type) {
  // Objects and ObjectNames grow together, so the new widget and its record have the same index,
  // which the draw entry also stores.
  auto addObject = [&](TGUI_Object* object, uint8_t kind) {
    Objects.push_back(object);
    ObjectNames.push_back(TGUI_ObjectName{name, 3, kind, 1});
    DrawOrder.push_back(TGUI_DrawEntry{kind, static_cast<int32_t>(Objects.size()) - 1});
  };
  if (type == "window") {
    LayoutName = name;
  } else if (type == "render") {
    // Moves the named object's entry to the end of DrawOrder, so it is painted after everything
    // declared so far. The search runs backwards and stops at the first match, so of several
    // objects with one name the latest in the order moves. A name not declared yet has no effect.
    for (size_t i = DrawOrder.size(); i-- > 0;) {
      const TGUI_DrawEntry e = DrawOrder[i];
      bool named = false;
      if (e.Kind >= GUI_KIND_BUTTON && e.Kind <= GUI_KIND_SCROLLBAR && e.Index >= 0 &&
          static_cast<size_t>(e.Index) < ObjectNames.size())
        named = ObjectNames[e.Index].Name == name;
      else if ((e.Kind == GUI_KIND_SPRITE || e.Kind == GUI_KIND_TILE) && e.Index >= 0 &&
               static_cast<size_t>(e.Index) < Sprites.size())
        named = Sprites[e.Index].Name == name;
      if (named) {
        DrawOrder.erase(DrawOrder.begin() + static_cast<std::ptrdiff_t>(i));
        DrawOrder.push_back(e);
        break;
      }
    }
  } else if (type == "button") {
    addObject(new TGUI_Button(Render), GUI_KIND_BUTTON);
  } else if (type == "checkbox") {
    addObject(new TGUI_CheckBox(Render), GUI_KIND_CHECKBOX);
  } else if (type == "caption") {
    auto* label = new TGUI_Label(Render);
    label->SetBlending(2);
    // The label's text sprite is not made by LoadImageSprite, so it gets the default shaders here.
    if (T3D_Sprite* text = SpriteOf(Render, label->TextSprite)) ApplyDefaultShaders(*text);
    addObject(label, GUI_KIND_CAPTION);
  } else if (type == "scrollbar") {
    addObject(new TGUI_ScrollBar(Render), GUI_KIND_SCROLLBAR);
  } else if (type == "sprite" || type == "tile") {
    const uint8_t kind = type == "sprite" ? GUI_KIND_SPRITE : GUI_KIND_TILE;
    // Without a renderer the record is still added with slot -1, which keeps the sprite's name
    // known.
    const int32_t slot = Render ? Render->Sprite_Create(0, 0, 0) : -1;
    Sprites.push_back(TGUI_WindowSprite{name, slot, kind, 1});
    DrawOrder.push_back(TGUI_DrawEntry{kind, static_cast<int32_t>(Sprites.size()) - 1});
  }
}

// An empty item keeps the current image, a file that resolves is loaded into a new sprite, and
// otherwise the item is looked up as the name of a sprite declared earlier.
int32_t TGUI_GraphicWindow::WidgetImage(const std::string& item, int32_t current) {
  if (item.empty()) return current;
  std::string path;
  if (ResolveFile(item, path)) return LoadImageSprite(path, 1, -1);
  const std::string name = LowerStr(item);
  for (size_t i = 0; i < Sprites.size(); ++i) {
    if (Sprites[i].Name != name) continue;
    // The widget takes the sprite over: it is hidden and loses its draw entries so that the window
    // does not paint it as well. Its record stays in Sprites, so Clear still frees the slot and
    // other widgets can name it too.
    Sprites[i].Visible = 0;
    const int32_t index = static_cast<int32_t>(i);
    DrawOrder.erase(std::remove_if(DrawOrder.begin(), DrawOrder.end(),
                                   [&](const TGUI_DrawEntry& e) {
                                     return (e.Kind == GUI_KIND_SPRITE || e.Kind == GUI_KIND_TILE) &&
                                            e.Index == index;
                                   }),
                    DrawOrder.end());
    return Sprites[i].Slot;
  }
  // Neither a file nor a sprite: the widget has no such image and draws less or nothing.
  return -1;
}

void TGUI_GraphicWindow::Property(std::string line) {
  // Each alias works on the result of the one before, and on the whole line, so it can change
  // names as well as values.
  for (const TGUI_Alias& alias : Aliases)
    if (!alias.Text.empty()) line = ReplaceAll(line, alias.Text, alias.Replacement);
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  // The value keeps its case while the left side is lowered: "OK.File = Img\A.png" gives object
  // "ok", property "file" and value "Img\A.png".
  const std::string value = TrimStr(line.substr(equals + 1));
  const std::string left = LowerStr(TrimStr(line.substr(0, equals)));
  const size_t dot = left.find('.');
  if (dot == std::string::npos) return;
  const std::string objectName = TrimStr(left.substr(0, dot));
  const std::string property = TrimStr(left.substr(dot + 1));

  uint8_t kind = GUI_KIND_NONE;
  int32_t index = -1;
  // The window's own name is tested first, so it hides an object with the same name.
  if (!LayoutName.empty() && objectName == LayoutName) {
    kind = GUI_KIND_NONE;
  } else {
    bool found = false;
    // Widgets are searched before sprites. The kind found tells which list index belongs to,
    // ObjectNames or Sprites.
    for (size_t i = 0; i < ObjectNames.size() && !found; ++i)
      if (ObjectNames[i].Name == objectName)
        kind = ObjectNames[i].Kind, index = static_cast<int32_t>(i), found = true;
    for (size_t i = 0; i < Sprites.size() && !found; ++i)
      if (Sprites[i].Name == objectName)
        kind = Sprites[i].Kind, index = static_cast<int32_t>(i), found = true;
  }

  static const char* const kFormulaProperties[] = {"x", "y", "width", "height", "visible"};
  static const char* const kOtherProperties[] = {
      "file",     "slider", "orientation",  "color",       "interval",      "arrowsize", "text",  "align",
      "blending", "alpha",  "vertexshader", "pixelshader", "interpolation", "rotate",    "mirror"};
  if (std::find(std::begin(kFormulaProperties), std::end(kFormulaProperties), property) !=
      std::end(kFormulaProperties)) {
    // Stored even when the object is unknown, with no kind and index -1, so that AddObject can
    // bind the formula once the code adds an object of that name.
    Formulas.push_back(TGUI_LayoutFormula{kind, index, left, LowerStr(value), std::string()});
    return;
  }
  if (std::find(std::begin(kOtherProperties), std::end(kOtherProperties), property) ==
      std::end(kOtherProperties)) {
    // Any other name is a variable that later formulas can use.
    Formulas.push_back(TGUI_LayoutFormula{GUI_KIND_NONE, -1, left, LowerStr(value), std::string()});
    return;
  }
  // The properties of an object the file does not declare do nothing.
  if (index < 0) return;

  // At most one of the widget pointers and sprite below is set, and the branches test them to
  // ignore a property that does not suit the object's kind.
  TGUI_Object* object = kind >= GUI_KIND_BUTTON && kind <= GUI_KIND_CODE ? Objects[index] : nullptr;
  T3D_Sprite* sprite =
      (kind == GUI_KIND_SPRITE || kind == GUI_KIND_TILE) ? SpriteOf(Render, Sprites[index].Slot) : nullptr;
  auto* button = kind == GUI_KIND_BUTTON ? dynamic_cast<TGUI_Button*>(object) : nullptr;
  auto* check = kind == GUI_KIND_CHECKBOX ? dynamic_cast<TGUI_CheckBox*>(object) : nullptr;
  auto* label = kind == GUI_KIND_CAPTION ? dynamic_cast<TGUI_Label*>(object) : nullptr;
  auto* bar = kind == GUI_KIND_SCROLLBAR ? dynamic_cast<TGUI_ScrollBar*>(object) : nullptr;
  const TStringArray items = SplitItems(value);
  auto sizeOf = [this](int32_t slot, int32_t& w, int32_t& h) {
    // A slot without a sprite leaves the size as it was.
    if (const T3D_Sprite* s = SpriteOf(Render, slot)) w = GUI_Round(s->Width), h = GUI_Round(s->Height);
  };

  if (property == "file") {
    if (button) {
      // The items are the normal, hover, pressed and disabled looks. "a.png,,c.png" replaces the
      // first and third and keeps the other two; the button's size follows the normal look.
      button->Normal = WidgetImage(Item(items, 0), button->Normal);
      button->Hover = WidgetImage(Item(items, 1), button->Hover);
      button->Pressed = WidgetImage(Item(items, 2), button->Pressed);
      button->DisabledLook = WidgetImage(Item(items, 3), button->DisabledLook);
      sizeOf(button->Normal, button->Width, button->Height);
    } else if (check) {
      // The items come in pairs, unchecked before checked: normal, pressed, disabled. The size
      // follows the unchecked image.
      int32_t* images[] = {&check->Unchecked,      &check->Checked,           &check->UncheckedPressed,
                           &check->CheckedPressed, &check->UncheckedDisabled, &check->CheckedDisabled};
      for (size_t i = 0; i < 6; ++i) *images[i] = WidgetImage(Item(items, i), *images[i]);
      sizeOf(check->Unchecked, check->Width, check->Height);
    } else if (bar) {
      // The items come in pairs, first arrow before second: normal, pressed, hover. A button lists
      // hover before pressed, so the orders differ.
      int32_t* images[] = {&bar->FirstArrow,         &bar->SecondArrow,     &bar->FirstArrowPressed,
                           &bar->SecondArrowPressed, &bar->FirstArrowHover, &bar->SecondArrowHover};
      for (size_t i = 0; i < 6; ++i) *images[i] = WidgetImage(Item(items, i), *images[i]);
    } else if (label) {
      std::string path;
      // The whole value is the font's path, so a comma in it does not split it.
      if (Render != nullptr && ResolveFile(value, path)) label->SetFont(Render->Font_Load(path));
    } else if (sprite) {
      std::string path;
      const std::string image = Item(items, 0);
      // The sprite's own slot is reloaded, so widgets that took it over keep a valid image. Tiles
      // load unclamped so that their texture can repeat.
      if (ResolveFile(image, path))
        LoadImageSprite(path, kind == GUI_KIND_SPRITE ? 1 : 0, Sprites[index].Slot);
      // The four numbers are two corners: "a.png,10,20,42,52" shows a part 32 by 32 starting at
      // 10, 20. The differences are taken in 64 bits because corners far apart could overflow 32,
      // and an empty or reversed area is ignored.
      if (!Item(items, 1).empty()) {
        const int32_t x0 = ParseInt64(Item(items, 1)), y0 = ParseInt64(Item(items, 2));
        const int64_t w = static_cast<int64_t>(ParseInt64(Item(items, 3))) - x0;
        const int64_t h = static_cast<int64_t>(ParseInt64(Item(items, 4))) - y0;
        if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX)
          sprite->SetQuadUV(static_cast<int32_t>(w), static_cast<int32_t>(h), x0, y0, 0);
      }
    }
  } else if (property == "slider") {
    if (bar) {
      bar->Slider = WidgetImage(Item(items, 0), bar->Slider);
      bar->SliderHover = WidgetImage(Item(items, 1), bar->SliderHover);
      sizeOf(bar->Slider, bar->SliderWidth, bar->SliderHeight);
    }
  } else if (property == "orientation") {
    if (bar) {
      const char c = FirstLower(value);
      if (c == 'v') bar->Horizontal = 0;
      if (c == 'h') bar->Horizontal = 1;
    }
  } else if (property == "color") {
    // Needs all four items, red, green, blue and alpha, or the colour stays as it was.
    if (label && items.size() >= 4 && !items[0].empty() && !items[1].empty() && !items[2].empty() &&
        !items[3].empty()) {
      auto byte = [](const std::string& t) {
        return static_cast<uint32_t>(std::clamp(ParseInt64(t), 0, 255));
      };
      // Alpha goes to the top byte: "255,128,0,255" gives 0xFF, 0xFF, 0x80, 0x00 from the top
      // down. Numbers outside 0 to 255 were clamped, so none spills into its neighbour.
      label->SetColor(static_cast<int32_t>(byte(items[3]) << 24 | byte(items[0]) << 16 | byte(items[1]) << 8 |
                                           byte(items[2])));
    }
  } else if (property == "interval") {
    if (label) label->SetSpacing(ParseInt64(value));
  } else if (property == "arrowsize") {
    if (bar) bar->ArrowSize = ParseInt64(value);
  } else if (property == "text") {
    if (label) label->SetText(Narrow_ToWide(value));
  } else if (property == "align") {
    if (label) {
      const char c = FirstLower(value);
      if (c == 'c') label->Align = 2;
      if (c == 'l') label->Align = 1;
      if (c == 'r') label->Align = 3;
    }
  } else if (property == "blending") {
    const char c = FirstLower(value);
    if (label) {
      if (c == 'n') label->SetBlending(2);
      if (c == 'a') label->SetBlending(1);
      if (c == 's') label->SetBlending(3);
    } else if (sprite) {
      // The value -2 marks an unknown letter, which leaves both states as they are.
      int32_t source = -2, dest = -2;
      if (c == 'n') source = 2, dest = 2;
      if (c == 'a') source = 0, dest = 2;
      if (c == 's') source = 2, dest = 1;
      if (source != -2) {
        sprite->SetState(static_cast<int32_t>(0xC0000000u), source);
        sprite->SetState(0x30000000, dest);
      }
    }
  } else if (property == "alpha") {
    if (sprite) sprite->SetAlpha(static_cast<uint8_t>(ParseInt64(value)), -1);
  } else if (property == "vertexshader" || property == "pixelshader") {
    std::string path;
    const uint8_t shaderKind = property == "vertexshader" ? 1 : 0;
    T3D_Sprite* target = sprite ? sprite : (label ? SpriteOf(Render, label->TextSprite) : nullptr);
    // A shader that does not resolve leaves the present one in place.
    if (target && ResolveShader(value, path)) target->SetShader(path, PassName, shaderKind);
  } else if (property == "interpolation") {
    if (sprite) {
      const char c = FirstLower(value);
      if (c == 'p') sprite->SetState(0x300, 0);
      if (c == 'l') sprite->SetState(0x300, 1);
      if (c == 'a') sprite->SetState(0x300, 2);
    }
  } else if (property == "rotate") {
    if (sprite) {
      const int32_t degrees = ParseInt64(value);
      // Counts quarter turns, rounding down: 89 gives 0, 90 gives 1, 180 gives 2, and 270 or more
      // gives 3. Negative angles give 0.
      const int32_t turns = (degrees > 89) + (degrees > 179) + (degrees > 269);
      for (int32_t i = 0; i < turns; ++i) sprite->Rotate90(0);
    }
  } else if (property == "mirror") {
    if (sprite) {
      const char c = FirstLower(value);
      if (c == 'h') sprite->MirrorAll(true, false);
      if (c == 'v') sprite->MirrorAll(false, true);
    }
  }
}

std::string TGUI_GraphicWindow::GetObjectName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= ObjectNames.size()) return std::string();
  return ObjectNames[index].Name;
}

// Searches from the end, so the latest of several objects with one name is returned; emptied
// entries are passed over.
TGUI_Object* TGUI_GraphicWindow::FindObject(std::string_view name) const {
  const std::string lower = LowerStr(name);
  for (size_t i = ObjectNames.size(); i-- > 0;)
    if (ObjectNames[i].Name == lower && i < Objects.size() && Objects[i] != nullptr) return Objects[i];
  return nullptr;
}

int32_t TGUI_GraphicWindow::FindSprite(std::string_view name) const {
  const std::string lower = LowerStr(name);
  for (size_t i = Sprites.size(); i-- > 0;)
    if (Sprites[i].Name == lower) return Sprites[i].Slot;
  return -1;
}

// Widgets may put objects on the list without a record: they are code objects, never freed by the
// window, and their records must exist before the list is reordered.
void TGUI_GraphicWindow::NameUnnamedObjects() {
  // Existing records keep their places; only the missing tail is filled in.
  if (ObjectNames.size() < Objects.size())
    ObjectNames.resize(Objects.size(), TGUI_ObjectName{std::string(), 0, GUI_KIND_CODE, 1});
}

// A null object or one already in the window is ignored. The object gets the code kind, so the
// window never deletes it and the caller keeps ownership.
void TGUI_GraphicWindow::AddObject(TGUI_Object* object, const std::string& name, uint8_t mode) {
  if (object == nullptr || std::find(Objects.begin(), Objects.end(), object) != Objects.end()) return;
  // An entry emptied by RemoveObject is used first, which leaves the indexes of the other objects
  // unchanged.
  auto empty = std::find(Objects.begin(), Objects.end(), nullptr);
  size_t index;
  if (empty != Objects.end()) {
    index = static_cast<size_t>(empty - Objects.begin());
    Objects[index] = object;
  } else {
    index = Objects.size();
    Objects.push_back(object);
  }
  // Must come before the record is written, since a newly appended object has no record yet.
  NameUnnamedObjects();
  const std::string lower = LowerStr(name);
  ObjectNames[index] =
      TGUI_ObjectName{lower, static_cast<uint8_t>(lower.empty() && mode == 3 ? 0 : mode), GUI_KIND_CODE, 1};
  DrawOrder.push_back(TGUI_DrawEntry{GUI_KIND_CODE, static_cast<int32_t>(index)});
  if (lower.empty()) return;
  // The file may position an object that the code adds later.
  for (TGUI_LayoutFormula& f : Formulas) {
    // With "map.x = 10" in the file and no "map" declared, the formula has no kind until an object
    // named "map" is added here; then it takes that object's index.
    if (f.Kind != GUI_KIND_NONE) continue;
    const size_t dot = f.Name.find('.');
    if (TrimStr(f.Name.substr(0, dot)) == lower)
      f.Kind = GUI_KIND_CODE, f.Index = static_cast<int32_t>(index);
  }
}

// The entry is emptied, not erased, so the other objects keep their indexes; only empty entries at
// the end are dropped. Widgets the file declared are deleted, while code objects are just released
// to their owner.
void TGUI_GraphicWindow::RemoveObject(TGUI_Object* object) {
  if (object == nullptr) return;
  bool removed = false;
  for (size_t i = 0; i < Objects.size(); ++i) {
    if (Objects[i] != object) continue;
    const int32_t index = static_cast<int32_t>(i);
    const uint8_t kind = ObjectNames[i].Kind;
    // The kind must match too, because sprites are numbered separately and may have the same
    // index. Draw passes over entries set to -1.
    for (TGUI_DrawEntry& e : DrawOrder)
      if (e.Index == index && e.Kind == kind) e.Index = -1;
    // The removed flag prevents a second delete if the object is listed twice.
    if (kind != GUI_KIND_CODE && !removed) delete object;
    removed = true;
    Objects[i] = nullptr;
    ObjectNames[i] = TGUI_ObjectName{};
    // The frame step must never call into the emptied entry.
    for (int32_t* w : {&Pressed, &RightPressed, &PrevHover, &Hover})
      if (*w == index) *w = -1;
  }
  if (!removed) return;
  if (GUI_Processor != nullptr) {
    if (GUI_Processor->LeftObject == object) GUI_Processor->LeftObject = nullptr;
    if (GUI_Processor->HoveredObject == object) GUI_Processor->HoveredObject = nullptr;
  }
  while (!DrawOrder.empty() && DrawOrder.back().Index == -1) DrawOrder.pop_back();
  while (!Objects.empty() && Objects.back() == nullptr) Objects.pop_back(), ObjectNames.pop_back();
  // Formulas of the removed object lose their link here, so a later AddObject under the same name
  // can bind them again.
  RelinkFormulas();
}

// Repairs object indexes by name after the lists have changed. A link whose index still carries
// the right name is kept, another name match replaces a stale one, and without a match the formula
// becomes unbound. Sprite formulas are skipped, since reordering does not move sprites.
void TGUI_GraphicWindow::RelinkFormulas() {
  for (TGUI_LayoutFormula& f : Formulas) {
    if (f.Kind < GUI_KIND_BUTTON || f.Kind > GUI_KIND_CODE) continue;
    const std::string name = TrimStr(f.Name.substr(0, f.Name.find('.')));
    if (f.Index >= 0 && static_cast<size_t>(f.Index) < ObjectNames.size() &&
        ObjectNames[f.Index].Name == name)
      continue;
    auto found = std::find_if(ObjectNames.begin(), ObjectNames.end(),
                              [&](const TGUI_ObjectName& r) { return !name.empty() && r.Name == name; });
    if (found != ObjectNames.end()) {
      f.Index = static_cast<int32_t>(found - ObjectNames.begin());
    } else {
      f.Kind = GUI_KIND_NONE;
      f.Index = -1;
    }
  }
}

// Returns the window to its state before loading, except for the aliases, the folder, the pass
// name and the fallback image. A shared script is kept.
void TGUI_GraphicWindow::Clear() {
  if (!ScriptShared) Script.reset();
  SectionName.clear();
  LayoutName.clear();
  DefaultPixelShader.clear();
  DefaultVertexShader.clear();
  SearchPaths.clear();
  Formulas.clear();
  Variables.clear();
  DrawOrder.clear();
  if (Render != nullptr)
    for (const TGUI_WindowSprite& s : Sprites) Render->Sprite_Free(s.Slot);
  Sprites.clear();
  for (size_t i = 0; i < Objects.size(); ++i) {
    // The processor must let go of a widget before it is deleted, or its pointers would dangle.
    if (GUI_Processor != nullptr && Objects[i] != nullptr) {
      if (GUI_Processor->LeftObject == Objects[i]) GUI_Processor->LeftObject = nullptr;
      if (GUI_Processor->HoveredObject == Objects[i]) GUI_Processor->HoveredObject = nullptr;
    }
    // An object without a record counts as a code object and is not deleted.
    const uint8_t kind = i < ObjectNames.size() ? ObjectNames[i].Kind : static_cast<uint8_t>(GUI_KIND_CODE);
    if (Objects[i] != nullptr && kind != GUI_KIND_CODE) delete Objects[i];
  }
  Objects.clear();
  ObjectNames.clear();
  Pressed = RightPressed = PrevHover = Hover = -1;
}

// Paints in DrawOrder, where widgets and sprites are mixed, and not in the order of Objects as the
// base class does. The Background sprite is not drawn here.
void TGUI_GraphicWindow::Draw() {
  if (!Visible || Layer == -1 || Render == nullptr) return;
  for (const TGUI_DrawEntry& e : DrawOrder) {
    if (e.Kind >= GUI_KIND_BUTTON && e.Kind <= GUI_KIND_CODE) {
      // GetObject gives null for an index of -1, so entries of removed objects fall out here.
      TGUI_Object* o = GetObject(e.Index);
      if (o != nullptr && o->Shown && o->Visible) o->Draw(Layer);
    } else if (e.Kind == GUI_KIND_SPRITE || e.Kind == GUI_KIND_TILE) {
      if (e.Index >= 0 && static_cast<size_t>(e.Index) < Sprites.size() && Sprites[e.Index].Visible)
        Render->Scene_DrawSprite(Layer, Sprites[e.Index].Slot, 0, 0, -1);
    }
  }
}

// Moves the object to the end of Objects. DrawOrder keeps its sequence and only its indexes
// follow, so what is painted over what does not change.
void TGUI_GraphicWindow::BringToFront(TGUI_Object* object) {
  // Both lists must be equally long before they are rotated by the same positions.
  NameUnnamedObjects();
  auto found = std::find(Objects.begin(), Objects.end(), object);
  if (object == nullptr || found == Objects.end() || found + 1 == Objects.end()) return;
  const int32_t from = static_cast<int32_t>(found - Objects.begin());
  const int32_t last = static_cast<int32_t>(Objects.size()) - 1;
  std::rotate(found, found + 1, Objects.end());
  std::rotate(ObjectNames.begin() + from, ObjectNames.begin() + from + 1, ObjectNames.begin() + last + 1);
  for (TGUI_DrawEntry& e : DrawOrder) {
    if (e.Kind < GUI_KIND_BUTTON || e.Kind > GUI_KIND_CODE || e.Index == -1) continue;
    // With five objects and from = 1, index 1 becomes 4 and 2, 3, 4 become 1, 2, 3, as the
    // rotation moved them.
    if (e.Index == from)
      e.Index = last;
    else if (e.Index > from)
      --e.Index;
  }
  ShiftIndexes(from, last);
  // Comes last because it compares the formulas with the names in their new places.
  RelinkFormulas();
}

void TGUI_GraphicWindow::SendToBack(TGUI_Object* object) {
  NameUnnamedObjects();
  auto found = std::find(Objects.begin(), Objects.end(), object);
  if (object == nullptr || found == Objects.end() || found == Objects.begin()) return;
  const int32_t from = static_cast<int32_t>(found - Objects.begin());
  std::rotate(Objects.begin(), found, found + 1);
  std::rotate(ObjectNames.begin(), ObjectNames.begin() + from, ObjectNames.begin() + from + 1);
  for (TGUI_DrawEntry& e : DrawOrder) {
    if (e.Kind < GUI_KIND_BUTTON || e.Kind > GUI_KIND_CODE || e.Index == -1) continue;
    // The mirror case: with from = 3, index 3 becomes 0, the indexes 0 to 2 go up by one, and 4
    // stays.
    if (e.Index == from)
      e.Index = 0;
    else if (e.Index < from)
      ++e.Index;
  }
  ShiftIndexes(from, 0);
  RelinkFormulas();
}
