#pragma once
// The editor's writers of raw files and Workshop packages.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Types.h"

// At position (-1: the current one) an int32 length and the characters; returns the bytes written.
int32_t FileWriteStr(TRawFile file, std::string_view text, int64_t position);
// A package of the files (relative to the program folder, engine form) under target: one entry
// per file named by its relative path, packed. False, with an error line, when a file cannot be
// read, a name does not fit an entry or the package cannot be written; nothing is left then.
bool Pack_DatFiles(const std::string& programFolder, const TStringArray& files, const std::string& target);
// Every file under the folder (relative to the program folder), recursively; false for a missing
// or empty folder.
bool Pack_DatFolder(const std::string& programFolder, const std::string& folder, const std::string& target);
