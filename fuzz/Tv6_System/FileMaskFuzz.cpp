// Search masks and path splitting on arbitrary bytes: the input is "name", a zero byte, "mask".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Tv6_System/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view name = input.substr(0, split);
  std::string_view mask = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  bool matches = MatchesMask(name, mask);
  // A mask without wildcards matches only its own name, ignoring case.
  if (mask.find_first_of("*?") == std::string_view::npos && mask.size() != name.size() && matches)
    __builtin_trap();
  if (!MatchesMask(name, name) && name.find_first_of("*?") == std::string_view::npos) __builtin_trap();
  (void)ExtractDir(input);
  (void)ExtractBaseName(input);
  (void)ExtractExt(input);
  (void)ChangeExt(name, mask);
  return 0;
}
