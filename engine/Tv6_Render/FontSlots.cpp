// The renderer's font table, font loading and text building into sprite slots.
#include <cstring>
#include <mutex>

#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/PixelBuffer.h"
#include "platform/System/CodePage.h"

namespace {

// The strip is named relative to the description file's folder; a mod's file must not reach
// outside it with an absolute name or "..".
bool SafeRelativeName(const std::string& name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // The bound is "<=" so that the last part is tested too; start then becomes size + 1 and ends
  // the loop. In "a\..\b" the parts are "a", ".." and "b", and the second one refuses the name,
  // while "..b" passes because only a part of exactly two dots counts.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Returns the existing slot when a font with the same name and folder is in the table. Otherwise
// it adds one and loads it after the lock is released, so the file is not read under SlotLock.
// Load reports failure only through the error text, so a font without glyphs still gets a slot.
int32_t T3D_Render::Font_Load(const std::string& FileName) {
  std::string name, folder;
  Resource_SplitPath(FileName, name, folder);
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    for (size_t i = 0; i < Fonts.size(); ++i)
      if (Fonts[i] != nullptr && Fonts[i]->Name == name && Fonts[i]->Folder == folder)
        return static_cast<int32_t>(i);
  }
  auto* font = new T3D_Font(this);
  int32_t slot;
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    Fonts.push_back(font);
    slot = static_cast<int32_t>(Fonts.size()) - 1;
  }
  font->Slot = slot;
  font->Load(FileName);
  font->State = RESOURCE_MADE;
  return slot;
}

// The clone takes over the texture's slot number, not a copy of the texture, so both fonts draw
// from one texture. Widths and glyphs are copied and can differ afterwards. An unknown slot gives
// -1.
int32_t T3D_Render::Font_Clone(int32_t Slot) {
  const T3D_Font* source = Font_Get(Slot);
  if (source == nullptr) return -1;
  auto* font = new T3D_Font(this);
  font->Texture = source->Texture;
  font->Color = source->Color;
  font->Spacing = source->Spacing;
  font->GlyphHeight = source->GlyphHeight;
  font->Widths = source->Widths;
  font->Glyphs = source->Glyphs;
  font->State = RESOURCE_MADE;
  // Held over both the push and the size read, so that another thread's push cannot come between
  // them and give this font the wrong number.
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  Fonts.push_back(font);
  font->Slot = static_cast<int32_t>(Fonts.size()) - 1;
  return font->Slot;
}

// Gives null for a slot outside the table. The lock covers only the lookup; the pointer stays
// usable afterwards because fonts live until Render_FreeFonts.
T3D_Font* T3D_Render::Font_Get(int32_t Slot) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  if (Slot < 0 || static_cast<size_t>(Slot) >= Fonts.size()) return nullptr;
  return Fonts[static_cast<size_t>(Slot)];
}

void Render_FreeFonts(T3D_Render& render) {
  std::lock_guard<std::recursive_mutex> lock(render.SlotLock);
  for (T3D_Font*& font : render.Fonts) {
    delete font;
    font = nullptr;
  }
  render.Fonts.clear();
}

void T3D_Font::Load(const std::string& path) {
  TIniFile ini;
  ini.Load(path);
  ini.SelectSection("Font");
  const std::string textureName = ini.ReadString("Texture", -1);
  const std::u16string charset = ini.ReadWideString("Charset", -1);
  // The cut keeps the separator, so "fonts\a.ini" gives "fonts\" and the texture name can be
  // appended directly. A path without a separator gives an empty folder.
  const size_t cut = path.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);

  // Entries 0 to 32 exist before anything can fail, so the average width at 32 can be read even
  // from a font whose loading stopped early.
  Widths.assign(33, 0);
  Glyphs.assign(33, {});
  Spacing = 1;
  Color = 0xFFFFFFFF;
  if (!SafeRelativeName(textureName)) {
    Engine_AppendError("T3D_Font.Load", path, "INVALID TEXTURE NAME");
    SetFile(path);
    return;
  }
  int32_t format = 0;
  TPixelBuffer* strip = nullptr;
  std::vector<uint8_t> packed;
  int32_t g = 0, h = 0;
  const bool read = Load_TGA(folder + textureName, format, strip) && strip != nullptr;
  // Load_TGA widens 24-bit and palette images to 32 bits with alpha 255, so they pass this test as
  // well; 8-bit and 16-bit strips are refused.
  if (read && strip->bitsPerPixel == 32) {
    if (BuildFromStrip(charset, strip->data, strip->width, strip->height, packed, g, h) && Owner != nullptr) {
      Texture = Owner->Texture_Create(2, g, h, 1, 21, 75);
      if (T3D_Texture* texture = Owner->Texture_Get(Texture)) {
        TPixelBuffer* level = Buffer_Create(g, h, 32);
        if (level != nullptr) {
          std::memcpy(level->data, packed.data(), packed.size());
          texture->KeepData = 1;
          // The old levels go first, so that the packed picture becomes the texture's only level.
          // That buffer is not freed here, since it stays in the texture's list.
          texture->FreeLevels();
          texture->Levels.push_back(level);
          texture->ImageWidth = g;
          texture->ImageHeight = h;
          texture->Update(false);
        }
      }
    } else {
      Engine_AppendError("T3D_Font.Load", path, "NO GLYPHS");
    }
  } else if (read) {
    Engine_AppendError("T3D_Font.Load", path, "GLYPH STRIP WITHOUT ALPHA");
  }
  SetFile(path);
  Buffer_Free(strip);
}

// Does nothing without an owner or a sprite in the slot. The true asks for quads for spaces too,
// unlike BuildTextW.
void T3D_Font::BuildText(const std::string& text, int32_t spriteSlot, uint32_t color, int32_t spacing) {
  T3D_Sprite* sprite = Owner != nullptr ? Owner->Sprite_Get(spriteSlot) : nullptr;
  if (sprite != nullptr) BuildSprite(*sprite, Narrow_ToWide(text), true, color, spacing);
}

void T3D_Font::BuildTextW(const std::u16string& text, int32_t spriteSlot, uint32_t color, int32_t spacing) {
  T3D_Sprite* sprite = Owner != nullptr ? Owner->Sprite_Get(spriteSlot) : nullptr;
  if (sprite != nullptr) BuildSprite(*sprite, text, false, color, spacing);
}
