// The renderer's costs against the same work issued straight to OpenGL, on the same context in
// the same run: a 2048 x 2048 DXT5 texture with its mips uploaded, and a frame of 10,000 draws
// with state changes through the packed states and the constant merge.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Texture.h"

namespace {

// Sets each path through the renderer beside a twin written in plain gl calls, so that the gap
// between two timings is the renderer's own cost. Render() builds one T3D_Render on first use and
// hands the same one to later callers; the direct benchmarks call it too, just to have a context
// for their gl calls. Each pair works from matching data: the levels of Dxt5Levels, or the same
// quad, offsets, tints and draw order. Each timed pass goes through glFinish, so work still queued
// in the driver is counted.
T3D_Render* Render() {
  static std::unique_ptr<T3D_Render> render;
  if (!render) {
    render = std::make_unique<T3D_Render>();
    if (!render->Init(nullptr, 256, 256, false, 0, 0, D3DFMT_D24S8)) std::abort();
  }
  return render.get();
}

// ---- Upload ----

constexpr int32_t Size = 2048;

// Builds 12 levels, from 2048 down to 1. DXT5 stores blocks of 4 x 4 texels in 16 bytes, so a
// buffer is one byte wide per block byte and one row high per block row: level 0 is 8192 x 512.
// Rounding up keeps the 2 x 2 and 1 x 1 levels at one whole block. The caller takes over the
// buffers.
std::vector<TPixelBuffer*> Dxt5Levels() {
  std::vector<TPixelBuffer*> levels;
  for (int32_t w = Size, h = Size;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    int32_t across = (w + 3) / 4, down = (h + 3) / 4;
    TPixelBuffer* b = Buffer_Create(across * 16, down, 8);
    for (int64_t i = 0; i < int64_t(across) * 16 * down; ++i) b->data[i] = uint8_t(i * 31);
    levels.push_back(b);
    if (w == 1 && h == 1) break;
  }
  return levels;
}

// Fills in the texture's fields by hand instead of loading an image, so the loop times Update
// alone.
void BM_UploadDxt5ThroughTheRenderer(benchmark::State& state) {
  T3D_Render* render = Render();
  T3D_Texture texture(render, false, true);
  texture.Levels = Dxt5Levels();
  texture.Format = D3DFMT_DXT5;
  texture.ImageWidth = texture.ImageHeight = texture.AllocWidth = texture.AllocHeight = Size;
  for (auto _ : state) {
    texture.Update(true);
    glFinish();
  }
  texture.Release(true);
  // DXT5 takes one byte per texel and a full mip chain adds about a third: 2048 * 2048 * 4 / 3 is
  // 5,592,405 bytes, 27 short of the true sum because the smallest levels are padded to whole
  // blocks.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size) * Size * 4 / 3);
}

// Makes and deletes a texture name in every iteration, so allocating the storage is part of the
// time. The levels are built once and freed after the loop.
void BM_UploadDxt5StraightToOpenGL(benchmark::State& state) {
  Render();
  std::vector<TPixelBuffer*> levels = Dxt5Levels();
  for (auto _ : state) {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    int32_t w = Size, h = Size;
    for (size_t i = 0; i < levels.size(); ++i) {
      // The size passed must equal the block data exactly; width is already in bytes, so width *
      // height gives it, 8192 * 512 = 4,194,304 for level 0.
      glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, w, h, 0,
                             levels[i]->width * levels[i]->height, levels[i]->data);
      w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    glFinish();
    glDeleteTextures(1, &name);
  }
  Image_FreeLevels(levels);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Size) * Size * 4 / 3);
}

BENCHMARK(BM_UploadDxt5ThroughTheRenderer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UploadDxt5StraightToOpenGL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- Draws ----

constexpr int Draws = 10000;
// Draws cycle through this many constant lists, so neighbouring draws always differ in their
// constants.
constexpr int Lists = 64;

// Has no #version line and does not declare vc or tv_Pretransformed, so it compiles only with what
// Shader_Load puts around it. vc[4] must stay in step with the "Offset" entry of the template, as
// pc[2] below must with "Tint".
const char* const BenchVS =
    "in vec4 tv_Position; in vec2 tv_TexCoord;\n"
    "out vec2 uv;\n"
    "void main() { gl_Position = tv_Pretransformed(tv_Position + vec4(vc[4].xy, 0.0, 0.0)); uv = "
    "tv_TexCoord; }\n";
const char* const BenchPS =
    "in vec2 uv;\n"
    "void main() { tv_FragColor = texture(tv_Sampler[0], uv) * pc[2]; }\n";

// 28 bytes: position at 0, texture coordinates at 16, colour at 24. The direct benchmark passes
// these offsets to OpenGL by hand, so a change of layout must be carried over there. Neither
// shader reads the colour.
struct TVertex {
  float x, y, z, rhw, u, v;
  uint32_t color;
};

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned.
std::string WriteShader(const char* name, const char* text) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path) << text;
  return path.string();
}

