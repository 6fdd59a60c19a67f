// Input: a font description file, a zero byte, then the glyph strip: width and height bytes
// followed by its 32-bit pixels (cut short or padded with zeros). The font is built from them and
// texts in its charset are laid out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  TIniFile ini;
  ini.LoadFromBuffer(data, split);
  ini.SelectSection("Font");
  const std::u16string charset = ini.ReadWideString("Charset", -1);
  const uint8_t* rest = data + std::min(split + 1, size);
  const size_t restSize = size - std::min(split + 1, size);
  const int32_t width = restSize > 0 ? 1 + rest[0] % 96 : 1;
  const int32_t height = restSize > 1 ? 1 + rest[1] % 48 : 1;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 2; i < restSize && i - 2 < pixels.size(); ++i) pixels[i - 2] = rest[i];

  T3D_Font font(nullptr);
  std::vector<uint8_t> packed;
  int32_t tw = 0, th = 0;
  font.BuildFromStrip(charset, pixels.data(), width, height, packed, tw, th);
  T3D_Sprite sprite(0, 0);
  font.BuildSprite(sprite, charset + u" x", true, 0, -1000);
  font.BuildSprite(sprite, charset, false, 0x80FFFFFF, 3);
  int32_t w = 0, h = 0;
  font.TextWidth(charset, w, true, -1, h);
  return 0;
}
