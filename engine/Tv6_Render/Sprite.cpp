/*
 * Builds and edits the geometry of a 2D sprite: quads of four vertices and six indices, with
 * corners running top left, top right, bottom right, bottom left. The methods find a quad at index
 * times four and count on that corner order. Edits go to Vertices alone; DrawnVertices is kept at
 * the same length. Width and Height normally hold the bounding box that Resize measures, and
 * methods that move vertices without measuring clear boundsKnown_, so that AddQuad measures again
 * before it extends the box.
 */
#include "engine/Tv6_Render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

T3D_VertexSprite MakeVertex(float x, float y, float u, float v, uint32_t color) {
  T3D_VertexSprite vertex;
  vertex.X = x;
  vertex.Y = y;
  vertex.U = u;
  vertex.V = v;
  vertex.Color = color;
  return vertex;
}

}  // namespace

// Starts as one opaque white quad at the origin that shows the whole texture. Its two triangles,
// 0-2-1 and 0-3-2, share the diagonal 0-2 and wind the same way, so culling treats them alike.
T3D_Sprite::T3D_Sprite(float width, float height, uint8_t) {
  Vertices = {MakeVertex(0, 0, 0, 0, 0xFFFFFFFF), MakeVertex(width, 0, 1, 0, 0xFFFFFFFF),
              MakeVertex(width, height, 1, 1, 0xFFFFFFFF), MakeVertex(0, height, 0, 1, 0xFFFFFFFF)};
  Indices = {0, 2, 1, 0, 3, 2};
  DrawnVertices = Vertices;
  Constants.OwnerKind = 1;
  Width = width;
  Height = height;
}

void T3D_Sprite::Free() {
  boundsKnown_ = false;
  Textures.clear();
  Constants.Free();
  Shaders.clear();
  Indices.clear();
  Vertices.clear();
  DrawnVertices.clear();
  Width = Height = 0;
}

// Can only widen the box. After a vertex has moved inwards the box must be measured anew with
// Resize.
void T3D_Sprite::Measure(const T3D_VertexSprite& v) {
  minX_ = std::min(minX_, v.X);
  maxX_ = std::max(maxX_, v.X);
  minY_ = std::min(minY_, v.Y);
  maxY_ = std::max(maxY_, v.Y);
}

// The limits start inside out so that the first vertex replaces all four, which requires
// coordinates within 1000000 of zero. For an empty sprite they stay that way, and the first
// AddQuad can measure from there.
void T3D_Sprite::Resize() {
  minX_ = minY_ = 1000000;
  maxX_ = maxY_ = -1000000;
  for (const auto& v : Vertices) Measure(v);
  boundsKnown_ = true;
  if (Vertices.empty()) {
    Width = Height = 0;
    return;
  }
  Width = maxX_ - minX_;
  Height = maxY_ - minY_;
}

// Appends a quad at a given place and widens the box by its four vertices only, so a long run of
// quads is not measured again each time.
void T3D_Sprite::AddQuad(uint8_t alpha, float w, float h, float x, float y, float u0, float v0, float u1,
                         float v1) {
  // The bounds of the vertices so far, measured once if something moved them since.
  if (!boundsKnown_) Resize();
  // Indices are 16 bits wide, so a sprite can address 65536 vertices, or 16384 quads. The second
  // quad has base 4 and gets the indices 4, 6, 5, 4, 7, 6.
  const auto base = static_cast<uint16_t>(Vertices.size());
  for (uint16_t offset : {0, 2, 1, 0, 3, 2}) Indices.push_back(static_cast<uint16_t>(base + offset));
  const uint32_t color = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFF;
  Vertices.push_back(MakeVertex(x, y, u0, v0, color));
  Vertices.push_back(MakeVertex(x + w, y, u1, v0, color));
  Vertices.push_back(MakeVertex(x + w, y + h, u1, v1, color));
  Vertices.push_back(MakeVertex(x, y + h, u0, v1, color));
  DrawnVertices.resize(Vertices.size());
  for (size_t k = Vertices.size() - 4; k < Vertices.size(); ++k) Measure(Vertices[k]);
  Width = maxX_ - minX_;
  Height = maxY_ - minY_;
}

// Unlike Free, this keeps textures, constants and shaders, so the sprite can be filled again with
// AddQuad.
void T3D_Sprite::Clear() {
  boundsKnown_ = false;
  Indices.clear();
  Vertices.clear();
  DrawnVertices.clear();
  Width = Height = 0;
}

