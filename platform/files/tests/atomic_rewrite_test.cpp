/*
 * Exercises whole-file rewriting under contention and failure. The main test starts two child
 * processes that each raise a version number inside the same file, while the parent keeps reading
 * it and checks that each read is one complete version, no older than the last. The other tests
 * cover what a rewrite preserves, a change function that declines, a missing folder and a held
 * lock.
 */
#include "platform/files/atomic_rewrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/files/tests/temp_folder.h"
#include "platform/files/text_file.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kVersionLines = 4000;  // about 40 KB: many write calls' worth

// A file whose every line names its version, so that a reader can tell a whole
// file from a mixture of two.
std::string VersionText(int version) {
  // VersionText(7) is 4000 lines of v=7 followed by the line end 7, so a file cut short lacks its
  // last line and a mixture has lines that differ.
  std::string line = "v=" + std::to_string(version) + "\n";
  std::string text;
  text.reserve(line.size() * kVersionLines + 16);
  for (int i = 0; i < kVersionLines; ++i) text += line;
  return text + "end " + std::to_string(version) + "\n";
}

// The version of a whole file, or -1 for anything else.
int WholeVersion(const std::string& text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // The extra line is the closing one. The count is tested first, so lines[0] exists when it is
  // looked at.
  if (lines.size() != kVersionLines + 1 || lines[0].rfind("v=", 0) != 0) return -1;
  for (int i = 1; i < kVersionLines; ++i) {
    if (lines[static_cast<size_t>(i)] != lines[0]) return -1;
  }
  std::string version = lines[0].substr(2);
  // Version 0 is valid, which is why failure is -1 and callers test for a negative number.
  return lines.back() == "end " + version ? std::atoi(version.c_str()) : -1;
}

// Adds one to the file's version, KDP_TEST_COUNT times.
KDP_CHILD_ROLE(IncrementVersion) {
  // This body runs in a child process and gets its settings through the environment. Its return
  // value is the exit code the parent compares with 0.
  const fs::path file = std::getenv("KDP_TEST_FILE");
  const int count = std::atoi(std::getenv("KDP_TEST_COUNT"));
  for (int i = 0; i < count; ++i) {
    std::string error;
    RewriteOutcome outcome = RewriteFile(
        file,
        [](const std::optional<std::string>& current) -> std::optional<std::string> {
          int version = current ? WholeVersion(*current) : -1;
          // A missing or mixed file makes the change decline, so the outcome is not kWritten and
          // the child exits with 1.
          if (version < 0) return std::nullopt;
          return VersionText(version + 1);
        },
        &error);
    if (outcome != RewriteOutcome::kWritten) return 1;
  }
  return 0;
}

TEST(AtomicRewrite, ReadersSeeWholeFilesAndWritersLoseNoUpdate) {
  testfiles::TempFolder folder;
  const fs::path file = folder.Write("Narv.ini", VersionText(0));
  constexpr int kPerWriter = 150;
  std::vector<testsupport::ChildProcess> writers;
  for (int i = 0; i < 2; ++i) {
    writers.push_back(testsupport::ChildProcess::Start(
        "IncrementVersion", {{"KDP_TEST_FILE", file.string()}, {"KDP_TEST_COUNT", std::to_string(kPerWriter)}}));
  }
  int reads = 0;
  int lastSeen = 0;
  // An empty entry means that writer has not been seen to finish.
  std::vector<std::optional<int>> codes(writers.size());
  // Bounded: the writers stop by themselves; 200,000 reads is far more than they take.
  for (int round = 0; round < 200000; ++round) {
    std::optional<std::string> text = ReadWholeFile(file);
    ASSERT_TRUE(text.has_value());
    int version = WholeVersion(*text);
    // lastSeen starts at 0 and never falls, so this one comparison catches both -1 for a broken
    // file and a version older than one already read.
    ASSERT_GE(version, lastSeen) << "read " << reads << " saw a partial or older file";
    lastSeen = version;
    ++reads;
    bool running = false;
    for (size_t w = 0; w < writers.size(); ++w) {
      // A wait of 0 ms only polls, so the reads go on while the writers work. A code once obtained
      // is kept and not asked for again.
      if (!codes[w]) codes[w] = writers[w].Wait(milliseconds(0));
      running = running || !codes[w];
    }
    if (!running) break;
  }
  for (size_t w = 0; w < writers.size(); ++w) {
    if (!codes[w]) codes[w] = writers[w].Wait(milliseconds(20000));
    EXPECT_EQ(codes[w], 0);
  }
  // Were both writers to read version 10 and both write 11, one step would be lost and the end
  // would fall short of 300.
  EXPECT_EQ(WholeVersion(*ReadWholeFile(file)), 2 * kPerWriter);
  EXPECT_GT(reads, 1);
}

