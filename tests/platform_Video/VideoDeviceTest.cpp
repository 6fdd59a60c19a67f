// The device layer on a real offscreen OpenGL context: draws and reads the pixels back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/Video/VideoDevice.h"

namespace {

// Exercises the device layer through draw calls whose result is read back and compared pixel by
// pixel, along with its refusals, its lost state and its block decoder. A fixture test makes a
// small target, sets shader, constants and render states, draws quads given in whole pixels, then
// copies the target to system memory and looks at chosen pixels. The shaders take their offset and
// colour from constant registers, so a test moves or recolours a quad without new vertex data.
// State set on the device stays until changed, so the order of calls within a test matters.
struct TSpriteVertex {
  float x, y, z, rhw, u, v;
  uint32_t color;
};
// The offsets in SpriteElements and the stride given to the draw call both need a layout without
// padding: 16 bytes of position, 8 of texture coordinates and 4 of colour make 28.
static_assert(sizeof(TSpriteVertex) == 28);

const TVideoVertexElement SpriteElements[] = {{0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT},
                                              {16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD},
                                              {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}};

// The offset in vc[4] is added before the pretransformed position is converted, so it counts in
// pixels for x and y and in depth units for z. The tests use it to shift a quad or to set its
// depth.
const char* const SpriteVS =
    "in vec4 tv_Position; in vec2 tv_TexCoord; in vec4 tv_Color;\n"
    "out vec2 uv; out vec4 col;\n"
    "void main() { gl_Position = tv_Pretransformed(tv_Position + vc[4]); uv = tv_TexCoord; col = tv_Color; "
    "}\n";
// Reads neither uv nor col, so the vertex colour given to Quad has no effect under this shader;
// the colour comes from SetColor.
const char* const ConstantPS = "void main() { tv_FragColor = pc[2]; }\n";
// The texel is multiplied by the vertex colour, so Quad's default white passes the texel through
// unchanged.
const char* const TexturePS =
    "in vec2 uv; in vec4 col;\n"
    "void main() { tv_FragColor = texture(tv_Sampler[0], uv) * col; }\n";

// Pixel (x, y) of a read-back A8R8G8B8 surface as 0xAARRGGBB.
uint32_t Pixel(const std::vector<uint8_t>& bits, int width, int x, int y) {
  // Rows must be exactly width * 4 bytes apart. The bytes lie blue, green, red, alpha: 00 00 FF FF
  // gives 0xFFFF0000, opaque red.
  const uint8_t* p = &bits[(size_t(y) * width + x) * 4];
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class VideoDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVideoPresentParams p;
    p.backBufferWidth = 64, p.backBufferHeight = 64;
    ASSERT_EQ(TVideoDevice::Create(0, nullptr, p, &raw_), D3D_OK);
    // Ownership passes to device_ before the next assertion, since a failed ASSERT leaves SetUp at
    // once and the device must still be destroyed.
    device_.reset(raw_);
    ASSERT_EQ(device_->CreateVertexDeclaration(SpriteElements, 3, &declaration_), D3D_OK);
    ASSERT_EQ(device_->CreateVertexShader(SpriteVS, strlen(SpriteVS), &vs_), D3D_OK) << device_->ShaderLog();
    ASSERT_EQ(device_->CreatePixelShader(ConstantPS, strlen(ConstantPS), &constantPs_), D3D_OK)
        << device_->ShaderLog();
    ASSERT_EQ(device_->CreatePixelShader(TexturePS, strlen(TexturePS), &texturePs_), D3D_OK)
        << device_->ShaderLog();
    device_->SetVertexDeclaration(declaration_);
    device_->SetVertexShader(vs_);
    // With culling and depth off, a quad is drawn whatever its winding or depth; the tests about
    // those two turn them on themselves.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const float zero[4] = {0, 0, 0, 0};
    // SpriteVS adds this register to every vertex, so it must be zero for Quad's coordinates to
    // mean target pixels.
    device_->SetVertexShaderConstantF(4, zero, 1);
  }

  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so there may be no device to
    // release through.
    if (!device_) return;
    // Everything is released through the device, which therefore has to outlive these calls;
    // device_ is destroyed later, with the fixture.
    for (TVideoTexture* t : textures_) device_->Release(t);
    for (TVideoSurface* s : surfaces_) device_->Release(s);
    device_->Release(vs_);
    device_->Release(constantPs_);
    device_->Release(texturePs_);
    device_->Release(declaration_);
  }

  // A render target of the size, made current, cleared to the colour.
  TVideoTexture* Target(int w, int h, uint32_t clear) {
    TVideoTexture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
              D3D_OK);
    textures_.push_back(t);
    TVideoSurface* s = nullptr;
    // The level surface is not entered in surfaces_, which holds only surfaces that a test created
    // itself.
    device_->GetSurfaceLevel(t, 0, &s);
    EXPECT_EQ(device_->SetRenderTarget(0, s), D3D_OK);
    // Unbinds any depth surface, so a test that wants one has to set it after calling Target.
    device_->SetDepthStencilSurface(nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1, 0);
    return t;
  }

  std::vector<uint8_t> ReadBack(TVideoTexture* t) {
    TVideoSurface* level = nullptr;
    device_->GetSurfaceLevel(t, 0, &level);
    TVideoSurface* copy = nullptr;
    // The target is copied into a system memory surface that can be locked; GetRenderTargetData
    // needs both to agree in size and format, so these are taken from the texture.
    EXPECT_EQ(
        device_->CreateOffscreenPlainSurface(t->Width(), t->Height(), t->Format(), D3DPOOL_SYSTEMMEM, &copy),
        D3D_OK);
    surfaces_.push_back(copy);
    EXPECT_EQ(device_->GetRenderTargetData(level, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device_->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The bytes are copied out while the lock is held, as the pointer is only good until
    // UnlockRect. Whole pitches are taken, so Pixel finds its rows only where the pitch equals
    // width * 4.
    std::vector<uint8_t> bits(static_cast<uint8_t*>(locked.bits),
                              static_cast<uint8_t*>(locked.bits) + size_t(locked.pitch) * t->Height());
    device_->UnlockRect(copy);
    return bits;
  }

  // A quad over the pixel columns [x0, x1) and rows [y0, y1), pixel centres on integers.
  void Quad(float x0, float y0, float x1, float y1, uint32_t color = 0xFFFFFFFF) {
    // Moving the edges half a pixel puts them between pixel centres: x from 0 to 8 becomes -0.5 to
    // 7.5 and covers centres 0 to 7. It also centres the texture samples: across 4 pixels, pixel 0
    // gets u = 0.5 / 4 = 0.125, the middle of the first of 4 texels.
    TSpriteVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, 0, 0, color},
                          {x1 - 0.5f, y0 - 0.5f, 0, 1, 1, 0, color},
                          {x1 - 0.5f, y1 - 0.5f, 0, 1, 1, 1, color},
                          {x0 - 0.5f, y1 - 0.5f, 0, 1, 0, 1, color}};
    // Both triangles share the diagonal 0-2 and run clockwise on the screen;
    // CullModesFollowScreenWinding depends on that direction.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // A failed ASSERT here returns from Quad only; the calling test goes on and its pixel checks
    // still run.
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                              sizeof(TSpriteVertex)),
              D3D_OK);
  }

  void SetColor(float r, float g, float b, float a) {
    const float c[4] = {r, g, b, a};
    // Register 2 is the one ConstantPS reads as pc[2], so the two numbers must change together.
    device_->SetPixelShaderConstantF(2, c, 1);
  }

  // For block formats rowBytes and rows count blocks, not texels: a 4 x 4 texture is 16 bytes by 4
  // rows as A8R8G8B8, but 8 bytes by 1 row as DXT1 and 16 by 1 as DXT5.
  TVideoTexture* Texture(int w, int h, int32_t format, const void* data, int rowBytes, int rows) {
    TVideoTexture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    textures_.push_back(t);
    EXPECT_EQ(device_->UploadTextureLevel(t, 0, 0, 0, w, h, data, rowBytes, rows), D3D_OK);
    return t;
  }

  // Receives the pointer from Create; device_ owns the same object, so raw_ must never be deleted.
  TVideoDevice* raw_ = nullptr;
  std::unique_ptr<TVideoDevice> device_;
  TVideoDeclaration* declaration_ = nullptr;
  TVideoShader* vs_ = nullptr;
  TVideoShader* constantPs_ = nullptr;
  TVideoShader* texturePs_ = nullptr;
  // Textures and surfaces created during a test, kept until TearDown releases them.
  std::vector<TVideoTexture*> textures_;
  std::vector<TVideoSurface*> surfaces_;
};

