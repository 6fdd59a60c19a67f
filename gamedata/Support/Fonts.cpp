/*
 * Loads the font files into renderer slots and deals the slot numbers out to two role tables.
 * Several roles hold the same slot, so a change made to that font shows in all of them.
 */
#include "gamedata/Support/Fonts.h"

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"

namespace {

// Colours a clone and not the original, whose slot other roles still use unchanged.
int32_t GreyCopy(T3D_Render& render, int32_t slot, bool withAlpha) {
  const int32_t copy = render.Font_Clone(slot);
  if (T3D_Font* font = render.Font_Get(copy)) {
    font->SetColor(140, 140, 140);
    if (withAlpha) font->SetAlpha(130);
  }
  return copy;
}

}  // namespace

void Load_Fonts(T3D_Render& render, const std::string& folder, TGameFonts& fonts) {
  for (int32_t i = 0; i < CandaraFontCount; ++i)
    fonts.Candara[static_cast<size_t>(i)] =
        render.Font_Load(folder + CandaraFontFiles[static_cast<size_t>(i)]);
  fonts.Numbers = render.Font_Load(folder + NumbersFontFile);
  const auto& c = fonts.Candara;
  // Slot numbers are copied by value here, so the loads above must come first.
  fonts.TextRoles = {c[font13], c[font15], fonts.Numbers, c[font11], c[font13], c[font15],
                     c[font17], c[font19], c[font21],     c[font23], c[font25]};
  const int32_t grey21 = GreyCopy(render, c[font21], true);
  const int32_t grey23 = GreyCopy(render, c[font23], true);
  const int32_t grey25 = GreyCopy(render, c[font25], false);
  fonts.ScreenRoles = {c[font13], c[font15], c[font19], c[font19], c[font21], grey21,
                       grey23,    c[font25], c[font25], c[font25], grey25,    c[font19]};
}