// Fits the sprite to an image that may fill only part of its texture: 100 pixels in a texture 128
// wide give fu = 0.78125, which leaves the padding out.
void T3D_Sprite::FitImage(int32_t iw, int32_t ih, int32_t tw, int32_t th) {
  const float fu = tw > 0 ? static_cast<float>(iw) / tw : 0;
  const float fv = th > 0 ? static_cast<float>(ih) / th : 0;
  if (Vertices.size() == 4) {
    Vertices[0].X = 0, Vertices[0].Y = 0, Vertices[0].U = 0, Vertices[0].V = 0;
    Vertices[1].X = iw, Vertices[1].Y = 0, Vertices[1].U = fu, Vertices[1].V = 0;
    Vertices[2].X = iw, Vertices[2].Y = ih, Vertices[2].U = fu, Vertices[2].V = fv;
    Vertices[3].X = 0, Vertices[3].Y = ih, Vertices[3].U = 0, Vertices[3].V = fv;
  } else if (!Vertices.empty()) {
    // Several quads keep their layout and are scaled together into the image. In a box from 0 to
    // 200, a vertex at 50 has rx = 0.25; with iw = 100 it moves to X = 25 and gets U = 0.25 * fu.
    float minX = Vertices[0].X, minY = Vertices[0].Y, maxX = minX, maxY = minY;
    for (const auto& v : Vertices) {
      minX = std::min(minX, v.X), maxX = std::max(maxX, v.X);
      minY = std::min(minY, v.Y), maxY = std::max(maxY, v.Y);
    }
    // A box of no width or height puts every vertex on its near edge instead of dividing by zero.
    for (auto& v : Vertices) {
      const float rx = maxX > minX ? (v.X - minX) / (maxX - minX) : 0;
      const float ry = maxY > minY ? (v.Y - minY) / (maxY - minY) : 0;
      v.X = rx * iw;
      v.Y = ry * ih;
      v.U = rx * fu;
      v.V = ry * fv;
    }
  }
  Resize();
}

