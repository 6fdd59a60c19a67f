#pragma once
// The data folders under the program folder. Every path is in the engine's backslash form with a
// trailing backslash, ready to have a file name appended.
#include <string>
#include <string_view>

struct TDataFolders {
  std::string LandscapeFolder;         // "Landscape\"
  std::string LandscapeShadersFolder;  // "Landscape\Shaders\"
  std::string BuildingsFolder;         // "Landscape\Buildings\"
  std::string ObjectsFolder;           // "Landscape\Objects\"
  std::string TreesFolder;             // "Landscape\Trees\"
  std::string PersonagesFolder;        // "Personages\"
  std::string WeaponsFolder;           // "Personages\Weapons\"
  std::string ArenasFolder;            // "Arenas\"
  std::string ArenaShadersFolder;      // "Arenas\Shaders\"
  std::string InterfaceFolder;         // "Interface\"
  std::string WindowsFolder;           // "Interface\Windows\": the window description files
  std::string SpriteShadersFolder;     // "Interface\Shaders\"
  std::string ScenariosFolder;         // "Scenarios\"
  std::string SavesFolder;             // "Saves\"
  std::string MusicFolder;             // "Music\"
  // A sub-folder name, not a path: fonts lie in InterfaceFolder + CommonFolder + "Fonts\" and
  // cursors in InterfaceFolder + CommonFolder + "Cursors\".
  std::string CommonFolder = "Common\\";

  bool operator==(const TDataFolders&) const = default;
};

// Every folder built from the program folder (with its trailing backslash). The folders need
// not exist.
TDataFolders Folders_Build(std::string_view programFolder);
