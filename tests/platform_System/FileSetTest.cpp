// Files replaced as one set: a set recorded as prepared is undone, one recorded as committed is
// finished, and a journal that is not one, or names files outside its folder, touches nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/System/FileSet.h"
#include "tests/support/TestSupport.h"

namespace {

std::string ReadAll(const std::string& path) {
  // A missing file reads as an empty string, so whether a file is there is checked separately.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  // Creates the parent folders too, which is how "sub" and "in" come into being.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileSet, CommitReplacesEveryFileAndLeavesNothingElse) {
  TTestFolder folder("fileset");
  WriteAll(folder.File("a.txt"), "old a");
  WriteAll(folder.File("sub/b.txt"), "old b");
  TFileSetCommit set(folder.File(".j.commit"));
  // The staged name comes first, then the file it replaces.
  set.Add(folder.File(".new_a"), folder.File("a.txt"));
  set.Add(folder.File("sub/.new_b"), folder.File("sub/b.txt"));
  std::string error;
  // Begin comes before any staged file is written, so the journal already names them if the
  // process stops halfway, and recovery knows what to remove.
  ASSERT_TRUE(set.Begin(error)) << error;
  WriteAll(folder.File(".new_a"), "new a");
  WriteAll(folder.File("sub/.new_b"), "new b");
  ASSERT_TRUE(set.Commit(error)) << error;
  EXPECT_EQ(ReadAll(folder.File("a.txt")), "new a");
  EXPECT_EQ(ReadAll(folder.File("sub/b.txt")), "new b");
  EXPECT_FALSE(std::filesystem::exists(folder.File(".j.commit")));
  EXPECT_FALSE(std::filesystem::exists(folder.File(".new_a")));

  // A staged file missing at the commit: nothing is replaced, nothing is left.
  TFileSetCommit missing(folder.File(".j.commit"));
  missing.Add(folder.File(".new_a"), folder.File("a.txt"));
  // .new_c is announced but never written, which is what makes this commit fail. .new_a has to be
  // written anew because the first commit moved it away.
  missing.Add(folder.File(".new_c"), folder.File("c.txt"));
  ASSERT_TRUE(missing.Begin(error)) << error;
  WriteAll(folder.File(".new_a"), "newer a");
  EXPECT_FALSE(missing.Commit(error));
  // The error names the file to be replaced; ".new_c" alone would not match.
  EXPECT_NE(error.find("c.txt"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(folder.File("a.txt")), "new a");
  // Counts only the top level, where a leftover journal or staged file would make it three or
  // more.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // a.txt, sub

  // Files outside the journal's folder are not taken.
  TFileSetCommit outside(folder.File("sub/.j.commit"));
  // The journal lies in "sub", so a.txt one level up is out of its reach and Begin refuses the
  // whole set.
  outside.Add(folder.File("sub/.x"), folder.File("a.txt"));
  EXPECT_FALSE(outside.Begin(error));
  EXPECT_FALSE(std::filesystem::exists(folder.File("sub/.j.commit")));
}

TEST(FileSet, RecoveryUndoesAPreparedSetAndFinishesACommittedOne) {
  TTestFolder folder("fileset");
  const std::string journal = folder.File(".j.commit");
  struct TCase {
    const char* State;
    const char* A;
    const char* B;
  };
  // Committed with one rename done: the other is done again; prepared: the staged files go.
  for (const TCase& c : {TCase{"committed", "new a", "new b"}, TCase{"prepared", "old a", "old b"}}) {
    SCOPED_TRACE(c.State);
    // For "committed" a.txt already has its new content and .new_a is absent, just as after a
    // finished first rename. Recovery must accept that missing staged file and go on to b.txt.
    WriteAll(folder.File("a.txt"), std::string(c.State) == "committed" ? "new a" : "old a");
    WriteAll(folder.File("b.txt"), "old b");
    if (std::string(c.State) == "prepared") WriteAll(folder.File(".new_a"), "new a");
    WriteAll(folder.File(".new_b"), "new b");
    // A half-written save of a staged file. It must disappear in both states, or the count of two
    // entries below fails.
    WriteAll(folder.File(".new_b.saving"), "cut");
    // The journal's layout is a title line, a state line, then one line for each file with the
    // staged name, a tab and the target, both relative to the journal's folder.
    WriteAll(journal, "THORNVALE FILE SET\n" + std::string(c.State) + "\n.new_a\ta.txt\n.new_b\tb.txt\n");
    EXPECT_TRUE(Platform_RecoverFileSet(journal));
    EXPECT_EQ(ReadAll(folder.File("a.txt")), c.A);
    EXPECT_EQ(ReadAll(folder.File("b.txt")), c.B);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  }
  EXPECT_TRUE(Platform_RecoverFileSet(journal));  // no journal: nothing to do
}

TEST(FileSet, HostileJournalsTouchNoFile) {
  TTestFolder folder("fileset");
  // Kept as an array so that its size is known: a string made from a plain pointer would end at
  // the zero byte inside the name.
  static constexpr char withNul[] = "THORNVALE FILE SET\ncommitted\n.new\0x\tx\n";
  // The journal sits one level down, so "../victim" names a real file that the test can check
  // afterwards.
  const std::string journal = folder.File("in/.j.commit");
  const std::string hostile[] = {
      "THORNVALE FILE SET\ncommitted\n../victim\tx\n",
      "THORNVALE FILE SET\ncommitted\n.new\t../victim\n",
      "THORNVALE FILE SET\ncommitted\n.new\t/tmp/victim\n",
      "THORNVALE FILE SET\ncommitted\n.new\tsub/../../victim\n",
      "THORNVALE FILE SET\nprepared\n../victim\tx\n",
      "THORNVALE FILE SET\ncommitted\n.new\tx",  // cut
      "THORNVALE FILE SET\nsomething\n.new\tx\n",
      "not a journal\n",
      std::string(withNul, sizeof withNul - 1),
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    // All three files are written anew for each case, because the journal is gone after the
    // previous one.
    WriteAll(folder.File("victim"), "kept");
    WriteAll(folder.File("in/.new"), "staged");
    WriteAll(journal, text);
    EXPECT_FALSE(Platform_RecoverFileSet(journal));
    EXPECT_EQ(ReadAll(folder.File("victim")), "kept");
    EXPECT_EQ(ReadAll(folder.File("in/.new")), "staged");
    EXPECT_FALSE(std::filesystem::exists(folder.File("in/x")));
    // A refused journal is still deleted, so it is not met again at the next start, while the
    // staged file it named stays.
    EXPECT_FALSE(std::filesystem::exists(journal));
  }
}

}  // namespace
