/*
 * Calls the read, seek, tell and close callbacks of an in-memory source directly, then checks
 * info, whole decoding and seeking on Ogg images that the fixtures encode on the spot. Tone sets a
 * known length, format and loudness, so results are compared with the arithmetic behind the input
 * and no sound files are needed. The last test feeds cut and altered images and limits what may
 * come out of them.
 */
#include <gtest/gtest.h>

#include "engine/Tv6_Sound/OggDecoder.h"
#include "engine/Tv6_Sound/Sound.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

using namespace sound_fixtures;

TEST(OggMemoryCallbacks, ReadTakesWholeItemsOnly) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  TOggMemorySource m{10, 0, bytes};
  uint8_t out[16] = {};
  // As with fread the result counts items, not bytes: 2 items of 4 move the position by 8.
  EXPECT_EQ(OGG_MemoryRead(out, 4, 2, &m), 2u);
  EXPECT_EQ(m.position, 8);
  EXPECT_EQ(OGG_MemoryRead(out, 4, 2, &m), 0u);  // two bytes left: not one item of four
  EXPECT_EQ(m.position, 8);
  EXPECT_EQ(OGG_MemoryRead(out, 1, 5, &m), 2u);  // cut to what is left
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(m.position, 10);
  EXPECT_EQ(OGG_MemoryRead(out, 0, 5, &m), 0u);
  EXPECT_EQ(OGG_MemoryTell(&m), 10);
  EXPECT_EQ(OGG_MemoryClose(&m), 0);
  EXPECT_EQ(m.position, 0);
  // A count so large that size x count wraps must not slip past the check.
  EXPECT_EQ(OGG_MemoryRead(out, 2, SIZE_MAX / 2 + 2, &m), 5u);
}

TEST(OggMemoryCallbacks, SeekStaysInsideTheImage) {
  struct Case {
    int64_t from;
    int64_t offset;
    int origin;
    int result;
    int64_t position;
  };
  // Position 100, just past the last byte, is valid and 101 is not. A refused seek leaves the
  // position at 5, and adding INT64_MAX to it unchecked would overflow.
  const Case cases[] = {
      {5, 3, SEEK_SET, 0, 3},    {5, 2, SEEK_CUR, 0, 7},          {5, 0, SEEK_END, 0, 100},
      {5, -100, SEEK_END, 0, 0}, {5, 101, SEEK_SET, -1, 5},       {5, -6, SEEK_CUR, -1, 5},
      {5, 1, SEEK_END, -1, 5},   {5, INT64_MAX, SEEK_CUR, -1, 5}, {5, INT64_MIN, SEEK_END, -1, 5},
      {5, 0, 7, -1, 5},
  };
  std::vector<uint8_t> bytes(100);
  for (const Case& c : cases) {
    TOggMemorySource m{100, c.from, bytes.data()};
    EXPECT_EQ(OGG_MemorySeek(&m, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    EXPECT_EQ(m.position, c.position) << c.offset << " " << c.origin;
  }
}

TEST(OggDecoder, InfoOfAThreeSecondStereoFile) {
  auto ogg = MakeOgg(Tone(2, 44100, 3.0, 440, [](double) { return 0.3; }), 2, 44100, 0.0f);
  int32_t size = 0, channels = 0, rate = 0, bits = 0, length = 0;
  ASSERT_TRUE(OGG_GetInfoFromMemory(ogg.data(), ogg.size(), &size, &channels, &rate, &bits, &length));
  // 3 s x 44100 frames x 2 channels x 2 bytes = 529200.
  EXPECT_EQ(size, 3 * 44100 * 4);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(length, 3000);
  EXPECT_TRUE(OGG_GetInfoFromMemory(ogg.data(), ogg.size(), nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(OggDecoder, DecodesWholeAndSeeks) {
  auto pcm = Tone(1, 22050, 1.0, 440, [](double t) { return t; });  // loudness tells the position
  auto ogg = MakeOgg(pcm, 1, 22050);
  TOggInfo info;
  std::vector<uint8_t> out;
  std::string reason;
  ASSERT_TRUE(OGG_DecodeWhole(ogg.data(), ogg.size(), 1 << 20, info, out, reason)) << reason;
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samples, 22050);
  EXPECT_EQ(out.size(), 22050u * 2);

  TOggDecoder decoder;
  ASSERT_TRUE(decoder.Open(ogg.data(), ogg.size()));
  // Sample 16537 is 0.75 s in, and the chunk below covers 2205 samples, 0.1 s.
  ASSERT_TRUE(decoder.SeekSample(22050 * 3 / 4));
  std::vector<uint8_t> chunk(2205 * 2);
  size_t got = 0;
  // Read may hand over fewer bytes than asked. A result of 0 or below ends the test, so the loop
  // cannot spin at the end of the stream.
  while (got < chunk.size()) {
    long n = decoder.Read(chunk.data() + got, chunk.size() - got);
    ASSERT_GT(n, 0);
    got += size_t(n);
  }
  double peak = 0;
  for (size_t i = 0; i < chunk.size(); i += 2) {
    int16_t v = int16_t(chunk[i] | (chunk[i + 1] << 8));
    peak = std::max(peak, std::abs(v) / 32768.0);
  }
  EXPECT_NEAR(peak, 0.8, 0.08);  // the amplitude between 0.75 and 0.85 s
  EXPECT_FALSE(decoder.SeekSample(-1));
}

// Broken images are refused or decode partly; none reads outside its bytes.
TEST(OggDecoder, RefusesOrSurvivesBrokenImages) {
  auto ogg = MakeOgg(Tone(2, 22050, 0.5, 440, [](double) { return 0.5; }), 2, 22050);
  std::vector<std::vector<uint8_t>> refused = {
      {},
      {'O', 'g', 'g', 'S'},
      std::vector<uint8_t>(ogg.begin(), ogg.begin() + 30),
      std::vector<uint8_t>(4096, 0xAB),
  };
  for (auto& image : refused) {
    TOggInfo info;
    std::vector<uint8_t> out;
    std::string reason;
    EXPECT_FALSE(OGG_DecodeWhole(image.data(), image.size(), 1 << 20, info, out, reason)) << image.size();
    EXPECT_EQ(reason, "OGG DECODING ERROR");
  }
  // Cut after the headers, and with a damaged middle: whatever decodes, within the claimed length.
  std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(ogg.begin(), ogg.begin() + ogg.size() / 2), ogg};
  // XOR with a nonzero value changes each byte, so the checksums of the pages hit no longer match.
  for (size_t i = ogg.size() / 3; i < ogg.size() / 3 + 200; ++i) damaged[1][i] ^= 0x5A;
  for (auto& image : damaged) {
    TOggInfo info;
    std::vector<uint8_t> out;
    std::string reason;
    if (OGG_DecodeWhole(image.data(), image.size(), 1 << 20, info, out, reason)) {
      EXPECT_LE(out.size(), size_t(info.samples) * info.channels * 2);
    }
  }
  // The claimed length is checked against the limit before anything is decoded.
  TOggInfo info;
  std::vector<uint8_t> out;
  std::string reason;
  // Half a second is 11025 stereo frames, 44100 bytes, far above 1000.
  EXPECT_FALSE(OGG_DecodeWhole(ogg.data(), ogg.size(), 1000, info, out, reason));
  EXPECT_EQ(reason, "SOUND TOO LONG");
}
