/*
 * Number padding, folder creation and listing, a file position query and grid copying, as free
 * functions. The listings build on each other: FileFindFirstExact opens a search, ListFolder walks
 * it with FileFindNext and closes it, and ListFolderTree uses ListFolder to find the entries to
 * descend into. The state of a search lives in the caller's TSearchRec.
 */
#include "engine/Tv6_System/SmallServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/System/FileSystem.h"

std::string PadStr(std::string_view text, int32_t length, char ch) {
  std::string result(text);
  // Compared as signed 64-bit, so a negative length leaves the text unchanged.
  if (static_cast<int64_t>(result.size()) < length)
    result.append(static_cast<size_t>(length) - result.size(), ch);
  return result;
}

// Zeros go in front of the sign too: -5 at width 4 gives "00-5". A longer text is never cut.
std::string Str_IntZeroPad(int64_t number, int32_t width) {
  std::string text = std::to_string(number);
  const int32_t wanted = std::min(width, int32_t{255});
  if (static_cast<int32_t>(text.size()) < wanted)
    text.insert(0, static_cast<size_t>(wanted) - text.size(), '0');
  return text;
}

std::string Str_IntSigned(int64_t number) {
  return number > 0 ? "+" + std::to_string(number) : std::to_string(number);
}

void CreateDir(std::string_view path) { ::mkdir(Platform_NativePath(path).c_str(), 0777); }

int32_t FileFindFirstExact(std::string_view mask, int32_t wantedAttributes, TSearchRec& search) {
  int32_t code = FileFindFirst(mask, wantedAttributes, search);
  if (code != 0) return code;
  // Every attribute not asked for excludes the entry, not only the special ones.
  search.excludedAttributes =
      ~wantedAttributes & (faReadOnly | faHidden | faSysFile | faVolumeID | faDirectory | faArchive);
  // FileFindFirst chose its entry before the stricter exclusions were set, so the match runs again
  // under them.
  code = FileFindMatch(search);
  if (code != 0) FileFindClose(search);
  return code;
}

int32_t ListFolder(std::string_view mask, TStringArray& list) {
  list.clear();
  TSearchRec search;
  for (int32_t code = FileFindFirstExact(mask, faDirectory | faArchive, search); code == 0;
       code = FileFindNext(search))
    list.push_back(search.name);
  FileFindClose(search);
  return static_cast<int32_t>(list.size());
}

int32_t ListFolderTree(std::string_view pathWithMask, TStringArray& list) {
  list.clear();
  const std::string folder = ExtractDir(pathWithMask);
  std::string mask(pathWithMask.substr(folder.size()));
  if (mask.empty()) mask = "*.*";
  FindFilesList(folder + mask, list, false);
  TStringArray entries;
  // Listed with "*.*" because a sub-folder's own name need not match the file mask.
  ListFolder(folder + "*.*", entries);
  for (const std::string& entry : entries) {
    TStringArray inner;
    ListFolderTree(folder + entry + "\\" + mask, inner);
    // Each level puts its own entry in front, so "B.Zvl" grows to "Deep\B.Zvl" and then
    // "Sub\Deep\B.Zvl".
    for (const std::string& name : inner) list.push_back(entry + "\\" + name);
  }
  return static_cast<int32_t>(list.size());
}

int64_t FilePos(TRawFile file) { return ::lseek(file, 0, SEEK_CUR); }

std::vector<uint8_t> Grid_Copy(std::span<const uint8_t> grid) {
  if (grid.size() < 4) return {};
  int16_t width = 0, height = 0;
  std::memcpy(&width, grid.data(), 2);
  std::memcpy(&height, grid.data() + 2, 2);
  if (width < 0 || height < 0) return {};
  // Two bytes per cell plus the 4-byte header: 3 x 2 cells need 16 bytes. Bytes beyond that are
  // not copied.
  const size_t size = size_t{static_cast<uint16_t>(width)} * static_cast<uint16_t>(height) * 2 + 4;
  if (size > grid.size()) return {};
  return std::vector<uint8_t>(grid.begin(), grid.begin() + static_cast<ptrdiff_t>(size));
}
