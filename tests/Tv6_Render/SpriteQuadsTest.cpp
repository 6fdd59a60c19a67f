// Quad arithmetic of sprites, without a device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Tv6_Render/Sprite.h"

namespace {

// Fixture with quads of alpha 255, 100 and 255 at different places, coloured together through quad
// number -1. Colouring leaves the alpha byte alone, so quad 1, at vertices 4 to 7, carries
// 0x64123456.
T3D_Sprite ThreeQuads() {
  T3D_Sprite sprite(0, 0);
  // The constructor has already made a quad, even for 0 x 0; without Clear the first AddQuad would
  // become quad 1.
  sprite.Clear();
  sprite.AddQuad(255, 10, 20, 0, 0, 0, 0, 1, 1);
  sprite.AddQuad(100, 5, 5, 30, 40, 0, 0, 0.5f, 0.5f);
  sprite.AddQuad(255, 8, 4, -10, 2, 0.25f, 0.25f, 0.75f, 0.75f);
  sprite.SetColor(0x123456, -1);
  return sprite;
}

void ExpectCorner(const T3D_VertexSprite& v, float x, float y, float u, float w) {
  EXPECT_NEAR(v.X, x, 1e-4);
  EXPECT_NEAR(v.Y, y, 1e-4);
  EXPECT_NEAR(v.U, u, 1e-5);
  EXPECT_NEAR(v.V, w, 1e-5);
}

}  // namespace

