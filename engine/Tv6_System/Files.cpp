/*
 * Provides the engine's file layer on POSIX calls: backslash path texts, mask searches, raw
 * descriptor access, and the floating-point control settings. Paths in engine form go through
 * Platform_NativePath before they reach the system. A search lists and sorts the whole folder in
 * FileFindFirst, keeps that list in the TSearchRec, and FileFindNext walks it through
 * FileFindMatch until ENOENT. Raw reads and writes share SeekTo, where position -1 means the
 * current one, and loop until the count is met or the system gives no more.
 */
#include "engine/Tv6_System/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Tv6_System/DateTime.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/FileSystem.h"
#include "platform/System/Folders.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define TV_X86_FPU 1
#endif

// --- Paths --------------------------------------------------------------------------------------

bool IsOneFileName(std::string_view name) {
  // The ".." test covers the whole name, so "a..b" is refused as well as a leading dot.
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127 ||
        std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return false;
  return true;
}

// The trailing backslash is kept, so a file name can be appended directly. Only backslashes
// separate here; a path without one gives an empty folder.
std::string ExtractDir(std::string_view path) {
  size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractName(std::string_view path) {
  size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractBaseName(std::string_view path) {
  std::string name = ExtractName(path);
  // Only the last extension goes: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ExtractExt(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  return UpperStr(path.substr(dot + 1));
}

std::string ChangeExt(std::string_view path, std::string_view extension) {
  std::string ext(extension);
  // Both "txt" and ".txt" turn "a.dat" into "a.txt"; an empty extension leaves "a." with its dot.
  if (ext.find('.') == std::string::npos) ext.insert(ext.begin(), '.');
  size_t dot = path.rfind('.');
  std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
  return result + ext;
}

std::string NativeToEnginePath(std::string_view nativePath) {
  std::string path(nativePath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// --- Searches -----------------------------------------------------------------------------------

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches without recursion by remembering the latest star. On a mismatch that star takes one more
// character and matching resumes behind it. For "abcb" against "a*b", the first b fits but c is
// left over, so the star grows to "bc" and the last b ends the match. ASCII letters compare
// without case.
bool GlobMatch(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // The name is used up here, so only stars may remain in the mask: "a*" matches "a", but "a?"
  // does not.
  return m == mask.size();
}

// Splits a mask into its folder (native form, "." for none) and its name pattern.
void SplitMask(std::string_view mask, std::string& folder, std::string& pattern) {
  size_t slash = mask.find_last_of("\\/");
  if (slash == std::string_view::npos) {
    folder = ".";
    pattern = std::string(mask);
    return;
  }
  folder = Platform_NativePath(mask.substr(0, slash + 1));
  // An empty native folder would otherwise make opendir fail and build wrong full paths, so it is
  // read as the root.
  if (folder.empty()) folder = "/";
  pattern = std::string(mask.substr(slash + 1));
}

int32_t AttributesOf(const std::string& folder, const std::string& name, struct stat& st) {
  std::string full = folder + "/" + name;
  // stat follows a link to its target. lstat catches a link whose target is gone, which is neither
  // folder nor regular file and so ends up as faSysFile.
  if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) return faSysFile;
  int32_t attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= faDirectory;
  else if (S_ISREG(st.st_mode))
    attributes |= faArchive;
  else
    attributes |= faSysFile;
  if (name[0] == '.') attributes |= faHidden;
  // Read-only means that this process may not write the file, so the result depends on the user as
  // well as on the mode bits.
  if (::access(full.c_str(), W_OK) != 0) attributes |= faReadOnly;
  return attributes;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (GlobMatch(name, mask)) return true;
  // A trailing ".*" also matches names without any dot ("*.*" is every name).
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return GlobMatch(name, mask.substr(0, mask.size() - 2));
  return false;
}

struct TFindEntry {
  std::string name;
  int32_t attributes;
  int32_t size;
};

// A snapshot taken when the search starts: files created or deleted later do not change what it
// returns.
struct TFindState {
  std::vector<TFindEntry> entries;
  size_t next = 0;
};

// Defined below TFindState because destroying the find handle needs the complete type.
TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;
TSearchRec::TSearchRec(TSearchRec&&) noexcept = default;
TSearchRec& TSearchRec::operator=(TSearchRec&&) noexcept = default;

namespace {

// Every entry of the mask's folder that matches it, in a stable order; errno-style code on failure.
int32_t ListMatches(std::string_view mask, std::vector<TFindEntry>& entries) {
  entries.clear();
  std::string folder, pattern;
  SplitMask(mask, folder, pattern);
  if (pattern.empty()) return ENOENT;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno ? errno : ENOENT;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, pattern)) continue;
    struct stat st;
    int32_t attributes = AttributesOf(folder, name, st);
    // Only the low 32 bits are kept: a file of 3000000000 bytes gives -1294967296. Folders count
    // as 0.
    int32_t size = (attributes & faDirectory) ? 0 : static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
    entries.push_back({std::move(name), attributes, size});
  }
  ::closedir(dir);
  // readdir promises no order. Names sort without case first; names that differ only in case, such
  // as "Read" and "read", fall back to a byte comparison, so the order is the same on every run.
  std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) {
    int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries.empty() ? ENOENT : 0;
}

}  // namespace

