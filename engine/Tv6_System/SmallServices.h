#pragma once
// Small services the editor's parts call by name: padded and signed number texts, folder creation
// and listings, a file position query and a copy of a 16-bit grid.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Types.h"

// The text with ch appended until it is at least length characters long.
std::string PadStr(std::string_view text, int32_t length, char ch);
// The decimal text with "0" put in front until it is at least width long (at most 255 characters).
std::string Str_IntZeroPad(int64_t number, int32_t width);
// "+" and the decimal text above 0, the plain decimal text otherwise.
std::string Str_IntSigned(int64_t number);

// Creates one folder level; errors are ignored.
void CreateDir(std::string_view path);
// As FileFindFirst, but an entry with any attribute outside wantedAttributes is skipped.
int32_t FileFindFirstExact(std::string_view mask, int32_t wantedAttributes, TSearchRec& search);
// The names of the folders and plain files matching the mask; returns the count.
int32_t ListFolder(std::string_view mask, TStringArray& list);
// The files matching the path's mask ("Maps\*.Zvl"; "*.*" when the mask is empty) in the folder
// and, recursively, in its sub-folders, named relative to the folder ("Sub\A.Zvl").
int32_t ListFolderTree(std::string_view pathWithMask, TStringArray& list);
// The current position of a raw file; -1 on failure.
int64_t FilePos(TRawFile file);

// A copy of a 16-bit grid (int16 width, int16 height, then width x height int16 cells). Empty when
// the dimensions are negative or the cells do not fit in the bytes given.
std::vector<uint8_t> Grid_Copy(std::span<const uint8_t> grid);