TEST(AtomicRewrite, KeepsTheModeFollowsLinksAndLeavesNoTemporaryFile) {
  testfiles::TempFolder folder;
  const fs::path file = folder.Write("Profile/KDP.INI", "old\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  fs::create_symlink(file, folder / "link.ini");

  std::string error;
  ASSERT_TRUE(WriteFileAtomically(folder / "link.ini", "new\n", &error)) << error;
  EXPECT_EQ(folder.Read("Profile/KDP.INI"), "new\n");
  EXPECT_TRUE(fs::is_symlink(folder / "link.ini"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "Profile")) names.push_back(entry.path().filename());
  // Directory order is unspecified, hence the sort; the dot sorts before K. The lock file is
  // expected to stay behind after the write.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".kdp.ini.lock", "KDP.INI"}));
}

TEST(AtomicRewrite, ChangeSeesTheCurrentContentsAndMayDecline) {
  testfiles::TempFolder folder;
  const fs::path file = folder / "new.ini";
  // Starts with a value, so that finding it empty later proves the change function was called with
  // nullopt for the missing file.
  std::optional<std::string> seen = "unset";
  auto record = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    seen = current;
    return std::nullopt;
  };
  EXPECT_EQ(RewriteFile(file, record), RewriteOutcome::kUnchanged);
  EXPECT_FALSE(seen.has_value());
  EXPECT_FALSE(fs::exists(file));

  EXPECT_EQ(RewriteFile(file, [](const auto&) { return std::optional<std::string>("a=1\n"); }),
            RewriteOutcome::kWritten);
  EXPECT_EQ(RewriteFile(file, record), RewriteOutcome::kUnchanged);
  EXPECT_EQ(seen, "a=1\n");
}

TEST(AtomicRewrite, AMissingFolderFailsWithAReason) {
  testfiles::TempFolder folder;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(folder / "NoSuchFolder" / "x.ini", "x", &error));
  EXPECT_NE(error.find("NoSuchFolder"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(folder / "NoSuchFolder"));
}

TEST(AtomicRewrite, ALockHeldTooLongIsReportedNotWaitedForever) {
  testfiles::TempFolder folder;
  const fs::path file = folder.Write("Narv.ini", "x\n");
  ::setenv("KDP_WAIT_FILE_LOCK_MS", "50", 1);
  std::optional<FileWriteLock> held = FileWriteLock::Acquire(file);
  ASSERT_TRUE(held.has_value());
  std::string error;
  // flock locks belong to the open file, so a second open in this process contends like another program.
  EXPECT_FALSE(WriteFileAtomically(file, "y\n", &error));
  ::unsetenv("KDP_WAIT_FILE_LOCK_MS");
  EXPECT_NE(error.find("held the lock"), std::string::npos) << error;
  EXPECT_EQ(folder.Read("Narv.ini"), "x\n");
  // Releasing the lock shows that the refusal came from the lock alone: the same write now
  // succeeds.
  held.reset();
  EXPECT_TRUE(WriteFileAtomically(file, "y\n"));
}

}  // namespace
}  // namespace platform
