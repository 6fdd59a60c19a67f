/*
 * Walks a frame's queue of clip and sprite items and turns it into scissor changes and one indexed
 * draw per visible sprite. A clip item sets the state under which the sprites after it are drawn,
 * so the order of the list matters. For each sprite the shaders, constants, textures and states
 * are set before its shifted vertices are built in DrawnVertices and handed to the device. The
 * stored Vertices stay unshifted, so one sprite can be queued at several positions.
 */
#include "engine/Tv6_Render/SpriteOverlay.h"

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

void Sprite_DrawOverlay(T3D_Render& render, T3D_Overlay& overlay, const std::string& passName,
                        const T3D_ConstantTemplate& constantTemplate) {
  TVideoDevice* device = render.Device;
  if (device == nullptr) return;
  const T3D_CursorBinding& cursor = render.Cursor;
  if (cursor.Sprite >= 0 && cursor.Shown != nullptr && *cursor.Shown != 0 &&
      render.Sprite_Get(cursor.Sprite) != nullptr)
    overlay.Items.push_back(T3D_OverlayItem{1, cursor.Sprite, cursor.X != nullptr ? *cursor.X : 0,
                                            cursor.Y != nullptr ? *cursor.Y : 0, -1});

  bool drawing = true;
  // These two persist across the loop: a sprite's shader for this pass also serves later sprites
  // that name none of their own.
  int32_t vertexShader = render.CurrentVertexShader, pixelShader = render.CurrentPixelShader;
  for (const T3D_OverlayItem& item : overlay.Items) {
    if (item.Kind == 0) {
      // A and C at -1 with B equal to D, as in (-1, 0, -1, 0), means no clipping. This has to be
      // tested first, because the same values would otherwise count as an empty rectangle.
      if (item.A == -1 && item.C == -1 && item.B == item.D) {
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        drawing = true;
      } else if (item.A < item.C && item.B < item.D) {
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        device->SetScissorRect(TVideoRect{item.A, item.B, item.C, item.D});
        drawing = true;
      } else {
        drawing = false;
      }
      continue;
    }
    if (!drawing) continue;
    T3D_Sprite* sprite = render.Sprite_Get(item.A);
    if (sprite == nullptr || sprite->Vertices.size() < 4 || sprite->Indices.empty()) continue;
    for (const T3D_PassShader& shader : sprite->Shaders)
      if (shader.PassName == passName) (shader.Kind == 1 ? vertexShader : pixelShader) = shader.Shader;
    render.Constants_Merge(constantTemplate, sprite->Constants, 1);
    for (const T3D_SpriteTexture& texture : sprite->Textures) {
      if (texture.Stage < 0 || texture.Stage >= Render_Stages) continue;
      render.Stage_SetTexture(texture.Stage, texture.Slot);
      const int32_t address = texture.Clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
      device->SetSamplerState(texture.Stage, D3DSAMP_ADDRESSU, address);
      device->SetSamplerState(texture.Stage, D3DSAMP_ADDRESSV, address);
    }
    render.States_Apply(sprite->States);
    render.SetVertexFormat(MESH_SPRITE);
    render.Shaders_Set(vertexShader, pixelShader);
    render.Constants_Apply(constantTemplate);

    sprite->DrawnVertices.resize(sprite->Vertices.size());
    for (size_t i = 0; i < sprite->Vertices.size(); ++i) {
      T3D_VertexSprite v = sprite->Vertices[i];
      // With the item at 100 and a vertex at 10, the drawn X is 109.5, which lines texels up with
      // pixel centres.
      v.X = static_cast<float>(item.B) + v.X - 0.5f;
      v.Y = static_cast<float>(item.C) + v.Y - 0.5f;
      // D of 128 turns colour 0xFF336699 into 0x80336699; a negative D keeps each vertex's own
      // alpha.
      if (item.D >= 0) v.Color = (static_cast<uint32_t>(item.D) << 24) | (v.Color & 0xFFFFFF);
      sprite->DrawnVertices[i] = v;
    }
    D3D_GUARD(OP_DRAWINDEXEDPRIMITIVEUP,
              device->DrawIndexedPrimitiveUP(
                  D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(sprite->Vertices.size()),
                  static_cast<uint32_t>(sprite->Indices.size() / 3), sprite->Indices.data(), D3DFMT_INDEX16,
                  sprite->DrawnVertices.data(), sizeof(T3D_VertexSprite)));
  }
}
