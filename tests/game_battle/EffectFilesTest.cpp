// Effect definition files: which sections are parts, the blending carried over, the target look,
// and names kept inside the effects folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "campaign/MainAIOptions.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/EffectFiles.h"
#include "game/Battle/EffectPlay.h"
#include "game/Battle/EffectsManager.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Checks the way of an effect from its definition text to scheduled tasks. EffectFile_Read turns
// sections into parts and a target look, Effects_LoadDefinitions does so for a whole folder and
// links spells to definitions by name, and Effect_Play follows such a link to queue the parts. The
// links are indexes into the global EffectDefs kept in SpellEffects, so both must match when an
// effect is played; the play test fills them by hand.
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
  // Only [A] and [Animated] become parts. [NoFadeOut] lacks the hide time, [Hidden] is not
  // visible, and [Tested] has an animation but only alpha-test blending.
  ASSERT_EQ(def.Parts.size(), 2u);
  const TEffectPart& a = def.Parts[0];
  EXPECT_EQ(a.MeshFile, "Glow");
  EXPECT_EQ(a.Blending, ebAlphaBlend);
  // A zero scale or tint in the file stands for the default, 100 and white, not for an invisible
  // or black part.
  EXPECT_EQ(a.Scale, 100);
  EXPECT_EQ(a.TintColor, 0xFFFFFFu);
  EXPECT_EQ(a.Sides, 1);
  // An unknown blending keeps the previous section's; names lose their folders.
  const TEffectPart& b = def.Parts[1];
  // The value comes from [A], carried through the two sections between that set no blending. It
  // also makes this section a part, as it has no fade times.
  EXPECT_EQ(b.Blending, ebAlphaBlend);
  EXPECT_EQ(b.Animation, "Spin.anim");
  EXPECT_EQ(b.MeshFile, "Ring");
  // [Look] is no part, yet it still fills the definition's target look.
  EXPECT_TRUE(def.Target.Present);
  EXPECT_EQ(def.Target.TextureModification, "Burn");
  EXPECT_TRUE(def.Target.GlowBorder);
}

