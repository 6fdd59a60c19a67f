// Effect definition files: which sections are parts, the blending carried over, the target look,
// and names kept inside the effects folder.
#include <gtest/gtest.h>

#include "game/Battle/EffectFiles.h"

namespace {

bool Read(const std::string& text, TEffectDef& def, std::string& error) {
  return EffectFile_Read(text.data(), text.size(), "Effects\\Glow.aes", def, error);
}

TEST(EffectFile, PartsNeedFadeTimingsOrABlendedAnimation) {
  const std::string text =
      "Note=lines before the first section are not read\r\n"
      "[A]\r\nVisible=Yes\r\nName=Glow.D3D\r\nTransparencyShowTo=100\r\nTransparencyHideTo=900\r\n"
      "Alpha=alpha-blend\r\nScale=0\r\nColorization_Color=0\r\nSides=two sided\r\n"
      "[NoFadeOut]\r\nVisible=Yes\r\nTransparencyShowTo=100\r\n"
      "[Hidden]\r\nVisible=No\r\nTransparencyShowTo=100\r\nTransparencyHideTo=900\r\n"
      "[Animated]\r\nVisible=Yes\r\nAnimation=Anims\\Spin.anim\r\nAlpha=whatever\r\nName=..\\..\\Ring\r\n"
      "[Tested]\r\nVisible=Yes\r\nAnimation=Spin.anim\r\nAlpha=alpha-test\r\n"
      "[Look]\r\nTags=Spell TARGET\r\nTextureModification=C:\\Windows\\Burn.tga\r\nGlowBorder=Yes\r\n";
  TEffectDef def;
  std::string error;
  ASSERT_TRUE(Read(text, def, error)) << error;
  ASSERT_EQ(def.Parts.size(), 2u);
  const TEffectPart& a = def.Parts[0];
  EXPECT_EQ(a.MeshFile, "Glow");
  EXPECT_EQ(a.Blending, ebAlphaBlend);
  EXPECT_EQ(a.Scale, 100);
  EXPECT_EQ(a.TintColor, 0xFFFFFFu);
  EXPECT_EQ(a.Sides, 1);
  // An unknown blending keeps the previous section's; names lose their folders.
  const TEffectPart& b = def.Parts[1];
  EXPECT_EQ(b.Blending, ebAlphaBlend);
  EXPECT_EQ(b.Animation, "Spin.anim");
  EXPECT_EQ(b.MeshFile, "Ring");
  EXPECT_TRUE(def.Target.Present);
  EXPECT_EQ(def.Target.TextureModification, "Burn");
  EXPECT_TRUE(def.Target.GlowBorder);
}

TEST(EffectFile, BaseNamesNeverLeaveTheFolder) {
  EXPECT_EQ(EffectFile_BaseName("..\\..\\x.D3D"), "x");
  EXPECT_EQ(EffectFile_BaseName("a/b/c.anim", true), "c.anim");
  EXPECT_EQ(EffectFile_BaseName(".."), "");
  EXPECT_EQ(EffectFile_BaseName("bad*name"), "");
  EXPECT_EQ(EffectFile_BaseName(std::string(500, 'a')), "");
  EXPECT_EQ(EffectFile_NameOf("Effects\\FireBall.aes"), "fireball");
}

TEST(EffectFile, TooManySectionsOrBytesAreRefusedNamingTheFile) {
  std::string text;
  for (int32_t i = 0; i <= EffectFile_MaxSections; ++i) text += "[S" + std::to_string(i) + "]\r\n";
  TEffectDef def;
  std::string error;
  EXPECT_FALSE(Read(text, def, error));
  EXPECT_NE(error.find("Effects\\Glow.aes"), std::string::npos);
  EXPECT_TRUE(def.Parts.empty());
  const std::string big(EffectFile_MaxBytes + 1, ' ');
  EXPECT_FALSE(Read(big, def, error));
}

}  // namespace

namespace {

TEST(EffectFile, AFileStartingWithASectionReadsItAsAnObject) {
  const std::string text = "[A]\r\nVisible=Yes\r\nTransparencyShowTo=1\r\nTransparencyHideTo=2\r\n";
  TEffectDef def;
  std::string error;
  ASSERT_TRUE(Read(text, def, error));
  EXPECT_EQ(def.Parts.size(), 1u);
}

}  // namespace
