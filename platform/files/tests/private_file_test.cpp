/*
 * Checks files that carry a secret from a writer to a single reader. The writer must create the
 * file with owner-only access and never replace or follow an existing name; the reader must return
 * the bytes once and remove the file. A table of unsuitable files then checks that each is
 * refused, removed and not quoted in the error.
 */
#include "platform/files/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/tests/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMax = 64;

TEST(PrivateFile, WrittenPrivatelyThenReadOnceAndGone) {
  testfiles::TempFolder folder;
  const fs::path token = folder / "token";
  std::string error;
  ASSERT_TRUE(WritePrivateFile(token, "secret\n", &error)) << error;
  EXPECT_EQ(fs::status(token).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A second writer does not replace it.
  EXPECT_FALSE(WritePrivateFile(token, "other", &error));
  EXPECT_FALSE(error.empty());

  PrivateFileRead read = ReadPrivateFileOnce(token, kMax);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.bytes, "secret\n");
  EXPECT_FALSE(fs::exists(token));
  // The first read removed the name, so a second one finds nothing, and says so with a status of
  // its own.
  EXPECT_EQ(ReadPrivateFileOnce(token, kMax).status, PrivateReadStatus::kMissing);
  // Exactly the limit is accepted; an empty file is a file.
  ASSERT_TRUE(WritePrivateFile(token, std::string(kMax, 'x')));
  EXPECT_EQ(ReadPrivateFileOnce(token, kMax).bytes.size(), kMax);
  ASSERT_TRUE(WritePrivateFile(token, ""));
  EXPECT_TRUE(ReadPrivateFileOnce(token, kMax).ok());
}

TEST(PrivateFile, UntrustworthyFilesAreRefusedAndRemovedUnread) {
  testfiles::TempFolder folder;
  const fs::path token = folder / "token";
  const fs::path target = folder.Write("elsewhere", "secret");
  // The target gets the mode an acceptable file would have, so the link case can only be refused
  // for being a link.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(target, token); }},
      {"readable by the group", [&] {
         ASSERT_TRUE(WritePrivateFile(token, "secret"));
         fs::permissions(token, fs::perms::group_read, fs::perm_options::add);
       }},
      {"writable by others", [&] {
         ASSERT_TRUE(WritePrivateFile(token, "secret"));
         fs::permissions(token, fs::perms::others_write, fs::perm_options::add);
       }},
      {"longer than allowed", [&] { ASSERT_TRUE(WritePrivateFile(token, std::string(kMax + 1, 'x'))); }},
      {"a folder", [&] { fs::create_directory(token); }},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(token.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // Opening a pipe for reading normally blocks until a writer comes, so for that case the return
    // of this call is itself part of the check.
    PrivateFileRead read = ReadPrivateFileOnce(token, kMax);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_FALSE(read.error.empty());
    EXPECT_EQ(read.error.find("secret"), std::string::npos);
    std::error_code ec;
    // symlink_status looks at the name itself and does not follow a link, so a link left behind
    // would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(token, ec))) << "the name is left";
    // Clears whatever a failed case left, because the next case creates the same name.
    fs::remove_all(token, ec);
  }
  // The link's target is never touched.
  EXPECT_TRUE(fs::exists(target));
}

TEST(PrivateFile, AWriterDoesNotFollowALink) {
  testfiles::TempFolder folder;
  const fs::path target = folder.Write("elsewhere", "kept");
  fs::create_symlink(target, folder / "token");
  std::string error;
  EXPECT_FALSE(WritePrivateFile(folder / "token", "secret", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(*ReadWholeFile(target), "kept");
}

}  // namespace
}  // namespace platform
