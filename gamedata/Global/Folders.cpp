/*
 * Derives the data folder paths from the program folder by joining text, without touching the
 * disk. Parents are set before the sub-folders built on them, so that order must hold. The root
 * needs its trailing backslash: "C:\Game" would give "C:\GameLandscape\". CommonFolder keeps its
 * default.
 */
#include "gamedata/Global/Folders.h"

TDataFolders Folders_Build(std::string_view programFolder) {
  const std::string root(programFolder);
  TDataFolders f;
  f.LandscapeFolder = root + "Landscape\\";
  f.LandscapeShadersFolder = f.LandscapeFolder + "Shaders\\";
  f.BuildingsFolder = f.LandscapeFolder + "Buildings\\";
  f.ObjectsFolder = f.LandscapeFolder + "Objects\\";
  f.TreesFolder = f.LandscapeFolder + "Trees\\";
  f.PersonagesFolder = root + "Personages\\";
  f.WeaponsFolder = f.PersonagesFolder + "Weapons\\";
  f.ArenasFolder = root + "Arenas\\";
  f.ArenaShadersFolder = f.ArenasFolder + "Shaders\\";
  f.InterfaceFolder = root + "Interface\\";
  f.WindowsFolder = f.InterfaceFolder + "Windows\\";
  f.SpriteShadersFolder = f.InterfaceFolder + "Shaders\\";
  f.ScenariosFolder = root + "Scenarios\\";
  f.SavesFolder = root + "Saves\\";
  f.MusicFolder = root + "Music\\";
  return f;
}
