// The FTP client against the test exchange's real download host (pyftpdlib)
// on loopback, inside a network namespace of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/ftp/ftp_client.h"
#include "testing/downloads/download_host.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace fs = std::filesystem;
using platform::FtpClient;
using platform::FtpMode;
using platform::FtpStatus;

namespace {

int failures = 0;
// A file that is missing or cannot be opened reads as an empty string, the same as an empty file,
// so checks that a file is absent use fs::exists instead.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next step reads it. An existing file is truncated first.
void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The host closes an uploaded file just after it confirms the upload.
bool EventuallyHolds(const fs::path& path, const std::string& expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // An upload that has not appeared yet reads as empty and one still being written as a shorter
  // text, so both just lead to another try 10 ms later. An empty `expected` would match before any
  // file existed.
  while (Slurp(path) != expected) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The bytes are the same on every run because the starting number is fixed. The size must be at
// least 4: for a smaller one the marker written at the end would make the string longer than
// asked.
std::string BinaryBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (auto& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is taken because the low bits of a generator of this kind repeat after short
    // cycles; the multiplication wraps modulo 2^32, which is defined for unsigned numbers.
    c = char(x >> 24);
  }
  bytes.replace(0, 4, "a\r\nb");  // text conversion would change these
  return bytes;
}

// One client goes through all the steps, so their order matters: the log-in, the current folder
// and a pending Cancel carry over from one check to the next. The shortened waits, 1.5 s for a
// stall and 3 s for connecting, are set before the first client call and keep the failing cases
// quick.
int RunChecks() {
  // The process id keeps runs at the same time apart; the removal below clears what an earlier run
  // with the same id may have left.
  const fs::path work = fs::temp_directory_path() / ("kdp-ftp-" + std::to_string(getpid()));
  fs::remove_all(work);
  // The same name and password are used by the successful Connect below, so the two must be
  // changed together.
  Spit(work / "users", "kdpftp:Ftp@secret\n");
  const std::string binary = BinaryBytes(5000);
  Spit(work / "root" / "BINFILE", binary);
  Spit(work / "root" / "TEXTFILE", "line one\nline two\n");
  Spit(work / "root" / "sub" / "INNER", "inside\n");
  Spit(work / "root" / "DROPME", binary);
  Spit(work / "root" / "STALLME", binary);
  ::setenv("KDP_WAIT_FTP_STALL_MS", "1500", 1);
  ::setenv("KDP_WAIT_FTP_CONNECT_MS", "3000", 1);
  {
    testdownloads::DownloadHostOptions options;
    options.root = work / "root";
    options.usersFile = work / "users";
    options.work = work / "host";
    options.drop = {"DROPME"};
    options.stall = {"STALLME"};
    options.lifetime = std::chrono::seconds(120);
    testdownloads::DownloadHost host(options);
    KDP_ROLE_COUNT(failures, host.Port() > 0);
    ::setenv("KDP_FTP_PORT", std::to_string(host.Port()).c_str(), 1);
    // The setting was made only a line ago, so this shows it is read at run time. The Connect
    // calls that pass port 0 depend on it to find the host.
    KDP_ROLE_COUNT(failures, platform::DefaultFtpPort() == host.Port());

    FtpClient client;
    // Not logged in: nothing goes out.
    KDP_ROLE_COUNT(failures,
                   client.GetToFile("BINFILE", work / "x", FtpMode::kBinary).status == FtpStatus::kNotConnected);
    const auto refused = client.Connect({"127.0.0.1", 0, "kdpftp", "wrong"});
    KDP_ROLE_COUNT(failures, refused.status == FtpStatus::kLoginRefused);
    KDP_ROLE_COUNT(
        failures, client.Connect({"127.0.0.2", host.Port(), "kdpftp", "Ftp@secret"}).status == FtpStatus::kUnreachable);
    // This log-in serves all the later checks; the two failed attempts before it must not get in
    // its way.
    const auto login = client.Connect({"127.0.0.1", 0, "kdpftp", "Ftp@secret"});
    KDP_ROLE_COUNT(failures, login.ok());
    KDP_ROLE_COUNT(failures, login.error.find("Ftp@secret") == std::string::npos);

    // Binary bytes arrive unchanged; text lines arrive as LF lines.
    KDP_ROLE_COUNT(failures, client.GetToFile("BINFILE", work / "bin.local", FtpMode::kBinary).ok());
    KDP_ROLE_COUNT(failures, Slurp(work / "bin.local") == binary);
    // The old text has 26 bytes and the new one 18, so writing over it without truncating or
    // replacing would leave 8 old bytes at the end and fail the comparison.
    Spit(work / "text.local", "old contents that must go\n");
    KDP_ROLE_COUNT(failures, client.GetToFile("TEXTFILE", work / "text.local", FtpMode::kText).ok());
    KDP_ROLE_COUNT(failures, Slurp(work / "text.local") == "line one\nline two\n");

    // A missing file fails that fetch alone and leaves the local file.
    auto missing = client.GetToFile("NOSUCH", work / "text.local", FtpMode::kText);
    KDP_ROLE_COUNT(failures, missing.status == FtpStatus::kRemoteMissing);
    KDP_ROLE_COUNT(failures, Slurp(work / "text.local") == "line one\nline two\n");
    KDP_ROLE_COUNT(failures, client.GetToFile("BINFILE", work / "no-folder" / "f", FtpMode::kBinary).status ==
                                 FtpStatus::kLocalFile);
    // A name cannot smuggle a second command to the host.
    KDP_ROLE_COUNT(failures, client.GetToFile("BINFILE\r\nDELE TEXTFILE", work / "smuggled", FtpMode::kBinary).status ==
                                 FtpStatus::kFailed);
    // Still 18 bytes, two lines of 9 each with their line ends: TEXTFILE exists, so the DELE in
    // the name above was not carried out.
    KDP_ROLE_COUNT(failures, client.Size("TEXTFILE").value_or(-1) == 18);

    // Size probe.
    KDP_ROLE_COUNT(failures, client.Size("BINFILE").value_or(-1) == 5000);
    platform::FtpResult sizeResult;
    KDP_ROLE_COUNT(failures, !client.Size("NOSUCH", &sizeResult) && sizeResult.status == FtpStatus::kRemoteMissing);

    // Block reads with progress; a progress callback can cancel.
    size_t largest = 0, total = 0;
    int progressCalls = 0;
    // 5000 bytes in blocks of at most 1024 need at least five sink calls, for example four full
    // ones and one of 904. The sizes are summed to show that nothing is lost or handed over twice.
    auto blocks = client.ReadBlocks(
        "BINFILE", FtpMode::kBinary, 1024,
        [&](const char*, size_t size) {
          largest = std::max(largest, size);
          total += size;
          return true;
        },
        [&](int64_t, int64_t) { return ++progressCalls > 0; });
    KDP_ROLE_COUNT(failures, blocks.ok() && total == 5000 && largest <= 1024 && progressCalls > 0);
    auto cancelled = client.ReadBlocks("BINFILE", FtpMode::kBinary, 1024, [](const char*, size_t) { return false; });
    KDP_ROLE_COUNT(failures, cancelled.status == FtpStatus::kCancelled);
    // No transfer is running here, so the request stays pending and stops the next one. That fetch
    // uses it up, which is why the second fetch to the same name goes through.
    client.Cancel();
    KDP_ROLE_COUNT(failures,
                   client.GetToFile("BINFILE", work / "bin.cancel", FtpMode::kBinary).status == FtpStatus::kCancelled);
    KDP_ROLE_COUNT(failures, !fs::exists(work / "bin.cancel"));
    KDP_ROLE_COUNT(
        failures, client.GetToFile("BINFILE", work / "bin.cancel", FtpMode::kBinary).ok());  // one Cancel, one transfer

    // Uploads land in the host's upload folder, text as lines.
    Spit(work / "report.csv", "a,b\nc,d\n");
    KDP_ROLE_COUNT(failures, client.Put(work / "report.csv", "REPORT.CSV", FtpMode::kText).ok());
    // Text mode sends line ends as CR LF, so finding plain LF here shows that they were turned
    // back on the host's side.
    KDP_ROLE_COUNT(failures, EventuallyHolds(host.UploadFolder() / "REPORT.CSV", "a,b\nc,d\n"));
    // The source is the file fetched earlier, so its bytes have now gone down and up again; the CR
    // LF near its start would show any conversion.
    KDP_ROLE_COUNT(failures, client.Put(work / "bin.local", "BIN.UP", FtpMode::kBinary).ok());
    KDP_ROLE_COUNT(failures, EventuallyHolds(host.UploadFolder() / "BIN.UP", binary));
    KDP_ROLE_COUNT(failures, client.Put(work / "absent", "X", FtpMode::kBinary).status == FtpStatus::kLocalFile);

    // Folders.
    KDP_ROLE_COUNT(failures, client.ChangeFolder("nosuch").status == FtpStatus::kRemoteMissing);
    // The refused change must leave the client in the log-in folder, from which the relative "sub"
    // below is then taken.
    KDP_ROLE_COUNT(failures, client.CurrentFolder().empty());
    KDP_ROLE_COUNT(failures, client.ChangeFolder("sub").ok() && client.CurrentFolder() == "sub");
    KDP_ROLE_COUNT(failures, client.GetToFile("INNER", work / "inner", FtpMode::kText).ok() &&
                                 Slurp(work / "inner") == "inside\n");
    // Going up from the relative "sub" gives the empty name, while "/sub" and "/" below keep their
    // leading slash. Both forms reach TEXTFILE here, but CurrentFolder tells them apart.
    KDP_ROLE_COUNT(failures, client.ChangeFolder("..").ok() && client.CurrentFolder().empty());
    KDP_ROLE_COUNT(failures, client.ChangeFolder("/sub").ok() && client.CurrentFolder() == "/sub");
    KDP_ROLE_COUNT(failures, client.Size("INNER").value_or(-1) == 7);
    KDP_ROLE_COUNT(failures, client.ChangeFolder("/").ok() && client.CurrentFolder() == "/");
    KDP_ROLE_COUNT(failures, client.GetToFile("TEXTFILE", work / "from-root", FtpMode::kText).ok());

    // A host that drops the connection fails that fetch; the next one logs in again.
    KDP_ROLE_COUNT(failures, !client.GetToFile("DROPME", work / "drop", FtpMode::kBinary).ok());
    KDP_ROLE_COUNT(failures, !fs::exists(work / "drop"));
    // There is no Connect in between, so this only works if the client kept the log-in details
    // after losing the connection.
    KDP_ROLE_COUNT(failures, client.GetToFile("TEXTFILE", work / "after-drop", FtpMode::kText).ok());
    // A host that stalls is given up after the stall wait.
    KDP_ROLE_COUNT(failures,
                   client.GetToFile("STALLME", work / "stall", FtpMode::kBinary).status == FtpStatus::kTimedOut);

    const std::string journal = host.Journal();
    // The line end in the searched text pins the whole name, so a longer name that begins the same
    // way does not match.
    KDP_ROLE_COUNT(failures, journal.find("RETR BINFILE\n") != std::string::npos);
    KDP_ROLE_COUNT(failures, journal.find("STOR REPORT.CSV\n") != std::string::npos);
    // The request did reach the host, so the time-out above came from the silent transfer and not
    // from an earlier step.
    KDP_ROLE_COUNT(failures, journal.find("RETR STALLME\n") != std::string::npos);
  }
  // The host object went out of scope with the block above, so its folders are removed only after
  // it is destroyed.
  fs::remove_all(work);
  return failures;
}

// The name must match the string the test below passes to RunRoleInNetworkNamespace; the count of
// failures becomes the role's result.
KDP_CHILD_ROLE(FtpClientChecks) { return RunChecks(); }

TEST(FtpClient, TransfersAgainstTheDownloadHost) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  // The 100 seconds must cover all the waits in RunChecks and stay below the host's lifetime of
  // 120. Any result but 0 fails the test.
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("FtpClientChecks", {}, std::chrono::seconds(100)), 0);
}

// A value that is not a number falls back to 21 like an unset one. The variable is cleared at the
// end so that it does not reach later tests in this process.
TEST(FtpClient, PortComesFromTheSetting) {
  ::setenv("KDP_FTP_PORT", "2121", 1);
  EXPECT_EQ(platform::DefaultFtpPort(), 2121);
  ::setenv("KDP_FTP_PORT", "junk", 1);
  EXPECT_EQ(platform::DefaultFtpPort(), 21);
  ::unsetenv("KDP_FTP_PORT");
  EXPECT_EQ(platform::DefaultFtpPort(), 21);
}

}  // namespace
