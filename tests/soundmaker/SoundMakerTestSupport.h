#pragma once
// Reading what the sound maker put into the program folder's "Music" folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Tv6_Sound/OggDecoder.h"

namespace soundmaker_test {

namespace fs = std::filesystem;

inline fs::path MusicFolder() { return fs::path(TV_PROGRAM_DIR) / "Music"; }

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The samples of an Ogg file through the engine's decoder, scaled to [-1, 1]; empty when it does
// not decode.
inline std::vector<float> DecodeOgg(const fs::path& path, TOggInfo& info) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<uint8_t> pcm;
  std::string reason;
  if (bytes.empty() || !OGG_DecodeWhole(bytes.data(), bytes.size(), size_t(64) << 20, info, pcm, reason))
    return {};
  std::vector<float> samples(pcm.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)) / 32768.0f;
  return samples;
}

}  // namespace soundmaker_test
