// Coats of arms by the scenario's index: the sprite of each size, nothing for an index outside the
// coat list, and one error line per bad index however often it is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Widgets/Coats.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Coats, EachSizeHasItsSpriteAndABadIndexIsReportedOnce) {
  Coat_ForgetReports();
  const std::vector<TCoatSprites> coats = {{10, 11, 12, 13}, {20, 21, 22, 23}};
  struct TCase {
    int32_t Coat;
    TCoatSize Size;
    int32_t Sprite;
  };
  const TCase cases[] = {{0, TCoatSize::Large, 13}, {1, TCoatSize::Large, 23},  {1, TCoatSize::Medium, 21},
                         {1, TCoatSize::Small, 22}, {2, TCoatSize::Medium, -1}, {-1, TCoatSize::Small, -1},
                         {77, TCoatSize::Large, -1}};
  testing::internal::CaptureStderr();
  for (int32_t round = 0; round < 2; ++round)
    for (const TCase& c : cases) EXPECT_EQ(Coat_Sprite(coats, c.Coat, c.Size, "army", 3), c.Sprite) << c.Coat;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "\n"), 3u) << err;
  EXPECT_EQ(Count(err, "Coat of arms 77 of army 3 is not in the coat list (2 coats)"), 1u) << err;
  EXPECT_EQ(Count(err, "Coat of arms -1 "), 1u) << err;
  // A new game reports again.
  Coat_ForgetReports();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Coat_Sprite({}, 1, TCoatSize::Small, "building", 2), -1);
  EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "Coat of arms 1 of building 2"), 1u);
}

}  // namespace
