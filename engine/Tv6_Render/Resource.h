#pragma once
// The base of every file-backed renderer resource (textures, shaders, meshes, fonts): where it
// came from, how far it got, and which slot of the renderer holds it.
#include <cstdint>
#include <string>
#include <string_view>

class T3D_Render;

enum : uint8_t {
  RESOURCE_NONE = 0,      // nothing
  RESOURCE_READ = 1,      // data read
  RESOURCE_MADE = 2,      // device object made
  RESOURCE_RELEASED = 4,  // device object released
};

class T3D_UniversalResource {
 public:
  T3D_Render* Owner = nullptr;
  std::string Folder;    // folder part of the path, lower-cased; empty for made resources
  std::string Name;      // file name part, lower-cased; the generated name for made resources
  int32_t FileSize = 0;  // -1 when the file could not be examined
  int64_t FileTime = 0;
  uint8_t State = RESOURCE_NONE;
  int32_t Slot = -1;
  uint8_t KeepData = 0;

  T3D_UniversalResource(T3D_Render* owner, bool keepData) : Owner(owner), KeepData(keepData ? 1 : 0) {}
  // Stores the lower-cased name and folder and the file's size and time; state 1.
  void SetFile(std::string_view path);
};

// The (name, folder) pair a path is shared by: both lower-cased, the folder without its final
// separator. Either separator splits.
void Resource_SplitPath(std::string_view path, std::string& name, std::string& folder);
