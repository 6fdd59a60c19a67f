// Writes the hostile seeds of one engine fuzz target into a folder, for the build to add to its
// checked-in corpus (the repository holds no binary seeds of these):
//   system_seeds fuzz_zipfile <folder>  a packed file declaring 16,000,000 bytes over 3
//   system_seeds fuzz_datfile <folder>  a container entry declaring the same
#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;
constexpr int32_t kDeclared = 16'000'000;

void Put32(TBytes& out, int32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

// One bzip2 stream of three bytes.
TBytes SmallStream() {
  char data[3] = {1, 2, 3};
  TBytes out(700);
  unsigned int length = static_cast<unsigned int>(out.size());
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length, data, 3, 9, 0, 0) != BZ_OK)
    return {};
  out.resize(length);
  return out;
}

TBytes PackedFile() {
  TBytes out = {'T', 'v', 'p', 'f', 0, 0, 9, 0};
  Put32(out, kDeclared);
  const TBytes stream = SmallStream();
  Put32(out, static_cast<int32_t>(stream.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

TBytes Container() {
  const TBytes stream = SmallStream();
  TBytes out = {'G', 'B', 'D', 'F', 0, 0, 9};
  Put32(out, 15);
  Put32(out, 1);
  out.push_back(5);
  TBytes name(64, 0);
  std::memcpy(name.data(), "Image", 5);
  out.insert(out.end(), name.begin(), name.end());
  Put32(out, 100);
  Put32(out, 4 + static_cast<int32_t>(stream.size()));
  Put32(out, kDeclared);
  Put32(out, 1);
  Put32(out, 3);
  Put32(out, static_cast<int32_t>(stream.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  while (out.size() < 101) out.push_back(0);
  return out;
}

bool WriteSeed(const std::string& folder, const char* name, const TBytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written && !bytes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <fuzzer> <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string fuzzer = argv[1], folder = argv[2];
  bool ok = false;
  if (fuzzer == "fuzz_zipfile")
    ok = WriteSeed(folder, "hostile_declares_16mb.bin", PackedFile());
  else if (fuzzer == "fuzz_datfile")
    ok = WriteSeed(folder, "hostile_declares_16mb.dat", Container());
  if (!ok) std::fprintf(stderr, "%s: no seeds written for %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
