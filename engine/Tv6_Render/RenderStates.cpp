// The packed render-state pair, applied lazily field by field; shaders and stage textures.
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Texture.h"

namespace {

// Counts how far the mask must move right until its lowest set bit reaches bit 0, so 0x300 gives
// 8. The test for a zero mask ends the loop at once and returns 0.
int32_t LowestBit(uint32_t mask) {
  int32_t shift = 0;
  while (mask && !(mask & 1u)) mask >>= 1, ++shift;
  return shift;
}

// Fields whose values are given already in place.
bool InPlace(int32_t mask) {
  // Callers pass these values already shifted, such as 4 for a cull field at bits 2 and 3, so
  // shifting them again would move them out of their mask.
  return mask == RS_CULL || mask == RS_SHADE || mask == RS_FILL || mask == RS_ALPHAMODE;
}

}  // namespace

// Value -1 is reserved for withdrawing the field, which makes States_Apply leave that device state
// alone. Other values replace the field and keep its neighbours: value 2 for stage 1's filter
// (mask 0xC00) is shifted by 10 and stored as 0x800.
void RenderState_SetField(int32_t Mask, int32_t Value, T3D_RenderStates& States) {
  uint32_t mask = uint32_t(Mask);
  if (Value == -1) {
    States.Mask = int32_t(uint32_t(States.Mask) & ~mask);
    States.Value = int32_t(uint32_t(States.Value) & ~mask);
    return;
  }
  uint32_t bits = InPlace(Mask) ? uint32_t(Value) : uint32_t(Value) << LowestBit(mask);
  States.Mask = int32_t(uint32_t(States.Mask) | mask);
  // Masking the new bits keeps an oversized value from spilling into the next field.
  States.Value = int32_t((uint32_t(States.Value) & ~mask) | (bits & mask));
}

