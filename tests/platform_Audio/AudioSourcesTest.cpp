// The game keeps every loaded sound and its duplicates as sources at once: several hundred of them,
// more than a sound device gives by default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Audio/Audio.h"

TEST(AudioSources, SeveralHundredLoadedSoundsEachKeepASource) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  Audio_SetLoopback(true);
  std::string error;
  ASSERT_TRUE(Audio_Open({2, 44100, 16}, error)) << error;
  const std::vector<int16_t> pcm(2205, 1000);
  std::vector<std::unique_ptr<TAudioBuffer>> buffers;
  for (int i = 0; i < 1200; ++i) {
    auto buffer = TAudioBuffer::Create({1, 22050, 16}, pcm.data(), pcm.size() * 2, i % 3 == 0);
    ASSERT_NE(buffer, nullptr) << "sound " << i;
    buffers.push_back(std::move(buffer));
  }
  for (int i = 0; i < 40; ++i) {
    auto buffer = TAudioBuffer::Create({2, 22050, 16}, pcm.data(), pcm.size() * 2, false);
    ASSERT_NE(buffer, nullptr) << "stereo sound " << i;
    buffers.push_back(std::move(buffer));
  }
  buffers.clear();
  Audio_Close();
  Audio_SetLoopback(false);
}