// The quad is laid out from the origin, not from its old place, so MoveQuad has to follow when it
// belongs elsewhere.
void T3D_Sprite::SetQuad(uint8_t alpha, int32_t quad, float w, float h, float u0, float v0, float u1,
                         float v1) {
  if (QuadInRange(quad)) {
    T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
    const float corners[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    for (int k = 0; k < 4; ++k) {
      q[k].X = corners[k][0], q[k].Y = corners[k][1], q[k].U = corners[k][2], q[k].V = corners[k][3];
      // An alpha of 255 leaves the colour as it is, including an alpha set earlier; SetAlpha is
      // the way to set 255.
      if (alpha != 255) {
        q[k].Color = (static_cast<uint32_t>(alpha) << 24) | (q[k].Color & 0xFFFFFF);
        q[k].Z = 0;
        q[k].Rhw = 1;
      }
    }
  }
  Resize();
}

// Takes the texture part in pixels: x = 32 and w = 32 in a texture 128 wide give U from 0.25 to
// 0.5. Corner 0 stays in place and the quad becomes w by h pixels.
void T3D_Sprite::SetQuadUVSized(int32_t w, int32_t h, int32_t x, int32_t y, int32_t quad, int32_t tw,
                                int32_t th) {
  if (QuadInRange(quad) && tw > 0 && th > 0) {
    T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
    const float u0 = static_cast<float>(x) / tw, u1 = static_cast<float>(x + w) / tw;
    const float v0 = static_cast<float>(y) / th, v1 = static_cast<float>(y + h) / th;
    q[0].U = u0, q[0].V = v0;
    q[1].U = u1, q[1].V = v0;
    q[2].U = u1, q[2].V = v1;
    q[3].U = u0, q[3].V = v1;
    const float x0 = q[0].X, y0 = q[0].Y;
    q[1].X = q[2].X = x0 + w;
    q[2].Y = q[3].Y = y0 + h;
    boundsKnown_ = false;
  }
  // These now hold the size given here and not the box of all quads, until a method that measures
  // is called.
  Width = static_cast<float>(w);
  Height = static_cast<float>(h);
}

void T3D_Sprite::SetQuadTexCoords(int32_t quad, float u0, float v0, float u1, float v1) {
  if (!QuadInRange(quad)) return;
  T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
  q[0].U = u0, q[0].V = v0;
  q[1].U = u1, q[1].V = v0;
  q[2].U = u1, q[2].V = v1;
  q[3].U = u0, q[3].V = v1;
}

void T3D_Sprite::SetAlpha(uint8_t alpha, int32_t quad) {
  auto apply = [alpha](T3D_VertexSprite& v) {
    v.Color = (static_cast<uint32_t>(alpha) << 24) | (v.Color & 0xFFFFFF);
  };
  if (quad == -1) {
    for (auto& v : Vertices) apply(v);
  } else if (QuadInRange(quad)) {
    for (int k = 0; k < 4; ++k) apply(Vertices[static_cast<size_t>(quad) * 4 + k]);
  }
}

// The colour is added to the kept alpha, so rgb must fit in 24 bits; anything above would change
// the alpha.
void T3D_Sprite::SetColor(uint32_t rgb, int32_t quad) {
  auto apply = [rgb](T3D_VertexSprite& v) { v.Color = (v.Color & 0xFF000000) + rgb; };
  if (quad == -1) {
    for (auto& v : Vertices) apply(v);
  } else if (QuadInRange(quad)) {
    for (int k = 0; k < 4; ++k) apply(Vertices[static_cast<size_t>(quad) * 4 + k]);
  }
}

// Swaps texture coordinates and leaves positions alone, so the bounds stay valid and a second call
// undoes the first.
void T3D_Sprite::Mirror(bool horizontal, bool vertical, int32_t quad) {
  if (!QuadInRange(quad)) return;
  T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
  if (horizontal) {
    std::swap(q[0].U, q[1].U);
    std::swap(q[3].U, q[2].U);
  }
  if (vertical) {
    std::swap(q[0].V, q[3].V);
    std::swap(q[1].V, q[2].V);
  }
}

// Each quad is flipped in its own place; the quads do not trade places.
void T3D_Sprite::MirrorAll(bool horizontal, bool vertical) {
  for (int32_t quad = 0; quad < QuadCount(); ++quad) Mirror(horizontal, vertical, quad);
}

// Turns the quads by an angle in radians through polar coordinates. The point (10, 0) around (0,
// 0) by kPi / 2 has r = 10 and a = 0 and lands at (0, 10), clockwise where Y points down. Width
// and Height keep their old values until the next measurement.
void T3D_Sprite::Rotate(float cx, float cy, float angle) {
  const size_t count = static_cast<size_t>(QuadCount()) * 4;
  for (size_t i = 0; i < count; ++i) {
    T3D_VertexSprite& v = Vertices[i];
    const float dx = v.X - cx, dy = v.Y - cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    float a;
    // Handled apart to avoid dividing by zero. At the centre itself r is 0, so the angle chosen
    // does not matter.
    if (dx == 0) {
      a = dy >= 0 ? static_cast<float>(kPi / 2) : static_cast<float>(-kPi / 2);
    } else {
      a = std::atan(dy / dx);
      // atan covers only the right half plane; a point on the left needs half a turn more.
      if (dx < 0) a += static_cast<float>(kPi);
    }
    v.X = cx + r * std::cos(a + angle);
    v.Y = cy + r * std::sin(a + angle);
  }
  boundsKnown_ = false;
}

// Turns the first quad a quarter and keeps its top left corner in place. A 4 by 2 quad at (0, 0)
// with direction 0 first gets the corners (0, 0), (0, 4), (-2, 4), (-2, 0); renumbering and
// shifting by 2 make it 2 by 4 at (0, 0).
void T3D_Sprite::Rotate90(int32_t direction) {
  if (Vertices.size() < 4) return;
  T3D_VertexSprite* q = Vertices.data();
  const float x0 = q[0].X, y0 = q[0].Y;
  float e1x = q[1].X - x0, e1y = q[1].Y - y0, e3x = q[3].X - x0, e3y = q[3].Y - y0;
  auto turn = [direction](float& ex, float& ey) {
    const float x = ex, y = ey;
    if (direction == 0) {
      ex = -y, ey = x;
    } else {
      ex = y, ey = -x;
    }
  };
  turn(e1x, e1y);
  turn(e3x, e3y);
  q[1].X = x0 + e1x, q[1].Y = y0 + e1y;
  q[3].X = x0 + e3x, q[3].Y = y0 + e3y;
  q[2].X = x0 + e1x + e3x, q[2].Y = y0 + e1y + e3y;
  const T3D_VertexSprite old[4] = {q[0], q[1], q[2], q[3]};
  // Renumbering makes corner 0 the top left again, which the other methods rely on. Whole vertices
  // move, so the texture coordinates go along and the picture turns too.
  for (int k = 0; k < 4; ++k) q[k] = direction == 0 ? old[(k + 3) % 4] : old[(k + 1) % 4];
  const float mx = x0 - q[0].X, my = y0 - q[0].Y;
  for (int k = 0; k < 4; ++k) q[k].X += mx, q[k].Y += my;
  Resize();
}

// Quad 0 stands for the whole sprite, scaled around its first vertex; a higher index scales that
// quad alone around its own corner 0.
void T3D_Sprite::Scale(int32_t quad, float sx, float sy) {
  if (quad > 0 && QuadInRange(quad)) {
    T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
    const float x0 = q[0].X, y0 = q[0].Y;
    q[1].X = x0 + sx * (q[1].X - x0);
    q[2].X = x0 + sx * (q[2].X - x0);
    q[2].Y = y0 + sy * (q[2].Y - y0);
    q[3].Y = y0 + sy * (q[3].Y - y0);
  } else if (quad == 0 && Vertices.size() >= 4) {
    const float x0 = Vertices[0].X, y0 = Vertices[0].Y;
    for (auto& v : Vertices) {
      v.X = x0 + sx * (v.X - x0);
      v.Y = y0 + sy * (v.Y - y0);
    }
  }
  Resize();
}

void T3D_Sprite::MoveQuad(int32_t quad, float x, float y) {
  if (QuadInRange(quad)) {
    T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
    const float dx = x - q[0].X, dy = y - q[0].Y;
    for (int k = 1; k < 4; ++k) q[k].X += dx, q[k].Y += dy;
    q[0].X = x, q[0].Y = y;
  }
  Resize();
}

void T3D_Sprite::MoveTo(float x, float y) {
  if (Vertices.size() < 4) return;
  const float dx = x - Vertices[0].X, dy = y - Vertices[0].Y;
  for (auto& v : Vertices) v.X += dx, v.Y += dy;
  // A shift leaves Width and Height right, but the stored limits are now out of place.
  boundsKnown_ = false;
}

void T3D_Sprite::SetSize(int32_t quad, float w, float h) {
  // Computed in 64 bits so a large index cannot overflow. A negative quad passes even for an empty
  // sprite, which is why the last branch checks for that.
  if (static_cast<int64_t>(quad) * 4 + 3 < static_cast<int64_t>(Vertices.size())) {
    if (quad >= 0 || Vertices.size() == 4) {
      T3D_VertexSprite* q = &Vertices[static_cast<size_t>(std::max(quad, 0)) * 4];
      q[1].X = q[2].X = q[0].X + w;
      q[2].Y = q[3].Y = q[0].Y + h;
    } else if (!Vertices.empty()) {
      // A negative quad scales a sprite of several quads as a whole from its top left: at Width
      // 200 and w = 100, a vertex 50 from the left edge moves to 25. Width and Height must match
      // the current box for this.
      float minX = Vertices[0].X, minY = Vertices[0].Y;
      for (const auto& v : Vertices) minX = std::min(minX, v.X), minY = std::min(minY, v.Y);
      // A sprite of no width or height has nothing to scale in that direction.
      const bool scaleX = w != Width && Width != 0, scaleY = h != Height && Height != 0;
      for (auto& v : Vertices) {
        if (scaleX) v.X = minX + w * (v.X - minX) / Width;
        if (scaleY) v.Y = minY + h * (v.Y - minY) / Height;
      }
    }
  }
  Resize();
}

// Changes the size and keeps the texture's scale, showing more or less of it: U from 0 to 0.5 over
// 64 pixels becomes 0 to 1 over 128. Both U and V are followed along each edge, so it also works
// after Rotate90, when U runs down the side.
void T3D_Sprite::ResizeQuad(int32_t quad, float w, float h) {
  if (QuadInRange(quad)) {
    T3D_VertexSprite* q = &Vertices[static_cast<size_t>(quad) * 4];
    const float W = q[1].X - q[0].X, H = q[3].Y - q[0].Y;
    // A quad of no width or height keeps its texture span in that direction.
    const float fa = W != 0 ? w / W : 1, fb = H != 0 ? h / H : 1;
    const float au = (q[1].U - q[0].U) * fa, av = (q[1].V - q[0].V) * fa;
    const float bu = (q[3].U - q[0].U) * fb, bv = (q[3].V - q[0].V) * fb;
    const float u0 = q[0].U, v0 = q[0].V;
    q[1].U = u0 + au, q[1].V = v0 + av;
    q[3].U = u0 + bu, q[3].V = v0 + bv;
    q[2].U = u0 + au + bu, q[2].V = v0 + av + bv;
    q[1].X = q[2].X = q[0].X + w;
    q[2].Y = q[3].Y = q[0].Y + h;
  }
  Resize();
}

// Keeps one entry per stage. A stage already present gets the new slot but keeps its first clamp
// value, and stage 0 is also noted in ImageSlot.
void T3D_Sprite::SetTexture(int32_t slot, int32_t stage, uint8_t clamp) {
  auto found = std::find_if(Textures.begin(), Textures.end(),
                            [stage](const T3D_SpriteTexture& t) { return t.Stage == stage; });
  if (found != Textures.end()) {
    found->Slot = slot;
  } else {
    Textures.push_back(T3D_SpriteTexture{slot, clamp, stage});
  }
  if (stage == 0) ImageSlot = slot;
}
