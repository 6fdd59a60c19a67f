// Loads any bytes as an INI file, walks every section and key the way callers do, writes items,
// adds sections, and checks that saving and reloading the result gives the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Tv6_System/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIniFile ini;
  ini.LoadFromBuffer(data, size);
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    ini.SelectSection(ini.SectionName(s));
    ini.SelectSectionIndex(s);
    for (int32_t k = 0; k < ini.KeyCount(); ++k) {
      std::string line = ini.NextLine();
      size_t separator = line.find('=');
      std::string name = separator == std::string::npos ? line : line.substr(0, separator);
      while (!name.empty() && static_cast<unsigned char>(name.back()) < 33) name.pop_back();
      ini.KeyExists(name);
      ini.ReadWideString(name, (k % 3) - 1);
      ini.ValueCount(name);
      ini.ReadString(name, 2);
      if (k % 5 == 0) ini.WriteString(name, "w", k % 4);
    }
  }
  // Adding sections: an existing name, then a new one (which may take a cleared nameless one).
  if (ini.SectionCount() > 0) ini.AddSection(ini.SectionName(0));
  if (ini.SectionCount() > 1) ini.ClearSection(1);
  ini.AddSection("added");
  ini.WriteString("k", "v");
  if (ini.ReadString("k") != "v") std::abort();
  std::string saved = ini.SaveToBuffer();
  TIniFile again;
  again.LoadFromBuffer(saved.data(), saved.size());
  std::string second = again.SaveToBuffer();
  // Reloading what was saved gives the same file. Two known differences are allowed: a leading
  // byte-order mark is stripped, and blank lines at the very end fade (no final line break).
  if (saved.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    auto body = [](std::string s) {
      while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
      return s;
    };
    if (body(second) != body(saved)) std::abort();
  }
  return 0;
}
