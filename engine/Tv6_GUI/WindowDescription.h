#pragma once
// A graphic window: a window whose widgets, sprites and layout come from a hand-written
// description file (a line-script file named after the window, ".ini"). It keeps the objects' and
// sprites' names, the draw order, the aliases applied to property lines, the default shaders and
// search paths, and the layout variables and formulas that place everything.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_System/Script.h"
#include "engine/Tv6_System/Types.h"

class T3D_Sprite;

// Object kinds of the description file.
enum : uint8_t {
  GUI_KIND_NONE = 0,  // the window itself, a variable, or no object
  GUI_KIND_BUTTON = 2,
  GUI_KIND_CHECKBOX = 3,
  GUI_KIND_CAPTION = 4,
  GUI_KIND_SCROLLBAR = 5,
  GUI_KIND_CODE = 6,  // added in code; never freed by the window
  GUI_KIND_SPRITE = 7,
  GUI_KIND_TILE = 8,
};

struct TGUI_Alias {
  std::string Text;
  std::string Replacement;
};

struct TGUI_ObjectName {
  std::string Name;        // lower case; empty for unnamed objects
  uint8_t LayoutMode = 0;  // 3 from the file; 0 not laid out; 2 placed by code
  uint8_t Kind = 0;
  uint8_t LayoutVisible = 0;
};

struct TGUI_WindowSprite {
  std::string Name;
  int32_t Slot = -1;
  uint8_t Kind = GUI_KIND_SPRITE;
  uint8_t Visible = 1;  // 0 once a widget took the sprite
};

struct TGUI_DrawEntry {
  uint8_t Kind = 0;
  int32_t Index = -1;  // -1: removed
};

struct TGUI_LayoutFormula {
  uint8_t Kind = 0;
  int32_t Index = -1;
  std::string Name;     // the line's left side, lower case
  std::string Formula;  // the value as written, lower case
  std::string WorkText;
  double Value = std::numeric_limits<double>::quiet_NaN();
};

struct TGUI_LayoutVariable {
  std::string Name;
  std::string Text;
  uint8_t Fixed = 0;  // 1: overrides a formula of the same name and reaches every formula
};

class TGUI_GraphicWindow : public TGUI_Window {
 public:
  std::unique_ptr<TScript> Script;
  uint8_t ScriptShared = 0;
  std::string SectionName;
  std::string LayoutName;
  std::vector<TGUI_Alias> Aliases;
  std::string PassName;
  std::string DefaultPixelShader, DefaultVertexShader;
  TStringArray SearchPaths;
  std::vector<TGUI_ObjectName> ObjectNames;
  std::vector<TGUI_WindowSprite> Sprites;
  std::vector<TGUI_LayoutVariable> Variables;
  std::vector<TGUI_LayoutFormula> Formulas;
  std::vector<TGUI_DrawEntry> DrawOrder;

  TGUI_GraphicWindow(T3D_Render* render, std::string_view name);
  ~TGUI_GraphicWindow() override;

  void LoadFromFile(const std::string& fileName, const std::string& passName,
                    const std::string& fallbackImage);
  // The same over a file's bytes already in memory, as if the file lay in folder.
  void LoadFromBuffer(std::string_view bytes, const std::string& folder, const std::string& passName,
                      const std::string& fallbackImage);
  void AddAlias(const std::string& text, const std::string& replacement);
  std::string GetObjectName(int32_t index) const;
  // The last object of that name; nil (with a line in the error text) when there is none.
  TGUI_Object* FindObject(std::string_view name) const;
  int32_t FindSprite(std::string_view name) const;
  void AddObject(TGUI_Object* object, const std::string& name, uint8_t mode);
  void RemoveObject(TGUI_Object* object);
  void Clear();

  void Draw() override;
  void BringToFront(TGUI_Object* object) override;
  void SendToBack(TGUI_Object* object) override;

  // Layout: formulas evaluated in file order over the screen size, the current geometry of the
  // window, its objects and sprites, the variables and the earlier formulas' values.
  void Layout();
  void MoveTo(int32_t x, int32_t y);
  void SetVariable(const std::string& name, const std::string& text, bool fixed);
  void SetVariableInt(const std::string& name, int32_t value, bool fixed);
  int32_t GetVariable(const std::string& name) const;

  // A name with an extension found as written, beside the window file or in the search paths;
  // false when it is not a file.
  bool ResolveFile(const std::string& name, std::string& path) const;
  // The same for a shader name, which is there when the shader loader can read it.
  bool ResolveShader(const std::string& name, std::string& path) const;
  // Loads an image into a sprite slot (a new one when slot < 0) with the window's shaders and the
  // widget render states; a missing file gives the fallback image.
  int32_t LoadImageSprite(const std::string& file, uint8_t clamp, int32_t slot);

 private:
  void Parse();
  void Declare(const std::string& name, const std::string& type);
  void Property(std::string line);
  // A widget image item: a file, a declared sprite taken over by the widget, or -1.
  int32_t WidgetImage(const std::string& item, int32_t current);
  bool ResolveWith(const std::string& name, std::string& path, bool (*exists)(std::string_view)) const;
  void ApplyDefaultShaders(T3D_Sprite& sprite) const;
  void RelinkFormulas();
  void NameUnnamedObjects();
  void SubstituteValue(const std::string& name, const std::string& text, bool fixed, size_t start);
  void Apply(const TGUI_LayoutFormula& formula);

  std::string folder_;
  std::string fallbackImage_;
};

// The file test of the description reader (replaceable, so that the reader can run without files).
extern bool (*GUI_FileExists)(std::string_view path);
// The size of the render pass named passName in the scene of the layer: "screen.width" and
// "screen.height" of the formulas (the renderer's screen size when the layer has no such pass).
extern bool (*GUI_ScreenSize)(T3D_Render* render, int32_t layer, const std::string& passName, int32_t& width,
                              int32_t& height);

// Whole-word replacement of the layout: a name matches where the characters on both sides (if
// any) are not digits or codes 65 to 122. Each match of the original text is replaced once.
std::string GUI_ReplaceWord(const std::string& text, const std::string& name, const std::string& replacement);
