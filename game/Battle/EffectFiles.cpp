/*
 * Turns the bytes of one effect definition into a TEffectDef, section by section. EffectFile_Read
 * checks the size, lets TIniFile parse the text, then sorts each section into a shown part, the
 * target's look, or nothing. The small readers above it map words to codes and replace unusable
 * values with defaults, so a bad value costs its field and not the file. The only state that
 * passes from one section to the next is the blending.
 */
#include "game/Battle/EffectFiles.h"

#include <algorithm>
#include <cctype>

#include "engine/Tv6_System/IniFile.h"

namespace {

// The cast to uint8_t matters: std::tolower is undefined for negative values, which bytes above
// 127 become where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Unknown or missing text keeps the previous blending. With "linear-add" in one section and no
// Alpha in the next, both get ebLinearAdd.
uint8_t BlendingOf(const std::string& text, uint8_t previous) {
  const std::string t = Lower(text);
  if (t == "none") return ebNone;
  if (t == "alpha-test") return ebAlphaTest;
  if (t == "alpha-blend") return ebAlphaBlend;
  if (t == "linear-add") return ebLinearAdd;
  return previous;
}

// Anything but the two known words, a missing key included, gives 0.
uint8_t SidesOf(const std::string& text) {
  const std::string t = Lower(text);
  if (t == "two sided") return 1;
  if (t == "concave") return 2;
  return 0;
}

// The prefix selects the group of keys: "Texture" reads TextureShowFrom, TextureShowTo,
// TextureHideFrom and TextureHideTo. Missing keys give 0, and the times are not checked for order
// or sign.
TEffectTimes ReadTimes(TIniFile& ini, const char* prefix) {
  const std::string p = prefix;
  return {ini.ReadInteger(p + "ShowFrom", -1, 0), ini.ReadInteger(p + "ShowTo", -1, 0),
          ini.ReadInteger(p + "HideFrom", -1, 0), ini.ReadInteger(p + "HideTo", -1, 0)};
}

// A finite coordinate within the arena; anything else is the origin.
float Coordinate(TIniFile& ini, const char* key) {
  // The bounds are exclusive and nothing is clamped: 999.5 is kept, while 1000 becomes 0. NaN and
  // the infinities fail the test as well.
  const float v = ini.ReadFloat(key, -1, 0.0f);
  return v == v && v > -1000.0f && v < 1000.0f ? v : 0.0f;
}

}  // namespace