TEST_F(VideoDeviceTest, ConstantsByRegisterColourExactlyTheCoveredPixels) {
  TVideoTexture* rt = Target(16, 8, 0xFF000000);
  device_->SetPixelShader(constantPs_);
  SetColor(1, 0, 0, 1);
  Quad(0, 0, 8, 8);
  // The vertex register moves the second quad; the pixel register survives the shader change.
  const float shift[4] = {8, 0, 0, 0};
  device_->SetVertexShaderConstantF(4, shift, 1);
  SetColor(0, 1, 0, 1);
  // Shifted by 8 this covers columns 8 to 11 and rows 2 and 3, so (8, 2) and (11, 3) turn green
  // while (12, 3) and (8, 4) keep the clear colour.
  Quad(0, 2, 4, 4);
  std::vector<uint8_t> bits = ReadBack(rt);
  EXPECT_EQ(Pixel(bits, 16, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(bits, 16, 7, 7), 0xFFFF0000u);
  EXPECT_EQ(Pixel(bits, 16, 8, 0), 0xFF000000u);  // column 8 is outside the first quad
  EXPECT_EQ(Pixel(bits, 16, 8, 2), 0xFF00FF00u);
  EXPECT_EQ(Pixel(bits, 16, 11, 3), 0xFF00FF00u);
  EXPECT_EQ(Pixel(bits, 16, 12, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(bits, 16, 8, 4), 0xFF000000u);
}

TEST_F(VideoDeviceTest, TexturedQuadKeepsRowsTopFirst) {
  // 4 x 4 texels, each a distinct colour; row 0 is the top row.
  uint32_t texels[16];
  // Red rises and blue falls with the index, so a swapped row, column or channel shows up: texel 5
  // is 0xFF5000AF.
  for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16);
  TVideoTexture* texture = Texture(4, 4, D3DFMT_A8R8G8B8, texels, 16, 4);
  TVideoTexture* rt = Target(4, 4, 0);
  device_->SetPixelShader(texturePs_);
  device_->SetTexture(0, texture);
  // Quad and target have the texture's size, so each pixel samples a texel's centre and the
  // colours can be compared exactly.
  Quad(0, 0, 4, 4);
  std::vector<uint8_t> bits = ReadBack(rt);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(bits, 4, x, y), texels[y * 4 + x]) << x << "," << y;
}