TEST(SpriteQuads, CreateAndAddQuadLayOutCornersAndIndices) {
  T3D_Sprite sprite(64, 32);
  ASSERT_EQ(sprite.Vertices.size(), 4u);
  // Corners run top-left, top-right, bottom-right, bottom-left, and both triangles share the
  // diagonal from 0 to 2. The next quad repeats the pattern with 4 added.
  EXPECT_EQ(sprite.Indices, (TWordArray{0, 2, 1, 0, 3, 2}));
  ExpectCorner(sprite.Vertices[2], 64, 32, 1, 1);
  EXPECT_EQ(sprite.Vertices[0].Color, 0xFFFFFFFFu);
  EXPECT_EQ(sprite.ImageSlot, -1);
  // Alpha comes first, then size, position and the two texture corners. The 7 lands in the top
  // byte above the default white, and the box from (0, 0) now ends at 100 + 10 and 50 + 10.
  sprite.AddQuad(7, 10, 10, 100, 50, 0.5f, 0, 1, 0.5f);
  EXPECT_EQ(sprite.Indices, (TWordArray{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
  ExpectCorner(sprite.Vertices[5], 110, 50, 1, 0);
  ExpectCorner(sprite.Vertices[7], 100, 60, 0.5f, 0.5f);
  EXPECT_EQ(sprite.Vertices[4].Color, 0x07FFFFFFu);
  EXPECT_FLOAT_EQ(sprite.Width, 110);
  EXPECT_FLOAT_EQ(sprite.Height, 60);
  EXPECT_EQ(sprite.DrawnVertices.size(), sprite.Vertices.size());
  sprite.Clear();
  EXPECT_EQ(sprite.Width, 0);
  EXPECT_TRUE(sprite.Indices.empty());
}

TEST(SpriteQuads, AlphaAndColourKeepEachOther) {
  T3D_Sprite sprite = ThreeQuads();
  sprite.SetAlpha(128, -1);
  for (const auto& v : sprite.Vertices) EXPECT_EQ(v.Color, 0x80123456u);
  sprite.SetColor(0xABCDEF, 1);
  EXPECT_EQ(sprite.Vertices[4].Color, 0x80ABCDEFu);
  EXPECT_EQ(sprite.Vertices[8].Color, 0x80123456u);
  sprite.SetAlpha(9, 2);
  EXPECT_EQ(sprite.Vertices[11].Color, 0x09123456u);
  EXPECT_EQ(sprite.Vertices[0].Color, 0x80123456u);
  // Out of range quads and empty sprites change nothing.
  const auto before = sprite.Vertices;
  // With three quads, 3 is the first number past the end; -2 is neither a quad nor the -1 that
  // means the whole sprite.
  sprite.SetAlpha(1, 3);
  sprite.SetColor(1, 7);
  sprite.Mirror(true, true, 3);
  sprite.SetQuadTexCoords(-2, 0, 0, 0, 0);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].Color, sprite.Vertices[i].Color);
  T3D_Sprite empty(0, 0);
  empty.Clear();
  empty.SetAlpha(128, -1);
  empty.MoveTo(5, 5);
  EXPECT_TRUE(empty.Vertices.empty());
}

TEST(SpriteQuads, SetQuadMovesToTheOriginAndTouchesColoursOnlyBelowFullAlpha) {
  T3D_Sprite sprite = ThreeQuads();
  // Quad 1 stood at (30, 40); SetQuad takes no position and puts it back at (0, 0). Alpha 255
  // leaves the stored colour as it was, so 0x64 survives, while the 0 passed further down is
  // written.
  sprite.SetQuad(255, 1, 7, 9, 0.1f, 0.2f, 0.3f, 0.4f);
  ExpectCorner(sprite.Vertices[4], 0, 0, 0.1f, 0.2f);
  ExpectCorner(sprite.Vertices[6], 7, 9, 0.3f, 0.4f);
  EXPECT_EQ(sprite.Vertices[4].Color, 0x64123456u);
  sprite.SetQuad(0, 1, 7, 9, 0, 0, 1, 1);
  for (int k = 4; k < 8; ++k) EXPECT_EQ(sprite.Vertices[k].Color, 0x00123456u);
}

TEST(SpriteQuads, FramesAndImagesMapTexels) {
  // Cell 5 of 32 x 32 cells on a 128 x 64 texture is row 1, column 1.
  T3D_Sprite sprite(0, 0);
  const int32_t tw = 128, th = 64, cell = 32, frame = 5, columns = tw / cell;
  sprite.SetQuadUVSized(cell, cell, (frame % columns) * cell, (frame / columns) * cell, 0, tw, th);
  ExpectCorner(sprite.Vertices[0], 0, 0, 0.25f, 0.5f);
  ExpectCorner(sprite.Vertices[2], 32, 32, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(sprite.Width, 32);

  // One quad takes the picture's size and the used part of the allocated texture.
  T3D_Sprite one(1, 1);
  one.FitImage(100, 60, 128, 64);
  ExpectCorner(one.Vertices[2], 100, 60, 100.0f / 128, 60.0f / 64);
  EXPECT_FLOAT_EQ(one.Width, 100);
  // Several quads are fitted as a whole.
  T3D_Sprite two(0, 0);
  two.Clear();
  two.AddQuad(255, 10, 10, 0, 0, 0, 0, 1, 1);
  two.AddQuad(255, 10, 10, 10, 0, 0, 0, 1, 1);
  // The box of 20 x 10 doubles to 40 x 20. Texture coordinates then follow the position in the
  // whole picture, replacing the 0 to 1 of the separate quads: the seam at x 20 gets 20 / 64 =
  // 0.3125, the right edge 40 / 64 = 0.625.
  two.FitImage(40, 20, 64, 32);
  ExpectCorner(two.Vertices[4], 20, 0, 0.3125f, 0);
  ExpectCorner(two.Vertices[6], 40, 20, 0.625f, 0.625f);
  // A box of no width stays finite.
  T3D_Sprite flat(0, 0);
  flat.Clear();
  flat.AddQuad(255, 0, 10, 5, 0, 0, 0, 1, 1);
  flat.AddQuad(255, 0, 10, 5, 10, 0, 0, 1, 1);
  // Both quads lie on the line x = 5, so a plain scale of 40 over the box width would divide by
  // zero.
  flat.FitImage(40, 20, 64, 32);
  for (const auto& v : flat.Vertices) EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.U));
}

