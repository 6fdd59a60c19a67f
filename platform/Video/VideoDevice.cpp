/*
 * Implements a Direct3D 9 style device on an OpenGL 3.3 core context that SDL makes or the caller
 * already holds. Calls that set shaders, textures, constants, streams or targets mostly record
 * state and mark it dirty; PrepareDraw and BindFramebuffer send it to OpenGL just before a draw or
 * clear. Drawing goes to renderbuffers or textures whose rows are stored top first, and Present
 * copies the back buffer to the window or the caller's framebuffer. Framebuffers and linked
 * programs are cached under object addresses, so each Release drops matching entries before
 * deleting. The context must be current on the calling thread.
 */
#include "platform/Video/VideoDevice.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// ---- Formats ----------------------------------------------------------------------------------

struct TGLFormat {
  // The OpenGL side of one texture format: the storage format, and the layout and type of the
  // texels handed to an upload.
  GLenum internal = 0, format = 0, type = 0;
  // Swizzle rebuilds the channels a shader expects from storage that lacks them. D3DFMT_L8, for
  // example, is stored in the red channel alone and read back as (R, R, R, 1), while D3DFMT_A8 is
  // read as (0, 0, 0, R).
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool compressed = false;
  // Bytes of one 4x4 block, set for the DXT formats even when they are stored decoded, because
  // UploadTextureLevel still has to measure the incoming block data; 0 for other formats.
  int32_t blockBytes = 0;
};

// Maps a format number to its OpenGL description, starting from defaults so that nothing is left
// over from an earlier use of g. The s3tc flag decides whether DXT data stays compressed or is
// kept as 32-bit texels. False means the format cannot be a texture, which also holds for the
// depth formats.
bool GLFormatOf(int32_t f, bool s3tc, TGLFormat& g) {
  g = TGLFormat();
  switch (f) {
    case D3DFMT_A8R8G8B8:
      // BGRA with unsigned bytes matches the memory order B, G, R, A of a little-endian 0xAARRGGBB
      // word, so texels are uploaded without a conversion pass.
      g.internal = GL_RGBA8, g.format = GL_BGRA, g.type = GL_UNSIGNED_BYTE;
      return true;
    case D3DFMT_X8R8G8B8:
      // The fourth byte of this format carries no meaning, so alpha reads as one whatever the
      // upload put there.
      g.internal = GL_RGBA8, g.format = GL_BGRA, g.type = GL_UNSIGNED_BYTE, g.swizzle[3] = GL_ONE;
      return true;
    case D3DFMT_R5G6B5:
      // GL_RGB565 became a core desktop storage format with OpenGL 4.1; a 3.3 context takes
      // GL_RGB8 instead. The upload layout is the same in both cases.
      g.internal = epoxy_gl_version() >= 41 ? GL_RGB565 : GL_RGB8, g.format = GL_RGB,
      g.type = GL_UNSIGNED_SHORT_5_6_5;
      return true;
    case D3DFMT_X1R5G5B5:
      // The REV type puts the first component, blue, in the lowest bits and alpha in the top bit,
      // which is the bit order of the 16-bit Direct3D word.
      g.internal = GL_RGB5_A1, g.format = GL_BGRA, g.type = GL_UNSIGNED_SHORT_1_5_5_5_REV,
      g.swizzle[3] = GL_ONE;
      return true;
    case D3DFMT_A1R5G5B5:
      g.internal = GL_RGB5_A1, g.format = GL_BGRA, g.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
      return true;
    case D3DFMT_A4R4G4B4:
      g.internal = GL_RGBA4, g.format = GL_BGRA, g.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
      return true;
    case D3DFMT_A8:
      g.internal = GL_R8, g.format = GL_RED, g.type = GL_UNSIGNED_BYTE;
      g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_ZERO, g.swizzle[3] = GL_RED;
      return true;
    case D3DFMT_L8:
      g.internal = GL_R8, g.format = GL_RED, g.type = GL_UNSIGNED_BYTE;
      g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_RED, g.swizzle[3] = GL_ONE;
      return true;
    case D3DFMT_A8L8:
      g.internal = GL_RG8, g.format = GL_RG, g.type = GL_UNSIGNED_BYTE;
      g.swizzle[0] = g.swizzle[1] = g.swizzle[2] = GL_RED, g.swizzle[3] = GL_GREEN;
      return true;
    case D3DFMT_G16R16:
      g.internal = GL_RG16, g.format = GL_RG, g.type = GL_UNSIGNED_SHORT;
      return true;
    case D3DFMT_A16B16G16R16:
      g.internal = GL_RGBA16, g.format = GL_RGBA, g.type = GL_UNSIGNED_SHORT;
      return true;
    case D3DFMT_R16F:
      g.internal = GL_R16F, g.format = GL_RED, g.type = GL_HALF_FLOAT;
      return true;
    case D3DFMT_G16R16F:
      g.internal = GL_RG16F, g.format = GL_RG, g.type = GL_HALF_FLOAT;
      return true;
    case D3DFMT_A16B16G16R16F:
      g.internal = GL_RGBA16F, g.format = GL_RGBA, g.type = GL_HALF_FLOAT;
      return true;
    case D3DFMT_R32F:
      g.internal = GL_R32F, g.format = GL_RED, g.type = GL_FLOAT;
      return true;
    case D3DFMT_G32R32F:
      g.internal = GL_RG32F, g.format = GL_RG, g.type = GL_FLOAT;
      return true;
    case D3DFMT_A32B32G32R32F:
      g.internal = GL_RGBA32F, g.format = GL_RGBA, g.type = GL_FLOAT;
      return true;
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      g.blockBytes = f == D3DFMT_DXT1 ? 8 : 16;
      if (s3tc) {
        g.compressed = true;
        g.internal = f == D3DFMT_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                     : f == D3DFMT_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                        : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      } else {
        // Without S3TC support the texture holds plain 32-bit texels, and UploadTextureLevel
        // decodes the blocks before handing them over.
        g.internal = GL_RGBA8, g.format = GL_BGRA, g.type = GL_UNSIGNED_BYTE;
      }
      return true;
    default:
      return false;
  }
}

// Chooses renderbuffer storage for a depth format and tells whether it has a stencil part. The
// formats are matched by class, not bit for bit: the 32-bit depth formats are served by 24-bit
// storage. On false, internal is left unset, so callers must check the result before using it.
bool DepthFormatOf(int32_t f, GLenum& internal, bool& stencil) {
  stencil = false;
  switch (f) {
    case D3DFMT_D24S8:
      internal = GL_DEPTH24_STENCIL8, stencil = true;
      return true;
    case D3DFMT_D16:
    case 70:  // D16 lockable
      internal = GL_DEPTH_COMPONENT16;
      return true;
    case D3DFMT_D24X8:
    case D3DFMT_D32:
    case 82:  // D32F lockable
      internal = GL_DEPTH_COMPONENT24;
      return true;
    default:
      return false;
  }
}

// Counts the levels of a full mipmap chain down to 1x1, with each side halved, rounded down and
// held at 1. For 256x64 the longer side needs eight halvings, which gives 9 levels; 5x3 goes to
// 2x1 and then 1x1, which gives 3.
int32_t MaxLevels(int32_t w, int32_t h) {
  int32_t n = 1;
  while (w > 1 || h > 1) w = std::max(1, w / 2), h = std::max(1, h / 2), ++n;
  return n;
}

