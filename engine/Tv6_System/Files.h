#pragma once
// File and folder helpers of the engine. Paths are narrow texts with backslashes between their
// parts ("UI\Window.ini"); every file access goes through the platform file layer, which resolves
// them case-insensitively. The helpers report failure by their results and never stop the program.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Tv6_System/Types.h"

// --- Paths --------------------------------------------------------------------------------------

// Up to and including the last backslash; empty when there is none.
std::string ExtractDir(std::string_view path);
// After the last backslash (the whole path when there is none).
std::string ExtractName(std::string_view path);
// ExtractName without its last "." and what follows.
std::string ExtractBaseName(std::string_view path);
// The text after the last "." anywhere in the path, upper-cased, without the dot.
std::string ExtractExt(std::string_view path);
// Cuts the path before its last "." and appends the extension (a "." is put in front of an
// extension that has none).
std::string ChangeExt(std::string_view path, std::string_view extension);
// A native path ("/" separators) in the engine's backslash form.
std::string NativeToEnginePath(std::string_view nativePath);
// True when name is one file or folder name that stays where it is put: not empty, not hidden
// (a leading "."), no "..", no folder separator, drive colon, wildcard or control character.
bool IsOneFileName(std::string_view name);

// True when a search for the path or mask ("Maps\*.zvl") finds something; folders count.
bool FileFound(std::string_view pathOrMask);
// True when the folder part of the path exists as a folder: 'C:\x\y' tests 'C:\x\'.
bool DirExists(std::string_view path);
// Size (low 32 bits) and last write time (packed date of the local time, 0 before 2000) of a file;
// false with both -1 when nothing is found or the path is a folder.
bool GetFileInfo(std::string_view path, int32_t& size, int64_t& time);

// --- File searches ------------------------------------------------------------------------------

constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;   // names starting with "."
constexpr int32_t faSysFile = 0x04;  // anything that is neither a file nor a folder
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;  // every plain file

struct TFindState;

struct TSearchRec {
  int32_t size = 0;
  int32_t attributes = 0;
  std::string name;
  int32_t excludedAttributes = 0;
  std::unique_ptr<TFindState> findHandle;  // empty when no search is open

  TSearchRec();
  ~TSearchRec();
  TSearchRec(TSearchRec&&) noexcept;
  TSearchRec& operator=(TSearchRec&&) noexcept;
};

// The searches give 0 or a system error code (ENOENT when nothing, or nothing more, matches).
// Masks match names with "*" and "?" ignoring letter case; "*.*" matches every name. The entries
// "." and ".." are never reported; names come in case-insensitive alphabetical order.
int32_t FileFindFirst(std::string_view mask, int32_t wantedAttributes, TSearchRec& search);
int32_t FileFindNext(TSearchRec& search);
int32_t FileFindMatch(TSearchRec& search);
void FileFindClose(TSearchRec& search);
// The names of the files (not folders) matching the mask, stored from index 0, or after the old
// items when appending. Nothing found: 0, and the list is left as it was.
int32_t FindFilesList(std::string_view mask, TStringArray& list, bool append);
// Whether a name matches a search mask.
bool MatchesMask(std::string_view name, std::string_view mask);

// --- Raw files ----------------------------------------------------------------------------------

using TRawFile = int;
constexpr TRawFile INVALID_RAW_FILE = -1;

// Opens for reading and writing, creating the file empty when it does not exist. An existing file
// that may only be read opens read-only (writes then fail). INVALID_RAW_FILE on failure.
TRawFile FileOpenRaw(std::string_view path);
// Positions are byte offsets from the start; -1 is the current position. The results count the
// bytes moved (0 on failure).
int32_t FileReadAt(TRawFile file, void* buffer, int32_t count, int64_t position);
int32_t FileWriteAt(TRawFile file, const void* buffer, int32_t count, int64_t position);
// Length-prefixed: an int32 n then n bytes (never more than the file holds); n <= 0 is an empty
// text. Line form: bytes up to an LF or the end, keeping those above 13. Returns the bytes consumed.
int32_t FileReadStr(TRawFile file, std::string& text, bool lengthPrefixed, int64_t position);
void FileCloseRaw(TRawFile file);
// Size in bytes, -1 on failure.
int64_t FileSizeRaw(TRawFile file);
// Cuts the file at the current position.
bool FileTruncateRaw(TRawFile file);

// --- Environment --------------------------------------------------------------------------------

// The user's login name: USERNAME, else USER, else LOGNAME; empty when none is set.
std::string GetLoginName();

constexpr int32_t CSIDL_LOCAL_APPDATA = 28;
// The path of a special folder without a trailing backslash, engine form; empty for unknown codes.
std::string GetSpecialFolder(int32_t folderCode);

// Floating-point control. Each setter returns the previous value of its field.
// Rounding: 0 nearest, 1 down, 2 up, 3 toward zero.
int32_t SetRoundMode(int32_t mode);
// Precision of the x87 unit: 0 single, 2 double, 3 extended. SSE arithmetic (all of float and
// double on x86-64) has no such field; this only matters for long double.
int32_t SetPrecisionMode(int32_t precision);
// Masked exceptions, a bit each: 1 invalid, 2 denormal, 4 divide by zero, 8 overflow, 16 underflow,
// 32 inexact. A set bit means the exception gives its default result instead of a trap.
int32_t SetExceptionMask(int32_t mask);
