/*
 * Gives each running test its own scratch folders and byte-exact file access, and lays out
 * packages by hand. A package is a 15-byte header, a directory of 85-byte records, then the
 * chunks, with offsets counted from its first byte.
 */
#include "tests/launcher/LauncherTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string Test_NewFolder(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder =
      fs::absolute("scratch") / (std::string(info->test_suite_name()) + "." + info->name()) / name;
  // Emptied first, so a second call with the same name in one test discards what the first one
  // held.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string() + "/";
}

void Test_WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Test_ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so only Test_Exists tells missing from
  // empty.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Test_Exists(const std::string& path) { return fs::exists(path); }

void Test_PrivateRuntimeFolder() {
  const std::string folder = Test_NewFolder("runtime");
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

namespace {

void PutInt32(std::string& out, int32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

}  // namespace

std::string Test_HandPackage(const std::vector<THandEntry>& entries) {
  const int32_t count = static_cast<int32_t>(entries.size());
  std::string out = "GBDF";
  out += '\0';  // chunk size in KB, 16 bits: one chunk per entry
  out += '\0';
  out += '\0';  // level 0: chunks stored raw
  PutInt32(out, 15);
  PutInt32(out, count);
  // Chunks follow the directory: with two entries the first starts at 15 + 170 = 185, and if it
  // holds 3 bytes, its 4-byte length prefix puts the second at 192.
  int32_t offset = 15 + 85 * count;
  for (const THandEntry& e : entries) {
    const int32_t stored = 4 + static_cast<int32_t>(e.Data.size());
    // One length byte, 64 bytes of name and five 4-byte fields make 85; a longer name would run
    // into the fields.
    std::string record(85, '\0');
    record[0] = static_cast<char>(e.Name.size());
    record.replace(1, e.Name.size(), e.Name);
    std::string fields;
    PutInt32(fields, offset);
    PutInt32(fields, stored);
    PutInt32(fields, e.ElementSize >= 0 ? e.ElementSize : static_cast<int32_t>(e.Data.size()));
    PutInt32(fields, 1);
    PutInt32(fields, static_cast<int32_t>(e.Data.size()));
    record.replace(65, 20, fields);
    out += record;
    offset += stored;
  }
  for (const THandEntry& e : entries) {
    PutInt32(out, static_cast<int32_t>(e.Data.size()));
    out += e.Data;
  }
  return out;
}