GLenum CompareOf(int32_t c) {
  switch (c) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// An unknown operation falls back to addition, which is also OpenGL's initial blend equation.
GLenum BlendOpOf(int32_t op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

GLenum BlendOf(int32_t b) {
  switch (b) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

// Turns a primitive count into the number of vertices or indices to read. Four triangles take 12
// elements as a list but 6 as a strip or fan, since each triangle after the first adds one. An
// unknown type sets elements to 0, and the draw methods treat that as an invalid call.
GLenum PrimitiveOf(int32_t type, uint32_t count, uint32_t& elements) {
  switch (type) {
    case D3DPT_POINTLIST:
      elements = count;
      return GL_POINTS;
    case D3DPT_LINELIST:
      elements = count * 2;
      return GL_LINES;
    case D3DPT_LINESTRIP:
      elements = count + 1;
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
      elements = count * 3;
      return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
      elements = count + 2;
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      elements = count + 2;
      return GL_TRIANGLE_FAN;
    default:
      elements = 0;
      return GL_POINTS;
  }
}

// Gives the fixed attribute slot for a vertex usage. Only the usage picks the slot, so a
// declaration should hold each usage once; of two elements with the same usage, the pointer set
// last would win. The numbers must stay in step with AttributeNames, whose index is the slot that
// ProgramFor binds.
GLuint AttributeOf(uint8_t usage) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
      return 0;
    case D3DDECLUSAGE_NORMAL:
      return 1;
    case D3DDECLUSAGE_TEXCOORD:
      return 2;
    case D3DDECLUSAGE_COLOR:
      return 3;
    case D3DDECLUSAGE_TANGENT:
      return 4;
    case D3DDECLUSAGE_BINORMAL:
      return 5;
    case D3DDECLUSAGE_BLENDINDICES:
      return 6;
    default:
      return 7;  // blend weight
  }
}

const char* const AttributeNames[8] = {"tv_Position", "tv_Normal",   "tv_TexCoord",     "tv_Color",
                                       "tv_Tangent",  "tv_Binormal", "tv_BlendIndices", "tv_BlendWeight"};

// Describes one vertex element to the bound vertex array. The offset is counted in bytes into
// whatever buffer is bound to GL_ARRAY_BUFFER, so that buffer must be bound first, as PrepareDraw
// does; the cast is only there because the OpenGL call takes a pointer. An unknown type leaves the
// slot's earlier pointer in place.
void AttributePointer(GLuint index, uint8_t type, GLsizei stride, size_t offset) {
  const void* at = reinterpret_cast<const void*>(offset);
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      glVertexAttribPointer(index, 1, GL_FLOAT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_FLOAT2:
      glVertexAttribPointer(index, 2, GL_FLOAT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_FLOAT3:
      glVertexAttribPointer(index, 3, GL_FLOAT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_FLOAT4:
      glVertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_D3DCOLOR:
      // GL_BGRA as the size swaps the stored bytes B, G, R, A into red, green, blue, alpha order
      // for the shader. OpenGL accepts it only with normalized values, so a byte of 255 arrives as
      // 1.0.
      glVertexAttribPointer(index, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
      break;
    case D3DDECLTYPE_UBYTE4:
      // Not normalized: the shader sees 0.0 to 255.0, so a byte of 7 arrives as 7.0. The N
      // variants below scale to the unit range instead.
      glVertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_SHORT2:
      glVertexAttribPointer(index, 2, GL_SHORT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_SHORT4:
      glVertexAttribPointer(index, 4, GL_SHORT, GL_FALSE, stride, at);
      break;
    case D3DDECLTYPE_UBYTE4N:
      glVertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
      break;
    case D3DDECLTYPE_SHORT2N:
      glVertexAttribPointer(index, 2, GL_SHORT, GL_TRUE, stride, at);
      break;
    case D3DDECLTYPE_SHORT4N:
      glVertexAttribPointer(index, 4, GL_SHORT, GL_TRUE, stride, at);
      break;
    default:
      break;
  }
}

// Translates pending OpenGL errors into one result. OpenGL keeps an error until it is asked for,
// so the first one found may come from an earlier call that did not check. The loop clears the
// rest, so that the next caller does not inherit them.
TVideoResult GLFailure() {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return D3D_OK;
  while (glGetError() != GL_NO_ERROR) {
  }
  return e == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
}

// Text put before each vertex shader. Renaming main lets the epilogue supply the real main and
// adjust the position afterwards, and the line directive makes compiler messages count from the
// shader's own first line. tv_Pretransformed turns viewport pixels into clip space: with an
// 800x600 viewport, (400, 300) becomes (0, 0) and (0, 0) becomes (-1, 1). The result is scaled by
// the reciprocal of p.w, with 1 used when p.w is 0.
const char* const VertexPrelude =
    "#version 330 core\n"
    "layout(std140) uniform tv_VertexRegisters { vec4 vc[1024]; };\n"
    "layout(std140) uniform tv_LayerBlock { vec4 tv_Target; vec4 tv_AlphaTest; };\n"
    "vec4 tv_Pretransformed(vec4 p) {\n"
    "  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
    "  return vec4(p.x * 2.0 / tv_Target.z - 1.0, 1.0 - p.y * 2.0 / tv_Target.w, p.z, 1.0) * w;\n"
    "}\n"
    "#define main tv_ShaderMain\n"
    "#line 1\n";
// Half-pixel shift (pixel centres on integer coordinates), rows top first, depth 0..1 to -1..1.
const char* const VertexEpilogue =
    "\n#undef main\n"
    "void main() {\n"
    "  tv_ShaderMain();\n"
    "  gl_Position.x += gl_Position.w * tv_Target.x;\n"
    "  gl_Position.y = -(gl_Position.y - gl_Position.w * tv_Target.y);\n"
    "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";
// Text put before each pixel shader. The block names, the sampler array and tv_FragColor are
// looked up by name in ProgramFor, so a rename must be made in both places. tv_LayerBlock must be
// declared exactly as in the vertex prelude, because the two stages share it in one program.
const char* const PixelPrelude =
    "#version 330 core\n"
    "layout(std140) uniform tv_PixelRegisters { vec4 pc[256]; };\n"
    "layout(std140) uniform tv_LayerBlock { vec4 tv_Target; vec4 tv_AlphaTest; };\n"
    "uniform sampler2D tv_Sampler[16];\n"
    "out vec4 tv_FragColor;\n"
    "#define main tv_ShaderMain\n"
    "#line 1\n";
// The alpha test compares the 8-bit alpha with the reference.
const char* const PixelEpilogue =
    "\n#undef main\n"
    "void main() {\n"
    "  tv_ShaderMain();\n"
    "  if (tv_AlphaTest.x > 0.5) {\n"
    "    float a = floor(clamp(tv_FragColor.a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "    float r = tv_AlphaTest.y;\n"
    "    int f = int(tv_AlphaTest.z);\n"
    "    bool pass = f == 1 ? false : f == 2 ? a < r : f == 3 ? a == r : f == 4 ? a <= r :\n"
    "                f == 5 ? a > r : f == 6 ? a != r : f == 7 ? a >= r : true;\n"
    "    if (!pass) discard;\n"
    "  }\n"
    "}\n";

// Remembers which window and context were current, so that a temporary context can be used in
// between. Restore does nothing when no context was current at Save.
struct TCurrentContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  void Save() {
    window = SDL_GL_GetCurrentWindow();
    context = SDL_GL_GetCurrentContext();
  }
  void Restore() {
    if (context) SDL_GL_MakeCurrent(window, context);
  }
};

// Starts SDL's video part on first use and leaves it running; when it already runs, whoever
// started it, this just reports success.
bool InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}


}  // namespace

// Recognises Mesa's CPU rasterizers by the name OpenGL reports. A missing name counts as hardware.
bool Video_IsSoftwareRenderer(const char* renderer) {
  if (!renderer) return false;
  const std::string name = renderer;
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("Software Rasterizer") != std::string::npos;
}

namespace {

// Fills the limits from the context that is current, so a context must be current before the call.
// Both the probe and the two ways of creating a device use it, which keeps their answers alike.
void ReadAdapterFromContext(TVideoAdapterInfo& info) {
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  info.maxTextureSize = v;
  v = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &v);
  info.maxSamples = v;
  info.maxAnisotropy = 1;
  // A software rasterizer's anisotropic filter takes up to sixteen probes a pixel on the CPU: one
  // forest draw over a shadow map then costs seconds where it costs a tenth of that with a linear
  // filter. Such a device offers no anisotropy, so the renderer's anisotropic filter is linear there.
  info.software = Video_IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (!info.software &&
      (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
       epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
    // Starts at 1 so that a failed query leaves a usable value. The result is at least 1, which
    // SetSamplerState relies on when it clamps to the range from 1 to this limit.
    GLfloat a = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
    info.maxAnisotropy = std::max(1, int32_t(a));
  }
  info.compressedS3TC = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  // GLSL 3.30 covers everything the renderer's shader model 3 programs do.
  info.vertexShaderMajor = 3, info.vertexShaderMinor = 0;
  info.pixelShaderMajor = 3, info.pixelShaderMinor = 0;
  // The version is the major number times ten plus the minor, so 33 is OpenGL 3.3, the level the
  // shader preludes ask for.
  info.valid = epoxy_gl_version() >= 33;
}

}  // namespace

// These attributes are global to SDL and take effect for windows and contexts made afterwards, so
// this must run before either is created. The window gets no depth or stencil bits because drawing
// goes to the device's own renderbuffers; the window only receives the finished picture.
void Video_SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// ---- Free functions ---------------------------------------------------------------------------

void Video_KeepDriverLoaded() {
  // Walks the modules loaded in the process and pins the OpenGL driver libraries. RTLD_NOLOAD
  // means nothing new is loaded, and RTLD_NODELETE keeps a module mapped even after its last
  // handle is closed, so deleting a context cannot unmap the driver. It can only find modules
  // already loaded, so callers run it once a context exists.
  dl_iterate_phdr(
      [](dl_phdr_info* module, size_t, void*) {
        const char* path = module->dlpi_name;
        const char* slash = path ? std::strrchr(path, '/') : nullptr;
        const char* name = slash ? slash + 1 : path;
        // The test looks at the file name without its folder. A module called libGLX.so.0, for
        // example, matches through the libGL prefix.
        if (name && (std::strstr(name, "_dri.so") || std::strncmp(name, "libgallium", 10) == 0 ||
                     std::strncmp(name, "libEGL", 6) == 0 || std::strncmp(name, "libGL", 5) == 0 ||
                     std::strncmp(name, "libglapi", 8) == 0))
          dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero tells the walk to go on to the next module; any other value would end it.
        return 0;
      },
      nullptr);
}

// Bytes per texel in the caller's memory. Zero stands for formats without a fixed texel size here,
// namely the compressed, depth and unknown ones; CreateOffscreenPlainSurface uses that to refuse
// them.
int32_t Video_FormatBytes(int32_t f) {
  switch (f) {
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_R16F:
      return 2;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_G16R16:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
      return 4;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      return 8;
    case D3DFMT_A32B32G32R32F:
      return 16;
    default:
      return 0;
  }
}

bool Video_IsCompressed(int32_t f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

bool Video_IsDepthFormat(int32_t f) {
  GLenum internal;
  bool stencil;
  return DepthFormatOf(f, internal, stencil);
}

// Learns what an adapter can do by opening a hidden 16x16 window with a throw-away context and
// reading its limits. The caller's current context is saved first and restored afterwards, because
// creating a context also makes it current.
bool Video_ProbeAdapter(int32_t adapter, TVideoAdapterInfo& info) {
  info = TVideoAdapterInfo();
  if (!InitVideo()) return false;
  SDL_DisplayMode mode;
  // An adapter number without a display falls back to display 0, and the probe fails only when
  // that has no desktop mode either.
  if (SDL_GetDesktopDisplayMode(adapter, &mode) != 0 && SDL_GetDesktopDisplayMode(0, &mode) != 0)
    return false;
  info.displayWidth = mode.w, info.displayHeight = mode.h;
  TCurrentContext saved;
  saved.Save();
  Video_SetContextAttributes();
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return false;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context) {
    Video_KeepDriverLoaded();
    ReadAdapterFromContext(info);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  saved.Restore();
  return info.valid;
}

// Answers whether a format can be used in a given way, from the probed limits alone; no context is
// needed.
bool Video_CheckDeviceFormat(const TVideoAdapterInfo& info, uint32_t usage, int32_t resourceType,
                             int32_t format) {
  if (!info.valid) return false;
  // These two codes are not real formats. Asking for them as a surface asks whether
  // alpha-to-coverage works, and that needs multisampling. SetRenderState later receives the same
  // codes as switch values.
  if (resourceType == D3DRTYPE_SURFACE && (format == Video_CodeATOC || format == Video_CodeA2M1))
    return info.maxSamples > 0;
  TGLFormat g;
  if (!GLFormatOf(format, info.compressedS3TC, g)) return false;
  if (usage & D3DUSAGE_RENDERTARGET)
    return !Video_IsCompressed(format) && format != D3DFMT_A8 && format != D3DFMT_L8 && format != D3DFMT_A8L8;
  // DXT formats are reported only when the driver stores them directly, although CreateTexture
  // also accepts them without S3TC support and keeps them decoded.
  if (Video_IsCompressed(format)) return info.compressedS3TC;
  return true;
}

bool Video_CheckMultiSampleType(const TVideoAdapterInfo& info, int32_t type, bool windowed,
                                uint32_t* qualityLevels) {
  // Type 1 passes on every valid adapter, since MakeBackBuffer allocates multisampled storage only
  // for types above 1. With a limit of 8 samples, type 4 passes and type 16 does not. A supported
  // type has exactly one quality level.
  bool ok = info.valid && type >= 1 && (type == 1 || type <= info.maxSamples) && type <= 16;
  if (qualityLevels) *qualityLevels = ok ? 1 : 0;
  return ok;
}

// ---- Device creation --------------------------------------------------------------------------

TVideoResult TVideoDevice::Create(int32_t adapter, TWindowHandle window, const TVideoPresentParams& params,
                                  TVideoDevice** out) {
  *out = nullptr;
  // Without a usable window handle the device makes a hidden window of its own and remembers to
  // destroy it. From the moment the context is stored, an early return lets the unique_ptr run the
  // destructor, which frees the context and an owned window.
  if (!InitVideo()) return D3DERR_NOTAVAILABLE;
  std::unique_ptr<TVideoDevice> device(new TVideoDevice());
  SDL_Window* sdl = window ? static_cast<SDL_Window*>(Window_NativeWindow(window)) : nullptr;
  Video_SetContextAttributes();
  if (!sdl) {
    int w = std::max(1, params.backBufferWidth), h = std::max(1, params.backBufferHeight);
    sdl = SDL_CreateWindow("Thornvale", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl) return D3DERR_NOTAVAILABLE;
    device->ownWindow_ = true;
  }
  device->window_ = sdl;
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) {
    if (device->ownWindow_) SDL_DestroyWindow(sdl);
    // The owned window is already gone here, so the pointer is cleared to keep the destructor from
    // destroying it a second time.
    device->window_ = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  device->context_ = context;
  Video_KeepDriverLoaded();
  SDL_GL_MakeCurrent(sdl, context);
  // Intervals 0 and 0x80000000 present without waiting; any other value waits for one vertical
  // refresh.
  SDL_GL_SetSwapInterval(
      params.presentationInterval == 0 || uint32_t(params.presentationInterval) == 0x80000000u ? 0 : 1);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(adapter, &mode) == 0)
    device->info_.displayWidth = mode.w, device->info_.displayHeight = mode.h;
  ReadAdapterFromContext(device->info_);
  if (!device->info_.valid) return D3DERR_NOTAVAILABLE;
  TVideoResult r = device->Setup(params);
  if (r != D3D_OK) return r;
  *out = device.release();
  return D3D_OK;
}

// Builds a device inside a context that belongs to the caller. Marking it external makes Present
// copy into the given framebuffer without swapping, and makes the destructor delete the device's
// objects but neither a context nor a window. The caller must keep the context current for the
// device's calls, the destructor included.
TVideoResult TVideoDevice::CreateOnCurrentContext(const TVideoPresentParams& params, uint32_t framebuffer,
                                                  TVideoDevice** out) {
  *out = nullptr;
  std::unique_ptr<TVideoDevice> device(new TVideoDevice());
  device->external_ = true;
  device->externalFramebuffer_ = framebuffer;
  Video_KeepDriverLoaded();
  ReadAdapterFromContext(device->info_);
  if (!device->info_.valid) return D3DERR_NOTAVAILABLE;
  TVideoResult r = device->Setup(params);
  if (r != D3D_OK) return r;
  *out = device.release();
  return D3D_OK;
}

// Creates the objects that live as long as the device and puts OpenGL into the starting state.
// Both creation paths end here, with the context current and info_ already filled.
TVideoResult TVideoDevice::Setup(const TVideoPresentParams& params) {
  params_ = params;
  // A software rasterizer frees and regrows its per-frame scene memory at every flush; with the
  // default trim threshold that memory goes back to the system and is faulted in again, which
  // can cost more than the drawing itself. Keep freed heap instead, and take texture-sized
  // blocks from the heap too (fixing the trim threshold would otherwise send them to fresh maps).
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  // Both settings apply to the whole process. The first keeps up to 128 MiB of free memory at the
  // top of the heap; this one serves blocks below 32 MiB from the heap, which is the highest
  // threshold glibc accepts on a 64-bit system.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  s3tc_ = info_.compressedS3TC;
  GLuint blocks[3];
  glGenBuffers(3, blocks);
  vertexBlock_ = blocks[0], pixelBlock_ = blocks[1], layerBlock_ = blocks[2];
  glBindBuffer(GL_UNIFORM_BUFFER, vertexBlock_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(vertexRegisters_), vertexRegisters_, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, pixelBlock_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(pixelRegisters_), pixelRegisters_, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, layerBlock_);
  // Two vec4 values, 32 bytes, matching the eight floats that ApplyLayerBlock writes.
  glBufferData(GL_UNIFORM_BUFFER, 32, nullptr, GL_DYNAMIC_DRAW);
  // Binding points 0, 1 and 2 are a contract with ProgramFor, which connects each program's blocks
  // to them in the same order.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, vertexBlock_);
  glBindBufferBase(GL_UNIFORM_BUFFER, 1, pixelBlock_);
  glBindBufferBase(GL_UNIFORM_BUFFER, 2, layerBlock_);
  GLuint up[2];
  glGenBuffers(2, up);
  upBuffer_ = up[0], upIndexBuffer_ = up[1];
  for (int i = 0; i < Video_Stages; ++i) {
    // A sampler object bound to a unit overrides the filter and wrap settings of the texture
    // there. That makes the settings belong to the stage, as in Direct3D, and they survive a
    // change of texture.
    glGenSamplers(1, &stages_[i].sampler);
    glBindSampler(i, stages_[i].sampler);
  }
  // Rows are packed without padding. With OpenGL's default alignment of 4, a row of three 16-bit
  // texels, 6 bytes long, would be taken as 8 and the next row would start in the wrong place.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  // The back buffer has to exist before it is set as the target, because SetRenderTarget takes the
  // viewport size from it.
  TVideoResult r = MakeBackBuffer();
  if (r != D3D_OK) return r;
  SetRenderTarget(0, &backBuffer_);
  SetDepthStencilSurface(params_.enableAutoDepthStencil ? &autoDepth_ : nullptr);
  return GLFailure();
}

// Allocates the colour buffer and, if asked for, the matching depth buffer. The surface records
// are overwritten without freeing, so old storage must be released first, as Reset does through
// FreeBackBuffer. A size of 0 becomes 1, and a side beyond the texture limit is refused before
// anything changes.
TVideoResult TVideoDevice::MakeBackBuffer() {
  int32_t w = std::max(1, params_.backBufferWidth), h = std::max(1, params_.backBufferHeight);
  if (w > info_.maxTextureSize || h > info_.maxTextureSize) return D3DERR_INVALIDCALL;
  // Types 0 and 1 give plain storage; higher ones are cut to the driver's limit, so asking for 8
  // where 4 is the most gives 4. Colour and depth share the value because a framebuffer needs
  // equal sample counts to be complete.
  int32_t samples = params_.multiSampleType > 1 ? std::min(params_.multiSampleType, info_.maxSamples) : 0;
  backBuffer_ = TVideoSurface();
  backBuffer_.width_ = w, backBuffer_.height_ = h, backBuffer_.format_ = D3DFMT_A8R8G8B8;
  glGenRenderbuffers(1, &backBuffer_.renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, backBuffer_.renderbuffer_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  autoDepth_ = TVideoSurface();
  if (params_.enableAutoDepthStencil) {
    GLenum internal = GL_DEPTH24_STENCIL8;
    bool stencil = true;
    // An unknown automatic depth format is served with 24-bit depth and 8-bit stencil storage
    // rather than failing; format_ still reports the requested number.
    if (!DepthFormatOf(params_.autoDepthStencilFormat, internal, stencil))
      internal = GL_DEPTH24_STENCIL8, stencil = true;
    autoDepth_.width_ = w, autoDepth_.height_ = h, autoDepth_.format_ = params_.autoDepthStencilFormat;
    autoDepth_.depth_ = true;
    glGenRenderbuffers(1, &autoDepth_.renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, autoDepth_.renderbuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, w, h);
    autoDepth_.pitch_ = stencil ? 1 : 0;  // remembers the stencil part for attaching
  }
  return GLFailure();
}

// The cached framebuffers go first, since they refer to these renderbuffers. Dropping them also
// clears the current target and depth surface if they were the automatic ones, so drawing is
// refused until a target is set again.
void TVideoDevice::FreeBackBuffer() {
  DropFramebuffersOf(&backBuffer_);
  DropFramebuffersOf(&autoDepth_);
  if (backBuffer_.renderbuffer_) glDeleteRenderbuffers(1, &backBuffer_.renderbuffer_);
  if (autoDepth_.renderbuffer_) glDeleteRenderbuffers(1, &autoDepth_.renderbuffer_);
  backBuffer_.renderbuffer_ = autoDepth_.renderbuffer_ = 0;
}

TVideoDevice::~TVideoDevice() {
  // Object names belong to a context, so the device's own context is made current before any
  // delete; otherwise the deletes would hit another context's objects.
  if (context_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
  if (context_ || external_) {
    // Only objects the device made for itself are freed here. Textures, buffers, shaders,
    // declarations and standalone surfaces handed out by the Create methods must go back through
    // Release while the device still exists.
    for (auto& [key, fbo] : framebuffers_) glDeleteFramebuffers(1, &fbo);
    for (auto& [key, program] : programs_) glDeleteProgram(program);
    FreeBackBuffer();
    GLuint buffers[5] = {vertexBlock_, pixelBlock_, layerBlock_, upBuffer_, upIndexBuffer_};
    glDeleteBuffers(5, buffers);
    for (auto& s : stages_) glDeleteSamplers(1, &s.sampler);
  }
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (ownWindow_ && window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

// ---- Device state -----------------------------------------------------------------------------

TVideoResult TVideoDevice::TestCooperativeLevel() {
  // lostState_ is 0 while the device works, 1 while it is lost and cannot be reset yet, and 2 when
  // it waits for a Reset.
  if (lostState_ == 1) return D3DERR_DEVICELOST;
  if (lostState_ == 2) return D3DERR_DEVICENOTRESET;
  return D3D_OK;
}

// Replaces the back buffer and returns the device to use. It is refused while the state is 1. If
// the new storage cannot be made, the old one is already gone and lostState_ stays as it was, so
// the caller has to try again before drawing.
TVideoResult TVideoDevice::Reset(const TVideoPresentParams& params) {
  if (lostState_ == 1) return D3DERR_DEVICELOST;
  // A counter of resets that are to fail on purpose: with 2, the next two calls fail and the third
  // goes through.
  if (failResets_ > 0) {
    --failResets_;
    return D3DERR_INVALIDCALL;
  }
  FreeBackBuffer();
  params_ = params;
  TVideoResult r = MakeBackBuffer();
  if (r != D3D_OK) return r;
  lostState_ = 0;
  target_ = &backBuffer_;
  depth_ = params_.enableAutoDepthStencil ? &autoDepth_ : nullptr;
  framebufferDirty_ = true;
  viewportWidth_ = backBuffer_.width_, viewportHeight_ = backBuffer_.height_;
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  layerDirty_ = true;
  // A reset returns the pipeline to its defaults.
  vertexShader_ = pixelShader_ = nullptr;
  declaration_ = nullptr;
  stream_ = indices_ = nullptr;
  attribsDirty_ = true;
  for (int i = 0; i < Video_Stages; ++i) SetTexture(i, nullptr);
  SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  SetRenderState(D3DRS_ZWRITEENABLE, 1);
  SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  SetRenderState(D3DRS_COLORWRITEENABLE, 15);
  SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  return D3D_OK;
}

// Copies the back buffer to the window or the external framebuffer, scaling when the rectangles
// differ in size, and swaps only a window it presents to itself. Without a source or destination
// rectangle the whole back buffer or the whole output is used.
TVideoResult TVideoDevice::Present(const TVideoRect* source, const TVideoRect* dest) {
  if (lostState_ != 0) return D3DERR_DEVICELOST;
  int32_t bw = backBuffer_.width_, bh = backBuffer_.height_;
  GLuint readFbo = 0;
  GLuint resolveFbo = 0, resolveRb = 0;
  // Shares the cache with BindFramebuffer under the pair of back buffer and no depth. That
  // framebuffer is attached the same way there, so either method may create the entry and the
  // other may use it.
  auto key = std::make_pair(static_cast<const TVideoSurface*>(&backBuffer_),
                            static_cast<const TVideoSurface*>(nullptr));
  auto it = framebuffers_.find(key);
  if (it == framebuffers_.end()) {
    glGenFramebuffers(1, &readFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              backBuffer_.renderbuffer_);
    framebuffers_[key] = readFbo;
  } else {
    readFbo = it->second;
  }
  // The scissor test also clips blits, so it is off during the copies and put back afterwards.
  glDisable(GL_SCISSOR_TEST);
  if (params_.multiSampleType > 1) {
    // Multisampled storage resolves at its own size before the (possibly scaling) copy out.
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveRb);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, bw, bh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBlitFramebuffer(0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    readFbo = resolveFbo;
  }
  int dw = bw, dh = bh;
  if (!external_ && window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
  // The caller's output size counts once its height is set; until then the output is taken to be
  // as large as the back buffer.
  if (external_ && externalHeight_ > 0) dw = externalWidth_, dh = externalHeight_;
  TVideoRect s = source ? *source : TVideoRect{0, 0, bw, bh};
  TVideoRect d = dest ? *dest : TVideoRect{0, 0, dw, dh};
  // The destination's y values are measured from the bottom: on a 600-row output, top 0 becomes
  // 600 and bottom 600 becomes 0. The reversed order flips the picture upright. Nearest filtering
  // is used when no scaling takes place, which keeps pixels exact.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, external_ ? externalFramebuffer_ : 0);
  // Back-buffer rows are top first; the window's are bottom first.
  glBlitFramebuffer(
      s.left, s.top, s.right, s.bottom, d.left, dh - d.top, d.right, dh - d.bottom, GL_COLOR_BUFFER_BIT,
      s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top ? GL_NEAREST : GL_LINEAR);
  if (resolveFbo) {
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &resolveRb);
  }
  if (scissor_) glEnable(GL_SCISSOR_TEST);
  // The bindings now point at the output, so the next draw or clear must bind its own framebuffer
  // again.
  framebufferDirty_ = true;
  if (!external_ && window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  return GLFailure();
}

// ---- Resources --------------------------------------------------------------------------------

TVideoResult TVideoDevice::CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage,
                                         int32_t format, int32_t pool, TVideoTexture** out) {
  NoteCallingThread();
  *out = nullptr;
  TGLFormat g;
  // A levels value of 0 is allowed and asks for the full chain; a negative one is refused.
  if (width <= 0 || height <= 0 || width > info_.maxTextureSize || height > info_.maxTextureSize ||
      levels < 0)
    return D3DERR_INVALIDCALL;
  if (!GLFormatOf(format, s3tc_, g)) return D3DERR_WRONGTEXTUREFORMAT;
  bool rt = usage & D3DUSAGE_RENDERTARGET;
  if (rt && Video_IsCompressed(format)) return D3DERR_INVALIDCALL;
  TVideoResult result = D3D_OK;
  bool autoGen = usage & D3DUSAGE_AUTOGENMIPMAP;
  int32_t most = MaxLevels(width, height);
  // OpenGL cannot be relied on to generate mipmaps for compressed textures, so the request is
  // reduced to a single level and reported with a success code that says so. The code is returned
  // only after creation succeeds.
  if (autoGen && Video_IsCompressed(format)) {
    autoGen = false, levels = 1, result = D3DOK_NOAUTOGEN;
  } else if (autoGen || levels == 0) {
    levels = most;
  }
  // Render targets get one level whatever was asked for. The line after it caps the rest: 20
  // levels for a 256x256 texture become 9.
  if (rt) levels = 1;
  levels = std::min(levels, most);
  auto t = std::make_unique<TVideoTexture>();
  t->width_ = width, t->height_ = height, t->levels_ = levels, t->format_ = format;
  t->renderTarget_ = rt, t->autoGen_ = autoGen, t->storedCompressed_ = g.compressed;
  glGenTextures(1, &t->name_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // OpenGL treats a mipmapped texture as incomplete when levels up to its maximum are missing, so
  // the maximum is set to the last level really allocated.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, g.swizzle);
  int32_t w = width, h = height;
  for (int32_t i = 0; i < levels; ++i) {
    if (g.compressed) {
      // Partial blocks at the edges count as whole ones: 10x6 texels take 3 by 2 blocks, so 48
      // bytes at 8 bytes a block.
      GLsizei bytes = ((w + 3) / 4) * ((h + 3) / 4) * g.blockBytes;
      glCompressedTexImage2D(GL_TEXTURE_2D, i, g.internal, w, h, 0, bytes, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, i, g.internal, w, h, 0, g.format, g.type, nullptr);
    }
    w = std::max(1, w / 2), h = std::max(1, h / 2);
  }
  stages_[0].dirty = true;  // the unit's binding changed under the stage cache
  TVideoResult e = GLFailure();
  if (e != D3D_OK) {
    glDeleteTextures(1, &t->name_);
    return e;
  }
  // level0_ is the texture seen as a surface, which lets it serve as a render target. It lives
  // inside the texture object and shares its OpenGL name.
  t->level0_.width_ = width, t->level0_.height_ = height, t->level0_.format_ = format;
  t->level0_.texture_ = t->name_;
  *out = t.release();
  return result;
}

// Only the top level can be reached as a surface. The pointer stays valid as long as the texture
// and must not outlive it; Release ignores surfaces that are not standalone.
TVideoResult TVideoDevice::GetSurfaceLevel(TVideoTexture* texture, int32_t level, TVideoSurface** out) {
  *out = nullptr;
  if (!texture || level != 0) return D3DERR_INVALIDCALL;
  *out = &texture->level0_;
  return D3D_OK;
}

TVideoResult TVideoDevice::CreateDepthStencilSurface(int32_t width, int32_t height, int32_t format,
                                                     int32_t multiSample, int32_t quality, bool discard,
                                                     TVideoSurface** out) {
  *out = nullptr;
  GLenum internal;
  bool stencil;
  if (width <= 0 || height <= 0 || width > info_.maxTextureSize || height > info_.maxTextureSize)
    return D3DERR_INVALIDCALL;
  if (!DepthFormatOf(format, internal, stencil)) return D3DERR_WRONGTEXTUREFORMAT;
  auto s = std::make_unique<TVideoSurface>();
  s->width_ = width, s->height_ = height, s->format_ = format, s->depth_ = true, s->standalone_ = true;
  // For depth surfaces pitch_ is not a row size but a flag for a stencil part; BindFramebuffer and
  // Clear read it that way.
  s->pitch_ = stencil ? 1 : 0;
  glGenRenderbuffers(1, &s->renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer_);
  int32_t samples = multiSample > 1 ? std::min(multiSample, info_.maxSamples) : 0;
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
  TVideoResult e = GLFailure();
  if (e != D3D_OK) {
    glDeleteRenderbuffers(1, &s->renderbuffer_);
    return e;
  }
  *out = s.release();
  return D3D_OK;
}

// Makes a surface in ordinary memory, filled with zeros, that LockRect can expose and
// GetRenderTargetData can fill. It has no OpenGL object, so it cannot be a render target.
TVideoResult TVideoDevice::CreateOffscreenPlainSurface(int32_t width, int32_t height, int32_t format,
                                                       int32_t pool, TVideoSurface** out) {
  *out = nullptr;
  int32_t bytes = Video_FormatBytes(format);
  if (width <= 0 || height <= 0 || width > info_.maxTextureSize || height > info_.maxTextureSize ||
      bytes == 0)
    return D3DERR_INVALIDCALL;
  auto s = std::make_unique<TVideoSurface>();
  s->width_ = width, s->height_ = height, s->format_ = format, s->memory_ = true, s->standalone_ = true;
  // Rows follow each other without padding, which is what glReadPixels writes with the pack
  // alignment of 1 set in Setup.
  s->pitch_ = width * bytes;
  s->bits_.assign(size_t(s->pitch_) * size_t(height), 0);
  *out = s.release();
  return D3D_OK;
}

void Video_DecodeBlocks(int32_t format, const uint8_t* blocks, size_t blockBytes, int32_t width,
                        int32_t height, uint8_t* bgra);

// Replaces a rectangle of one mipmap level. The caller's rows may be wider than the rectangle:
// rowBytes is their distance in memory, and rows counts texel rows, or rows of 4x4 blocks for DXT
// data. The rectangle must be non-empty and lie inside the level.
TVideoResult TVideoDevice::UploadTextureLevel(TVideoTexture* t, int32_t level, int32_t x, int32_t y,
                                              int32_t width, int32_t height, const void* data,
                                              int32_t rowBytes, int32_t rows) {
  NoteCallingThread();
  if (!t || !data || level < 0 || level >= t->levels_ || width <= 0 || height <= 0 || x < 0 || y < 0)
    return D3DERR_INVALIDCALL;
  int32_t lw = std::max(1, t->width_ >> level), lh = std::max(1, t->height_ >> level);
  if (x + width > lw || y + height > lh) return D3DERR_INVALIDCALL;
  TGLFormat g;
  // The texture's own storage flag is passed instead of the device's, so the description matches
  // the way this texture was created.
  GLFormatOf(t->format_, t->storedCompressed_, g);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->name_);
  stages_[0].dirty = true;
  if (Video_IsCompressed(t->format_)) {
    // For 10x6 texels of DXT5 this gives 3 blocks across and 2 down, so a row must hold at least
    // 48 bytes and at least 2 block rows must be supplied.
    int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    size_t tight = size_t(across) * size_t(g.blockBytes);
    if (rows < down || size_t(rowBytes) < tight) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> packed;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // The compressed upload reads its blocks as one tight run, so rows with extra bytes at the end
    // are first copied together.
    if (size_t(rowBytes) != tight) {
      packed.resize(tight * size_t(down));
      for (int32_t r = 0; r < down; ++r) std::memcpy(&packed[tight * r], src + size_t(rowBytes) * r, tight);
      src = packed.data();
    }
    if (t->storedCompressed_) {
      // OpenGL changes compressed data by whole blocks only: x and y must be multiples of 4, and
      // so must width and height unless the rectangle reaches the edge of the level. Otherwise it
      // raises an error, which GLFailure reports at the end.
      glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, g.internal,
                                GLsizei(tight * size_t(down)), src);
    } else {
      std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
      Video_DecodeBlocks(t->format_, src, tight * size_t(down), width, height, texels.data());
      glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    }
  } else {
    int32_t bytes = Video_FormatBytes(t->format_);
    // The row length is handed over in texels, so a row size that is not a whole number of texels
    // cannot be expressed. With 4-byte texels, 512 bytes become 128 even if only 100 are used.
    if (rows < height || rowBytes < width * bytes || rowBytes % bytes != 0) return D3DERR_INVALIDCALL;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowBytes / bytes);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, g.format, g.type, data);
    // Back to 0, meaning rows as wide as the rectangle; a value left here would misplace the rows
    // of later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  // Only a change of the top level rebuilds the chain, since the smaller levels are derived from
  // it.
  if (t->autoGen_ && level == 0) glGenerateMipmap(GL_TEXTURE_2D);
  return GLFailure();
}

// Gives direct access to a memory surface; surfaces held by OpenGL are refused. One lock at a time
// is allowed, and a given rectangle must be non-empty and fully inside.
TVideoResult TVideoDevice::LockRect(TVideoSurface* s, TVideoLockedRect* locked, const TVideoRect* rect,
                                    uint32_t flags) {
  if (!s || !locked || !s->memory_ || s->locked_) return D3DERR_INVALIDCALL;
  int32_t bytes = Video_FormatBytes(s->format_);
  int32_t x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= s->width_ || rect->top >= s->height_ ||
        rect->right > s->width_ || rect->bottom > s->height_ || rect->right <= rect->left ||
        rect->bottom <= rect->top)
      return D3DERR_INVALIDCALL;
    x = rect->left, y = rect->top;
  }
  locked->pitch = s->pitch_;
  // With 4-byte texels and a pitch of 256, a rectangle starting at x 2 and y 3 begins 3 * 256 + 2
  // * 4 = 776 bytes in. The pitch stays that of the whole surface.
  locked->bits = s->bits_.data() + size_t(y) * size_t(s->pitch_) + size_t(x) * size_t(bytes);
  s->locked_ = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::UnlockRect(TVideoSurface* s) {
  if (!s || !s->locked_) return D3DERR_INVALIDCALL;
  s->locked_ = false;
  return D3D_OK;
}

// Reads a colour target back into a memory surface of the same size and format, so dst is exactly
// large enough. No flip is needed, because drawn rows are already stored top first.
TVideoResult TVideoDevice::GetRenderTargetData(TVideoSurface* rt, TVideoSurface* dst) {
  if (!rt || !dst || !dst->memory_ || rt->memory_ || rt->depth_ || rt->width_ != dst->width_ ||
      rt->height_ != dst->height_ || rt->format_ != dst->format_)
    return D3DERR_INVALIDCALL;
  TGLFormat g;
  if (!GLFormatOf(rt->format_, false, g)) return D3DERR_INVALIDCALL;
  GLuint fbo = 0, resolveFbo = 0, resolveRb = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  if (rt->texture_)
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->texture_, 0);
  else
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rt->renderbuffer_);
  // Multisampled pixels cannot be read directly, so they are first resolved into a temporary plain
  // buffer. Only the back buffer can need this, as textures are created with one sample.
  if (rt == &backBuffer_ && params_.multiSampleType > 1) {
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveRb);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, rt->width_, rt->height_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, rt->width_, rt->height_, 0, 0, rt->width_, rt->height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (scissor_) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
  }
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, rt->width_, rt->height_, g.format, g.type, dst->bits_.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  if (resolveFbo) {
    glDeleteFramebuffers(1, &resolveFbo);
    glDeleteRenderbuffers(1, &resolveRb);
  }
  // The resolve step may have changed the draw binding, so the target is bound again before the
  // next draw.
  framebufferDirty_ = true;
  return GLFailure();
}

