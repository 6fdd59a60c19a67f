// Every record of a ".D3D" file is read by name; a record that reads must write back to bytes
// that read again to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Tv6_Render/MeshFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringArray names;
  std::string reason;
  MeshFile_Names(data, size, names, reason);
  if (names.size() > 8) names.resize(8);
  names.push_back("absent");
  for (const std::string& name : names) {
    T3D_MeshRecord record;
    if (MeshFile_Read(data, size, name, record, reason) != MESHFILE_FOUND) continue;
    std::vector<uint8_t> out;
    MeshFile_WriteRecord(record, out);
    T3D_MeshRecord again;
    if (MeshFile_Read(out.data(), out.size(), name, again, reason) != MESHFILE_FOUND) std::abort();
    std::vector<uint8_t> twice;
    MeshFile_WriteRecord(again, twice);
    if (twice != out) std::abort();
  }
  return 0;
}
