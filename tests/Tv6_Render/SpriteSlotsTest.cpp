// Sprite and font slots, scene overlay lists, font files from mods, and overlay drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/tools/OffscreenSprites.h"

TEST(SpriteSlots, TableReusesTheLowestSlotAndShrinks) {
  T3D_Render render;
  const int32_t a = render.Sprite_Create(10, 20, 0);
  const int32_t b = render.Sprite_Create(1, 1, 0);
  const int32_t c = render.Sprite_Create(1, 1, 0);
  EXPECT_EQ(render.LiveSprites, 3);
  EXPECT_EQ(render.Sprite_Get(a)->Render, &render);
  EXPECT_FLOAT_EQ(render.Sprite_Get(a)->Height, 20);
  // Freeing b leaves a hole between two live slots, and the next create fills it instead of
  // growing the table.
  render.Sprite_Free(b);
  EXPECT_EQ(render.Sprite_Create(2, 2, 0), b);
  // Once c and b are both free they form the tail of the table, which is cut back to slot 0.
  render.Sprite_Free(c);
  render.Sprite_Free(b);
  EXPECT_EQ(render.Sprites.size(), 1u);
  // b now lies past the table's end, as 99 does; both frees must leave the live count at 1.
  render.Sprite_Free(b);
  render.Sprite_Free(99);
  EXPECT_EQ(render.Sprite_Get(-1), nullptr);
  EXPECT_EQ(render.Sprite_Get(5), nullptr);
  EXPECT_EQ(render.LiveSprites, 1);
  render.Sprite_Free(a);
}

TEST(SpriteSlots, SceneOverlayDropsEmptySpritesAndNestsClips) {
  T3D_Render render;
  const int32_t scene = render.Scene_Create("2D");
  EXPECT_EQ(render.Scene_Find("2D"), render.Scene_Get(scene));
  EXPECT_EQ(render.Scene_Find("MAP"), nullptr);
  const int32_t sprite = render.Sprite_Create(4, 4, 0);
  const int32_t empty = render.Sprite_Create(4, 4, 0);
  render.Sprite_Get(empty)->Clear();
  render.Scene_DrawSprite(scene, sprite, 3, 4, 77);
  // A sprite without quads and a slot without a sprite add nothing to the list, so one sprite item
  // and four clip items remain.
  render.Scene_DrawSprite(scene, empty, 0, 0, -1);
  render.Scene_DrawSprite(scene, 42, 0, 0, -1);
  render.Scene_PushClip(scene, 0, 0, 100, 100, true);
  // A nested clip is cut to the one around it: right and bottom become min(200, 100) = 100.
  // Popping appends an item too, first the outer clip again, then four times -1 for no clip.
  render.Scene_PushClip(scene, 50, 50, 200, 200, true);
  render.Scene_PopClip(scene);
  render.Scene_PopClip(scene);
  const auto& items = render.Scene_Get(scene)->Overlay.Items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].Kind, 1);
  EXPECT_EQ(items[0].D, 77);
  const int32_t clips[4][4] = {{0, 0, 100, 100}, {50, 50, 100, 100}, {0, 0, 100, 100}, {-1, -1, -1, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i + 1].Kind, 0);
    EXPECT_EQ((std::vector<int32_t>{items[i + 1].A, items[i + 1].B, items[i + 1].C, items[i + 1].D}),
              (std::vector<int32_t>(clips[i], clips[i] + 4)));
  }
  render.Sprite_Free(sprite);
  render.Sprite_Free(empty);
}