void BM_FrameThroughPackedStatesAndMerge(benchmark::State& state) {
  T3D_Render* render = Render();
  TVideoDevice* d = render->Device;
  int32_t vs = render->Shader_Load(WriteShader("tv_bench_VS.glsl", BenchVS), SHADER_VERTEX);
  int32_t ps = render->Shader_Load(WriteShader("tv_bench_PS.glsl", BenchPS), SHADER_PIXEL);
  int32_t textures[2];
  for (int i = 0; i < 2; ++i) {
    textures[i] = render->Texture_Create(TEXTURE_DEFAULT, 4, 4, 1, D3DFMT_A8R8G8B8, 0);
  }
  TVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, ~0u},
                     {8, 0, 0.5f, 1, 1, 0, ~0u},
                     {8, 8, 0.5f, 1, 1, 1, ~0u},
                     {0, 8, 0.5f, 1, 0, 1, ~0u}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  TVideoBuffer *vb, *ib;
  void* at;
  d->CreateVertexBuffer(sizeof(quad), &vb);
  d->LockBuffer(vb, 0, 0, &at), memcpy(at, quad, sizeof(quad)), d->UnlockBuffer(vb);
  d->CreateIndexBuffer(sizeof(indices), D3DFMT_INDEX16, &ib);
  d->LockBuffer(ib, 0, 0, &at), memcpy(at, indices, sizeof(indices)), d->UnlockBuffer(ib);
  T3D_ConstantTemplate tmpl;
  tmpl.Entries[4] = {"Offset", 1};
  // Pixel constants follow the 1024 vertex registers in the template, so entry 1026 is pc[2].
  tmpl.Entries[1024 + 2] = {"Tint", 1};
  std::vector<T3D_ShaderConstant> lists(Lists);
  for (int i = 0; i < Lists; ++i) {
    lists[i].OwnerKind = 1;
    // Lays the quads out in rows of 30, 8 pixels apart, to stay within the 256 pixel target: list
    // 63 lands at x = 24, y = 16.
    lists[i].SetVector4(1, 4, "Offset", float(i % 30) * 8, float(i / 30) * 8, 0, 0, 1);
    lists[i].SetVector4(0, 2, "Tint", 1, float(i) / Lists, 0.5f, 1, 1);
  }
  // Two states that differ in depth writing and alpha mode; the frame alternates between them, so
  // no draw finds its state already set by the one before.
  T3D_RenderStates states[2];
  RenderState_SetField(RS_CULL, 0, states[0]);
  RenderState_SetField(RS_ZWRITE, 1, states[0]);
  RenderState_SetField(RS_ALPHAMODE, 0x04000000, states[0]);
  RenderState_SetField(RS_CULL, 0, states[1]);
  RenderState_SetField(RS_ZWRITE, 0, states[1]);
  RenderState_SetField(RS_ALPHAMODE, 0x02000000, states[1]);
  RenderState_SetField(RS_SRCBLEND, 2, states[1]);
  RenderState_SetField(RS_DESTBLEND, 2, states[1]);
  d->SetRenderTarget(0, render->BackBuffer);
  d->SetDepthStencilSurface(render->DepthStencil);
  auto frame = [&] {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    render->SetVertexFormat(MESH_SPRITE);
    D3D_GUARD(OP_SETSTREAMSOURCE, d->SetStreamSource(0, vb, 0, sizeof(TVertex)));
    D3D_GUARD(OP_SETINDICES, d->SetIndices(ib));
    render->Shaders_Set(vs, ps);
    for (int i = 0; i < Draws; ++i) {
      // The merge has to come first, since Constants_Apply works from the template it filled.
      render->Constants_Merge(tmpl, lists[i % Lists], 1);
      render->Constants_Apply(tmpl);
      render->States_Apply(states[i & 1]);
      // The texture changes on every second draw and the state on every draw: draws 0 to 3 use
      // textures 0, 0, 1, 1 with states 0, 1, 0, 1.
      render->Stage_SetTexture(0, textures[(i >> 1) & 1]);
      D3D_GUARD(OP_DRAWINDEXEDPRIMITIVE, d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    }
    glFinish();
  };
  frame();  // compiles the driver's shader variants; not timed
  for (auto _ : state) frame();
  d->Release(vb);
  d->Release(ib);
  state.SetItemsProcessed(int64_t(state.iterations()) * Draws);
}

