#pragma once
// Choosing texture and sprite image files by name: variants of a texture ("_n", "_s") and the
// file a sprite shows when its image is missing in the named form.
#include <string>
#include <string_view>

// The variant of a texture: with an extension given, a trailing ".xxx" is cut from the name; with
// a suffix given, a trailing "_x" is cut and the suffix appended; then the extension is appended
// (with a "." in front when it has none). When that file exists result is it and the answer
// true. Otherwise result is the name without the "_x" ending plus the extension, true when that
// exists. Without a suffix only the second form counts (the name with its extension replaced).
// rock_d.dds, "_n", "dds" -> rock_n.dds when it exists, else rock.dds.
bool Texture_FindVariant(std::string_view fileName, std::string_view suffix, std::string_view extension,
                         std::string& result);

// The image file a sprite of fileName shows: a name without any "." gets ".TGA"; a missing file
// is tried with its last four characters replaced (".TGA" unless the upper-cased name holds
// ".TGA", then ".DDS": a missing .dds is tried as .TGA and a missing .tga as .DDS); when that is
// missing too, interfaceFolder + "Unknown.tga".
std::string Sprite_ImageFile(std::string_view fileName, std::string_view interfaceFolder);
