#pragma once
// Fixtures shared by the launcher tests: scratch program folders, files, and packages built by
// hand byte by byte, so the package reader cannot share a mistake with a writer.
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the test's working folder, with a trailing "/".
std::string Test_NewFolder(const std::string& name);
void Test_WriteFile(const std::string& path, const std::string& bytes);
std::string Test_ReadFile(const std::string& path);
bool Test_Exists(const std::string& path);
// Gives this test its own run-time folder (inherited by the programs it starts), so named locks of
// tests running side by side never meet.
void Test_PrivateRuntimeFolder();

struct THandEntry {
  std::string Name;
  std::string Data;
  int32_t ElementSize = -1;  // -1: the data's length
};
// A raw (unpacked, level 0) container: header, directory, one chunk per entry.
std::string Test_HandPackage(const std::vector<THandEntry>& entries);
