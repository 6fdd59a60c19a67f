// The tutorials book: every page the tutorials file lists has its title in both languages and a
// picture per language in the program folder that fits the book, and the book's background is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Tv6_Render/ImageReaders.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/PixelBuffer.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

const char kPictures[] = "Interface/Windows/Tutorials/";
// The book picture's width; its exit button sits 51 px inside the right edge.
constexpr uint32_t kBookWidth = 1494;

// Width and height of a picture read through the game's DDS reader; false when it does not read.
bool DdsSize(const fs::path& path, uint32_t& width, uint32_t& height) {
  std::vector<TPixelBuffer*> levels;
  int32_t format = 0, w = 0, h = 0;
  const bool read = Load_DDS(NativeToEnginePath(path.string()), format, levels, w, h);
  Image_FreeLevels(levels);
  width = uint32_t(std::max(w, 0));
  height = uint32_t(std::max(h, 0));
  return read;
}

TEST(TutorialPages, EveryListedPageHasItsTitlesAndPicturesThatFitTheBook) {
  TIniFile ini;
  ASSERT_TRUE(ini.Load(EnginePath("Config/Tutorials.Ini")));
  ASSERT_TRUE(ini.SelectSection("Hints"));
  const int32_t count = ini.ReadInteger("TutorialsCount", -1, 0);
  ASSERT_GT(count, 0);
  std::map<int32_t, int32_t> lastPageOfId;
  for (int32_t n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n), image = ini.ReadString("Image" + number);
    const std::string window = ini.ReadString("Window" + number);
    ASSERT_FALSE(image.empty()) << "page " << n;
    EXPECT_FALSE(ini.ReadWideString("Line" + number + "_Eng").empty()) << "page " << n;
    EXPECT_FALSE(ini.ReadWideString("Line" + number + "_Rus").empty()) << "page " << n;
    EXPECT_GE(window.size(), 8u) << "page " << n;
    EXPECT_EQ(window.substr(window.size() - std::min<size_t>(window.size(), 7)), "_Window") << "page " << n;
    // Story events name a page by its id: the pages of one id follow each other.
    const int32_t id = ini.ReadInteger("UID" + number, -1, -1);
    EXPECT_GE(id, 1) << "page " << n;
    if (lastPageOfId.count(id)) {
      EXPECT_EQ(lastPageOfId[id], n - 1) << "page " << n << " id " << id;
    }
    lastPageOfId[id] = n;
    for (const char* language : {"_Eng", "_Rus"}) {
      uint32_t width = 0, height = 0;
      ASSERT_TRUE(DdsSize(ProgramFolder() / (kPictures + image + language + ".DDS"), width, height))
          << image << language;
      // The book shows a page at (312, 62), left of its exit button 51 px inside the book's right
      // edge and above its close button at y 878.
      EXPECT_LE(312 + width, kBookWidth - 51) << image << language;
      EXPECT_LE(62 + height, 878u) << image << language;
      EXPECT_GT(width * height, 0u) << image << language;
    }
  }
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(DdsSize(ProgramFolder() / (std::string(kPictures) + "Window_Tutor.DDS"), width, height));
  // The book fits the 1500-pixel reference screen.
  EXPECT_EQ(width, kBookWidth);
  EXPECT_LE(width, 1500u);
  EXPECT_GE(height, 918u);
}

}  // namespace
}  // namespace sampleworld