// Creates the OpenGL buffer together with a zeroed copy in memory. The copy is what LockBuffer
// hands out, so the caller can read back what it wrote earlier without asking the driver. Sizes
// run from 1 byte to 1 GiB.
TVideoResult TVideoDevice::CreateVertexBuffer(uint32_t bytes, TVideoBuffer** out) {
  NoteCallingThread();
  *out = nullptr;
  if (bytes == 0 || bytes > 0x40000000u) return D3DERR_INVALIDCALL;
  auto b = std::make_unique<TVideoBuffer>();
  b->size_ = bytes;
  b->shadow_.assign(bytes, 0);
  glGenBuffers(1, &b->name_);
  glBindBuffer(GL_ARRAY_BUFFER, b->name_);
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
  attribsDirty_ = true;
  TVideoResult e = GLFailure();
  if (e != D3D_OK) {
    glDeleteBuffers(1, &b->name_);
    return e;
  }
  *out = b.release();
  return D3D_OK;
}

TVideoResult TVideoDevice::CreateIndexBuffer(uint32_t bytes, int32_t format, TVideoBuffer** out) {
  NoteCallingThread();
  *out = nullptr;
  if (bytes == 0 || bytes > 0x40000000u || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  auto b = std::make_unique<TVideoBuffer>();
  b->size_ = bytes, b->index_ = true, b->index32_ = format == D3DFMT_INDEX32;
  b->shadow_.assign(bytes, 0);
  // Element-array bindings are vertex-array state: fill through the copy target instead.
  glGenBuffers(1, &b->name_);
  glBindBuffer(GL_COPY_WRITE_BUFFER, b->name_);
  glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
  TVideoResult e = GLFailure();
  if (e != D3D_OK) {
    glDeleteBuffers(1, &b->name_);
    return e;
  }
  *out = b.release();
  return D3D_OK;
}

// Hands out a pointer into the memory copy; nothing reaches OpenGL until UnlockBuffer. Offset 0
// with size 0 means the whole buffer. A buffer can be locked once at a time.
TVideoResult TVideoDevice::LockBuffer(TVideoBuffer* b, uint32_t offset, uint32_t size, void** data) {
  NoteCallingThread();
  if (!b || !data || b->locked_) return D3DERR_INVALIDCALL;
  if (size == 0 && offset == 0) size = b->size_;
  // Subtracting instead of adding avoids wrap-around. For a 100-byte buffer, offset 8 with size
  // 0xFFFFFFFC would add up to 4 in 32 bits and pass; compared with the remaining 92 it is
  // refused.
  if (offset > b->size_ || size > b->size_ - offset) return D3DERR_INVALIDCALL;
  b->lockOffset_ = offset, b->lockSize_ = size, b->locked_ = true;
  *data = b->shadow_.data() + offset;
  return D3D_OK;
}

TVideoResult TVideoDevice::UnlockBuffer(TVideoBuffer* b) {
  NoteCallingThread();
  if (!b || !b->locked_) return D3DERR_INVALIDCALL;
  b->locked_ = false;
  // Uploads just the locked range. The copy target serves vertex and index buffers alike and
  // leaves the element binding of the current vertex array alone.
  glBindBuffer(GL_COPY_WRITE_BUFFER, b->name_);
  glBufferSubData(GL_COPY_WRITE_BUFFER, b->lockOffset_, b->lockSize_, b->shadow_.data() + b->lockOffset_);
  return GLFailure();
}

// Copies the elements and gives the declaration a vertex array with its slots enabled. The
// pointers are filled in by PrepareDraw, since they depend on the stream, offset and stride in use
// at the draw.
TVideoResult TVideoDevice::CreateVertexDeclaration(const TVideoVertexElement* elements, int32_t count,
                                                   TVideoDeclaration** out) {
  *out = nullptr;
  if (!elements || count <= 0 || count > 16) return D3DERR_INVALIDCALL;
  auto d = std::make_unique<TVideoDeclaration>();
  d->elements_.assign(elements, elements + count);
  glGenVertexArrays(1, &d->vao_);
  glBindVertexArray(d->vao_);
  for (auto& e : d->elements_) glEnableVertexAttribArray(AttributeOf(e.usage));
  // Puts back the array that boundVao_ says is bound; otherwise PrepareDraw would trust a stale
  // value and set its pointers in the wrong array.
  glBindVertexArray(boundVao_);
  *out = d.release();
  return GLFailure();
}

// Compiles a shader from GLSL source text wrapped in the prelude and epilogue for its stage. On
// failure the compiler's message is kept in shaderLog_, which ProgramFor also uses for link
// errors, so it holds the latest failure only.
TVideoResult TVideoDevice::CreateShader(bool vertex, const void* code, size_t size, TVideoShader** out) {
  *out = nullptr;
  if (!code || size == 0) return D3DERR_INVALIDCALL;
  std::string body(static_cast<const char*>(code), size);
  // The files carry no version line of their own; the prelude gives it.
  for (size_t at = body.find("#version"); at != std::string::npos; at = body.find("#version", at))
    body.replace(at, 2, "//");
  // A version line in the body has by now become a comment of the same length, so the text keeps
  // its line numbers and the prelude's version line stays the only one, at the very start where
  // GLSL wants it.
  std::string text =
      std::string(vertex ? VertexPrelude : PixelPrelude) + body + (vertex ? VertexEpilogue : PixelEpilogue);
  GLuint s = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* source = text.c_str();
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    shaderLog_.assign(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(s, length, nullptr, shaderLog_.data());
    glDeleteShader(s);
    return D3DERR_INVALIDCALL;
  }
  auto shader = std::make_unique<TVideoShader>();
  shader->name_ = s, shader->vertex_ = vertex;
  *out = shader.release();
  return D3D_OK;
}

TVideoResult TVideoDevice::CreateVertexShader(const void* code, size_t size, TVideoShader** out) {
  return CreateShader(true, code, size, out);
}

TVideoResult TVideoDevice::CreatePixelShader(const void* code, size_t size, TVideoShader** out) {
  return CreateShader(false, code, size, out);
}

// Forgets every cached framebuffer that uses the surface. The cache is keyed by address, so this
// must run before the surface is deleted: a new surface at the same address would otherwise be
// given the old framebuffer.
void TVideoDevice::DropFramebuffersOf(const TVideoSurface* surface) {
  for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
    if (it->first.first == surface || it->first.second == surface) {
      glDeleteFramebuffers(1, &it->second);
      it = framebuffers_.erase(it);
    } else {
      ++it;
    }
  }
  if (target_ == surface) target_ = nullptr, framebufferDirty_ = true;
  if (depth_ == surface) depth_ = nullptr, framebufferDirty_ = true;
}