int32_t FileFindFirst(std::string_view mask, int32_t wantedAttributes, TSearchRec& search) {
  FileFindClose(search);
  // Only these four attributes can exclude an entry; faReadOnly and faArchive never do. A search
  // that wants all but folders and volume labels is left with faVolumeID and faDirectory as its
  // exclusions.
  search.excludedAttributes = ~wantedAttributes & (faHidden | faSysFile | faVolumeID | faDirectory);
  auto state = std::make_unique<TFindState>();
  int32_t code = ListMatches(mask, state->entries);
  if (code != 0) return code;
  search.findHandle = std::move(state);
  code = FileFindMatch(search);
  // With the handle gone, a later FileFindNext returns ENOENT instead of reading an exhausted
  // list.
  if (code != 0) FileFindClose(search);
  return code;
}

int32_t FileFindNext(TSearchRec& search) {
  if (!search.findHandle) return ENOENT;
  // Step off the entry already returned; FileFindMatch stops at the current entry without passing
  // it, so calling it alone gives the same one again.
  ++search.findHandle->next;
  return FileFindMatch(search);
}

int32_t FileFindMatch(TSearchRec& search) {
  TFindState* state = search.findHandle.get();
  if (!state) return ENOENT;
  while (state->next < state->entries.size() &&
         (state->entries[state->next].attributes & search.excludedAttributes) != 0)
    ++state->next;
  if (state->next >= state->entries.size()) return ENOENT;
  const TFindEntry& entry = state->entries[state->next];
  search.size = entry.size;
  search.attributes = entry.attributes;
  search.name = entry.name;
  return 0;
}

void FileFindClose(TSearchRec& search) { search.findHandle.reset(); }

int32_t FindFilesList(std::string_view mask, TStringArray& list, bool append) {
  TStringArray found;
  TSearchRec search;
  constexpr int32_t kFiles = faReadOnly | faHidden | faSysFile | faArchive;  // 39
  for (int32_t code = FileFindFirst(mask, kFiles, search); code == 0; code = FileFindNext(search))
    found.push_back(search.name);
  FileFindClose(search);
  // Without a match the list stays as it was, even when append is false; callers must go by the
  // returned count.
  if (found.empty()) return 0;
  // With base 0 the resize and move below replace the old contents; otherwise the found names go
  // behind them.
  size_t base = append ? list.size() : 0;
  list.resize(base + found.size());
  std::move(found.begin(), found.end(), list.begin() + static_cast<ptrdiff_t>(base));
  return static_cast<int32_t>(found.size());
}

bool FileFound(std::string_view pathOrMask) {
  if (pathOrMask.empty()) return false;
  std::string folder, pattern;
  SplitMask(pathOrMask, folder, pattern);
  if (pattern.empty()) return false;
  if (pattern.find_first_of("*?") == std::string::npos) {
    struct stat st;
    // lstat does not follow links, so a link with a missing target still counts as found, and so
    // does a folder.
    return ::lstat(Platform_NativePath(pathOrMask).c_str(), &st) == 0;
  }
  std::vector<TFindEntry> entries;
  return ListMatches(pathOrMask, entries) == 0;
}

bool DirExists(std::string_view path) {
  // Only the part up to the last backslash is tested: "Maps\Old" asks about "Maps", so the folder
  // meant must itself end in a backslash.
  std::string dir = ExtractDir(path);
  return !dir.empty() && Platform_DirExists(dir);
}

