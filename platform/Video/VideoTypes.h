/*
 * Supplies the plain integers that the renderer and the device layer pass to each other, nearly
 * all of them compile-time constants with no state behind them. Two constexpr helpers pack bytes
 * or error codes into 32-bit values, and the block formats, coverage codes and device errors are
 * built from them. The enums are unscoped with a fixed underlying type, so their values convert
 * silently to the int32_t parameters of calls such as SetRenderState, and the compiler won't
 * notice a value taken from the wrong group. Small structs carry vertex layouts, rectangles and
 * locked memory, and the functions at the end classify a format number.
 */
#pragma once
// Numbers the renderer speaks in: results, formats, render and sampler states, primitive types.
// They keep the values the engine's code and data were written against, so the renderer's
// tables and the stored format numbers read the same on this device layer.
#include <cstdint>

using TVideoResult = int32_t;

// The first character lands in the lowest byte, so the code reads in order in little-endian
// memory: 'D','X','T','1' gives 0x31545844.
constexpr uint32_t Video_FourCC(char a, char b, char c, char d) {
  // The inner uint8_t casts matter where char is signed: a character above 0x7F would otherwise
  // sign-extend and set all the higher bytes.
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

// ---- Results ----------------------------------------------------------------------------------
constexpr TVideoResult D3D_OK = 0;
// Bit 31 is clear, so a sign test counts this as success, while a comparison with D3D_OK does not.
constexpr TVideoResult D3DOK_NOAUTOGEN = 0x0876086F;
// Bit 31 of the base makes each result negative. The code must fit in 16 bits or it would mix with
// the upper half: 2152 is 0x868 and gives 0x88760868.
constexpr TVideoResult Video_DeviceError(int code) { return TVideoResult(0x88760000u | uint32_t(code)); }
constexpr TVideoResult D3DERR_OUTOFVIDEOMEMORY = Video_DeviceError(380);
constexpr TVideoResult D3DERR_WASSTILLDRAWING = Video_DeviceError(540);
constexpr TVideoResult D3DERR_WRONGTEXTUREFORMAT = Video_DeviceError(2072);
constexpr TVideoResult D3DERR_UNSUPPORTEDCOLOROPERATION = Video_DeviceError(2073);
constexpr TVideoResult D3DERR_UNSUPPORTEDCOLORARG = Video_DeviceError(2074);
constexpr TVideoResult D3DERR_UNSUPPORTEDALPHAOPERATION = Video_DeviceError(2075);
constexpr TVideoResult D3DERR_UNSUPPORTEDALPHAARG = Video_DeviceError(2076);
constexpr TVideoResult D3DERR_TOOMANYOPERATIONS = Video_DeviceError(2077);
constexpr TVideoResult D3DERR_CONFLICTINGTEXTUREFILTER = Video_DeviceError(2078);
constexpr TVideoResult D3DERR_UNSUPPORTEDFACTORVALUE = Video_DeviceError(2079);
constexpr TVideoResult D3DERR_CONFLICTINGRENDERSTATE = Video_DeviceError(2081);
constexpr TVideoResult D3DERR_UNSUPPORTEDTEXTUREFILTER = Video_DeviceError(2082);
constexpr TVideoResult D3DERR_CONFLICTINGTEXTUREPALETTE = Video_DeviceError(2086);
constexpr TVideoResult D3DERR_DRIVERINTERNALERROR = Video_DeviceError(2087);
constexpr TVideoResult D3DERR_NOTFOUND = Video_DeviceError(2150);
constexpr TVideoResult D3DERR_MOREDATA = Video_DeviceError(2151);
constexpr TVideoResult D3DERR_DEVICELOST = Video_DeviceError(2152);
constexpr TVideoResult D3DERR_DEVICENOTRESET = Video_DeviceError(2153);
constexpr TVideoResult D3DERR_NOTAVAILABLE = Video_DeviceError(2154);
constexpr TVideoResult D3DERR_INVALIDDEVICE = Video_DeviceError(2155);
constexpr TVideoResult D3DERR_INVALIDCALL = Video_DeviceError(2156);
constexpr TVideoResult D3DERR_DRIVERINVALIDCALL = Video_DeviceError(2157);

// ---- Formats ----------------------------------------------------------------------------------
constexpr int32_t D3DFMT_UNKNOWN = 0;
// Channels are named from the highest bits down, so a little-endian texel lies in memory as B, G,
// R, A.
constexpr int32_t D3DFMT_A8R8G8B8 = 21;
constexpr int32_t D3DFMT_X8R8G8B8 = 22;
constexpr int32_t D3DFMT_R5G6B5 = 23;
constexpr int32_t D3DFMT_X1R5G5B5 = 24;
constexpr int32_t D3DFMT_A1R5G5B5 = 25;
constexpr int32_t D3DFMT_A4R4G4B4 = 26;
constexpr int32_t D3DFMT_A8 = 28;
constexpr int32_t D3DFMT_G16R16 = 34;
// Red is in the lowest bits here, so memory order is R, G, B, A, the reverse of A8R8G8B8.
constexpr int32_t D3DFMT_A16B16G16R16 = 36;
constexpr int32_t D3DFMT_L8 = 50;
constexpr int32_t D3DFMT_A8L8 = 51;
constexpr int32_t D3DFMT_D32 = 71;
constexpr int32_t D3DFMT_D24S8 = 75;
constexpr int32_t D3DFMT_D24X8 = 77;
constexpr int32_t D3DFMT_D16 = 80;
constexpr int32_t D3DFMT_R16F = 111;
constexpr int32_t D3DFMT_G16R16F = 112;
constexpr int32_t D3DFMT_A16B16G16R16F = 113;
constexpr int32_t D3DFMT_R32F = 114;
constexpr int32_t D3DFMT_G32R32F = 115;
constexpr int32_t D3DFMT_A32B32G32R32F = 116;
// Four-character formats share one number space with the small format numbers above, and lie far
// beyond them.
constexpr int32_t D3DFMT_DXT1 = int32_t(Video_FourCC('D', 'X', 'T', '1'));
constexpr int32_t D3DFMT_DXT3 = int32_t(Video_FourCC('D', 'X', 'T', '3'));
constexpr int32_t D3DFMT_DXT5 = int32_t(Video_FourCC('D', 'X', 'T', '5'));
// Codes the alpha-to-coverage switch is driven with.
constexpr int32_t Video_CodeATOC = int32_t(Video_FourCC('A', 'T', 'O', 'C'));
constexpr int32_t Video_CodeA2M1 = int32_t(Video_FourCC('A', '2', 'M', '1'));
constexpr int32_t Video_CodeA2M0 = int32_t(Video_FourCC('A', '2', 'M', '0'));

// ---- Usage, pools, resource types -------------------------------------------------------------
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
constexpr int32_t D3DPOOL_DEFAULT = 0;
constexpr int32_t D3DPOOL_MANAGED = 1;
constexpr int32_t D3DPOOL_SYSTEMMEM = 2;
constexpr int32_t D3DRTYPE_SURFACE = 1;
constexpr int32_t D3DRTYPE_TEXTURE = 3;

// ---- Render states and their values -----------------------------------------------------------
enum : int32_t {
  // State numbers are sparse and index no table directly; the device keeps them in a map.
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_POINTSIZE = 154,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_ADAPTIVETESS_Y = 181,
  D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207,
  D3DRS_DESTBLENDALPHA = 208,
  D3DRS_BLENDOPALPHA = 209,
};
enum : int32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : int32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : int32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
// The name gives the winding that is dropped, not the one that is drawn.
enum : int32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : int32_t {
  // Less one, the value is a bit set of less 1, equal 2 and greater 4: LESSEQUAL is 4, and 3 is 1
  // + 2. OpenGL's comparison enums run in the same order from 0x200.
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8
};
enum : int32_t {
  // Factors start at 1, so the number 1 means a factor of zero and 2 a factor of one.
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10
};
enum : int32_t {
  D3DBLENDOP_ADD = 1,
  // SUBTRACT is source minus destination; REVSUBTRACT is destination minus source.
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5
};

// ---- Sampler states ---------------------------------------------------------------------------
enum : int32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  D3DSAMP_MAXANISOTROPY = 10
};
enum : int32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };
enum : int32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };

