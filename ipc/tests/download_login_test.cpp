// The download programs' FTP log-in file: read only when no one else may
// read it; the defaults when it is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ipc/download_login.h"

namespace {

namespace fs = std::filesystem;

TEST(DownloadLogin, ReadOnlyFromAFileNoOneElseMayRead) {
  char pattern[] = "/tmp/download-login-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  // Missing: the anonymous log-in.
  std::optional<DownloadLogin> login = ReadDownloadLogin(folder);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user, "anonymous");
  EXPECT_EQ(login->password, "");

  ASSERT_TRUE(WriteDownloadLogin(folder, {"kdpftp", "Ftp@secret"}));
  EXPECT_EQ(fs::status(DownloadLoginPath(folder)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  login = ReadDownloadLogin(folder);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user, "kdpftp");
  EXPECT_EQ(login->password, "Ftp@secret");

  // Readable by the group: refused, and the reason never holds the password.
  fs::permissions(DownloadLoginPath(folder), fs::perms::group_read, fs::perm_options::add);
  std::string error;
  EXPECT_FALSE(ReadDownloadLogin(folder, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("Ftp@secret"), std::string::npos);

  // CRLF lines as the stager writes them.
  fs::remove(DownloadLoginPath(folder));
  ASSERT_TRUE(WriteDownloadLogin(folder, {"u", "p"}));
  { std::ofstream(DownloadLoginPath(folder), std::ios::trunc) << "[FTP]\r\nUSER=kdpftp\r\nPASSWORD=Ftp@Kdp2026\r\n"; }
  login = ReadDownloadLogin(folder);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->password, "Ftp@Kdp2026");
  EXPECT_FALSE(WriteDownloadLogin(folder, {"a\nb", "p"}));
  fs::remove_all(folder);
}

}  // namespace
