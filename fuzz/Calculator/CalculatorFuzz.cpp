// Any formula text gives a number, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Calculator/Calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile long double value = Calc(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)value;
  return 0;
}
