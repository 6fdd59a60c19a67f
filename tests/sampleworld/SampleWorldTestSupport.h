#pragma once
// The data the build made in the program folder, and small helpers to walk it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"

namespace sampleworld {

namespace fs = std::filesystem;

inline const fs::path& ProgramFolder() {
  static const fs::path folder = TV_PROGRAM_DIR;
  return folder;
}

// The engine's form of a path under the program folder ("Landscape/Error.DDS").
inline std::string EnginePath(const std::string& relative) {
  return NativeToEnginePath((ProgramFolder() / relative).string());
}

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Every file under a folder of the program folder whose lower-cased extension is one of those
// given, sorted.
inline std::vector<fs::path> FilesUnder(const std::string& relative,
                                        const std::vector<std::string>& extensions) {
  std::vector<fs::path> files;
  const fs::path root = ProgramFolder() / relative;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(),
                                             Lower(entry.path().extension().string())) != extensions.end())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace sampleworld