// Detaches the texture from the framebuffer cache and all stages before deleting it, so that no
// later draw follows a dangling pointer.
void TVideoDevice::Release(TVideoTexture* t) {
  NoteCallingThread();
  if (!t) return;
  DropFramebuffersOf(&t->level0_);
  for (auto& s : stages_)
    if (s.texture == t) s.texture = nullptr, s.dirty = true;
  glDeleteTextures(1, &t->name_);
  delete t;
}

// Acts on surfaces made on their own and ignores the rest. The back buffer, the automatic depth
// buffer and a texture's top level belong to their owners and may be passed here without effect.
void TVideoDevice::Release(TVideoSurface* s) {
  if (!s || !s->standalone_) return;
  DropFramebuffersOf(s);
  if (s->renderbuffer_) glDeleteRenderbuffers(1, &s->renderbuffer_);
  delete s;
}

void TVideoDevice::Release(TVideoBuffer* b) {
  NoteCallingThread();
  if (!b) return;
  if (stream_ == b) stream_ = nullptr, attribsDirty_ = true;
  if (indices_ == b) indices_ = nullptr, attribsDirty_ = true;
  // vaoIndices_ remembers the index buffer last attached to the bound vertex array. If it stayed,
  // a new buffer at the same address would look attached already and the draw would skip binding
  // it.
  if (vaoIndices_ == b) vaoIndices_ = nullptr;
  glDeleteBuffers(1, &b->name_);
  delete b;
}

