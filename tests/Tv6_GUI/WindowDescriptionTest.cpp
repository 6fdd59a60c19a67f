// Window description files and their layout: objects placed by formulas at two screen sizes,
// formula order and variables, visibility, widget images (files, taken sprites, missing ones),
// shader names, quiet cases, draw order, objects added and removed in code, moving the window,
// and hostile files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "tests/tools/OffscreenSprites.h"

namespace {

class WindowDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    folder_ = (std::filesystem::temp_directory_path() /
               ("tv_gui_desc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "/Common");
    Write("ok.tga", SolidTga(100, 40));
    Write("ok_h.tga", SolidTga(100, 40));
    Write("ok_p.tga", SolidTga(100, 40));
    Write("back.tga", SolidTga(200, 100));
    Write("Unknown.tga", SolidTga(8, 8));
    Write("Common/up.tga", SolidTga(20, 16));
    Write("Common/down.tga", SolidTga(20, 16));
    Write("Common/slider.tga", SolidTga(12, 24));
  }
  void TearDown() override {
    window_.reset();
    render_.reset();
    std::filesystem::remove_all(folder_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Platform_WriteFileAtomic(folder_ + "/" + name, bytes.data(), bytes.size());
  }
  void Write(const std::string& name, const std::string& text) {
    Platform_WriteFileAtomic(folder_ + "/" + name, text.data(), text.size());
  }
  // A renderer of that screen size and a window loaded from the text as a file beside the images.
  TGUI_GraphicWindow& Load(const std::string& text, int32_t width = 800, int32_t height = 600) {
    window_.reset();
    if (!render_ || render_->ScreenWidth != width || render_->ScreenHeight != height) {
      render_ = std::make_unique<T3D_Render>();
      EXPECT_TRUE(render_->Init(nullptr, width, height, false, 0, 0, 75));
      layer_ = render_->Scene_Create("2D");
    }
    render_->Scene_Get(layer_)->Overlay.Items.clear();
    Write("Main.ini", text);
    window_ = std::make_unique<TGUI_GraphicWindow>(render_.get(), "Main_Window");
    window_->Layer = layer_;
    window_->LoadFromFile(folder_ + "/Main.ini", "GUI", folder_ + "/Unknown.tga");
    window_->Layout();
    return *window_;
  }
  float SpriteWidth(int32_t slot) { return render_->Sprite_Get(slot)->Width; }

  std::string folder_;
  std::unique_ptr<T3D_Render> render_;
  std::unique_ptr<TGUI_GraphicWindow> window_;
  int32_t layer_ = -1;
};

const char* kScreen =
    "[Main]\n"
    "DefaultSearchPaths = Common\n"
    "// a comment line\n"
    "frame : window\n"
    "back : sprite\n"
    "back.file = back.tga\n"
    "back.x = screen.width / 2 - back.width / 2\n"
    "back.y = 0\n"
    "b_ok : button\n"
    "b_ok.file = ok.tga,ok_h.tga,ok_p.tga\n"
    "b_ok.x = screen.width / 2 - b_ok.width / 2\n"
    "b_ok.y = screen.height - b_ok.height - 10   // from the bottom\n"
    "b_ok.width = 500\n"
    "title : caption\n"
    "title.text = \xCF\xF0\xE8\xE2\xE5\xF2\n"
    "title.align = left\n"
    "title.x = b_ok.x + 5\n"
    "title.y = b_ok.y - 30\n"
    "bar : scrollbar\n"
    "bar.file = up.tga,down.tga\n"
    "bar.slider = slider.tga\n"
    "bar.arrowsize = 16\n"
    "bar.orientation = Vertical\n"
    "bar.x = screen.width - 30\n"
    "bar.y = 20\n"
    "bar.width = 20\n"
    "bar.height = screen.height - 40\n";

}  // namespace

TEST_F(WindowDescriptionTest, ObjectsSitWhereTheFormulasSayAtTwoScreenSizes) {
  const int savedCodePage = Platform_CodePage();
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  struct TCase {
    int32_t w, h;
    int32_t backX, okX, okY, barX, barH;
  };
  for (const TCase& c :
       {TCase{800, 600, 300, 350, 550, 770, 560}, TCase{1024, 768, 412, 462, 718, 994, 728}}) {
    TGUI_GraphicWindow& w = Load(kScreen, c.w, c.h);
    SCOPED_TRACE(c.w);
    EXPECT_EQ(w.SectionName, "Main");
    EXPECT_EQ(w.LayoutName, "frame");
    ASSERT_EQ(w.Objects.size(), 3u);
    auto* ok = dynamic_cast<TGUI_Button*>(w.FindObject("B_OK"));
    auto* title = dynamic_cast<TGUI_Label*>(w.FindObject("title"));
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(w.FindObject("bar"));
    ASSERT_TRUE(ok && title && bar);
    EXPECT_EQ(ok->X, c.okX);
    EXPECT_EQ(ok->Y, c.okY);
    EXPECT_EQ(ok->Width, 100);  // a width formula does not size a button
    EXPECT_NE(ok->Hover, -1);
    EXPECT_EQ(ok->DisabledLook, -1);
    EXPECT_EQ(title->X, c.okX + 5);
    EXPECT_EQ(title->Y, c.okY - 30);
    EXPECT_EQ(title->Text, u"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(title->Align, 1);
    EXPECT_EQ(bar->X, c.barX);
    EXPECT_EQ(bar->Height, c.barH);  // a scroll bar takes its size from the formulas
    EXPECT_EQ(bar->ArrowSize, 16);
    EXPECT_EQ(bar->SliderWidth, 12);
    EXPECT_EQ(bar->SliderHeight, 24);
    EXPECT_NE(bar->SecondArrow, -1);  // found through the search path
    const T3D_Sprite* back = render_->Sprite_Get(w.FindSprite("back"));
    EXPECT_FLOAT_EQ(back->Vertices[0].X, static_cast<float>(c.backX));
    EXPECT_EQ(w.GetVariable("back.x"), c.backX);
  }
  Platform_SetCodePage(savedCodePage);
  EXPECT_EQ(Engine_ErrorText(), "");

  // The screen of the formulas is the size of the layer's "GUI" pass when it has one.
  TGUI_GraphicWindow& w = Load(kScreen, 800, 600);
  render_->Scene_Get(layer_)->RenderPass_Add("GUI", 0, 0, 1280, 720);
  w.Layout();
  EXPECT_EQ(w.FindObject("b_ok")->X, 640 - 50);
  EXPECT_EQ(w.FindObject("b_ok")->Y, 720 - 50);
}

TEST_F(WindowDescriptionTest, FormulasSeeEarlierValuesAndVariablesByTheirRules) {
  TGUI_GraphicWindow& w = Load(
      "[Main]\n"
      "a.x = 10\n"
      "b.x = a.x + 5\n"
      "a.x = 100\n"
      "c.x = a.x\n"
      "p.x = q.x + 1\n"
      "q.x = 7\n"
      "r.x = q.x\n"
      "v.x = 5\n"
      "u.x = v.x + 1\n"
      "self.x = self.x + 1\n"
      "bad.x = (1 + 2\n"
      "part.x = 5 + nothing.y\n"
      "ab.xx = 3\n"
      "word.x = ab.xx * 2\n");
  EXPECT_EQ(w.GetVariable("b.x"), 15);
  EXPECT_EQ(w.GetVariable("c.x"), 100);
  EXPECT_EQ(w.GetVariable("A.X"), 100);  // the last formula of the name
  EXPECT_EQ(w.GetVariable("r.x"), 7);
  EXPECT_EQ(w.GetVariable("bad.x"), 0);
  EXPECT_EQ(w.GetVariable("part.x"), 5);
  EXPECT_EQ(w.GetVariable("word.x"), 6);  // "ab.x" does not match inside "ab.xx"
  EXPECT_EQ(w.GetVariable("missing"), 0);

  // A variable that is not fixed reaches the formulas up to its own; a fixed one overrides it.
  w.SetVariable("q.x", "100", false);
  w.SetVariableInt("V.x", 40, true);
  w.SetVariable("self.x", "self.x + 1", true);  // names itself: replaced once, never endlessly
  w.Layout();
  EXPECT_EQ(w.GetVariable("p.x"), 101);
  EXPECT_EQ(w.GetVariable("r.x"), 7);
  EXPECT_EQ(w.GetVariable("u.x"), 41);
  EXPECT_EQ(w.GetVariable("v.x"), 40);
}

TEST_F(WindowDescriptionTest, VisibleFormulasShowOnlyValuesThatRoundToOne) {
  struct TCase {
    const char* value;
    uint8_t shown;
  };
  for (const TCase& c : {TCase{"0", 0}, TCase{"0.4", 0}, TCase{"0.6", 1}, TCase{"1", 1}, TCase{"1.4", 1},
                         TCase{"1.5", 0}, TCase{"2", 0}, TCase{"b.visible - 1", 0}}) {
    TGUI_GraphicWindow& w = Load(std::string("[Main]\nb : button\nb.file = ok.tga\nb.visible = ") + c.value +
                                 "\ns : sprite\ns.file = back.tga\ns.visible = " + c.value + "\n");
    TGUI_Object* b = w.FindObject("b");
    EXPECT_EQ(b->Visible, c.shown) << c.value;
    EXPECT_EQ(b->Input, c.shown) << c.value;
    EXPECT_EQ(w.ObjectNames[0].LayoutVisible, c.shown) << c.value;
    EXPECT_EQ(w.Sprites[0].Visible, c.shown) << c.value;
  }
}

TEST_F(WindowDescriptionTest, WidgetImagesComeFromFilesOrTakenSprites) {
  TGUI_GraphicWindow& w = Load(
      "[Main]\n"
      "s_ok : sprite\n"
      "s_ok.file = ok_p.tga\n"
      "other : sprite\n"
      "other.file = back.tga, 10, 20, 60, 45\n"
      "spaced : button\n"
      "spaced.file = ok.tga, ok_h.tga\n"
      "taken : button\n"
      "taken.file = s_ok,,S_OK\n"
      "lost : button\n"
      "lost.file = lost.tga,no_such_sprite\n"
      "ghost.file = ok.tga\n"
      "t : caption\n"
      "t.file = ok.tga\n"
      "t.color = 255,0,0\n"
      "wide : tile\n"
      "wide.file = back.tga\n"
      "wide.width = 75\n"
      "wide.y = 12\n");
  auto* spaced = dynamic_cast<TGUI_Button*>(w.FindObject("spaced"));
  auto* taken = dynamic_cast<TGUI_Button*>(w.FindObject("taken"));
  auto* lost = dynamic_cast<TGUI_Button*>(w.FindObject("lost"));
  ASSERT_TRUE(spaced && taken && lost);
  // Items are not trimmed: " ok_h.tga" is neither a file nor a sprite, so there is no hover image.
  EXPECT_FLOAT_EQ(SpriteWidth(spaced->Normal), 100);
  EXPECT_EQ(spaced->Hover, -1);
  // A sprite named as an image becomes the widget's and is no longer drawn by the window.
  EXPECT_EQ(taken->Normal, w.FindSprite("s_ok"));
  EXPECT_EQ(taken->Pressed, w.FindSprite("s_ok"));
  EXPECT_EQ(taken->Hover, -1);
  EXPECT_EQ(w.Sprites[0].Visible, 0);
  for (const TGUI_DrawEntry& e : w.DrawOrder) EXPECT_FALSE(e.Kind == GUI_KIND_SPRITE && e.Index == 0);
  // A missing picture and an unknown sprite name leave the widget without those images.
  EXPECT_EQ(lost->Normal, -1);
  EXPECT_EQ(lost->Width, 0);
  EXPECT_EQ(lost->Hover, -1);
  // The texel rectangle of a declared sprite.
  EXPECT_FLOAT_EQ(SpriteWidth(w.FindSprite("other")), 50);
  // Size and place formulas reach sprites and tiles.
  const T3D_Sprite* wide = render_->Sprite_Get(w.FindSprite("wide"));
  EXPECT_FLOAT_EQ(wide->Vertices[1].X - wide->Vertices[0].X, 75);
  EXPECT_FLOAT_EQ(wide->Vertices[0].Y, 12);
  // A colour needs all four items; a font file that is not a font description loads nothing usable.
  EXPECT_EQ(dynamic_cast<TGUI_Label*>(w.FindObject("t"))->Color, 0);
  // A screen asking for an object the file lacks gets nil.
  EXPECT_EQ(w.FindObject("b_Start"), nullptr);
}

// A missing hover or pressed image stays -1 (no stand-in picture); a button without its normal or
// pressed image is not drawn at all.
TEST_F(WindowDescriptionTest, MissingButtonImagesStayMissing) {
  struct Case {
    const char* file;
    bool normal, hover, pressed, drawn;
  };
  const Case cases[] = {
      {"ok.tga,ok_h.tga,ok_p.tga", true, true, true, true},
      {"ok.tga, ok_h.tga, ok_p.tga", true, false, false, false},
      {"ok.tga,ok_h.tga,gone_p.tga", true, true, false, false},
      {"ok.tga,gone_h.tga,ok_p.tga", true, false, true, true},
      {"gone.tga,ok_h.tga,ok_p.tga", false, true, true, false},
      {"ok.tga,no_such_sprite,ok_p.tga", true, false, true, true},
  };
  for (const Case& c : cases) {
    Load("");
    const int32_t before = render_->LiveSprites;
    TGUI_GraphicWindow& w = Load(std::string("[Main]\nb : button\nb.file = ") + c.file + "\n");
    const int32_t sprites = render_->LiveSprites - before;
    auto* b = dynamic_cast<TGUI_Button*>(w.FindObject("b"));
    ASSERT_NE(b, nullptr) << c.file;
    EXPECT_EQ(b->Normal != -1, c.normal) << c.file;
    EXPECT_EQ(b->Hover != -1, c.hover) << c.file;
    EXPECT_EQ(b->Pressed != -1, c.pressed) << c.file;
    // Only the images that are there were loaded: one sprite each.
    EXPECT_EQ(sprites, int32_t(c.normal) + c.hover + c.pressed) << c.file;
    w.Draw();
    EXPECT_EQ(render_->Scene_Get(layer_)->Overlay.Items.size(), c.drawn ? 1u : 0u) << c.file;
    EXPECT_EQ(Engine_ErrorText(), "") << c.file;
  }
}

// Where the reader has nothing to say, the error text stays empty, so that no error box follows.
TEST_F(WindowDescriptionTest, QuietCasesAddNoErrorLines) {
  struct Case {
    const char* name;
    const char* text;
    const char* missingObject;
  };
  const Case cases[] = {
      {"an object the screen asks for is missing", "[Main]\nb : button\n", "b_start"},
      {"a widget image is neither file nor sprite", "[Main]\nb : button\nb.file = gone.tga,no_sprite\n",
       nullptr},
      {"a check box image is missing", "[Main]\nc : checkbox\nc.file = ok.tga,gone.tga\n", nullptr},
      {"a scroll bar image is missing", "[Main]\nbar : scrollbar\nbar.file = gone.tga\nbar.slider = x\n",
       nullptr},
      {"a sprite's picture is missing", "[Main]\ns : sprite\ns.file = gone.tga, 0, 0, 4, 4\n", nullptr},
      {"properties of an undeclared object",
       "[Main]\nghost.file = ok.tga\nghost.text = hello\nghost.alpha = 3\nghost.vertexshader = x.bin\n",
       nullptr},
  };
  for (const Case& c : cases) {
    TGUI_GraphicWindow& w = Load(c.text);
    if (c.missingObject) {
      EXPECT_EQ(w.FindObject(c.missingObject), nullptr) << c.name;
    }
    w.Draw();
    EXPECT_EQ(Engine_ErrorText(), "") << c.name;
  }
  // The sprite whose picture is missing got none, not the fallback picture.
  TGUI_GraphicWindow& w = Load(cases[4].text);
  EXPECT_EQ(render_->Sprite_Get(w.FindSprite("s"))->ImageSlot, -1);
}

// Shader names resolve like the shader loader reads them: a name is there when its GLSL text is.
TEST_F(WindowDescriptionTest, ShaderNamesResolveAsTheLoaderReadsThem) {
  const std::string shaders = std::string(TV_SOURCE_DIR) + "/data/Interface/Shaders/";
  for (const char* name : {"Sprite_VS.glsl", "Sprite_PS.glsl"})
    std::filesystem::copy_file(shaders + name, folder_ + "/" + name);
  for (const char* name : {"Screen_VS.glsl", "Screen_PS.glsl"})
    std::filesystem::copy_file(shaders + name, folder_ + "/Common/" + name);
  struct Case {
    const char* name;
    const char* header;
    const char* lines;
    // Shader file names (lower case, without folder) the sprite "s" and the caption "t" draw with in
    // the "GUI" pass: vertex, pixel; empty for none.
    const char* spriteVertex;
    const char* spritePixel;
    const char* captionVertex;
    const char* captionPixel;
  };
  const Case cases[] = {
      {"defaults beside the window file",
       "DefaultVertexShader = Sprite_VS.bin\nDefaultPixelShader = Sprite_PS.bin\n", "", "sprite_vs.bin",
       "sprite_ps.bin", "sprite_vs.bin", "sprite_ps.bin"},
      {"defaults through the search paths",
       "DefaultSearchPaths = Common\nDefaultVertexShader = Screen_VS.bin\nDefaultPixelShader = "
       "Screen_PS.bin\n",
       "", "screen_vs.bin", "screen_ps.bin", "screen_vs.bin", "screen_ps.bin"},
      {"an object's own shaders over the defaults",
       "DefaultSearchPaths = Common\nDefaultVertexShader = Sprite_VS.bin\nDefaultPixelShader = "
       "Sprite_PS.bin\n",
       "s.vertexshader = Screen_VS.bin\nt.pixelshader = Screen_PS.bin\n", "screen_vs.bin", "sprite_ps.bin",
       "sprite_vs.bin", "screen_ps.bin"},
      {"names without a shader", "DefaultVertexShader = Gone_VS.bin\nDefaultPixelShader = Sprite_PS\n",
       "s.pixelshader = Gone_PS.bin\n", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TGUI_GraphicWindow& w =
        Load(std::string("[Main]\n") + c.header + "s : sprite\ns.file = back.tga\nt : caption\n" + c.lines);
    auto shaderOf = [&](int32_t spriteSlot, uint8_t kind) -> std::string {
      const T3D_Sprite* sprite = render_->Sprite_Get(spriteSlot);
      if (sprite == nullptr) return "no sprite";
      for (const T3D_PassShader& shader : sprite->Shaders)
        if (shader.PassName == "GUI" && shader.Kind == kind) {
          const T3D_Shader* loaded = render_->Shader_Get(shader.Shader);
          return loaded != nullptr ? loaded->Name : "no shader";
        }
      return "";
    };
    auto* t = dynamic_cast<TGUI_Label*>(w.FindObject("t"));
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(shaderOf(w.FindSprite("s"), 1), c.spriteVertex) << c.name;
    EXPECT_EQ(shaderOf(w.FindSprite("s"), 0), c.spritePixel) << c.name;
    EXPECT_EQ(shaderOf(t->TextSprite, 1), c.captionVertex) << c.name;
    EXPECT_EQ(shaderOf(t->TextSprite, 0), c.captionPixel) << c.name;
    EXPECT_EQ(Engine_ErrorText(), "") << c.name;
  }
  // A default that resolves is kept as the path found; one that does not, as written.
  EXPECT_EQ(Load(std::string("[Main]\n") + cases[1].header).DefaultVertexShader,
            folder_ + "/Common\\Screen_VS.bin");
  EXPECT_EQ(Load(std::string("[Main]\n") + cases[3].header).DefaultVertexShader, "Gone_VS.bin");
}

TEST_F(WindowDescriptionTest, DrawOrderFollowsDeclarationsAndRenderLines) {
  TGUI_GraphicWindow& w = Load(
      "[Main]\n"
      "first : sprite\n"
      "first.file = back.tga\n"
      "b : button\n"
      "b.file = ok.tga,ok_h.tga,ok_p.tga\n"
      "second : sprite\n"
      "second.file = back.tga\n"
      "first : render\n"
      "twin : button\n"
      "twin.file = ok.tga,,ok_p.tga\n"
      "twin.x = 5\n"
      "twin : button\n"
      "twin.y = 7\n");
  w.Draw();
  std::vector<int32_t> drawn;
  for (const T3D_OverlayItem& item : render_->Scene_Get(layer_)->Overlay.Items) drawn.push_back(item.A);
  auto* b = dynamic_cast<TGUI_Button*>(w.FindObject("b"));
  auto* twin0 = dynamic_cast<TGUI_Button*>(w.GetObject(1));
  // The render line moved "first" after everything declared before it; the second twin has no
  // images and does not draw.
  EXPECT_EQ(drawn,
            (std::vector<int32_t>{b->Normal, w.FindSprite("second"), w.FindSprite("first"), twin0->Normal}));
  // Two objects of one name: property lines go to the first, FindObject answers the last.
  EXPECT_EQ(twin0->X, 5);
  EXPECT_EQ(twin0->Y, 7);
  EXPECT_EQ(w.FindObject("twin"), w.GetObject(2));
}

// Widgets may push their objects onto the list without a record; reordering and a later named
// object must neither run past the records nor make the window free what it does not own.
TEST_F(WindowDescriptionTest, ObjectsPushedWithoutARecordStayTheCodesOwn) {
  TGUI_GraphicWindow* w = &Load("[Main]\nframe : window\nb : button\nb.file = ok.tga\n");
  auto first = std::make_unique<TGUI_Object>(render_.get());
  auto second = std::make_unique<TGUI_Object>(render_.get());
  auto named = std::make_unique<TGUI_Object>(render_.get());
  w->Objects.push_back(first.get());
  w->Objects.push_back(second.get());
  w->BringToFront(first.get());
  ASSERT_EQ(w->ObjectNames.size(), w->Objects.size());
  EXPECT_EQ(w->GetObjectName(1), "");
  EXPECT_EQ(w->GetObjectName(0), "b");
  w->AddObject(named.get(), "Named", 2);
  w->SendToBack(second.get());
  for (size_t i = 0; i < w->Objects.size(); ++i)
    if (w->Objects[i] != w->FindObject("b")) EXPECT_EQ(w->ObjectNames[i].Kind, GUI_KIND_CODE) << i;
  w->Layout();
  window_.reset();  // the three stay alive: freed here by their owners only
  EXPECT_EQ(first->X, 0);
}

TEST_F(WindowDescriptionTest, ObjectsAddedInCodeTakeTheirFormulasAndFollowTheWindow) {
  TGUI_GraphicWindow& w = Load(
      "[Main]\n"
      "frame : window\n"
      "late.x = frame.x + 40\n"
      "late.y = late.x + 2\n"
      "late.width = 30\n"
      "b : button\n"
      "b.file = ok.tga\n"
      "b.x = frame.x + 10\n");
  TGUI_Object late(render_.get()), loose(render_.get());
  loose.X = 5, loose.Y = 6;
  w.AddObject(&late, "Late", 3);
  w.AddObject(&loose, "", 3);
  EXPECT_EQ(w.ObjectNames[2].LayoutMode, 0);  // unnamed: not laid out
  w.Layout();
  EXPECT_EQ(late.X, 40);
  EXPECT_EQ(late.Y, 42);
  EXPECT_EQ(late.Width, 30);
  w.MoveTo(100, 50);
  EXPECT_EQ(late.X, 140);
  EXPECT_EQ(w.FindObject("b")->X, 110);
  EXPECT_EQ(loose.X, 105);  // moved with the window
  EXPECT_EQ(loose.Y, 56);

  // Reordering keeps a held press on its object; removing an object forgets every index to it.
  w.State = GUI_WND_ACTIVE;
  w.Pressed = 0, w.Hover = 2, w.PrevHover = -1, w.RightPressed = 1;
  w.BringToFront(w.GetObject(0));
  EXPECT_EQ(w.GetObject(2)->X, 110);
  EXPECT_EQ(w.Pressed, 2);
  EXPECT_EQ(w.Hover, 1);
  EXPECT_EQ(w.RightPressed, 0);
  EXPECT_EQ(w.GetObjectName(2), "b");
  w.SendToBack(&loose);
  EXPECT_EQ(w.GetObject(0), &loose);
  EXPECT_EQ(w.Pressed, 2);
  w.RemoveObject(&late);
  EXPECT_EQ(w.RightPressed, -1);
  EXPECT_EQ(w.Objects.size(), 3u);
  EXPECT_EQ(w.GetObject(1), nullptr);
  w.Layout();  // the formulas of the removed object no longer reach it
  EXPECT_EQ(late.X, 140);
  w.RemoveObject(&loose);
  w.RemoveObject(&loose);
  w.RemoveObject(w.FindObject("b"));
  EXPECT_TRUE(w.Objects.empty());
}

TEST_F(WindowDescriptionTest, HostileFilesLoadWithoutHarm) {
  const std::string long_line = "a.x = " + std::string(20000, '(') + "1";
  const std::vector<std::string> files = {
      "",
      "no section at all\nb : button\n",
      "[Main]\n=\n.\n:\n.=\n.:=.\n:button\n.x = 1\nx : \n",
      "[Main]\nb : button\nb.file = ,,,,,,,,,,,,\nb.file = ok.tga,,,,,,,,,,\nb.slider = ok.tga\n",
      "[Main]\ns : tile\ns.file = back.tga,99999999999,-5,abc,\ns.file = back.tga,0,0,-10,-10\ns.rotate = "
      "-99999999999\ns.rotate = 270\ns.mirror = \ns.alpha = 9999\ns.width = 1e30\ns.height = -5\n",
      "[Main]\nc : caption\nc.color = 999,-1,x,\xFF\nc.interval = 99999999999999\nc.text = \nc.align = \n",
      "[Main]\nbar : scrollbar\nbar.file = ../../../../etc/passwd.tga\nbar.arrowsize = -99999\nbar.height = "
      "0\nbar.width = -1\nbar.orientation = h\n",
      long_line + "\n[Main]\n" + long_line + "\n",
      "[Main]\nw : window\nw.x = w.x + w.y\nw : render\nnothing : render\nb : button\nb : render\nb : "
      "render\n",
      "[Main]\nb.x = 1 / 0\nb.y = 0 / 0\nb : button\nb.visible = 1e400\nb.x = -1e400\n",
  };
  for (const std::string& text : files) {
    TGUI_GraphicWindow& w = Load(text);
    w.SetVariable("b.x", "b.x b.x", true);
    w.Layout();
    w.Draw();
    w.MoveTo(3, 4);
    w.FindObject("b");
    w.Clear();
    EXPECT_TRUE(w.Objects.empty());
  }
  // A window file that is not there gives a window without objects.
  window_ = std::make_unique<TGUI_GraphicWindow>(render_.get(), "Nothing");
  window_->LoadFromFile(folder_ + "/Nothing.ini", "GUI", "");
  window_->Layout();
  EXPECT_TRUE(window_->Objects.empty());
}
