/*
 * Brings the program folder up to date with the user's subscribed items and unpacks package files
 * into it. Workshop_UpdateSubscribes compares each item's update time with the stored one,
 * downloads a newer item into memory, writes it to a temporary file and hands that to
 * UnpackDatFile. There UnpackInto fills a staging folder inside the target folder, then
 * MoveIntoPlace renames the files to their final paths. The staging folder also holds the replaced
 * files, so it may be removed only after the move has finished or been undone.
 */
#include "launcher/Workshop.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/Clock.h"
#include "platform/System/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr char Routine[] = "UnpackDatFile";

bool Refuse(const std::string& archive, const std::string& reason) {
  Engine_AppendError(Routine, archive, reason);
  return false;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string RandomSuffix() {
  std::random_device device;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int i = 0; i < 12; ++i) s += digits[device() % 36];
  return s;
}

// write may take fewer bytes than asked, so the loop carries on from done until all are out. A
// size of 0 leaves an empty file. The result of close counts too, since a late write error can
// show up there.
bool WriteWhole(const fs::path& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

// A file that the move replaced, kept until every file is in place.
struct TMoved {
  fs::path Target;
  fs::path Backup;  // empty when nothing was there before
};

// Moves the staged files into place; on any failure puts every replaced file back.
bool MoveIntoPlace(const fs::path& staging, const std::vector<std::string>& entries,
                   const std::string& targetFolder, std::string& reason) {
  std::vector<TMoved> moved;
  std::error_code ec;
  // Backups get plain numbers as names, so files of the same name from different folders do not
  // collide.
  const fs::path backups = staging / ".replaced";
  size_t n = 0;
  bool ok = true;
  for (const std::string& entry : entries) {
    const fs::path target = Platform_NativePath(targetFolder + entry);
    if (fs::is_directory(target, ec)) {
      reason = "A FOLDER IS IN THE WAY OF " + entry;
      ok = false;
      break;
    }
    fs::create_directories(target.parent_path(), ec);
    TMoved move{target, {}};
    if (fs::exists(target, ec)) {
      move.Backup = backups / std::to_string(n++);
      fs::create_directories(backups, ec);
      fs::rename(target, move.Backup, ec);
      if (ec) {
        reason = "CANNOT REPLACE " + entry;
        ok = false;
        break;
      }
    }
    fs::rename(staging / entry, target, ec);
    if (ec) {
      // The current entry is not in moved yet, so the loop below would miss its backup; it is put
      // back here.
      if (!move.Backup.empty()) fs::rename(move.Backup, target, ec);
      reason = "CANNOT WRITE " + entry;
      ok = false;
      break;
    }
    moved.push_back(move);
  }
  if (!ok) {
    // Undone newest first. A target with no backup did not exist before, so it is removed; the
    // others get their old file back by a rename over the new one.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      if (it->Backup.empty())
        fs::remove(it->Target, ec);
      else
        fs::rename(it->Backup, it->Target, ec);
    }
  }
  return ok;
}