// OpenGL unbinds a deleted vertex array and may reuse its name, so boundVao_ is cleared along with
// it.
void TVideoDevice::Release(TVideoDeclaration* d) {
  if (!d) return;
  if (declaration_ == d) declaration_ = nullptr, attribsDirty_ = true;
  if (boundVao_ == d->vao_) glBindVertexArray(0), boundVao_ = 0;
  glDeleteVertexArrays(1, &d->vao_);
  delete d;
}

// Drops every linked program that contains the shader. Entries are keyed by shader address, so
// they must go before the shader does, and the program in use is unbound first.
void TVideoDevice::ForgetPrograms(TVideoShader* shader) {
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.first == shader || it->first.second == shader) {
      if (program_ == it->second) glUseProgram(0), program_ = 0;
      glDeleteProgram(it->second);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

void TVideoDevice::Release(TVideoShader* s) {
  if (!s) return;
  ForgetPrograms(s);
  if (vertexShader_ == s) vertexShader_ = nullptr;
  if (pixelShader_ == s) pixelShader_ = nullptr;
  glDeleteShader(s->name_);
  delete s;
}

// ---- Pipeline state ---------------------------------------------------------------------------

TVideoResult TVideoDevice::GetRenderTarget(int32_t index, TVideoSurface** out) {
  *out = index == 0 ? &backBuffer_ : nullptr;
  return index == 0 ? D3D_OK : D3DERR_NOTFOUND;
}

TVideoResult TVideoDevice::GetDepthStencilSurface(TVideoSurface** out) {
  *out = params_.enableAutoDepthStencil ? &autoDepth_ : nullptr;
  return *out ? D3D_OK : D3DERR_NOTFOUND;
}

// Records the target; BindFramebuffer attaches it at the next draw or clear. Only index 0 exists,
// and it cannot be set to null. The viewport and depth range are reset even when the same surface
// is set again, so a custom viewport has to be set after this call.
TVideoResult TVideoDevice::SetRenderTarget(int32_t index, TVideoSurface* s) {
  if (index != 0 || !s || s->depth_ || s->memory_) return D3DERR_INVALIDCALL;
  if (target_ != s) target_ = s, framebufferDirty_ = true;
  // A new target resets the viewport to its size.
  viewportWidth_ = s->width_, viewportHeight_ = s->height_;
  glViewport(0, 0, viewportWidth_, viewportHeight_);
  glDepthRange(0, 1);
  layerDirty_ = true;
  return D3D_OK;
}

// A null surface is valid and means drawing without a depth buffer.
TVideoResult TVideoDevice::SetDepthStencilSurface(TVideoSurface* s) {
  if (s && !s->depth_) return D3DERR_INVALIDCALL;
  if (depth_ != s) depth_ = s, framebufferDirty_ = true;
  return D3D_OK;
}

// The y value goes to OpenGL unchanged: its origin is the first stored row, and rows are stored
// top first. Empty sizes are refused, which also protects ApplyLayerBlock, where the size is a
// divisor.
TVideoResult TVideoDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ,
                                       float maxZ) {
  if (width <= 0 || height <= 0) return D3DERR_INVALIDCALL;
  glViewport(x, y, width, height);
  glDepthRange(minZ, maxZ);
  viewportWidth_ = width, viewportHeight_ = height;
  layerDirty_ = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetScissorRect(const TVideoRect& r) {
  // As with the viewport, y needs no flip. A reversed rectangle becomes an empty one, because
  // OpenGL rejects negative sizes.
  glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
  return D3D_OK;
}

// Sends the whole blend state after any part of it changes. The factors are set even while
// blending is off, so they are in place when it is switched on. Without separate alpha, the colour
// factors and operation apply to alpha too.
void TVideoDevice::ApplyBlend() {
  if (blendEnable_)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  if (separateAlpha_) {
    glBlendFuncSeparate(BlendOf(srcBlend_), BlendOf(destBlend_), BlendOf(srcBlendAlpha_),
                        BlendOf(destBlendAlpha_));
    glBlendEquationSeparate(BlendOpOf(blendOp_), BlendOpOf(blendOpAlpha_));
  } else {
    glBlendFunc(BlendOf(srcBlend_), BlendOf(destBlend_));
    glBlendEquation(BlendOpOf(blendOp_));
  }
}

// Stores every value, known or not, so that GetRenderState can return it, and then applies those
// with an OpenGL counterpart at once. Alpha test values only mark the layer block, because core
// OpenGL has no alpha test and the pixel epilogue does it instead.
TVideoResult TVideoDevice::SetRenderState(int32_t state, int32_t value) {
  renderStates_[state] = value;
  switch (state) {
    case D3DRS_ZENABLE:
      zenable_ = value != D3DZB_FALSE;
      if (zenable_)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
      break;
    case D3DRS_FILLMODE:
      fill_ = value;
      glPolygonMode(GL_FRONT_AND_BACK, value == D3DFILL_POINT       ? GL_POINT
                                       : value == D3DFILL_WIREFRAME ? GL_LINE
                                                                    : GL_FILL);
      break;
    case D3DRS_SHADEMODE:
      break;  // interpolation is the shaders' business here
    case D3DRS_ZWRITEENABLE:
      zwrite_ = value != 0;
      glDepthMask(zwrite_ ? GL_TRUE : GL_FALSE);
      break;
    case D3DRS_ALPHATESTENABLE:
      alphaTest_ = value != 0, layerDirty_ = true;
      break;
    case D3DRS_ALPHAREF:
      alphaRef_ = value & 255, layerDirty_ = true;
      break;
    case D3DRS_ALPHAFUNC:
      alphaFunc_ = value, layerDirty_ = true;
      break;
    case D3DRS_SRCBLEND:
      srcBlend_ = value, ApplyBlend();
      break;
    case D3DRS_DESTBLEND:
      destBlend_ = value, ApplyBlend();
      break;
    case D3DRS_BLENDOP:
      blendOp_ = value, ApplyBlend();
      break;
    case D3DRS_ALPHABLENDENABLE:
      blendEnable_ = value != 0, ApplyBlend();
      break;
    case D3DRS_SEPARATEALPHABLENDENABLE:
      separateAlpha_ = value != 0, ApplyBlend();
      break;
    case D3DRS_SRCBLENDALPHA:
      srcBlendAlpha_ = value, ApplyBlend();
      break;
    case D3DRS_DESTBLENDALPHA:
      destBlendAlpha_ = value, ApplyBlend();
      break;
    case D3DRS_BLENDOPALPHA:
      blendOpAlpha_ = value, ApplyBlend();
      break;
    case D3DRS_CULLMODE:
      // Rows are stored top first, which mirrors the picture: screen-clockwise is GL's
      // counter-clockwise, GL's front face.
      cull_ = value;
      if (value == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(value == D3DCULL_CW ? GL_FRONT : GL_BACK);
      }
      break;
    case D3DRS_ZFUNC:
      zfunc_ = value;
      glDepthFunc(CompareOf(value));
      break;
    case D3DRS_COLORWRITEENABLE:
      colorWrite_ = value;
      // Bits 0 to 3 allow writing red, green, blue and alpha, so 7 writes colour but leaves alpha
      // alone and 15 writes everything. The value is kept because Clear opens the mask and must
      // restore it.
      glColorMask(value & 1, (value >> 1) & 1, (value >> 2) & 1, (value >> 3) & 1);
      break;
    case D3DRS_SCISSORTESTENABLE:
      scissor_ = value != 0;
      if (scissor_)
        glEnable(GL_SCISSOR_TEST);
      else
        glDisable(GL_SCISSOR_TEST);
      break;
    case D3DRS_ADAPTIVETESS_Y:
    case D3DRS_POINTSIZE: {
      // The alpha-to-coverage switch travels in these two states as four-character codes.
      bool on = renderStates_[D3DRS_ADAPTIVETESS_Y] == Video_CodeATOC ||
                renderStates_[D3DRS_POINTSIZE] == Video_CodeA2M1;
      // The latest call wins over what the other state still holds. If D3DRS_ADAPTIVETESS_Y still
      // contains Video_CodeATOC and D3DRS_POINTSIZE is set to Video_CodeA2M0, coverage goes off.
      if (value == Video_CodeA2M0 || (state == D3DRS_ADAPTIVETESS_Y && value == 0)) on = false;
      if (on != alphaToCoverage_) {
        alphaToCoverage_ = on;
        if (on)
          glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
          glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
      }
      break;
    }
    default:
      break;
  }
  return D3D_OK;
}

// A state that was never set reads as 0, whatever setting is actually in force.
int32_t TVideoDevice::GetRenderState(int32_t state) const {
  auto it = renderStates_.find(state);
  return it == renderStates_.end() ? 0 : it->second;
}

TVideoResult TVideoDevice::SetSamplerState(int32_t stage, int32_t type, int32_t value) {
  if (stage < 0 || stage >= Video_Stages) return D3DERR_INVALIDCALL;
  TStage& s = stages_[stage];
  switch (type) {
    case D3DSAMP_MAGFILTER:
      s.mag = value;
      break;
    case D3DSAMP_MINFILTER:
      s.min = value;
      break;
    case D3DSAMP_MIPFILTER:
      s.mip = value;
      break;
    case D3DSAMP_MAXANISOTROPY:
      // A request for 16 on a device that offers 8 is stored as 8; on a software renderer it
      // becomes 1.
      s.anisotropy = std::clamp(value, 1, info_.maxAnisotropy);
      break;
    case D3DSAMP_ADDRESSU:
      s.addressU = value;
      break;
    case D3DSAMP_ADDRESSV:
      s.addressV = value;
      break;
    default:
      // Other sampler settings are accepted and ignored, so the caller gets no error for them.
      return D3D_OK;
  }
  ApplySampler(stage);
  return D3D_OK;
}

void TVideoDevice::ApplySampler(int32_t stage) {
  TStage& s = stages_[stage];
  bool magLinear = s.mag != D3DTEXF_POINT && s.mag != D3DTEXF_NONE;
  bool minLinear = s.min != D3DTEXF_POINT && s.min != D3DTEXF_NONE;
  // OpenGL folds the minification and mipmap filters into one value. With no mipmap filter only
  // the top level is read; a linear minification filter with a point mipmap filter gives
  // GL_LINEAR_MIPMAP_NEAREST; linear or higher blends two levels.
  GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  if (s.mip == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (s.mip >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(s.sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(s.sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  // With a limit of 1 the extension may be absent and its parameter unknown to the driver, so it
  // is not sent. Otherwise 1.0 is written when anisotropy is off, to clear an earlier setting.
  if (info_.maxAnisotropy > 1) {
    bool aniso = s.min == D3DTEXF_ANISOTROPIC || s.mag == D3DTEXF_ANISOTROPIC;
    glSamplerParameterf(s.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso ? GLfloat(s.anisotropy) : 1.0f);
  }
  auto wrap = [](int32_t a) {
    return a == D3DTADDRESS_CLAMP    ? GL_CLAMP_TO_EDGE
           : a == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT
                                     : GL_REPEAT;
  };
  glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_S, wrap(s.addressU));
  glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_T, wrap(s.addressV));
}

// Only notes the change; PrepareDraw binds the texture. The stage keeps a plain pointer, which
// Release clears when the texture goes.
TVideoResult TVideoDevice::SetTexture(int32_t stage, TVideoTexture* t) {
  if (stage < 0 || stage >= Video_Stages) return D3DERR_INVALIDCALL;
  if (stages_[stage].texture != t) stages_[stage].texture = t, stages_[stage].dirty = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetVertexDeclaration(TVideoDeclaration* d) {
  if (declaration_ != d) declaration_ = d, attribsDirty_ = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetStreamSource(int32_t stream, TVideoBuffer* b, uint32_t offset,
                                           uint32_t stride) {
  // There is one vertex stream, number 0, and index buffers are refused. A changed offset or
  // stride also marks the pointers, since both are part of them.
  if (stream != 0 || (b && b->index_)) return D3DERR_INVALIDCALL;
  if (stream_ != b || streamOffset_ != offset || streamStride_ != stride)
    stream_ = b, streamOffset_ = offset, streamStride_ = stride, attribsDirty_ = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetIndices(TVideoBuffer* b) {
  if (b && !b->index_) return D3DERR_INVALIDCALL;
  indices_ = b;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetVertexShader(TVideoShader* s) {
  if (s && !s->vertex_) return D3DERR_INVALIDCALL;
  vertexShader_ = s;
  return D3D_OK;
}

TVideoResult TVideoDevice::SetPixelShader(TVideoShader* s) {
  if (s && s->vertex_) return D3DERR_INVALIDCALL;
  pixelShader_ = s;
  return D3D_OK;
}

// Copies whole registers of four floats into memory and widens the range that PrepareDraw will
// upload. The range is half open: registers 10 to 13 and then 20 and 21 give 10 to 22. The gap is
// sent too, which is harmless because the memory copy always holds the current values.
TVideoResult TVideoDevice::SetVertexShaderConstantF(int32_t start, const float* data, int32_t count) {
  if (!data || start < 0 || count < 0 || count > Video_VertexRegisters - start) return D3DERR_INVALIDCALL;
  if (count == 0) return D3D_OK;
  std::memcpy(&vertexRegisters_[start * 4], data, size_t(count) * 16);
  if (vertexDirtyHigh_ <= vertexDirtyLow_)
    vertexDirtyLow_ = start, vertexDirtyHigh_ = start + count;
  else
    vertexDirtyLow_ = std::min(vertexDirtyLow_, start),
    vertexDirtyHigh_ = std::max(vertexDirtyHigh_, start + count);
  return D3D_OK;
}

TVideoResult TVideoDevice::SetPixelShaderConstantF(int32_t start, const float* data, int32_t count) {
  if (!data || start < 0 || count < 0 || count > Video_PixelRegisters - start) return D3DERR_INVALIDCALL;
  if (count == 0) return D3D_OK;
  std::memcpy(&pixelRegisters_[start * 4], data, size_t(count) * 16);
  // An empty range is replaced rather than merged; merging with the 0 to 0 left by an upload would
  // drag the start back to register 0.
  if (pixelDirtyHigh_ <= pixelDirtyLow_)
    pixelDirtyLow_ = start, pixelDirtyHigh_ = start + count;
  else
    pixelDirtyLow_ = std::min(pixelDirtyLow_, start),
    pixelDirtyHigh_ = std::max(pixelDirtyHigh_, start + count);
  return D3D_OK;
}

// ---- Drawing ----------------------------------------------------------------------------------

bool TVideoDevice::BindFramebuffer() {
  // The clean flag means the right framebuffer is still bound, so any code that changes the
  // binding must set framebufferDirty_, as Present and GetRenderTargetData do.
  if (!framebufferDirty_) return true;
  if (!target_) return false;
  auto key =
      std::make_pair(static_cast<const TVideoSurface*>(target_), static_cast<const TVideoSurface*>(depth_));
  auto it = framebuffers_.find(key);
  GLuint fbo;
  if (it == framebuffers_.end()) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (target_->texture_)
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->texture_, 0);
    else
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                target_->renderbuffer_);
    if (depth_)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                depth_->pitch_ ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, depth_->renderbuffer_);
    // An incomplete pair, for example with unequal sample counts, is not cached and the flag stays
    // set, so every later draw or clear tries it again and fails until the target or depth surface
    // changes.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glDeleteFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return false;
    }
    framebuffers_[key] = fbo;
  } else {
    fbo = it->second;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }
  framebufferDirty_ = false;
  return true;
}

TVideoResult TVideoDevice::Clear(uint32_t count, const TVideoRect* rects, uint32_t flags, uint32_t color,
                                 float z, uint32_t stencil) {
  if (!BindFramebuffer()) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    // The colour is packed as 0xAARRGGBB; 0xFF336699 clears to red 0x33, green 0x66, blue 0x99 and
    // full alpha, each divided by 255.
    glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                 ((color >> 24) & 255) / 255.0f);
    // glClear obeys the write masks, so they are opened for the parts being cleared and set back
    // from colorWrite_ and zwrite_ at the end. Without this, a clear after a pass with depth
    // writes off would leave the old depth.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  if ((flags & D3DCLEAR_ZBUFFER) && depth_) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glClearDepth(z);
    glDepthMask(GL_TRUE);
  }
  if ((flags & D3DCLEAR_STENCIL) && depth_ && depth_->pitch_) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glClearStencil(GLint(stencil));
  }
  if (mask) {
    if (count && rects) {
      // Each rectangle is cleared through the scissor box. The box set by SetScissorRect is kept
      // only in OpenGL, so it is read back first and restored afterwards.
      GLint saved[4];
      glGetIntegerv(GL_SCISSOR_BOX, saved);
      glEnable(GL_SCISSOR_TEST);
      for (uint32_t i = 0; i < count; ++i) {
        const TVideoRect& r = rects[i];
        glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
        glClear(mask);
      }
      glScissor(saved[0], saved[1], saved[2], saved[3]);
      if (!scissor_) glDisable(GL_SCISSOR_TEST);
    } else {
      glClear(mask);
    }
  }
  glColorMask(colorWrite_ & 1, (colorWrite_ >> 1) & 1, (colorWrite_ >> 2) & 1, (colorWrite_ >> 3) & 1);
  glDepthMask(zwrite_ ? GL_TRUE : GL_FALSE);
  return D3D_OK;
}