// ---- Clears, primitives, index formats, locks ------------------------------------------------
constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t D3DCLEAR_STENCIL = 4;
enum : int32_t {
  // Draw calls count primitives, not vertices: n triangles take 3n vertices as a list but n + 2 as
  // a strip or fan, so two triangles need 6 or 4.
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6
};
constexpr int32_t D3DFMT_INDEX16 = 101;
constexpr int32_t D3DFMT_INDEX32 = 102;
constexpr uint32_t D3DLOCK_READONLY = 0x10;

// ---- Vertex declarations ----------------------------------------------------------------------
enum : uint8_t {
  // For the float types the component count is the value plus one, so FLOAT3 (2) takes 12 bytes.
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  // Four bytes holding 0xAARRGGBB, thus B, G, R, A in memory, unlike UBYTE4, whose bytes are taken
  // in order.
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10
};
enum : uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10
};

// There is no stream number or usage index, so two elements of the same usage differ only in
// offset and type.
struct TVideoVertexElement {
  uint16_t offset;
  uint8_t type;   // D3DDECLTYPE_*
  uint8_t usage;  // D3DDECLUSAGE_*
};

// Holds edges, not a size: {10, 20, 110, 70} is 100 wide and 50 high.
struct TVideoRect {
  int32_t left, top, right, bottom;
};

struct TVideoLockedRect {
  // Bytes from one row to the next, which may exceed the bytes used in a row; step by this, not by
  // the width.
  int32_t pitch;
  void* bits;
};

// Bytes per texel of a plain format, or 0 for block-compressed and unknown formats.
int32_t Video_FormatBytes(int32_t format);
bool Video_IsCompressed(int32_t format);
bool Video_IsDepthFormat(int32_t format);