GLuint Compile(GLenum kind, const char* text) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The same frame with each gl call issued unconditionally, with no check whether a value has
// changed. It draws to its own 256 x 256 framebuffer.
void BM_FrameStraightToOpenGL(benchmark::State& state) {
  Render();
  // Maps pixels to clip space by half the target size: x = 0 gives -1 and x = 256 gives 1, while y
  // is flipped so that row 0 is at the top.
  const char* vsText =
      "#version 330 core\n"
      "layout(std140) uniform V { vec4 vc[1024]; };\n"
      "layout(location = 0) in vec4 p; layout(location = 2) in vec2 t; out vec2 uv;\n"
      "void main() { vec4 q = p + vec4(vc[4].xy, 0.0, 0.0);\n"
      "  gl_Position = vec4(q.x / 128.0 - 1.0, 1.0 - q.y / 128.0, q.z, 1.0); uv = t; }\n";
  // Texels and tints all have alpha 1, so the discard never fires here, though the driver still
  // has to allow for it.
  const char* psText =
      "#version 330 core\n"
      "layout(std140) uniform P { vec4 pc[256]; };\n"
      "uniform sampler2D s; in vec2 uv; out vec4 c;\n"
      "void main() { c = texture(s, uv) * pc[2]; if (c.a < 0.5) discard; }\n";
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vsText));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, psText));
  glLinkProgram(program);
  // Points 5 and 6 must match the glBindBufferBase calls below, or the shaders would not see the
  // buffers.
  glUniformBlockBinding(program, glGetUniformBlockIndex(program, "V"), 5);
  glUniformBlockBinding(program, glGetUniformBlockIndex(program, "P"), 6);
  GLuint blocks[2];
  glGenBuffers(2, blocks);
  glBindBuffer(GL_UNIFORM_BUFFER, blocks[0]);
  glBufferData(GL_UNIFORM_BUFFER, 1024 * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, blocks[1]);
  glBufferData(GL_UNIFORM_BUFFER, 256 * 16, nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 5, blocks[0]);
  glBindBufferBase(GL_UNIFORM_BUFFER, 6, blocks[1]);
  GLuint textures[2];
  glGenTextures(2, textures);
  uint32_t texels[16];
  for (uint32_t& t : texels) t = ~0u;
  for (GLuint t : textures) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    // The default filter expects mips; with level 0 alone the texture would count as incomplete
    // and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  TVertex quad[4] = {{0, 0, 0.5f, 1, 0, 0, ~0u},
                     {8, 0, 0.5f, 1, 1, 0, ~0u},
                     {8, 8, 0.5f, 1, 1, 1, ~0u},
                     {0, 8, 0.5f, 1, 0, 1, ~0u}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  GLuint vao, buffers[2];
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  // The vertex array object records this binding, so it has to be bound before the index buffer
  // is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(TVertex), nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex), reinterpret_cast<void*>(16));
  GLuint fbo, color, depth;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 256, 256);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 256, 256);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, 256, 256);
  glUseProgram(program);
  glDisable(GL_CULL_FACE);
  float offsets[Lists][4], tints[Lists][4];
  for (int i = 0; i < Lists; ++i) {
    offsets[i][0] = float(i % 30) * 8, offsets[i][1] = float(i / 30) * 8, offsets[i][2] = offsets[i][3] = 0;
    tints[i][0] = 1, tints[i][1] = float(i) / Lists, tints[i][2] = 0.5f, tints[i][3] = 1;
  }
  auto frame = [&] {
    // glClear obeys the depth mask, and the last draw of a frame, number 9999, is odd and leaves
    // it off. Without this line the next clear would skip the depth buffer.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < Draws; ++i) {
      glBindBuffer(GL_UNIFORM_BUFFER, blocks[0]);
      // std140 gives each vec4 of an array 16 bytes, so vc[4] starts at byte 64 and pc[2] at byte
      // 32.
      glBufferSubData(GL_UNIFORM_BUFFER, 4 * 16, 16, offsets[i % Lists]);
      glBindBuffer(GL_UNIFORM_BUFFER, blocks[1]);
      glBufferSubData(GL_UNIFORM_BUFFER, 2 * 16, 16, tints[i % Lists]);
      if (i & 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      glBindTexture(GL_TEXTURE_2D, textures[(i >> 1) & 1]);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  };
  // An untimed frame first, as in the renderer's benchmark, so that one-time driver work stays out
  // of both timings.
  frame();
  for (auto _ : state) frame();
  // The program is still current, so OpenGL puts off its deletion until another one is used.
  // Deleting the bound framebuffer returns the binding to the default one.
  glDeleteProgram(program);
  glDeleteFramebuffers(1, &fbo);
  GLuint rbs[2] = {color, depth};
  glDeleteRenderbuffers(2, rbs);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(2, buffers);
  glDeleteBuffers(2, blocks);
  glDeleteTextures(2, textures);
  state.SetItemsProcessed(int64_t(state.iterations()) * Draws);
}

// Benchmarks run by default in the order registered, so the direct frame, which changes bindings,
// viewport and depth mask with raw gl calls, comes after the renderer's frame is timed.
BENCHMARK(BM_FrameThroughPackedStatesAndMerge)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameStraightToOpenGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
