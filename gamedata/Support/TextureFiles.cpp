/*
 * Builds candidate file names from a given one and settles on the first that FileFound accepts, or
 * on a fixed last choice.
 */
#include "gamedata/Support/TextureFiles.h"

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"

bool Texture_FindVariant(std::string_view fileName, std::string_view suffix, std::string_view extension,
                         std::string& result) {
  std::string name(fileName);
  std::string ext(extension);
  if (!ext.empty()) {
    // Only a dot fourth from the end counts, so rock.dds loses its ending and rock.jpeg keeps it.
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    if (ext.front() != '.') ext.insert(ext.begin(), '.');
  }
  if (!suffix.empty()) {
    // This cut also holds for the form without the suffix, tried last.
    if (name.size() >= 2 && name[name.size() - 2] == '_') name.resize(name.size() - 2);
    result = name + std::string(suffix) + ext;
    if (FileFound(result)) return true;
  }
  result = name + ext;
  return FileFound(result);
}

std::string Sprite_ImageFile(std::string_view fileName, std::string_view interfaceFolder) {
  std::string file(fileName);
  if (file.find('.') == std::string::npos) file += ".TGA";
  if (FileFound(file)) return file;
  if (file.size() >= 4) {
    // A missing rock.png is tried as rock.TGA, a missing rock.tga as rock.DDS.
    const bool isTga = UpperStr(file).find(".TGA") != std::string::npos;
    file.replace(file.size() - 4, 4, isTga ? ".DDS" : ".TGA");
    if (FileFound(file)) return file;
  }
  return std::string(interfaceFolder) + "Unknown.tga";
}
