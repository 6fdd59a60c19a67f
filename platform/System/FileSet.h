#pragma once
// A set of files replaced as one (a scenario and its language file, a rules file and its texts).
// Each new file is written whole beside its target under a staged name; a journal beside them
// names the set, first as prepared, then, once every staged file is on disk, as committed; then
// each staged file is renamed over its target, the folders are flushed and the journal removed.
// After a kill at any point, recovery finds the journal and undoes a prepared set (the staged
// files go) or finishes a committed one (the renames are done again), so a reader that recovers
// first sees either every old file or every new one. Paths are engine paths; the journal names
// its files relative to its own folder and recovery touches nothing outside it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TFileSetCommit {
 public:
  explicit TFileSetCommit(std::string_view journal);
  // A file of the set: the caller writes staged, which then replaces target. Both lie in the
  // journal's folder or below it.
  void Add(std::string_view staged, std::string_view target);
  // Records the set as prepared, before any staged file is written. False with error set.
  bool Begin(std::string& error);
  // Every staged file written: they replace their targets. False with error set when the set
  // could not be recorded (nothing replaced) or a rename failed (the next recovery finishes it).
  bool Commit(std::string& error);
  // The staging failed: the staged files and the journal go, the targets stay as they were.
  void Abandon();

 private:
  struct TEntry {
    std::string Staged, Target;  // native, relative to the journal's folder
  };
  bool WriteJournal(bool committed);
  std::string journal_, folder_;  // native
  std::vector<TEntry> entries_;
  bool valid_ = true;
};

// Finishes or undoes the set a killed save left behind this journal; nothing to do without one.
// False when a journal was there that could not be read or acted on (it is then left alone,
// unless it names files outside its folder: such a journal is removed unread).
bool Platform_RecoverFileSet(std::string_view journal);

// For the kill tests: called before each step that changes a file of a set, with the step's name.
void Platform_SetFileSetStepHook(std::function<void(std::string_view step)> hook);