// One DXT1 block: colour 0 red, colour 1 blue; rows of indices 0, 1, 2, 3.
std::vector<uint8_t> Dxt1Block() { return {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF}; }

TEST_F(VideoDeviceTest, BlockCompressedTexturesSampleTheSameWithAndWithoutTheExtension) {
  // DXT5: alpha endpoints 255 and 0, the first row's texels at index 0 (255), the rest index 1 (0).
  std::vector<uint8_t> dxt5 = {255, 0, 0x00, 0xF0, 0xFF, 0x49, 0x92, 0x24};
  // 3-bit indices: texels 0-3 index 0; texels 4-15 index 1.
  uint64_t alphaBits = 0;
  // Each index takes 3 bits from the lowest up, so texel 4 starts at bit 12 and texel 15 at bit
  // 45.
  for (int i = 4; i < 16; ++i) alphaBits |= uint64_t(1) << (3 * i);
  // Replaces the six index bytes of the initialiser, lowest byte first: the first becomes 0x00,
  // the second 0x90 from bits 12 and 15.
  for (int i = 0; i < 6; ++i) dxt5[2 + i] = uint8_t(alphaBits >> (8 * i));
  std::vector<uint8_t> colour = Dxt1Block();
  // A DXT5 block is 8 bytes of alpha followed by 8 of colour, 16 in all.
  dxt5.insert(dxt5.end(), colour.begin(), colour.end());
  for (bool hardware : {true, false}) {
    // Set before the textures are created, because the choice between stored blocks and decoded
    // texels shows in the texture itself.
    device_->Test_SetCompressedSupport(hardware);
    TVideoTexture* t1 = Texture(4, 4, D3DFMT_DXT1, Dxt1Block().data(), 8, 1);
    // The hook cannot add support the driver lacks; without it both rounds expect decoded storage.
    EXPECT_EQ(t1->StoredCompressed(), hardware && device_->Info().compressedS3TC);
    TVideoTexture* rt = Target(4, 4, 0);
    device_->SetPixelShader(texturePs_);
    device_->SetTexture(0, t1);
    Quad(0, 0, 4, 4);
    std::vector<uint8_t> bits = ReadBack(rt);
    EXPECT_EQ(Pixel(bits, 4, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(bits, 4, 3, 1), 0xFF0000FFu);
    uint32_t third = Pixel(bits, 4, 1, 2);  // two thirds red, one third blue
    // Index 2 mixes 2/3 of 255 = 170 red with 1/3 = 85 blue. The margin of 2 leaves room for
    // decoders that round differently.
    EXPECT_NEAR(int((third >> 16) & 255), 170, 2);
    EXPECT_NEAR(int(third & 255), 85, 2);

    TVideoTexture* t5 = Texture(4, 4, D3DFMT_DXT5, dxt5.data(), 16, 1);
    TVideoTexture* rt5 = Target(4, 4, 0);
    device_->SetTexture(0, t5);
    Quad(0, 0, 4, 4);
    bits = ReadBack(rt5);
    EXPECT_EQ(Pixel(bits, 4, 2, 0) >> 24, 255u);
    EXPECT_EQ(Pixel(bits, 4, 2, 1) >> 24, 0u);
  }
}

TEST_F(VideoDeviceTest, AlphaTestAndBlendingActOnPixels) {
  TVideoTexture* rt = Target(8, 2, 0xFF0000FF);  // blue
  device_->SetPixelShader(constantPs_);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device_->SetRenderState(D3DRS_ALPHAREF, 128);
  SetColor(1, 0, 0, 127.0f / 255.0f);  // below the reference: discarded
  Quad(0, 0, 2, 1);
  SetColor(1, 0, 0, 128.0f / 255.0f);  // at the reference: drawn
  Quad(2, 0, 4, 1);
  // The blended quads have alpha 0.5, which is 127.5 of 255 and below the reference of 128, so the
  // alpha test has to be off before they are drawn.
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetColor(1, 0, 0, 0.5f);
  Quad(4, 0, 6, 1);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);  // additive
  Quad(6, 0, 8, 1);
  std::vector<uint8_t> bits = ReadBack(rt);
  // The mask leaves alpha out, as this test is about the colour channels.
  EXPECT_EQ(Pixel(bits, 8, 0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Pixel(bits, 8, 2, 0) & 0xFFFFFF, 0xFF0000u);
  uint32_t mixed = Pixel(bits, 8, 4, 0);
  EXPECT_NEAR(int((mixed >> 16) & 255), 128, 1);
  EXPECT_NEAR(int(mixed & 255), 128, 1);
  uint32_t added = Pixel(bits, 8, 6, 0);
  EXPECT_NEAR(int((added >> 16) & 255), 128, 1);
  // Blue keeps its full 255 because the target's factor is now ONE and the drawn colour has no
  // blue; red gains 0.5 * 255.
  EXPECT_EQ(added & 255, 255u);
  EXPECT_EQ(Pixel(bits, 8, 0, 1) & 0xFFFFFF, 0x0000FFu);  // second row untouched
}

TEST_F(VideoDeviceTest, SeparateAlphaBlendingKeepsTheLargerAlpha) {
  TVideoTexture* rt = Target(6, 1, 0x80000000);  // black, alpha 128
  device_->SetPixelShader(constantPs_);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetColor(1, 0, 0, 0.25f);
  Quad(0, 0, 2, 1);  // one blend for every channel: alpha 0.25 * 0.25 + 0.75 * 0.5
  device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
  // With both factors at ONE the maximum is taken of the plain alphas, whether or not the factors
  // count for MAX.
  device_->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX);
  Quad(2, 0, 4, 1);  // the target's alpha is the larger
  SetColor(1, 0, 0, 0.75f);
  Quad(4, 0, 6, 1);  // the drawn alpha is the larger
  device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
  const std::vector<uint8_t> bits = ReadBack(rt);
  // 0.0625 + 0.375 = 0.4375, and 0.4375 * 255 is about 112: a single blend lowers the target's
  // alpha from 128, which the separate blend avoids.
  EXPECT_NEAR(int(Pixel(bits, 6, 0, 0) >> 24), 112, 1);
  EXPECT_NEAR(int(Pixel(bits, 6, 2, 0) >> 24), 128, 1);
  EXPECT_NEAR(int(Pixel(bits, 6, 4, 0) >> 24), 191, 1);
  // The colour channels blend as before.
  EXPECT_NEAR(int((Pixel(bits, 6, 2, 0) >> 16) & 255), 64, 1);
  // The colour still uses SRCALPHA over black: 0.75 * 255 is about 191.
  EXPECT_NEAR(int((Pixel(bits, 6, 4, 0) >> 16) & 255), 191, 1);
}

