// Parses arbitrary text as XML and walks the tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Tv6_System/Xml.h"

namespace {
// Adds one for the node plus the bytes of its text and attribute values, then recurses into the
// children, so the call depth follows the nesting of the input.
size_t Walk(const TXML& node) {
  size_t count = 1 + node.Text.size();
  if (node.Attributes) {
    for (int32_t i = 0; i < node.Attributes->Count(); ++i) count += node.Attributes->Item(i).Value.size();
  }
  node.FindChild("input", "source", "#", false);
  for (int32_t i = 0; i < node.Count(); ++i) count += Walk(*node.Items(i));
  return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto root = TXML::CreateFromText(std::string_view(reinterpret_cast<const char*>(data), size), 0);
  // For empty input the limit is 1, the root alone.
  return Walk(*root) > size * 4 + 1 ? 1 : 0;
}
