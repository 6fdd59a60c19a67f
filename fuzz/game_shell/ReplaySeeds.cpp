// Writes the seed recordings of fuzz_replayfile into a folder (the repository holds no binary
// seeds): a whole recording of three blocks, the same cut in its last block, one whose key count
// reaches far past its bytes, and one with a negative pointer count.
//   replay_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Shell/ReplayFile.h"

namespace {

std::string PutInt(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return std::string{char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

bool WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<TReplayKeySnapshot> keys(2);
  keys[0].Time = 1000;
  keys[1].Time = 1450;
  keys[1].Keys[0x20 * 3] = 1;  // space held
  const std::vector<TReplayPointerRecord> pointer = {
      {1000, 10, 20, 0}, {1200, 30, 40, 120}, {1225, 30, 40, 0}};
  std::string whole = ReplayFile_EncodeHeader(800, 600);
  whole += ReplayFile_EncodeBlock(keys.data(), keys.size(), pointer.data(), pointer.size());
  whole += ReplayFile_EncodeBlock(nullptr, 0, nullptr, 0);
  whole += ReplayFile_EncodeBlock(keys.data(), 1, pointer.data(), 1);
  const std::string header = ReplayFile_EncodeHeader(640, 480);
  const bool ok =
      WriteSeed(folder, "whole.replay", whole) &&
      WriteSeed(folder, "cut.replay", whole.substr(0, whole.size() - 10)) &&
      WriteSeed(folder, "huge_count.replay", header + PutInt(0x7FFFFFFF) + std::string(40, '\0')) &&
      WriteSeed(folder, "negative_count.replay", header + PutInt(0) + PutInt(-3));
  return ok ? 0 : 1;
}