TEST_F(VideoDeviceTest, CullModesFollowScreenWinding) {
  TVideoTexture* rt = Target(4, 1, 0);
  device_->SetPixelShader(constantPs_);
  SetColor(1, 1, 1, 1);
  // Screen-clockwise (x right, y down) quads: culled by CW, kept by CCW.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  Quad(0, 0, 2, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  Quad(2, 0, 4, 1);
  std::vector<uint8_t> bits = ReadBack(rt);
  // The culled quad leaves the cleared 0, while the other half shows that the same winding is
  // drawn under CCW.
  EXPECT_EQ(Pixel(bits, 4, 0, 0), 0u);
  EXPECT_EQ(Pixel(bits, 4, 2, 0), 0xFFFFFFFFu);
}

TEST_F(VideoDeviceTest, DepthTestUsesTheTargetsOwnDepthSurface) {
  TVideoTexture* rt = Target(2, 1, 0);
  TVideoSurface* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(2, 1, D3DFMT_D24S8, 0, 0, true, &depth), D3D_OK);
  surfaces_.push_back(depth);
  device_->SetDepthStencilSurface(depth);
  // Clears depth alone, to the far value 1.0, so that the first quad passes at any depth up to
  // there.
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device_->SetPixelShader(constantPs_);
  const float nearer[4] = {0, 0, 0.25f, 0};
  const float farther[4] = {0, 0, 0.75f, 0};
  // Quad writes z = 0, so the register's third component is the depth: 0.25 for the red quad, then
  // 0.75 for the green ones.
  device_->SetVertexShaderConstantF(4, nearer, 1);
  SetColor(1, 0, 0, 1);
  Quad(0, 0, 2, 1);
  device_->SetVertexShaderConstantF(4, farther, 1);
  SetColor(0, 1, 0, 1);
  Quad(0, 0, 1, 1);  // behind: hidden
  // Column 1 already holds red at 0.25; the green at 0.75 would fail LESSEQUAL there, so only
  // ALWAYS lets it replace the red.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  Quad(1, 0, 2, 1);  // always: drawn
  std::vector<uint8_t> bits = ReadBack(rt);
  EXPECT_EQ(Pixel(bits, 2, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(bits, 2, 1, 0), 0xFF00FF00u);
}

