#include "platform/System/FileSet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <utility>

#include "platform/System/FileSystem.h"

// Journal layout, text, one item a line:
//   THORNVALE FILE SET
//   prepared | committed
//   <staged>\t<target>      one line per file, relative to the journal's folder

namespace {

constexpr std::string_view JournalHead = "THORNVALE FILE SET";

std::function<void(std::string_view)>& StepHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

void Step(std::string_view name) {
  if (StepHook()) StepHook()(name);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name below the folder: no root, no parent, nothing a journal line could not hold.
bool RelativeSound(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find_first_of(std::string_view("\t\n\r\0", 4)) != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The native path relative to folder, or empty when it does not lie below it.
std::string Below(const std::string& folder, const std::string& path) {
  const std::string head = folder == "/" ? folder : folder + "/";
  if (path.size() <= head.size() || path.compare(0, head.size(), head) != 0) return {};
  std::string relative = path.substr(head.size());
  return RelativeSound(relative) ? relative : std::string();
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SyncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW));
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || folder;  // some file systems cannot sync a folder
  ::close(fd);
  return ok;
}

void SyncFolders(const std::string& base, const std::vector<std::string>& relatives) {
  std::set<std::string> folders{base};
  for (const std::string& relative : relatives) folders.insert(FolderOf(base + "/" + relative));
  for (const std::string& folder : folders) SyncPath(folder, true);
}

struct TJournal {
  bool Committed = false;
  std::vector<std::pair<std::string, std::string>> Files;
};

// False for a journal that is not one of ours or names a file outside its folder.
bool ParseJournal(const std::string& text, TJournal& journal) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;  // every line ends: a cut journal is no journal
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 3 || lines[0] != JournalHead) return false;
  if (lines[1] != "prepared" && lines[1] != "committed") return false;
  journal.Committed = lines[1] == "committed";
  for (size_t i = 2; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    if (tab == std::string_view::npos) return false;
    std::string staged(lines[i].substr(0, tab)), target(lines[i].substr(tab + 1));
    if (!RelativeSound(staged) || !RelativeSound(target) || staged == target) return false;
    journal.Files.emplace_back(std::move(staged), std::move(target));
  }
  return true;
}

}  // namespace

void Platform_SetFileSetStepHook(std::function<void(std::string_view step)> hook) {
  StepHook() = std::move(hook);
}

TFileSetCommit::TFileSetCommit(std::string_view journal)
    : journal_(Platform_NativePath(journal)), folder_(FolderOf(journal_)) {
  valid_ = !journal_.empty();
}

void TFileSetCommit::Add(std::string_view staged, std::string_view target) {
  TEntry entry{Below(folder_, Platform_NativePath(staged)), Below(folder_, Platform_NativePath(target))};
  if (entry.Staged.empty() || entry.Target.empty() || entry.Staged == entry.Target) valid_ = false;
  entries_.push_back(std::move(entry));
}

bool TFileSetCommit::WriteJournal(bool committed) {
  std::string text = std::string(JournalHead) + "\n" + (committed ? "committed" : "prepared") + "\n";
  for (const TEntry& entry : entries_) text += entry.Staged + "\t" + entry.Target + "\n";
  return Platform_WriteFileAtomic(journal_, text.data(), text.size());
}

bool TFileSetCommit::Begin(std::string& error) {
  if (!valid_ || entries_.empty()) {
    error = journal_ + ": the files of the set do not lie in its folder";
    return false;
  }
  // A set a killed save left is finished or undone first, so this one starts from whole files.
  Platform_RecoverFileSet(journal_);
  Step("prepare");
  if (!WriteJournal(false)) {
    ::unlink(journal_.c_str());
    error = journal_ + ": the save's journal could not be written";
    return false;
  }
  return true;
}

bool TFileSetCommit::Commit(std::string& error) {
  Step("staged");
  for (const TEntry& entry : entries_) {
    if (!IsFile(folder_ + "/" + entry.Staged) || !SyncPath(folder_ + "/" + entry.Staged, false)) {
      error = folder_ + "/" + entry.Target + ": the new file could not be written";
      Abandon();
      return false;
    }
  }
  if (!WriteJournal(true)) {
    error = journal_ + ": the save's journal could not be written";
    Abandon();
    return false;
  }
  bool ok = true;
  for (const TEntry& entry : entries_) {
    Step("rename");
    if (::rename((folder_ + "/" + entry.Staged).c_str(), (folder_ + "/" + entry.Target).c_str()) != 0) {
      if (ok) error = folder_ + "/" + entry.Target + ": the file could not be put in place";
      ok = false;
    }
  }
  if (!ok) return false;  // the journal stays: the next save or open finishes the set
  Step("sync");
  std::vector<std::string> targets;
  for (const TEntry& entry : entries_) targets.push_back(entry.Target);
  SyncFolders(folder_, targets);
  Step("done");
  ::unlink(journal_.c_str());
  SyncPath(folder_, true);
  return true;
}

void TFileSetCommit::Abandon() {
  if (!valid_) return;
  for (const TEntry& entry : entries_) {
    ::unlink((folder_ + "/" + entry.Staged).c_str());
    ::unlink((folder_ + "/" + entry.Staged + ".saving").c_str());
  }
  ::unlink(journal_.c_str());
  SyncPath(folder_, true);
}

bool Platform_RecoverFileSet(std::string_view journalPath) {
  const std::string journal = Platform_NativePath(journalPath);
  if (journal.empty()) return true;
  // A journal cut while it was written is only its temporary file.
  ::unlink((journal + ".saving").c_str());
  std::string text;
  struct stat st;
  if (::lstat(journal.c_str(), &st) != 0) return true;
  if (!S_ISREG(st.st_mode) || st.st_size > 1024 * 1024 || !Platform_ReadFile(journal, text)) return false;
  const std::string folder = FolderOf(journal);
  TJournal parsed;
  if (!ParseJournal(text, parsed)) {
    std::fprintf(stderr, "%s: not a journal of a file set, removed\n", journal.c_str());
    ::unlink(journal.c_str());
    return false;
  }
  bool ok = true;
  std::vector<std::string> targets;
  for (const auto& [staged, target] : parsed.Files) {
    targets.push_back(target);
    const std::string from = folder + "/" + staged;
    ::unlink((from + ".saving").c_str());  // a staged file cut while it was written
    if (!IsFile(from)) continue;           // a committed set: already in place
    if (parsed.Committed)
      ok = ::rename(from.c_str(), (folder + "/" + target).c_str()) == 0 && ok;
    else
      ok = ::unlink(from.c_str()) == 0 && ok;
  }
  if (!ok) return false;
  SyncFolders(folder, targets);
  ::unlink(journal.c_str());
  SyncPath(folder, true);
  return true;
}