// Cuts at the last separator first, then at the last dot, so a dot in a folder name is never taken
// for an extension. "Fx\Fire.Ball.dds" gives "Fire.Ball", or "Fire.Ball.dds" with keepExtension.
// An overlong name gives an empty result, not a shortened one.
std::string EffectFile_BaseName(const std::string& value, bool keepExtension) {
  const size_t slash = value.find_last_of("\\/:");
  std::string base = slash == std::string::npos ? value : value.substr(slash + 1);
  if (!keepExtension) {
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
  }
  // Blanks go first: "Name=.. .x" must not leave ".." after the check.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // What is left names a file of the effects folder, or nothing.
  if (base.size() > EffectFile_MaxName || base == "." || base == "..") return {};
  // Without the cast, bytes above 127 could be negative and would count as control characters,
  // refusing names with non-ASCII letters.
  for (char c : base)
    if (uint8_t(c) < 32 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return {};
  return base;
}

std::string EffectFile_NameOf(const std::string& path) { return Lower(EffectFile_BaseName(path)); }

// Parts and Target are reset before the first check, so a refused file leaves nothing of an
// earlier read. Name and Sound are not touched; the caller sets them. On success error is left as
// it was.
bool EffectFile_Read(const void* data, size_t size, const std::string& fileName, TEffectDef& def,
                     std::string& error) {
  def.Parts.clear();
  def.Target = {};
  // Checked before parsing, so an oversized file costs no parsing work. Exactly
  // EffectFile_MaxBytes still passes.
  if (size > EffectFile_MaxBytes) {
    error = fileName + ": the effect file is larger than " + std::to_string(EffectFile_MaxBytes) + " bytes";
    return false;
  }
  TIniFile ini;
  if (!ini.LoadFromBuffer(data, size, fileName)) {
    error = fileName + ": the effect file cannot be read";
    return false;
  }
  const int32_t sections = ini.SectionCount();
  // The count includes the nameless section in front of the first header, where there is one.
  if (sections > EffectFile_MaxSections) {
    error = fileName + ": the effect file has " + std::to_string(sections) + " sections, more than " +
            std::to_string(EffectFile_MaxSections);
    return false;
  }
  // Lives outside the loop because a section without its own Alpha inherits the value of the
  // section before it.
  uint8_t blending = ebNone;
  // The lines before the first header are no object; a file that starts with a header has none.
  const int32_t first = sections > 0 && ini.SectionName(0).empty() ? 1 : 0;
  for (int32_t i = first; i < sections; ++i) {
    if (!ini.SelectSectionIndex(i)) continue;
    const TEffectTimes fade = ReadTimes(ini, "Transparency");
    const std::string animation = EffectFile_BaseName(ini.ReadString("Animation"), true);
    // Must run before the section is sorted: hidden and target sections also pass their blending
    // on to the next one.
    blending = BlendingOf(ini.ReadString("Alpha"), blending);
    const bool visible = ini.ReadBool("Visible", -1, false);
    // A visible section is a part if both fade end times are positive, or if it has an animation
    // and a blending that mixes with the background. ShowTo 200 and HideTo 900 qualify under any
    // blending; an animation alone with ebNone does not.
    const bool part =
        visible && ((fade.ShowTo > 0 && fade.HideTo > 0) ||
                    (!animation.empty() && (blending == ebAlphaBlend || blending == ebLinearAdd)));
    if (!part) {
      // Only sections that failed the part test get here. "target" may stand anywhere in Tags, in
      // any case; if several sections match, the values of the last one remain.
      if (Lower(ini.ReadString("Tags")).find("target") == std::string::npos) continue;
      TEffectTarget& target = def.Target;
      target.Present = true;
      target.TextureTimes = ReadTimes(ini, "Texture");
      target.BorderHardPercent = ini.ReadInteger("BorderHardPercent", -1, 0);
      target.GlowBorder = ini.ReadBool("GlowBorder", -1, false);
      target.GlowBorderStrength = ini.ReadInteger("GlowBorderStrength", -1, 0);
      target.TextureModification = EffectFile_BaseName(ini.ReadString("TextureModification"));
      continue;
    }
    TEffectPart p;
    p.MeshFile = EffectFile_BaseName(ini.ReadString("Name"));
    // Names a mesh within the file and not a path, so it is only cut to length.
    p.MeshName = ini.ReadString("MeshName").substr(0, EffectFile_MaxName);
    p.Animation = animation;
    p.AnimationDelay = std::max(0, ini.ReadInteger("AnimationDelay", -1, 0));
    p.Transparency = fade;
    p.Blending = blending;
    p.Texture = EffectFile_BaseName(ini.ReadString("Texture"));
    p.TextureModification = EffectFile_BaseName(ini.ReadString("TextureModification"));
    p.TextureTimes = ReadTimes(ini, "Texture");
    p.BorderHardPercent = ini.ReadInteger("BorderHardPercent", -1, 0);
    p.GlowBorder = ini.ReadBool("GlowBorder", -1, false);
    p.GlowBorderStrength = ini.ReadInteger("GlowBorderStrength", -1, 0);
    p.LightSource = ini.ReadBool("LightSource", -1, false);
    p.LightDropShadow = ini.ReadBool("LightDropShadow", -1, false);
    p.LightSourcePercent = ini.ReadInteger("LightSourcePercent", -1, 0);
    p.LightSourceColor = ini.ReadInteger("LightSourceColor", -1, 0);
    p.LightSourceStrength = ini.ReadInteger("LightSourceStrength", -1, 0);
    p.GridCol = ini.ReadInteger("TextureAnimationGridCol", -1, 0);
    p.GridRow = ini.ReadInteger("TextureAnimationGridRow", -1, 0);
    p.GridFrequency = ini.ReadInteger("TextureAnimationFrequency", -1, 0);
    p.RotateG = ini.ReadInteger("RotateG", -1, 0);
    p.RotateV = ini.ReadInteger("RotateV", -1, 0);
    p.X = Coordinate(ini, "X");
    p.Y = Coordinate(ini, "Y");
    p.Z = Coordinate(ini, "Z");
    const int32_t scale = ini.ReadInteger("Scale", -1, 0);
    // Missing, zero and negative scales mean 100; larger ones are capped, so 250000 becomes
    // 100000.
    p.Scale = scale > 0 ? std::min(scale, 100000) : 100;
    p.Ambient = ini.ReadInteger("Ambient", -1, 0);
    p.Gamma = ini.ReadInteger("Gamma", -1, 0);
    p.Specular = ini.ReadInteger("Specular", -1, 0);
    p.Normal = ini.ReadInteger("Normal", -1, 0);
    p.Occlusion = ini.ReadInteger("Occlusion", -1, 0);
    p.Shadow = ini.ReadBool("Shadow", -1, false);
    p.Sides = SidesOf(ini.ReadString("Sides"));
    const int32_t tint = ini.ReadInteger("Colorization_Color", -1, 0);
    // Zero, also the result of a missing key, means white. Other values keep their low 24 bits:
    // 0x1FF8000 becomes 0xFF8000.
    p.TintColor = tint == 0 ? 0xFFFFFFu : uint32_t(tint) & 0xFFFFFFu;
    p.TintStrength = ini.ReadInteger("Colorization_Strength", -1, 0);
    def.Parts.push_back(std::move(p));
  }
  // A file that yields neither parts nor a target still counts as read.
  return true;
}
