/*
 * Loads a small library built for the tests, binds a function and a variable from it by name, and
 * checks that failed opens leave the object closed with a message to report. Symbol gives null
 * before opening, after closing and for an unknown name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/System/SharedLibrary.h"

namespace fs = std::filesystem;

TEST(SharedLibraryTest, BindsFunctionsAndDataByName) {
  TSharedLibrary library;
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Symbol("TestLibrary_Add"), nullptr);
  ASSERT_TRUE(library.Open(TV_TEST_SHARED_LIBRARY)) << library.LastError();
  // Symbol returns an untyped address, so the caller must supply the exact signature. The library
  // exports the name with C linkage, which keeps it unmangled.
  auto add = reinterpret_cast<int (*)(int, int)>(library.Symbol("TestLibrary_Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 40), 42);
  auto* value = static_cast<int*>(library.Symbol("TestLibrary_Value"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 1234);
  EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
  library.Close();
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Symbol("TestLibrary_Add"), nullptr);
}

TEST(SharedLibraryTest, MissingOrBrokenLibrariesFailWithAMessage) {
  fs::path dir = fs::temp_directory_path() / ("tv_lib_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "broken.so") << "not a library";
  TSharedLibrary library;
  for (std::string path : {(dir / "missing.so").string(), (dir / "broken.so").string(), std::string()}) {
    EXPECT_FALSE(library.Open(path)) << path;
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.LastError().empty());
  }
  // A bare name is looked for in the current folder only, not in the system's library folders.
  EXPECT_FALSE(library.Open("libc.so.6"));
  fs::remove_all(dir);
}