// Returns the linked program for a shader pair, linking it on first use. A failed link is
// remembered as 0, so the cost is paid once and later draws with the pair are skipped until one of
// the shaders is released.
uint32_t TVideoDevice::ProgramFor(TVideoShader* vs, TVideoShader* ps) {
  auto key = std::make_pair(vs, ps);
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs->name_);
  glAttachShader(p, ps->name_);
  // Attribute and output locations take effect only at linking, so they must be bound before it.
  for (GLuint i = 0; i < 8; ++i) glBindAttribLocation(p, i, AttributeNames[i]);
  glBindFragDataLocation(p, 0, "tv_FragColor");
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
    shaderLog_.assign(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(p, length, nullptr, shaderLog_.data());
    glDeleteProgram(p);
    programs_[key] = 0;
    return 0;
  }
  const char* blocks[3] = {"tv_VertexRegisters", "tv_PixelRegisters", "tv_LayerBlock"};
  for (GLuint i = 0; i < 3; ++i) {
    GLuint index = glGetUniformBlockIndex(p, blocks[i]);
    // A block the shaders do not use may be removed by the compiler and then has no index; it is
    // skipped. Sampler uniforms below are treated the same way.
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(p, index, i);
  }
  // Sampler units are set on the program in use, so this one is made current for a moment and
  // program_ is put back, which keeps the cached value true.
  glUseProgram(p);
  for (int i = 0; i < Video_Stages; ++i) {
    std::string name = "tv_Sampler[" + std::to_string(i) + "]";
    GLint at = glGetUniformLocation(p, name.c_str());
    if (at >= 0) glUniform1i(at, i);
  }
  glUseProgram(program_);
  programs_[key] = p;
  return p;
}