TEST(EffectFile, BaseNamesNeverLeaveTheFolder) {
  struct TCase {
    std::string Value;
    // Mesh and texture names drop their extension, while animation names keep it.
    bool KeepExtension;
    std::string Base;
  };
  const TCase cases[] = {
      {"..\\..\\x.D3D", false, "x"},
      {"a/b/c.anim", true, "c.anim"},
      {"..", false, ""},
      {"bad*name", false, ""},
      {std::string(500, 'a'), false, ""},
      {"Mesh .D3D", false, "Mesh"},
      // Blanks before the extension would leave a parent or this folder once stripped.
      {".. .x", false, ""},
      {". .x", false, ""},
      {"..  ", true, ""},
      {"x\\.. ", true, ""},
      {"   ", false, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(EffectFile_BaseName(c.Value, c.KeepExtension), c.Base) << c.Value;
  // Definition names are lower-cased and lose folder and extension, which is the form spells are
  // matched against.
  EXPECT_EQ(EffectFile_NameOf("Effects\\FireBall.aes"), "fireball");
  TEffectDef def;
  std::string error;
  const std::string file = "[Flash]\nVisible=Yes\nTransparencyShowTo=5\nTransparencyHideTo=9\nName=.. .x\n";
  ASSERT_TRUE(EffectFile_Read(file.data(), file.size(), "flash.aes", def, error)) << error;
  ASSERT_EQ(def.Parts.size(), 1u);
  // A refused mesh name empties only that field; the fade times still make the section a part.
  EXPECT_EQ(def.Parts[0].MeshFile, "");
}

TEST(EffectFile, TooManySectionsOrBytesAreRefusedNamingTheFile) {
  std::string text;
  // The <= makes one section more than the limit.
  for (int32_t i = 0; i <= EffectFile_MaxSections; ++i) text += "[S" + std::to_string(i) + "]\r\n";
  TEffectDef def;
  std::string error;
  EXPECT_FALSE(Read(text, def, error));
  EXPECT_NE(error.find("Effects\\Glow.aes"), std::string::npos);
  // A refused file leaves no half-read parts behind.
  EXPECT_TRUE(def.Parts.empty());
  // One byte over the limit; blanks alone are enough, since size counts and not content.
  const std::string big(EffectFile_MaxBytes + 1, ' ');
  EXPECT_FALSE(Read(big, def, error));
}

}  // namespace

namespace {

TEST(EffectFile, AFileStartingWithASectionReadsItAsAnObject) {
  // No line stands before the first section here, so its header at the very first byte must not be
  // skipped as preamble.
  const std::string text = "[A]\r\nVisible=Yes\r\nTransparencyShowTo=1\r\nTransparencyHideTo=2\r\n";
  TEffectDef def;
  std::string error;
  ASSERT_TRUE(Read(text, def, error));
  EXPECT_EQ(def.Parts.size(), 1u);
}

}  // namespace

namespace {

TEST(EffectDefinitions, FolderReadSpellsLinkedByNameAndABadFileNamed) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "tv_battle_effects";
  // Clears what an interrupted earlier run may have left, since any extra file would shift the
  // indexes checked below.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Effects");
  const std::string part = "[P]\r\nVisible=Yes\r\nTransparencyShowTo=10\r\nTransparencyHideTo=900\r\n";
  // The unnamed stream closes at the end of the statement, so the file is fully written before the
  // folder is read.
  std::ofstream(root / "Effects" / "Fire.aes") << part;
  // The same section twice: equal names are not merged, so this file gives two parts.
  std::ofstream(root / "Effects" / "Ice.aes") << part << part;
  std::string many;
  for (int32_t i = 0; i <= EffectFile_MaxSections; ++i) many += "[S]\r\n";
  std::ofstream(root / "Effects" / "Zap.aes") << many;

  auto rules = std::make_unique<TRulesTables>();
  rules->SpellCount = 3;
  rules->SpellTable[1].VideoEffect = "ice";
  rules->SpellTable[2].VideoEffect = "none";
  rules->SpellTable[3].VideoEffect = "fire";
  Engine_ClearErrorText();
  int32_t loaded = 0;
  // The callback runs once per part, so the count is 1 for Fire, 2 for Ice and 0 for Zap, 3 in
  // all.
  Effects_LoadDefinitions(
      NativeToEnginePath(root.string()) + "\\", *rules,
      [&](const std::string&, const std::string&, int32_t, TEffectPart& p) { p.MeshSlot = 100 + loaded++; });
  ASSERT_EQ(EffectDefs.size(), 3u);
  EXPECT_EQ(EffectDefs[0].Name, "fire");
  EXPECT_EQ(EffectDefs[1].Parts.size(), 2u);
  // The refused file keeps its place in the list with no parts.
  EXPECT_TRUE(EffectDefs[2].Parts.empty());
  EXPECT_EQ(loaded, 3);
  EXPECT_NE(Engine_ErrorText().find("Zap.aes"), std::string::npos);
  // Spells count from 1 and hold the definition's index: ice is 1, fire is 0, and "none" gives -1.
  EXPECT_EQ(SpellEffects[1], 1);
  EXPECT_EQ(SpellEffects[2], -1);
  EXPECT_EQ(SpellEffects[3], 0);
  Engine_ClearErrorText();
  EffectDefs.clear();
  std::filesystem::remove_all(root);
}

}  // namespace

namespace {

TEST(EffectPlay, CheckedSpellsScheduleEachPartsShowAndRelease) {
  auto rules = std::make_unique<TRulesTables>();
  TMainAIOptions ai;
  rules->SpellCount = 2;
  rules->SpellTable[1].Name = u"Fire";
  BattleModel().UnitRules.emplace(TUnitRules{*rules, ai});
  EffectDefs.assign(1, TEffectDef{});
  EffectDefs[0].Parts.resize(2);
  EffectDefs[0].Parts[1].Transparency.HideTo = 500;
  SpellEffects = {-1, 0, 7};  // spell 2 names a definition that is not there
  BattleEffects.Clear();
  // None of these may queue anything: 0 has no effect, -3, 3 and 1000000 lie outside the table,
  // and 2 points at definition 7 when only one exists.
  for (int32_t spell : {0, -3, 2, 3, 1000000}) Effect_Play(100, 0, spell);
  EXPECT_TRUE(BattleEffects.Tasks.empty());
  Effect_Play(100, 0, 1);
  ASSERT_EQ(BattleEffects.Entries.size(), 2u);
  // Parts are numbered from 1 after a UTF-8 numero sign. The literal is split because a hex escape
  // takes in every hex digit after it and would swallow the 2.
  EXPECT_EQ(BattleEffects.Entries[1].Name,
            "SFX_MESH[Fire][\xE2\x84\x96"
            "2]");
  const TEffectTask& last = BattleEffects.Tasks.back();
  EXPECT_EQ(last.Type, etRelease);
  // The second part's hide time counts from the play time: 100 + 500 = 600.
  EXPECT_EQ(last.Start, 600);
  BattleEffects.Clear();
  EffectDefs.clear();
  SpellEffects.clear();
  // Emptied while the local tables it was built from still exist.
  BattleModel().UnitRules.reset();
}

}  // namespace