// Does not clear staging itself; UnpackDatFile does that. A failure before MoveIntoPlace has not
// touched the files already in the target folder.
bool UnpackInto(TDatFile& dat, const std::string& archivePath, const std::string& targetFolder,
                const fs::path& staging) {
  std::error_code ec;
  std::vector<std::string> entries;
  std::set<std::string> seen;
  for (int32_t i = 0; i < dat.EntryCount(); ++i) {
    const TDatFileEntry& record = dat.Entry(i);
    std::string relative;
    if (!Workshop_EntryPath(record.NameText(), relative))
      return Refuse(archivePath, "UNSAFE ENTRY NAME \"" + record.NameText() + "\"");
    // Names that differ only in case count as the same: after "Maps/Town.dat" an entry
    // "maps/town.dat" is refused, since both would become one file on a file system that ignores
    // case.
    if (!seen.insert(AsciiLower(relative)).second)
      return Refuse(archivePath, "ENTRY NAME TWICE \"" + record.NameText() + "\"");
    if (record.ElementSize < 0 || (record.ElementSize > 0 && record.ElementCount < 1))
      return Refuse(archivePath, "ENTRY LARGER THAN ITS DATA \"" + relative + "\"");
    std::vector<uint8_t> data;
    if (!dat.ReadEntry(i, data)) return Refuse(archivePath, "DAMAGED ENTRY \"" + relative + "\"");
    // Guards the write below, which takes ElementSize bytes from data. With ElementSize 100, 300
    // bytes read give a file of the first 100, and 99 bytes are refused.
    if (data.size() < static_cast<size_t>(record.ElementSize))
      return Refuse(archivePath, "ENTRY LARGER THAN ITS DATA \"" + relative + "\"");
    // A file is its entry's first element.
    const fs::path staged = staging / relative;
    fs::create_directories(staged.parent_path(), ec);
    if (!WriteWhole(staged, data.data(), static_cast<size_t>(record.ElementSize)))
      return Refuse(archivePath, "CANNOT WRITE \"" + relative + "\"");
    entries.push_back(relative);
  }
  std::string reason;
  if (!MoveIntoPlace(staging, entries, targetFolder, reason)) return Refuse(archivePath, reason);
  return true;
}

std::string TemporaryFolder() {
  for (const char* name : {"TMPDIR", "TMP"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/' && Platform_DirExists(value)) return value;
  }
  return "/tmp";
}

// Writes the download into a new file of random name in the temporary folder; empty on failure.
std::string WriteTemporary(const std::vector<uint8_t>& data, size_t size) {
  std::string path = TemporaryFolder() + "/ThornvaleWorkshop-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return std::string();
  size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = ::write(fd, data.data() + done, size - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // close stands first so that it runs even after a failed write; the other way round the
  // descriptor would stay open.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(path.c_str());
    return std::string();
  }
  return path;
}

// A section name must stay one line of the record file.
bool SectionNameUsable(const std::string& name) {
  for (unsigned char c : name)
    if (c < 32 || c == ']') return false;
  return true;
}

}  // namespace

bool Workshop_EntryPath(std::string_view entryName, std::string& relativePath) {
  relativePath.clear();
  if (entryName.empty()) return false;
  std::string name(entryName);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    if (c == '\\') c = '/';
  }
  if (name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('/', start);
    const std::string_view part =
        std::string_view(name).substr(start, end == std::string::npos ? end : end - start);
    // A trailing or doubled "/" gives an empty part, so "maps/" and "maps//a" are refused, while
    // "maps\a" has become "maps/a" by now and passes.
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  relativePath = name;
  return true;
}

bool UnpackDatFile(const std::string& archivePath, bool deleteAfter, const std::string& targetFolder) {
  if (!Platform_FileExists(archivePath)) return false;
  TDatFile dat;
  dat.Init();
  if (!dat.Open(archivePath)) {
    dat.Done();
    return Refuse(archivePath, "NOT A PACKAGE");
  }
  std::error_code ec;
  // Staging lies inside the target folder so that the moves can be plain renames, which do not
  // work across file systems.
  const fs::path staging = fs::path(Platform_NativePath(targetFolder)) / (".workshop-" + RandomSuffix());
  // create_directories also returns false when the folder already exists, so a name clash is
  // refused and an existing folder is not reused.
  bool ok = fs::create_directories(staging, ec);
  if (!ok)
    Refuse(archivePath, "CANNOT CREATE " + staging.string());
  else
    ok = UnpackInto(dat, archivePath, targetFolder, staging);
  dat.Save(0x00);
  dat.Done();
  // Drops staged leftovers and the replaced old files together, so it has to come after UnpackInto
  // has returned.
  fs::remove_all(staging, ec);
  if (ok && deleteAfter) fs::remove(Platform_NativePath(archivePath), ec);
  return ok;
}