TEST(SpriteQuads, QuarterTurnsAndMirrors) {
  T3D_Sprite sprite(0, 0);
  sprite.Clear();
  sprite.AddQuad(255, 40, 10, 5, 7, 0, 0, 1, 1);
  const auto before = sprite.Vertices;
  // Width and height swap, giving a right edge of 5 + 10 and a bottom of 7 + 40. Texture
  // coordinates move on by one corner: corner 0 takes those of corner 3, corner 1 those of corner
  // 0.
  sprite.Rotate90(0);
  // Upright quad of 10 x 40 at the same top-left corner, texture turned clockwise.
  ExpectCorner(sprite.Vertices[0], 5, 7, 0, 1);
  ExpectCorner(sprite.Vertices[1], 15, 7, 0, 0);
  ExpectCorner(sprite.Vertices[2], 15, 47, 1, 0);
  EXPECT_FLOAT_EQ(sprite.Width, 10);
  EXPECT_FLOAT_EQ(sprite.Height, 40);
  sprite.Rotate90(1);
  for (int k = 0; k < 4; ++k)
    ExpectCorner(sprite.Vertices[k], before[k].X, before[k].Y, before[k].U, before[k].V);

  sprite.Mirror(true, false, 0);
  EXPECT_FLOAT_EQ(sprite.Vertices[0].U, 1);
  EXPECT_FLOAT_EQ(sprite.Vertices[3].U, 1);
  sprite.MirrorAll(false, true);
  EXPECT_FLOAT_EQ(sprite.Vertices[0].V, 1);
  EXPECT_FLOAT_EQ(sprite.Vertices[1].V, 1);

  T3D_Sprite turned(10, 0);
  turned.Rotate(0, 0, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(turned.Vertices[1].X, 0, 1e-4);
  EXPECT_NEAR(turned.Vertices[1].Y, 10, 1e-4);
}

TEST(SpriteQuads, SizingMovingAndScaling) {
  // One quad: quad 0 directly. Two quads of the right width: only heights change.
  T3D_Sprite one(10, 10);
  one.SetSize(-1, 30, 40);
  ExpectCorner(one.Vertices[2], 30, 40, 1, 1);
  T3D_Sprite two(0, 0);
  two.Clear();
  two.AddQuad(255, 10, 10, 0, 0, 0, 0, 1, 1);
  two.AddQuad(255, 10, 10, 10, 10, 0, 0, 1, 1);
  two.SetSize(-1, 20, 40);
  EXPECT_FLOAT_EQ(two.Vertices[6].X, 20);
  EXPECT_FLOAT_EQ(two.Vertices[6].Y, 40);
  EXPECT_FLOAT_EQ(two.Vertices[4].Y, 20);
  EXPECT_FLOAT_EQ(two.Width, 20);

  // The top-left of the whole box goes to the point. Size is an extent and not the largest
  // coordinate, so it stays 20 x 40.
  two.MoveTo(100, 200);
  EXPECT_FLOAT_EQ(two.Vertices[0].X, 100);
  EXPECT_FLOAT_EQ(two.Vertices[6].Y, 240);
  EXPECT_FLOAT_EQ(two.Width, 20);
  EXPECT_FLOAT_EQ(two.Height, 40);

  two.MoveQuad(1, 0, 0);
  ExpectCorner(two.Vertices[4], 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(two.Vertices[6].X, 10);

  T3D_Sprite scaled(10, 20);
  scaled.AddQuad(255, 4, 4, 10, 10, 0, 0, 1, 1);
  // With 0 both quads scale about the origin, so quad 1 also moves: 10..14 becomes 20..28. With 1,
  // below, quad 1 shrinks from its own left edge, from a width of 8 to 4.
  scaled.Scale(0, 2, 3);
  EXPECT_FLOAT_EQ(scaled.Vertices[2].X, 20);
  EXPECT_FLOAT_EQ(scaled.Vertices[2].Y, 60);
  EXPECT_FLOAT_EQ(scaled.Vertices[6].X, 28);
  scaled.Scale(1, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(scaled.Vertices[6].X, 24);
  EXPECT_FLOAT_EQ(scaled.Vertices[4].X, 20);

  // Resizing keeps the texel density: twice the width shows twice the texture span.
  T3D_Sprite quad(0, 0);
  quad.Clear();
  quad.AddQuad(255, 10, 10, 0, 0, 0.25f, 0.25f, 0.5f, 0.5f);
  // U ends at 0.25 + 0.25 x 20 / 10 = 0.75 and V at 0.25 + 0.25 x 5 / 10 = 0.375.
  quad.ResizeQuad(0, 20, 5);
  ExpectCorner(quad.Vertices[2], 20, 5, 0.75f, 0.375f);
  T3D_Sprite thin(0, 0);
  thin.Clear();
  thin.AddQuad(255, 0, 10, 0, 0, 0, 0, 1, 1);
  thin.ResizeQuad(0, 20, 10);
  for (const auto& v : thin.Vertices) EXPECT_TRUE(std::isfinite(v.U));
}

TEST(SpriteQuads, TexturesKeepOneRecordPerStage) {
  T3D_Sprite sprite(0, 0);
  sprite.SetTexture(4, 1, 1);
  sprite.SetTexture(7, 0, 0);
  // Stage 1 already has the record made first, at index 0, so slot 9 replaces 4 there. Records
  // stand in order of first use, not of stage number, and ImageSlot follows stage 0.
  sprite.SetTexture(9, 1, 0);
  ASSERT_EQ(sprite.Textures.size(), 2u);
  EXPECT_EQ(sprite.Textures[0].Slot, 9);
  EXPECT_EQ(sprite.Textures[0].Clamp, 1);  // the stage keeps its clamp byte
  EXPECT_EQ(sprite.ImageSlot, 7);
}

// AddQuad keeps the extent as it goes; whatever moved the vertices before, the size it gives is the
// one a full measure of every vertex gives (from the measure's start values of +-1,000,000).
TEST(SpriteQuads, AddQuadSizeMatchesAFullMeasure) {
  struct Case {
    const char* name;
    void (*before)(T3D_Sprite&);
  };
  const Case cases[] = {
      {"fresh sprite", [](T3D_Sprite&) {}},
      {"cleared", [](T3D_Sprite& s) { s.Clear(); }},
      {"moved", [](T3D_Sprite& s) { s.MoveTo(-500, 70); }},
      {"turned", [](T3D_Sprite& s) { s.Rotate(3, 4, 1.1f); }},
      {"texel rectangle", [](T3D_Sprite& s) { s.SetQuadUVSized(9, 3, 0, 0, 0, 16, 16); }},
      {"beyond the start values", [](T3D_Sprite& s) { s.MoveTo(3000000, -2000000); }},
      {"vertices written directly",
       [](T3D_Sprite& s) {
         // Writing to Vertices goes round the methods that track the extent, so VerticesMoved must
         // follow before the next AddQuad builds on it.
         s.Vertices[2].X = 900, s.Vertices[3].Y = -900;
         s.VerticesMoved();
       }},
  };
  for (const Case& c : cases) {
    T3D_Sprite sprite(40, 30);
    c.before(sprite);
    for (int k = 0; k < 5; ++k) {
      sprite.AddQuad(255, 4.0f + k, 2.0f * k, 10.0f * k - 25, 7.0f - 3 * k, 0, 0, 1, 1);
      // The full measure runs on a copy; on the sprite itself it would refresh the extent that the
      // next AddQuad is meant to carry on from.
      T3D_Sprite measured = sprite;
      measured.Resize();
      EXPECT_EQ(sprite.Width, measured.Width) << c.name << " quad " << k;
      EXPECT_EQ(sprite.Height, measured.Height) << c.name << " quad " << k;
    }
  }
}
