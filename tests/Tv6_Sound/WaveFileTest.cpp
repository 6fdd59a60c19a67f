/*
 * Feeds Sound_ReadWAVHeader WAV images held in memory and checks the fields it reports, its walk
 * past other chunks and the reason it gives for a refusal. Canonical makes the starting image, and
 * Set16 and Set32 overwrite header fields in place. Each refusal starts from a fresh image with
 * one defect, so the reason can be tied to that defect.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_Sound/WaveFile.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

using namespace sound_fixtures;

namespace {

std::vector<uint8_t> Canonical() {
  return MakeWav(Tone(2, 22050, 0.01, 440, [](double) { return 0.5; }), 2, 22050);
}

// Both setters store the low byte first, as WAV does, and only change bytes that exist: the vector
// does not grow, so the field must lie inside it.
void Set16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}
void Set32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(WaveFile, ReadsTheCanonicalHeader) {
  auto file = Canonical();
  TWaveInfo info;
  std::string reason;
  ASSERT_TRUE(Sound_ReadWAVHeader(file.data(), file.size(), info, reason)) << reason;
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.rate, 22050);
  EXPECT_EQ(info.bits, 16);
  EXPECT_EQ(info.blockAlign, 4);
  EXPECT_EQ(info.dataOffset, 44u);
  EXPECT_EQ(info.dataSize, file.size() - 44);
}

// Extra chunks before the data are stepped over; a ragged data size keeps whole frames only.
TEST(WaveFile, SkipsChunksAndTrimsPartialFrames) {
  auto file = Canonical();
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
  // Offset 36 is where the 16-byte format chunk ends (12 + 8 + 16), so the list lands before the
  // data chunk. It takes 12 bytes although its size says 3, because the pad byte has to be stepped
  // over too.
  file.insert(file.begin() + 36, list.begin(), list.end());
  size_t dataSize = file.size() - 44 - list.size();
  // The claimed size ends inside the last 4-byte frame, so the reader must round down: for 880
  // bytes the field would say 877, and 876 would be kept.
  Set32(file, 36 + list.size() + 4, uint32_t(dataSize - 3));
  TWaveInfo info;
  std::string reason;
  ASSERT_TRUE(Sound_ReadWAVHeader(file.data(), file.size(), info, reason)) << reason;
  EXPECT_EQ(info.dataOffset, 44 + list.size());
  EXPECT_EQ(info.dataSize, dataSize - 4);
}

TEST(WaveFile, RefusesHostileHeaders) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "NOT A WAVE FILE"},
      {"cut inside the header", [](auto& f) { f.resize(30); }, "BAD WAVE FORMAT CHUNK"},
      {"cut before the data chunk", [](auto& f) { f.resize(40); }, "NO WAVE DATA"},
      {"not RIFF", [](auto& f) { f[0] = 'X'; }, "NOT A WAVE FILE"},
      {"not WAVE", [](auto& f) { f[8] = 'X'; }, "NOT A WAVE FILE"},
      {"no fmt first", [](auto& f) { f[12] = 'X'; }, "NOT A WAVE FILE"},
      {"compressed", [](auto& f) { Set16(f, 20, 2); }, "UNSUPPORTED WAVE FORMAT"},
      {"three channels", [](auto& f) { Set16(f, 22, 3); }, "UNSUPPORTED WAVE FORMAT"},
      {"no channels", [](auto& f) { Set16(f, 22, 0); }, "UNSUPPORTED WAVE FORMAT"},
      {"rate zero", [](auto& f) { Set32(f, 24, 0); }, "UNSUPPORTED WAVE FORMAT"},
      {"block lies", [](auto& f) { Set16(f, 32, 8); }, "UNSUPPORTED WAVE FORMAT"},
      {"24 bits", [](auto& f) { Set16(f, 34, 24); }, "UNSUPPORTED WAVE FORMAT"},
      {"format chunk larger than the file", [](auto& f) { Set32(f, 16, 0xFFFFFFF0u); },
       "BAD WAVE FORMAT CHUNK"},
      {"format chunk too small", [](auto& f) { Set32(f, 16, 8); }, "BAD WAVE FORMAT CHUNK"},
      {"data larger than the file", [](auto& f) { Set32(f, 40, uint32_t(f.size())); },
       "WAVE DATA BEYOND THE END OF THE FILE"},
      {"data size near 4 GB", [](auto& f) { Set32(f, 40, 0xFFFFFFFFu); },
       "WAVE DATA BEYOND THE END OF THE FILE"},
      {"no data", [](auto& f) { Set32(f, 40, 0); }, "NO WAVE DATA"},
      {"less than a frame", [](auto& f) { Set32(f, 40, 3); }, "NO WAVE DATA"},
      {"huge unknown chunk",
       [](auto& f) {
         f[36] = 'j';
         // With the data chunk renamed, the search has to step over this size. In 32 bits 36 + 8 +
         // 0xFFFFFFFF wraps to 43, back inside the file, where the search must not go on.
         Set32(f, 40, 0xFFFFFFFFu);
       },
       "NO WAVE DATA"},
  };
  for (const Case& c : cases) {
    auto file = Canonical();
    c.spoil(file);
    // An exact-size copy so a read past the end shows up under the sanitizers.
    std::vector<uint8_t> exact(file);
    TWaveInfo info;
    std::string reason;
    EXPECT_FALSE(Sound_ReadWAVHeader(exact.data(), exact.size(), info, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}