TEST_F(VideoDeviceTest, ScissorAndClearRectanglesLimitTheirPixels) {
  TVideoTexture* rt = Target(4, 4, 0);
  TVideoRect rect{1, 1, 3, 3};
  // Right and bottom edges are exclusive, so this fills pixels 1 and 2 each way. It comes before
  // the scissor test is enabled, which would otherwise limit the clear too.
  device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF112233, 1, 0);
  device_->SetScissorRect({0, 0, 1, 4});
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  device_->SetPixelShader(constantPs_);
  SetColor(1, 1, 1, 1);
  Quad(0, 0, 4, 4);
  std::vector<uint8_t> bits = ReadBack(rt);
  // The scissor leaves only column 0 of the full quad, so (1, 1) keeps the rectangle's colour and
  // (3, 3), outside both, the first clear.
  EXPECT_EQ(Pixel(bits, 4, 0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(bits, 4, 1, 1), 0xFF112233u);
  EXPECT_EQ(Pixel(bits, 4, 3, 3), 0u);
}

TEST_F(VideoDeviceTest, LostStateAndResetFollowTheTestHook) {
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // State 1 is a device still lost, where Reset is refused as well; state 2 below is one that may
  // be reset.
  device_->Test_SetLostState(1);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr), D3DERR_DEVICELOST);
  TVideoPresentParams p;
  p.backBufferWidth = 32, p.backBufferHeight = 16;
  EXPECT_EQ(device_->Reset(p), D3DERR_DEVICELOST);
  device_->Test_SetLostState(2);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Makes one Reset fail, so the same call is refused once and then succeeds, which also brings
  // the device back to D3D_OK.
  device_->Test_FailResets(1);
  EXPECT_NE(device_->Reset(p), D3D_OK);
  EXPECT_EQ(device_->Reset(p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->BackBufferWidth(), 32);
  // Source and destination differ in size, so Present has to scale; both lie within the new 32 x
  // 16 back buffer.
  TVideoRect source{0, 0, 16, 16}, dest{0, 0, 8, 8};
  EXPECT_EQ(device_->Present(&source, &dest), D3D_OK);
}

