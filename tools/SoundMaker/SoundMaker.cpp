// SoundMaker: writes every sound and piece of music of the game into the program folder's
// "Music" folder, with its "Sounds.ini".
//   SoundMaker --out build/bin --data data [--threads N] [--only TEXT]
// --only makes just the files whose path contains TEXT.
#include "tools/SoundMaker/SoundMaker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: SoundMaker --out FOLDER --data FOLDER [--threads N] [--only TEXT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, data, only;
  int threads = 4;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--out")
      out = value;
    else if (arg == "--data")
      data = value;
    else if (arg == "--only")
      only = value;
    else if (arg == "--threads")
      threads = std::max(1, std::atoi(value.c_str()));
    else
      return Usage();
  }
  if (out.empty() || data.empty()) return Usage();
  const auto start = std::chrono::steady_clock::now();
  snd::TSoundMakerInput input;
  std::string reason;
  if (!snd::SoundMaker_ReadInput(data, input, reason)) {
    std::fprintf(stderr, "SoundMaker: %s\n", reason.c_str());
    return 1;
  }
  std::vector<snd::TSoundFile> files = snd::SoundMaker_Catalog(input);
  if (!only.empty())
    std::erase_if(files, [&](const snd::TSoundFile& f) { return f.path.find(only) == std::string::npos; });
  if (!snd::SoundMaker_Write(files, out + "/Music", threads, reason)) {
    std::fprintf(stderr, "SoundMaker: %s\n", reason.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("SoundMaker: %zu files in %.1f s\n", files.size(), seconds);
  return 0;
}