bool GetFileInfo(std::string_view path, int32_t& size, int64_t& time) {
  // Both outputs are set before any check, so every failure leaves them at -1.
  size = -1;
  time = -1;
  if (path.empty()) return false;
  struct stat st;
  if (::stat(Platform_NativePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  size = static_cast<int32_t>(static_cast<uint32_t>(st.st_size));
  struct tm local;
  time_t seconds = st.st_mtim.tv_sec;
  if (!::localtime_r(&seconds, &local)) {
    time = 0;
  } else {
    // The time is local. tm_sec may be 60 in a leap second, which would carry into the next minute
    // when packed, hence the limit of 59.
    time = PackDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        std::min(local.tm_sec, 59), static_cast<int32_t>(st.st_mtim.tv_nsec / 1000000));
  }
  return true;
}

// --- Raw files ----------------------------------------------------------------------------------

TRawFile FileOpenRaw(std::string_view path) {
  if (path.empty()) return INVALID_RAW_FILE;
  std::string native = Platform_NativePath(path);
  int fd;
  do {
    // A missing file is created empty, while an existing one keeps its contents because O_TRUNC is
    // not given.
    fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Reading must not need write access.
    do {
      fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return INVALID_RAW_FILE;
  struct stat st;
  // A read-only open can succeed on a folder, so the descriptor is checked before it is handed
  // out.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return INVALID_RAW_FILE;
  }
  return fd;
}

namespace {

bool SeekTo(TRawFile file, int64_t position) {
  // -1 leaves the file position alone; any other negative position fails.
  if (position == -1) return true;
  return position >= 0 && ::lseek(file, static_cast<off_t>(position), SEEK_SET) == position;
}

// One read may return less than asked, so it repeats until count is met. A shorter result means
// end of file or an error, and the caller cannot tell which.
int32_t ReadFully(TRawFile file, void* buffer, int32_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t got = ::read(file, bytes + done, static_cast<size_t>(count - done));
    // Interrupted by a signal before any data moved: simply try again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<int32_t>(got);
  }
  return done;
}

}  // namespace

int32_t FileReadAt(TRawFile file, void* buffer, int32_t count, int64_t position) {
  // Bad arguments and a failed seek give 0, the same as reading at the end of the file.
  if (file < 0 || count <= 0 || !buffer || !SeekTo(file, position)) return 0;
  return ReadFully(file, buffer, count);
}

int32_t FileWriteAt(TRawFile file, const void* buffer, int32_t count, int64_t position) {
  if (file < 0 || count <= 0 || !buffer || !SeekTo(file, position)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    ssize_t wrote = ::write(file, bytes + done, static_cast<size_t>(count - done));
    if (wrote < 0 && errno == EINTR) continue;
    // Stops at the first failure; the returned count tells how much was already written and stays
    // in the file.
    if (wrote <= 0) break;
    done += static_cast<int32_t>(wrote);
  }
  return done;
}

// Returns the bytes consumed from the file, not the length of the text. With the prefix 5 0 0 0
// and five characters it returns 9; for a line the terminator and dropped control characters count
// too, so 0 means nothing was left to read.
int32_t FileReadStr(TRawFile file, std::string& text, bool lengthPrefixed, int64_t position) {
  text.clear();
  if (file < 0 || !SeekTo(file, position)) return 0;
  if (lengthPrefixed) {
    uint8_t prefix[4];
    int32_t got = ReadFully(file, prefix, 4);
    if (got < 4) return got;
    // The length is little-endian and is put together byte by byte, so the processor's own byte
    // order does not matter.
    int32_t n =
        static_cast<int32_t>(static_cast<uint32_t>(prefix[0]) | static_cast<uint32_t>(prefix[1]) << 8 |
                             static_cast<uint32_t>(prefix[2]) << 16 | static_cast<uint32_t>(prefix[3]) << 24);
    // A zero or negative length means empty text; just the prefix has been consumed.
    if (n <= 0) return 4;
    // Grow with what actually arrives, so a damaged length cannot ask for gigabytes.
    constexpr int32_t kStep = 65536;
    int32_t total = 0;
    while (total < n) {
      int32_t want = std::min(kStep, n - total);
      text.resize(static_cast<size_t>(total) + static_cast<size_t>(want));
      int32_t read = ReadFully(file, text.data() + total, want);
      total += read;
      if (read < want) break;
    }
    // Cuts off the part of the last step that was reserved but never filled when the file ended
    // early.
    text.resize(static_cast<size_t>(total));
    return 4 + total;
  }
  // Line form: read a block, keep up to the LF and step back over the rest.
  int32_t consumed = 0;
  char block[256];
  for (;;) {
    int32_t got = ReadFully(file, block, sizeof block);
    if (got <= 0) break;
    int32_t i = 0;
    bool ended = false;
    for (; i < got; ++i) {
      if (block[i] == '\n') {
        ended = true;
        ++i;
        break;
      }
      // Characters up to code 13 are dropped, which removes the CR of a CR LF pair, but tabs as
      // well.
      if (static_cast<uint8_t>(block[i]) > 13) text += block[i];
    }
    consumed += i;
    if (ended) {
      // For "ab", CR, LF, "cd" the block holds 6 bytes and the line takes 4, so the position moves
      // back 2 and the next call starts at "cd". This needs a seekable file.
      if (i < got) ::lseek(file, -static_cast<off_t>(got - i), SEEK_CUR);
      break;
    }
  }
  return consumed;
}

void FileCloseRaw(TRawFile file) {
  if (file >= 0) ::close(file);
}

int64_t FileSizeRaw(TRawFile file) {
  struct stat st;
  if (file < 0 || ::fstat(file, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FileTruncateRaw(TRawFile file) {
  if (file < 0) return false;
  // The cut is made at the current position, so callers must first write or seek to the intended
  // end.
  off_t position = ::lseek(file, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(file, position) == 0;
}

// --- Environment --------------------------------------------------------------------------------

std::string GetLoginName() {
  for (const char* name : {"USERNAME", "USER", "LOGNAME"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty wins, in the order listed.
    if (value && *value) return value;
  }
  return {};
}

std::string GetSpecialFolder(int32_t folderCode) {
  if (folderCode != CSIDL_LOCAL_APPDATA) return {};
  return NativeToEnginePath(Platform_LocalAppDataFolder());
}

// --- Floating point -----------------------------------------------------------------------------

#ifdef TV_X86_FPU
namespace {

uint16_t ReadX87Control() {
  uint16_t control;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  return control;
}

void WriteX87Control(uint16_t control) {
  __asm__ __volatile__("fnclex");  // no pending exception may trap on an unmask
  __asm__ __volatile__("fldcw %0" : : "m"(control));
}

}  // namespace

// The x87 unit and SSE each have their own rounding field with the same encoding, at bit 10 and
// bit 13, so both are set together. Mode 2 gives 0x0800 and 0x4000. The returned mode is read from
// x87 only.
int32_t SetRoundMode(int32_t mode) {
  uint16_t control = ReadX87Control();
  int32_t previous = (control >> 10) & 3;
  WriteX87Control(static_cast<uint16_t>((control & ~0x0C00u) | ((mode & 3u) << 10)));
  _mm_setcsr((_mm_getcsr() & ~0x6000u) | ((static_cast<unsigned>(mode) & 3u) << 13));
  return previous;
}

// Only x87 has a precision field, two bits from bit 8; SSE takes its precision from each
// instruction, so MXCSR is not touched.
int32_t SetPrecisionMode(int32_t precision) {
  uint16_t control = ReadX87Control();
  int32_t previous = (control >> 8) & 3;
  WriteX87Control(static_cast<uint16_t>((control & ~0x0300u) | ((precision & 3u) << 8)));
  return previous;
}

// MXCSR keeps its six mask bits from bit 7 in the same order as x87, so 0x3F becomes 0x1F80 there.
int32_t SetExceptionMask(int32_t mask) {
  uint16_t control = ReadX87Control();
  int32_t previous = control & 0x3F;
  WriteX87Control(static_cast<uint16_t>((control & ~0x3Fu) | (mask & 0x3Fu)));
  // Clear the sticky flags too, so an unmask never traps on an old result.
  unsigned csr = _mm_getcsr() & ~(0x3Fu << 7) & ~0x3Fu;
  _mm_setcsr(csr | ((static_cast<unsigned>(mask) & 0x3Fu) << 7));
  return previous;
}

#else

int32_t SetRoundMode(int32_t mode) {
  // Indexed by the x87 encoding, so a mode number means the same on every processor.
  static const int kModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  int current = std::fegetround();
  int32_t previous = 0;
  for (int32_t i = 0; i < 4; ++i)
    if (kModes[i] == current) previous = i;
  std::fesetround(kModes[mode & 3]);
  return previous;
}

// Nothing is switched here; the answer is constantly 3, the value that selects extended precision
// on x87.
int32_t SetPrecisionMode(int32_t) { return 3; }

// Other processors run with every exception masked and cannot be switched portably.
int32_t SetExceptionMask(int32_t) { return 0x3F; }

#endif