TEST_F(VideoDeviceTest, RefusesCallsOutsideItsLimits) {
  TVideoTexture* t = nullptr;
  int32_t too = device_->Info().maxTextureSize + 1;
  EXPECT_NE(device_->CreateTexture(too, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_NE(device_->CreateTexture(4, 4, 1, 0, 12345, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_NE(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &t), D3D_OK);
  // Automatic mips cannot be made for block formats: the texture comes without them.
  EXPECT_EQ(device_->CreateTexture(8, 8, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_DXT5, D3DPOOL_MANAGED, &t),
            D3DOK_NOAUTOGEN);
  // Only this call yields a texture to release; the refused ones above are not recorded.
  textures_.push_back(t);
  EXPECT_EQ(t->Levels(), 1);
  uint8_t block[16] = {};
  // A block of 8 x 8 texels at (4, 4) would end at 12 in a level of 8.
  EXPECT_NE(device_->UploadTextureLevel(t, 0, 4, 4, 8, 8, block, 16, 1), D3D_OK);  // past the level
  // 8 x 8 texels of DXT5 are two rows of two blocks, 32 bytes a row; one row of 16 is offered.
  EXPECT_NE(device_->UploadTextureLevel(t, 0, 0, 0, 8, 8, block, 16, 1), D3D_OK);  // rows missing
  const float c[4] = {};
  // Two registers from 1023 reach 1024, so the count matters to the range as well as the start.
  EXPECT_NE(device_->SetVertexShaderConstantF(1023, c, 2), D3D_OK);
  EXPECT_NE(device_->SetPixelShaderConstantF(256, c, 1), D3D_OK);
  TVideoShader* broken = nullptr;
  const char* text = "void main() { this is not glsl }";
  EXPECT_NE(device_->CreatePixelShader(text, strlen(text), &broken), D3D_OK);
  EXPECT_FALSE(device_->ShaderLog().empty());
}

TEST_F(VideoDeviceTest, SixteenBitTargetsReadBackTheCodeTheyWereDrawnWith) {
  // Picking draws a code as a 5-6-5 colour and reads the 16-bit texel back.
  TVideoTexture* rt = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &rt),
            D3D_OK);
  textures_.push_back(rt);
  TVideoSurface* level = nullptr;
  device_->GetSurfaceLevel(rt, 0, &level);
  device_->SetRenderTarget(0, level);
  device_->SetDepthStencilSurface(nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
  device_->SetPixelShader(constantPs_);
  const uint16_t code = 9001;
  // Each field is divided by its own maximum so that the target rounds back to it: 9001 splits
  // into 4, 25 and 9, and 4 * 2048 + 25 * 32 + 9 = 9001.
  SetColor(float(code >> 11) / 31.0f, float((code >> 5) & 63) / 63.0f, float(code & 31) / 31.0f, 1);
  // Covers the second pixel alone; the first must read back as the cleared 0.
  Quad(1, 0, 2, 1);
  TVideoSurface* copy = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 1, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
  surfaces_.push_back(copy);
  ASSERT_EQ(device_->GetRenderTargetData(level, copy), D3D_OK);
  TVideoLockedRect locked{};
  ASSERT_EQ(device_->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint16_t texels[2];
  // Copies one row of two 16-bit texels; Pixel cannot be used here, as it reads four bytes a
  // pixel.
  std::memcpy(texels, locked.bits, 4);
  device_->UnlockRect(copy);
  EXPECT_EQ(texels[0], 0);
  EXPECT_EQ(texels[1], code);
}

TEST(VideoMultiSampleTest, MultisampledBackBufferResolvesForReadBackAndPresent) {
  TVideoPresentParams p;
  p.backBufferWidth = 8, p.backBufferHeight = 8;
  p.multiSampleType = 4;
  TVideoDevice* raw = nullptr;
  ASSERT_EQ(TVideoDevice::Create(0, nullptr, p, &raw), D3D_OK);
  std::unique_ptr<TVideoDevice> device(raw);
  TVideoSurface* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1, 0);
  TVideoSurface* copy = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
  // The back buffer has several samples per pixel and the copy has one, so this read has to
  // resolve them first.
  ASSERT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
  TVideoLockedRect locked{};
  ASSERT_EQ(device->LockRect(copy, &locked, nullptr, 0), D3D_OK);
  std::vector<uint8_t> bits(static_cast<uint8_t*>(locked.bits),
                            static_cast<uint8_t*>(locked.bits) + 8 * 8 * 4);
  device->UnlockRect(copy);
  EXPECT_EQ(Pixel(bits, 8, 7, 7), 0xFF204060u);
  EXPECT_EQ(device->Present(nullptr, nullptr), D3D_OK);
  // Released by hand while the device exists, since no fixture tracks it.
  device->Release(copy);
}

TEST(VideoAdapterTest, ProbeReportsWhatTheRendererChecks) {
  TVideoAdapterInfo info;
  // Fatal on failure, because every check below reads the info that the probe fills.
  ASSERT_TRUE(Video_ProbeAdapter(0, info));
  EXPECT_GT(info.displayWidth, 0);
  EXPECT_GE(info.maxTextureSize, 2048);
  EXPECT_TRUE(Video_CheckDeviceFormat(info, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F));
  EXPECT_TRUE(Video_CheckDeviceFormat(info, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F));
  EXPECT_FALSE(Video_CheckDeviceFormat(info, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
  EXPECT_FALSE(Video_CheckDeviceFormat(info, 0, D3DRTYPE_TEXTURE, 999));
  uint32_t quality = 0;
  EXPECT_TRUE(Video_CheckMultiSampleType(info, 1, true, &quality));
  EXPECT_EQ(quality, 1u);
  EXPECT_FALSE(Video_CheckMultiSampleType(info, info.maxSamples + 1, true, &quality));
  // A CPU driver offers no anisotropic filter (its cost per pixel is the frame's).
  if (info.software) EXPECT_EQ(info.maxAnisotropy, 1);
}

TEST(VideoAdapterTest, MesasCpuDriversAreSoftware) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer"})
    EXPECT_TRUE(Video_IsSoftwareRenderer(name)) << name;
  // The first name contains LLVM and the second Mesa, so neither word alone may mark a driver as
  // software. Empty and null names count as hardware.
  for (const char* name : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "Mesa Intel(R) UHD Graphics 620", ""})
    EXPECT_FALSE(Video_IsSoftwareRenderer(name)) << name;
  EXPECT_FALSE(Video_IsSoftwareRenderer(nullptr));
}

TEST(VideoBlockDecodeTest, PunchThroughAlphaOnlyInTheThreeColourMode) {
  // colour 0 below colour 1: three colours and transparent black at index 3.
  const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t out[16 * 4];
  Video_DecodeBlocks(D3DFMT_DXT1, block, 8, 4, 4, out);
  // Byte 3 is the first texel's alpha; index 3 stands for transparent black in this mode.
  EXPECT_EQ(out[3], 0);
  // The same indices under DXT3's colour part stay opaque (four colours whatever the order).
  uint8_t dxt3[16];
  // Sets the explicit alpha half of the DXT3 block to full, so a zero alpha could only come from
  // wrongly applying the three-colour mode.
  std::memset(dxt3, 0xFF, 8);
  std::memcpy(dxt3 + 8, block, 8);
  Video_DecodeBlocks(D3DFMT_DXT3, dxt3, 16, 4, 4, out);
  EXPECT_EQ(out[3], 255);
  // A short buffer decodes what it holds and stops.
  uint8_t wide[8 * 4 * 4];
  // A picture 8 texels wide needs two blocks, 16 bytes, and gets 8.
  Video_DecodeBlocks(D3DFMT_DXT1, block, 8, 8, 4, wide);
  // Texel 4 of the top row is the first of the second block. The array is not initialised, so the
  // zero has to be written by the decoder.
  EXPECT_EQ(wide[(4) * 4 + 3], 0);  // the missing second block stays zero
}

}  // namespace