// Sends only fields that are given and differ from AppliedStates, which gathers fields over
// successive calls. A field missing from the mask keeps its last device value, so AppliedStates
// must stay in step with the device or needed calls are skipped.
void T3D_Render::States_Apply(const T3D_RenderStates& States) {
  if (States == AppliedStates || !Device) return;
  TVideoDevice* d = Device;
  const uint32_t mask = uint32_t(States.Mask), value = uint32_t(States.Value);
  auto wanted = [&](uint32_t field) {
    if (!(mask & field)) return false;
    uint32_t appliedMask = uint32_t(AppliedStates.Mask), appliedValue = uint32_t(AppliedStates.Value);
    // A field never applied before counts as different even when its value is 0.
    return (appliedMask & field) != field || (appliedValue & field) != (value & field);
  };
  auto record = [&](uint32_t field) {
    AppliedStates.Mask = int32_t(uint32_t(AppliedStates.Mask) | field);
    AppliedStates.Value = int32_t((uint32_t(AppliedStates.Value) & ~field) | (value & field));
  };
  if (wanted(RS_CULL)) {
    uint32_t v = value & RS_CULL;
    d->SetRenderState(D3DRS_CULLMODE, v == 0 ? D3DCULL_NONE : v == 4 ? D3DCULL_CW : D3DCULL_CCW);
    record(RS_CULL);
  }
  if (wanted(RS_ALPHAMODE)) {
    // The mode sits in bits 25 to 27: 0x04000000 gives 2, an alpha test against 128.
    int32_t mode = int32_t((value & uint32_t(RS_ALPHAMODE)) >> 25);
    if (mode == 0) {
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    } else if (mode == 1) {
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    } else {
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
      d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
      if (mode == 2) d->SetRenderState(D3DRS_ALPHAREF, 128);
      if (mode == 3) d->SetRenderState(D3DRS_ALPHAREF, 1);
      if (mode == 4) d->SetRenderState(D3DRS_ALPHAREF, 255);
      // Direct3D 9 has no state of its own for alpha to coverage, so drivers take special codes
      // through these two otherwise unrelated states.
      if (mode == 5) {
        d->SetRenderState(D3DRS_ADAPTIVETESS_Y, Video_CodeATOC);
        d->SetRenderState(D3DRS_POINTSIZE, Video_CodeA2M1);
      }
    }
    // Alpha to coverage would stay on after mode 5 unless switched off here. The check needs the
    // previous mode, so AppliedAlphaMode is updated only afterwards.
    if (mode != 5 && AppliedAlphaMode == 5) {
      d->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
      d->SetRenderState(D3DRS_POINTSIZE, Video_CodeA2M0);
    }
    AppliedAlphaMode = mode;
    record(RS_ALPHAMODE);
  }
  if (wanted(RS_ZWRITE)) {
    d->SetRenderState(D3DRS_ZWRITEENABLE, (value & RS_ZWRITE) ? 1 : 0);
    record(RS_ZWRITE);
  }
  if (wanted(RS_ZFUNC)) {
    d->SetRenderState(D3DRS_ZFUNC, (value & RS_ZFUNC) ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    record(RS_ZFUNC);
  }
  if (wanted(RS_SHADE)) {
    d->SetRenderState(D3DRS_SHADEMODE, (value & RS_SHADE) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    record(RS_SHADE);
  }
  if (wanted(RS_FILL)) {
    d->SetRenderState(D3DRS_FILLMODE, (value & RS_FILL) ? D3DFILL_SOLID : D3DFILL_WIREFRAME);
    record(RS_FILL);
  }
  for (int32_t s = 0; s < 8; ++s) {
    // Each stage has two bits starting at bit 8; stage 3 uses mask 0xC000 and a shift of 14.
    uint32_t field = uint32_t(RS_FILTER0) << (2 * s);
    if (!wanted(field)) continue;
    uint32_t f = (value & field) >> (8 + 2 * s);
    // Value 3 leaves the sampler untouched but is still recorded, so a later return to 0, 1 or 2
    // is sent again.
    if (f != 3) {
      int32_t filter = f == 0 ? D3DTEXF_POINT : f == 1 ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
      d->SetSamplerState(s, D3DSAMP_MIPFILTER, filter);
      d->SetSamplerState(s, D3DSAMP_MAGFILTER, filter);
      d->SetSamplerState(s, D3DSAMP_MINFILTER, filter);
      if (f == 2) d->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, Caps.MaxAnisotropy);
    }
    record(field);
  }
  if (wanted(RS_COLORWRITE)) {
    d->SetRenderState(D3DRS_COLORWRITEENABLE, (value & RS_COLORWRITE) ? 15 : 0);
    record(RS_COLORWRITE);
  }
  if (wanted(RS_SRCBLEND)) {
    uint32_t f = (value & RS_SRCBLEND) >> 28;
    if (f != 3)
      d->SetRenderState(D3DRS_SRCBLEND, f == 0 ? D3DBLEND_ONE : f == 1 ? D3DBLEND_ZERO : D3DBLEND_SRCALPHA);
    record(RS_SRCBLEND);
  }
  if (wanted(uint32_t(RS_DESTBLEND))) {
    // The field includes the sign bit, so the shift is done unsigned to yield 0 to 3. As with the
    // source factor, 3 leaves the device's blend factor unchanged.
    uint32_t f = (value & uint32_t(RS_DESTBLEND)) >> 30;
    if (f != 3)
      d->SetRenderState(D3DRS_DESTBLEND, f == 0   ? D3DBLEND_ONE
                                         : f == 1 ? D3DBLEND_ZERO
                                                  : D3DBLEND_INVSRCALPHA);
    record(uint32_t(RS_DESTBLEND));
  }
}

// Compares slot numbers with the cached ones, and a slot without a shader binds null. Each cached
// slot is updated only after the guarded call has succeeded.
void T3D_Render::Shaders_Set(int32_t VertexShader, int32_t PixelShader) {
  if (!Device) return;
  if (VertexShader != CurrentVertexShader) {
    T3D_Shader* s = Shader_Get(VertexShader);
    D3D_GUARD(OP_SETVERTEXSHADER, Device->SetVertexShader(s ? s->VertexShader : nullptr));
    CurrentVertexShader = VertexShader;
  }
  if (PixelShader != CurrentPixelShader) {
    T3D_Shader* s = Shader_Get(PixelShader);
    D3D_GUARD(OP_SETPIXELSHADER, Device->SetPixelShader(s ? s->PixelShader : nullptr));
    CurrentPixelShader = PixelShader;
  }
}

void T3D_Render::Stage_SetTexture(int32_t Stage, int32_t TextureSlot) {
  if (!Device || Stage < 0 || Stage >= Render_Stages) return;
  if (Stages[Stage].Texture == TextureSlot) return;
  T3D_Texture* t = Texture_Get(TextureSlot);
  Device->SetTexture(Stage, t ? t->Texture : nullptr);
  Stages[Stage].Texture = TextureSlot;
  Stages[Stage].Changed = 1;
}