// Writes tv_Target and tv_AlphaTest in the order the shaders read them. One pixel spans 2 / width
// in clip space, so 1 / width is the half-pixel shift: 0.00125 for 800 pixels. For the alpha test,
// an output alpha of 0.5 becomes 128 and passes a reference of 128 with D3DCMP_GREATEREQUAL.
void TVideoDevice::ApplyLayerBlock() {
  float block[8] = {1.0f / float(viewportWidth_),
                    1.0f / float(viewportHeight_),
                    float(viewportWidth_),
                    float(viewportHeight_),
                    alphaTest_ ? 1.0f : 0.0f,
                    float(alphaRef_),
                    float(alphaFunc_),
                    0.0f};
  glBindBuffer(GL_UNIFORM_BUFFER, layerBlock_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), block);
  layerDirty_ = false;
}

// Brings OpenGL in line with the recorded state before a draw. False means something needed is
// missing or failed, such as a shader, the declaration, the target, the link or the stream; parts
// not reached stay marked dirty and are sent by a later draw.
bool TVideoDevice::PrepareDraw() {
  if (!vertexShader_ || !pixelShader_ || !declaration_) return false;
  if (!BindFramebuffer()) return false;
  GLuint p = ProgramFor(vertexShader_, pixelShader_);
  if (!p) return false;
  if (p != program_) glUseProgram(p), program_ = p;
  if (vertexDirtyHigh_ > vertexDirtyLow_) {
    glBindBuffer(GL_UNIFORM_BUFFER, vertexBlock_);
    // Register numbers become bytes at 16 each, so a range of 10 to 22 uploads 192 bytes from
    // offset 160. In the float array the same start is index 40.
    glBufferSubData(GL_UNIFORM_BUFFER, vertexDirtyLow_ * 16, (vertexDirtyHigh_ - vertexDirtyLow_) * 16,
                    &vertexRegisters_[vertexDirtyLow_ * 4]);
    vertexDirtyLow_ = vertexDirtyHigh_ = 0;
  }
  if (pixelDirtyHigh_ > pixelDirtyLow_) {
    glBindBuffer(GL_UNIFORM_BUFFER, pixelBlock_);
    glBufferSubData(GL_UNIFORM_BUFFER, pixelDirtyLow_ * 16, (pixelDirtyHigh_ - pixelDirtyLow_) * 16,
                    &pixelRegisters_[pixelDirtyLow_ * 4]);
    pixelDirtyLow_ = pixelDirtyHigh_ = 0;
  }
  if (layerDirty_) ApplyLayerBlock();
  for (int i = 0; i < Video_Stages; ++i) {
    TStage& s = stages_[i];
    if (!s.dirty) continue;
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, s.texture ? s.texture->name_ : 0);
    s.dirty = false;
  }
  // Each declaration has its own array with its own pointers and index binding. After a switch
  // neither is known to fit the current stream, so both are set again.
  if (declaration_->vao_ != boundVao_) {
    glBindVertexArray(declaration_->vao_);
    boundVao_ = declaration_->vao_;
    attribsDirty_ = true;
    vaoIndices_ = nullptr;
  }
  if (attribsDirty_) {
    if (!stream_) return false;
    glBindBuffer(GL_ARRAY_BUFFER, stream_->name_);
    for (auto& e : declaration_->elements_)
      AttributePointer(AttributeOf(e.usage), e.type, GLsizei(streamStride_), streamOffset_ + e.offset);
    attribsDirty_ = false;
  }
  return true;
}

