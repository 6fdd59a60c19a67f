// Names hash on every byte, so names alike but in a few bytes cannot be made to share a slot of
// the INI index, the key slots or the rules sections, whose probes would then turn quadratic.
#include <gtest/gtest.h>

#include <string>

#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/NameHash.h"

namespace {

TEST(NameHash, EveryByteOfANameCounts) {
  for (size_t length : {1u, 3u, 4u, 7u, 8u, 16u, 17u, 24u, 25u, 33u, 40u, 64u, 100u}) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
    const uint64_t hash = Name_Hash(name);
    for (size_t i = 0; i < length; ++i) {
      SCOPED_TRACE(testing::Message() << length << " bytes, byte " << i);
      std::string other = name;
      other[i] = '#';
      EXPECT_NE(hash, Name_Hash(other));
    }
  }
  EXPECT_NE(Name_Hash("ab"), Name_Hash(std::string("ab\0", 3)));
  EXPECT_EQ(Name_Hash("Section_00000001_middle_00000007_the_end"),
            Name_Hash(std::string("Section_00000001_middle_00000007_the_end")));
}

TEST(NameHash, AlikeNamesFindTheirOwnSectionsAndKeys) {
  // Names alike but in their middle bytes: each finds its own section and key, the first of
  // duplicates still wins, and names compare case by case.
  auto alike = [](const char* prefix, int i) {
    char name[41];
    std::snprintf(name, sizeof name, "%.8s%08d_middle_%08d_the_end", prefix, i, i * 7);
    return std::string(name);
  };
  std::string text = "[" + alike("Section_", 5) + "]\r\nfirst=1\r\n";
  for (int s = 0; s < 500; ++s) {
    text += "[" + alike("Section_", s) + "]\r\n";
    for (int k = 0; k < (s == 7 ? 2000 : 2); ++k)
      text += alike("KeyName_", k) + " = " + std::to_string(s * k) + "\r\n";
  }
  TIniFile ini;
  ini.LoadFromBuffer(text.data(), text.size());
  ASSERT_TRUE(ini.SelectSection(alike("Section_", 5)));
  EXPECT_EQ("1", ini.ReadString("first"));
  for (int s : {0, 6, 499}) {
    ASSERT_TRUE(ini.SelectSection(alike("Section_", s)));
    EXPECT_EQ(std::to_string(s), ini.ReadString(alike("KeyName_", 1)));
  }
  EXPECT_FALSE(ini.SelectSection(alike("section_", 6)));
  ASSERT_TRUE(ini.SelectSection(alike("Section_", 7)));
  for (int k = 0; k < 2000; ++k) ASSERT_EQ(std::to_string(7 * k), ini.ReadString(alike("KeyName_", k))) << k;
  EXPECT_EQ("", ini.ReadString(alike("Keyname_", 3)));
}

}  // namespace
