#pragma once
// The file layer under the engine. Engine paths use backslashes and any letter case
// ("UI\Window.ini"); here they become native paths, each component resolved case-insensitively
// when the exact name is missing. Reading never creates a file or needs write access; writers
// write a temporary file beside the target and rename it over the target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Backslashes to slashes, then each missing component matched case-insensitively against its
// folder. Components that do not exist at all are kept as written (so a writer can create them).
std::string Platform_NativePath(std::string_view enginePath);

// Reads a whole file into the memory that resize(size) hands back (resize is called once with the
// file's size and once more with the bytes really read). False when it is missing, a folder, or
// unreadable.
using TReadFileResize = uint8_t* (*)(void* buffer, size_t size);
bool Platform_ReadFileInto(std::string_view enginePath, void* buffer, TReadFileResize resize);

// Reads a whole file into any byte vector. False (and out cleared) when it is missing, a folder,
// or unreadable.
template <class TBytes>
bool Platform_ReadFile(std::string_view enginePath, TBytes& out) {
  out.clear();
  return Platform_ReadFileInto(enginePath, &out, [](void* buffer, size_t size) {
    TBytes& bytes = *static_cast<TBytes*>(buffer);
    bytes.resize(size);
    return reinterpret_cast<uint8_t*>(bytes.data());
  });
}

// Writes data to a temporary file beside the target (the target's name + ".saving"), flushes it,
// renames it over the target and flushes the folder, so a crash or power cut mid-write leaves the
// old file whole. A temporary file left by a save that died is replaced by the next save of that
// target. The old file's permissions are kept (a new file gets the umask's); a symbolic link
// stays a link and the file it names is replaced. False when any step fails.
bool Platform_WriteFileAtomic(std::string_view enginePath, const void* data, size_t size);

bool Platform_FileExists(std::string_view enginePath);
bool Platform_DirExists(std::string_view enginePath);
// Creates the folder and its parents; true when it exists afterwards.
bool Platform_CreateDirs(std::string_view enginePath);