TEST(SpriteSlots, ImagesAndFramesMeasureTheTexture) {
  TOffscreenSprites files;
  ASSERT_TRUE(files.Init("sprite_frames", 8, 8));
  files.Write("Cells.tga", SolidTga(128, 64));
  files.Write("Odd.tga", SolidTga(100, 60));
  T3D_Render& render = files.Render;
  T3D_Sprite* sprite = render.Sprite_Get(render.Sprite_Create(1, 1, 0));
  // No image yet: nothing happens.
  sprite->SetImage(-1, 0);
  EXPECT_FLOAT_EQ(sprite->Width, 1);
  sprite->SetFrame(32, 32, 5, 0);
  EXPECT_FLOAT_EQ(sprite->Vertices[0].U, 0);

  // The 100 x 60 picture sits in a texture of 128 x 64, so the quad must stop at 100 / 128 and 60
  // / 64 or it would show the unused border.
  sprite->LoadImage(files.Folder + "/Odd.tga", 0);
  EXPECT_FLOAT_EQ(sprite->Width, 100);
  EXPECT_FLOAT_EQ(sprite->Vertices[2].U, 100.0f / 128);
  EXPECT_FLOAT_EQ(sprite->Vertices[2].V, 60.0f / 64);

  sprite->LoadImage(files.Folder + "/Cells.tga", 0);
  sprite->SetFrame(32, 32, 5, 0);  // row 1, column 1 of 4 x 2 cells
  EXPECT_FLOAT_EQ(sprite->Vertices[0].U, 0.25f);
  EXPECT_FLOAT_EQ(sprite->Vertices[0].V, 0.5f);
  EXPECT_FLOAT_EQ(sprite->Vertices[2].U, 0.5f);
  EXPECT_FLOAT_EQ(sprite->Vertices[2].V, 1.0f);
  EXPECT_FLOAT_EQ(sprite->Width, 32);
  // A cell width of 0 would make the column count a division by zero, so the frame already set
  // stays.
  sprite->SetFrame(0, 32, 5, 0);  // no cells: no change
  EXPECT_FLOAT_EQ(sprite->Vertices[0].U, 0.25f);

  sprite->SetShader(files.Folder + "/Sprite_VS.bin", "GUI", 1);
  sprite->SetShader(files.Folder + "/Sprite_PS.bin", "GUI", 0);
  // The last argument tells the vertex shader from the pixel shader; setting the vertex one again
  // replaces its record instead of adding a third.
  sprite->SetShader(files.Folder + "/Sprite_VS.bin", "GUI", 1);
  EXPECT_EQ(sprite->Shaders.size(), 2u);
  sprite->SetState(RS_SRCBLEND, 2);
  EXPECT_EQ(sprite->States.Value, 0x20000000);
}

TEST(SpriteSlots, FontFilesFromModsNeverBreakLoading) {
  TOffscreenSprites files;
  ASSERT_TRUE(files.Init("font_files", 8, 8));
  // A two-glyph strip, and its variants.
  std::vector<uint8_t> strip(18, 0);
  // TGA header: type 2 is uncompressed true colour, 7 x 2 pixels of 32 bits; 0x28 means rows from
  // the top and 8 alpha bits.
  strip[2] = 2, strip[12] = 7, strip[14] = 2, strip[16] = 32, strip[17] = 0x28;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) {
      // Alpha alone separates the glyphs: opaque columns 1-2 and 4-5 between clear ones, which
      // makes A two pixels wide.
      const uint8_t a = (x == 1 || x == 2 || x == 4 || x == 5) ? 255 : 0;
      strip.insert(strip.end(), {255, 255, 255, a});
    }
  files.Write("Two.tga", strip);
  std::vector<uint8_t> grey(18, 0);
  grey[2] = 3, grey[12] = 4, grey[14] = 1, grey[16] = 8, grey[17] = 0x20;
  grey.insert(grey.end(), {0, 9, 9, 0});
  files.Write("Grey.tga", grey);
  files.Write("secret.tga", strip);

  struct TCase {
    const char* name;
    std::string description;
    const char* error;  // expected in the error text, or null
    int32_t widthOfA;
    bool texture;
  };
  // The good case must stay first: it is written as Font0.ini, which the clone check below loads
  // again. Bad names must fail as names and not as missing files, which shows that they are turned
  // down before a file is looked for.
  const TCase cases[] = {
      {"good", "[Font]\nTexture=Two.tga\nCharset=AB\n", nullptr, 2, true},
      {"missing description", "", "FILE NOT FOUND", 0, false},
      {"missing strip", "[Font]\nTexture=None.tga\nCharset=AB\n", "FILE NOT FOUND", 0, false},
      {"outside its folder", "[Font]\nTexture=..\\secret.tga\nCharset=AB\n", "INVALID TEXTURE NAME", 0,
       false},
      {"absolute name", "[Font]\nTexture=/etc/passwd\nCharset=AB\n", "INVALID TEXTURE NAME", 0, false},
      {"no alpha", "[Font]\nTexture=Grey.tga\nCharset=AB\n", "GLYPH STRIP WITHOUT ALPHA", 0, false},
      {"empty charset", "[Font]\nTexture=Two.tga\nCharset=\n", "NO GLYPHS", 0, false},
      {"wrong section", "[Fonts]\nTexture=Two.tga\nCharset=AB\n", "FILE NOT FOUND", 0, false},
      {"garbage lines", "[Font]\n=\nTexture\nCharset==\nTexture=Two.tga\n", nullptr, 0, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Error text accumulates, so a line left by an earlier case could satisfy the search below.
    Engine_ClearErrorText();
    const std::string name = "Font" + std::to_string(n++) + ".ini";
    if (!c.description.empty()) files.Write(name, c.description);
    // A failed load still yields a font object, so text code has something to call; its tables may
    // be empty, hence the bounds test before Widths is indexed.
    T3D_Font* font = files.Render.Font_Get(files.Render.Font_Load(files.Folder + "/" + name));
    ASSERT_NE(font, nullptr) << c.name;
    if (c.error != nullptr) {
      EXPECT_NE(Engine_ErrorText().find(c.error), std::string::npos) << c.name << ": " << Engine_ErrorText();
    }
    EXPECT_EQ(u'A' < font->Widths.size() ? font->Widths[u'A'] : 0, c.widthOfA) << c.name;
    EXPECT_EQ(font->Texture != -1, c.texture) << c.name;
    // Text builds and measures whatever the font became.
    const int32_t sprite = files.Render.Sprite_Create(0, 0, 0);
    font->BuildText("AB A", sprite, 0, -1000);
    font->BuildTextW(u"AB\u4E00 A", sprite, 0, -1000);
    int32_t width = 0, height = 0;
    font->TextWidth(u"AB A", width, true, 1, height);
    files.Render.Sprite_Free(sprite);
  }
  Engine_ClearErrorText();

  // A clone shares the texture and tables, in a slot of its own.
  const int32_t good = files.Render.Font_Load(files.Folder + "/Font0.ini");
  const int32_t clone = files.Render.Font_Clone(good);
  EXPECT_NE(clone, good);
  EXPECT_EQ(files.Render.Font_Get(clone)->Texture, files.Render.Font_Get(good)->Texture);
  EXPECT_EQ(files.Render.Font_Get(clone)->Widths, files.Render.Font_Get(good)->Widths);
  EXPECT_EQ(files.Render.Font_Clone(1000), -1);
}

