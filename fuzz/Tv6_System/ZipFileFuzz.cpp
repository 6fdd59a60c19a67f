// Opens arbitrary bytes as a packed file and reads all of it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Tv6_System/ZipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TZipFile file;
  file.Init();
  file.Workers = 1;
  file.OpenBytes("fuzz.bin", std::vector<uint8_t>(data, data + size), 64);
  size_t total = 0;
  while (!file.Eof()) total += file.ReadLine().size();
  uint8_t block[16];
  file.Read(block, sizeof block, 0);
  file.Read(block, sizeof block, file.DataSize - 3);
  file.Write(block, 4, file.DataSize);
  file.Close(0x00);
  file.Done();
  return total > size * 64 + 1 ? 1 : 0;
}