// Returns 0 at once when the wrapper, the record or the started flag is missing. An item that
// fails is skipped and the rest go on.
int Workshop_UpdateSubscribes(TWorkshopUpdate& u) {
  if (u.Wrapper == nullptr || !u.Wrapper->Bound || u.Subscribes == nullptr || u.SteamStarted == nullptr)
    return 0;
  TSteamWrapper& w = *u.Wrapper;
  auto pump = [&u] {
    if (u.ProcessMessages) u.ProcessMessages();
  };
  // The flag belongs to the caller, so later updates reuse a successful start; after a failed one
  // it stays false and the next call tries again.
  if (!*u.SteamStarted) {
    if (!w.Start()) return 0;
    *u.SteamStarted = true;
  }
  TIniFile& record = *u.Subscribes;
  bool changed = false;
  int installed = 0;
  const int32_t count = w.CatchAllUserSubscribedFiles();
  for (int32_t i = 0; i < count; ++i) {
    const char* namePtr = w.RequestedFile_GetFileName(i);
    const std::string name = namePtr != nullptr ? namePtr : "";
    if (name.empty() || !SectionNameUsable(name)) continue;
    const char* titlePtr = w.RequestedFile_GetTitle(i);
    if (u.AddLine) u.AddLine(u.LinePrefix + " " + (titlePtr != nullptr ? titlePtr : ""));
    pump();
    if (!record.SelectSection(name)) {
      record.AddSection(name);
      changed = true;
    }
    const uint32_t updated = w.RequestedFile_GetTimeUpdated(i);
    const uint32_t stored = static_cast<uint32_t>(record.ReadInteger("UpdateTime", -1, 0));
    // Equal times count as current: stored 500 with updated 500 is skipped, updated 501 is
    // downloaded.
    if (stored >= updated) continue;

    const int32_t size = w.RequestedFile_GetFileSize(i);
    if (size < 0) continue;
    std::vector<uint8_t> buffer;
    try {
      buffer.assign(static_cast<size_t>(size) + 1, 0);  // never a null buffer, even for size 0
    } catch (const std::bad_alloc&) {
      Engine_AppendError("Workshop_UpdateSubscribes", name, "NO MEMORY FOR THE DOWNLOAD");
      continue;
    }
    w.SubscribedFile_StartDownload(i);
    // -1 differs from a first progress of 0 or more, so that reading counts as movement and
    // restarts the stall clock.
    int32_t lastProgress = -1;
    uint32_t lastChange = Platform_Milliseconds();
    bool complete = false;
    for (;;) {
      const int32_t progress = w.SubscribedFile_GetDownloadProgress(i);
      pump();
      if (progress >= 100) {
        complete = true;
        break;
      }
      const uint32_t now = Platform_Milliseconds();
      // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967290
      // to 10 it gives 16.
      if (progress != lastProgress) {
        lastProgress = progress;
        lastChange = now;
      } else if (now - lastChange >= u.StallLimitMs) {
        break;
      }
      Platform_SleepMs(u.PollIntervalMs);
    }
    if (!complete) {
      Engine_AppendError("Workshop_UpdateSubscribes", name, "DOWNLOAD STALLED");
      continue;
    }
    w.SubscribedFile_GetDownloadData(i, buffer.data());
    const std::string temporary = WriteTemporary(buffer, static_cast<size_t>(size));
    if (temporary.empty()) continue;
    buffer = std::vector<uint8_t>();
    pump();
    const bool unpacked = UnpackDatFile(temporary, true, u.ProgramFolder);
    ::unlink(temporary.c_str());
    if (!unpacked) continue;
    // Only an installed package counts as current; a failed one is tried again next time.
    record.SelectSection(name);
    record.WriteString("UpdateTime", std::to_string(updated), -1);
    changed = true;
    ++installed;
  }
  // Saved once after the loop; a newly added section counts as a change even if its item was not
  // installed.
  if (changed) record.Save(u.ProgramFolder + "Subscribes.Ini");
  return installed;
}
