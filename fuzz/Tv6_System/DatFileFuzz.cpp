// Opens arbitrary bytes as a named-table container and reads every entry every way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Tv6_System/DatFile.h"

// Return values are ignored, so only a crash, hang or sanitizer report can fail an input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDatFile file;
  file.Init();
  file.Workers = 1;
  if (file.OpenBytes("fuzz.dat", TRawBytes(data, data + size))) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < file.EntryCount(); ++i) {
      file.ReadEntry(i, bytes);
      // The name comes from the table itself, so the lookups below ask for names the input really
      // holds.
      const std::string name = file.Entry(i).NameText();
      uint8_t record[64];
      file.ReadBlock(name, record, sizeof record, 1, 0);
      file.ReadBlock(name, record, sizeof record, 2, 3);
      file.ReadLine(name);
      file.ReadStr(name);
      file.ReadWideStr(name);
    }
  }
  // Reached even when the open was refused.
  file.Save(0x00);
  file.Done();
  return 0;
}
