/*
 * Checks how a texture or sprite name is turned into the path of a file on disk. Both tests create
 * empty files in a scratch folder, since only their names matter, and run a table of requested
 * names against them.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamedata/Support/TextureFiles.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace {

TEST(TextureFiles, FindVariant) {
  TProgramFolder folder("TextureVariant");
  folder.Write("Tex/rock_n.dds");
  folder.Write("Tex/rock.dds");
  folder.Write("Tex/sand.dds");
  folder.Write("Tex/wall.tga");
  struct TCase {
    const char* name;
    const char* suffix;
    const char* extension;
    const char* expected;
    bool found;
  };
  // The ending _d is taken off and the suffix put on: rock_d with _n gives rock_n. If that file is
  // missing, the name without any ending is tried. The extension may be given with or without its
  // dot.
  const TCase cases[] = {
      {"rock_d.dds", "_n", "dds", "rock_n.dds", true},
      {"rock_d.dds", "_s", "dds", "rock.dds", true},  // no _s variant: the plain texture
      {"sand_d.dds", "_n", ".dds", "sand.dds", true},
      {"sand_d.dds", "", "dds", "sand_d.dds", false},  // without a suffix the ending stays
      {"wall.dds", "", "tga", "wall.tga", true},
      {"grass_d.dds", "_n", "dds", "grass.dds", false},
      {"rock", "_n", "dds", "rock_n.dds", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.suffix);
    std::string result;
    EXPECT_EQ(Texture_FindVariant(folder.Engine("Tex\\") + c.name, c.suffix, c.extension, result), c.found);
    // The result is filled in even when nothing is found: grass_d.dds returns false but still
    // leaves the plain name grass.dds.
    EXPECT_EQ(result, folder.Engine("Tex\\") + c.expected);
  }
}

TEST(TextureFiles, SpriteImageFileChoice) {
  TProgramFolder folder("SpriteImage");
  folder.Write("Icons/Sword.DDS");
  folder.Write("Icons/Shield.DDS");
  folder.Write("Icons/Helm.TGA");
  folder.Write("Icons/Ring.tga");
  const std::string ui = folder.Engine("Interface\\");
  struct TCase {
    const char* name;
    const char* expected;  // under Icons\, or "" for the fall-back picture
  };
  const TCase cases[] = {
      {"Sword", "Sword.DDS"},        // no extension, only the .DDS on disk
      {"Shield.tga", "Shield.DDS"},  // a missing .tga is tried as .DDS
      {"Helm.dds", "Helm.TGA"},      // a missing .dds is tried as .TGA
      {"Helm", "Helm.TGA"},         {"Ring.tga", "Ring.tga"}, {"Axe", ""}, {"Axe.dds", ""},
  };
  for (const TCase& c : cases) {
    const std::string expected = *c.expected ? folder.Engine("Icons\\") + c.expected : ui + "Unknown.tga";
    EXPECT_EQ(Sprite_ImageFile(folder.Engine("Icons\\") + c.name, ui), expected) << c.name;
  }
  // Very short and empty names must also end at the fall-back picture.
  EXPECT_EQ(Sprite_ImageFile("a.b", ui), ui + "Unknown.tga");
  EXPECT_EQ(Sprite_ImageFile("", ui), ui + "Unknown.tga");
}

}  // namespace