TEST(SpriteSlots, OverlayClipsAlphaAndCursor) {
  TOffscreenSprites draw;
  ASSERT_TRUE(draw.Init("overlay", 64, 32));
  draw.Write("White.tga", SolidTga(4, 4));
  T3D_Render& render = draw.Render;
  auto square = [&](float size) {
    const int32_t slot = render.Sprite_Create(0, 0, 0);
    T3D_Sprite* sprite = render.Sprite_Get(slot);
    sprite->LoadImage(draw.Folder + "/White.tga", 0);
    // LoadImage gives the quad the picture's 4 x 4, so the wanted size has to be set after it.
    sprite->SetSize(0, size, size);
    return slot;
  };
  const int32_t a = square(4), b = square(4), cursor = square(2);
  const int32_t scene = draw.Scene;
  render.Scene_DrawSprite(scene, a, 0, 0, -1);
  // The same sprite is queued twice; position and alpha belong to the list item, so the first copy
  // stays at 0 and opaque.
  render.Scene_DrawSprite(scene, a, 10, 0, 128);  // half alpha
  // The right edge is exclusive: 20 to 22 lets two of b's four columns through. The clip at 30
  // lies wholly outside this one and must hide b, not lift the limit.
  render.Scene_PushClip(scene, 20, 0, 22, 32, true);
  render.Scene_DrawSprite(scene, b, 20, 0, -1);  // only columns 20, 21 show
  render.Scene_PushClip(scene, 30, 0, 30, 32, true);
  render.Scene_DrawSprite(scene, b, 30, 0, -1);  // empty clip: hidden
  render.Scene_PopClip(scene);
  render.Scene_PopClip(scene);
  render.Scene_DrawSprite(scene, b, 40, 0, -1);
  int32_t cx = 50, cy = 10;
  uint8_t shown = 0;
  // The cursor keeps these addresses and reads them while drawing, so setting shown to 1 later is
  // enough. They point at locals, which is why the test ends by unsetting the cursor.
  render.Cursor_Set(cursor, &cx, &cy, &shown);
  draw.Draw();
  EXPECT_EQ(draw.LitColumns(0, 32),
            (std::vector<int32_t>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 40, 41, 42, 43}));
  EXPECT_EQ(draw.Red(0, 0), 255);
  EXPECT_NEAR(draw.Red(10, 0), 128, 2);
  EXPECT_EQ(draw.Red(0, 4), 0);

  shown = 1;
  // Drawing has emptied the list: the second frame holds this one square and the cursor, with
  // columns 10 to 43 dark again.
  render.Scene_DrawSprite(scene, a, 0, 0, -1);
  draw.Draw();
  EXPECT_EQ(draw.LitColumns(0, 32), (std::vector<int32_t>{0, 1, 2, 3, 50, 51}));
  EXPECT_EQ(draw.Red(50, 10), 255);
  EXPECT_EQ(draw.Red(50, 12), 0);
  render.Cursor_Set(-1, nullptr, nullptr, nullptr);
}