TVideoResult TVideoDevice::DrawPrimitive(int32_t type, uint32_t startVertex, uint32_t primitiveCount) {
  uint32_t elements;
  GLenum mode = PrimitiveOf(type, primitiveCount, elements);
  if (elements == 0 || !stream_) return D3DERR_INVALIDCALL;
  // A draw that cannot be prepared is skipped and still reports success, and drawCalls_ does not
  // count it.
  if (!PrepareDraw()) return D3D_OK;
  if (streamStride_ == 0 || uint64_t(startVertex + elements) * streamStride_ + streamOffset_ > stream_->size_)
    return D3DERR_INVALIDCALL;
  glDrawArrays(mode, GLint(startVertex), GLsizei(elements));
  ++drawCalls_;
  return D3D_OK;
}

TVideoResult TVideoDevice::DrawIndexedPrimitive(int32_t type, int32_t baseVertex, uint32_t minIndex,
                                                uint32_t numVertices, uint32_t startIndex,
                                                uint32_t primitiveCount) {
  uint32_t elements;
  GLenum mode = PrimitiveOf(type, primitiveCount, elements);
  if (elements == 0 || !indices_ || !stream_) return D3DERR_INVALIDCALL;
  uint32_t indexBytes = indices_->index32_ ? 4 : 2;
  // Checks the index range before any state is touched, in 64 bits so that large values cannot
  // wrap. Two listed triangles from index 6 with 16-bit indices need (6 + 6) * 2 = 24 bytes.
  if (uint64_t(startIndex + uint64_t(elements)) * indexBytes > indices_->size_) return D3DERR_INVALIDCALL;
  if (!PrepareDraw()) return D3D_OK;
  // The index binding is part of the vertex array, so it is done after PrepareDraw has bound that
  // array and is skipped when the array already holds this buffer.
  if (vaoIndices_ != indices_) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->name_);
    vaoIndices_ = indices_;
  }
  // baseVertex is added to each index by OpenGL, so meshes sharing one vertex buffer can keep
  // indices that start at 0.
  glDrawElementsBaseVertex(mode, GLsizei(elements), indices_->index32_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(size_t(startIndex) * indexBytes), baseVertex);
  ++drawCalls_;
  return D3D_OK;
}

// Draws from the caller's memory by loading the vertices into a shared buffer and posing it as the
// stream for one draw. The data is copied during the call, so the caller may reuse its memory
// afterwards.
TVideoResult TVideoDevice::DrawPrimitiveUP(int32_t type, uint32_t primitiveCount, const void* vertices,
                                           uint32_t stride) {
  uint32_t elements;
  GLenum mode = PrimitiveOf(type, primitiveCount, elements);
  if (elements == 0 || !vertices || stride == 0) return D3DERR_INVALIDCALL;
  TVideoBuffer* savedStream = stream_;
  uint32_t savedOffset = streamOffset_, savedStride = streamStride_;
  TVideoBuffer temporary;
  temporary.name_ = upBuffer_;
  temporary.size_ = elements * stride;
  glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
  glBufferData(GL_ARRAY_BUFFER, temporary.size_, vertices, GL_STREAM_DRAW);
  stream_ = &temporary, streamOffset_ = 0, streamStride_ = stride, attribsDirty_ = true;
  bool ready = PrepareDraw();
  if (ready) glDrawArrays(mode, 0, GLsizei(elements)), ++drawCalls_;
  // The pointers still describe the shared buffer, so they are marked dirty for the next ordinary
  // draw, even when the same stream returns.
  stream_ = savedStream, streamOffset_ = savedOffset, streamStride_ = savedStride, attribsDirty_ = true;
  return D3D_OK;
}

TVideoResult TVideoDevice::DrawIndexedPrimitiveUP(int32_t type, uint32_t minIndex, uint32_t numVertices,
                                                  uint32_t primitiveCount, const void* indices,
                                                  int32_t indexFormat, const void* vertices,
                                                  uint32_t stride) {
  uint32_t elements;
  GLenum mode = PrimitiveOf(type, primitiveCount, elements);
  if (elements == 0 || !vertices || !indices || stride == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
  uint32_t indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  TVideoBuffer* savedStream = stream_;
  uint32_t savedOffset = streamOffset_, savedStride = streamStride_;
  TVideoBuffer temporary;
  temporary.name_ = upBuffer_;
  // Indices count from the start of the vertex memory, so the part before minIndex is loaded too:
  // minIndex 10 with 20 vertices loads 30.
  temporary.size_ = (minIndex + numVertices) * stride;
  glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
  glBufferData(GL_ARRAY_BUFFER, temporary.size_, vertices, GL_STREAM_DRAW);
  stream_ = &temporary, streamOffset_ = 0, streamStride_ = stride, attribsDirty_ = true;
  bool ready = PrepareDraw();
  if (ready) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upIndexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, elements * indexBytes, indices, GL_STREAM_DRAW);
    // The vertex array now holds the shared index buffer, so the remembered one is forgotten and
    // the next DrawIndexedPrimitive binds its own again.
    vaoIndices_ = nullptr;
    glDrawElements(mode, GLsizei(elements), indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
  }
  stream_ = savedStream, streamOffset_ = savedOffset, streamStride_ = savedStride, attribsDirty_ = true;
  return D3D_OK;
}
