// Reads any bytes as a line script, with and without the filter, and asks every section for
// its lines and for keys taken from those lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool filter : {false, true}) {
    TScript script = TScript::FromBuffer(bytes, filter);
    for (int32_t s = -1; s <= script.LastSectionIndex() + 1; ++s) {
      script.SelectIndex(s);
      script.SelectSection(script.SectionName(s));
      for (int32_t n = -1; n <= script.LineCount(); ++n) {
        std::string line = script.Line(n);
        std::string name = line.substr(0, line.find('='));
        script.KeyExists(name);
        int32_t count = script.ValueCount(name);
        for (int32_t i = -1; i <= count + 1 && i < 8; ++i) script.ReadString(name, i);
        script.ReadBool(name, 1);
        script.ReadFloat(name, 0, 0);
      }
    }
  }
  return 0;
}
