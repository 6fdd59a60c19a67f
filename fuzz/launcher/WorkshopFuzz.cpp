// Workshop packages come from outside: unpack any bytes into a scratch folder and check that
// nothing lands outside it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/support/FuzzScratch.h"
#include "launcher/Workshop.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzScratch scratch("tv_fuzz_workshop_");
  const fs::path& root = scratch.Path();
  const fs::path target = root / "a" / "program";
  std::error_code ec;
  std::vector<fs::path> previous;
  for (const auto& entry : fs::directory_iterator(root, ec)) previous.push_back(entry.path());
  for (const fs::path& path : previous) fs::remove_all(path, ec);
  fs::create_directories(target, ec);
  const fs::path package = root / "package.dat";
  std::ofstream(package, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::string relative;
  Workshop_EntryPath(std::string(reinterpret_cast<const char*>(data), size < 80 ? size : 80), relative);
  const std::string wrapped = "/" + relative + "/";
  if (!relative.empty() &&
      (relative[0] == '/' || wrapped.find("/../") != std::string::npos ||
       wrapped.find("/./") != std::string::npos || wrapped.find("\\") != std::string::npos))
    std::abort();

  UnpackDatFile(package.string(), true, target.string() + "/");
  // Only the package (unless it was unpacked and deleted) and the program folder may exist.
  for (const auto& entry : fs::directory_iterator(root, ec))
    if (entry.path() != package && entry.path() != root / "a") std::abort();
  for (const auto& entry : fs::directory_iterator(root / "a", ec))
    if (entry.path() != target) std::abort();
  return 0;
}
