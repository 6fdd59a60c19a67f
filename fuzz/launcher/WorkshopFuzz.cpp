// Workshop packages come from outside: unpack any bytes into a scratch folder and check that
// nothing lands outside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/Workshop.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = fs::temp_directory_path() / ("tv_fuzz_workshop_" + std::to_string(::getpid()));
  const fs::path target = root / "a" / "program";
  std::error_code ec;
  fs::remove_all(root, ec);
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
