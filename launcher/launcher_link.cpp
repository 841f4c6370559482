/*
 * Finds an FTP host that answers, moves files to and from it, puts fetched files in place and
 * keeps a dated log. GetConnectToHost stores the connection in the shared launcher state and the
 * transfer functions work through it, so in modes 0 and 1 they give 0 until it has succeeded. They
 * and CopyExpandFile first check the local file they would transfer or overwrite with
 * IsGuardedPath. FtpConnection hands its blocking calls to RunBesideWindow. Log lines are dropped
 * until OpenLauncherLog has opened the file.
 */
#include "launcher/launcher_link.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/exchange_clock.h"
#include "common/ini_file.h"
#include "common/upper_text.h"
#include "ipc/download_login.h"
#include "ipc/logon_handover.h"
#include "ipc/program_names.h"
#include "launcher/launcher_text.h"
#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/ftp/ftp_client.h"
#include "platform/kernel/diagnostics.h"
#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"
#include "platform/signature/verified_placement.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

namespace launcher {
namespace {

// Resolves the part of the path that exists, so a file not yet downloaded can still be compared.
// On a file system error only the text is normalised.
std::filesystem::path Normal(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : p;
}

// Compares whole components, so C:\KDP2\a is not inside C:\KDP although the text begins alike. The
// folder itself counts as inside.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path p = Normal(path), f = Normal(folder);
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    // A trailing separator on the folder leaves an empty last component, which must not be
    // compared with the path.
    if (fi->empty()) continue;
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

class FtpConnection final : public LauncherConnection {
 public:
  bool Connect(const platform::FtpLogin& login) {
    platform::FtpResult result;
    RunBesideWindow([&] {
      result = client_.Connect(login);
      return result.ok();
    });
    if (!result.ok()) platform::Diagnostic("launcher: %s: %s", login.host.c_str(), result.error.c_str());
    return result.ok();
  }
  bool Get(int mode, const std::string& remote, const std::filesystem::path& local) override {
    platform::FtpResult result;
    RunBesideWindow([&] {
      result = client_.GetToFile(remote, local, mode == 1 ? platform::FtpMode::kText : platform::FtpMode::kBinary);
      return result.ok();
    });
    if (!result.ok()) platform::Diagnostic("launcher: fetch of %s: %s", remote.c_str(), result.error.c_str());
    return result.ok();
  }
  bool Put(int mode, const std::filesystem::path& local, const std::string& remote) override {
    platform::FtpResult result;
    RunBesideWindow([&] {
      result = client_.Put(local, remote, mode == 1 ? platform::FtpMode::kText : platform::FtpMode::kBinary);
      return result.ok();
    });
    if (!result.ok()) platform::Diagnostic("launcher: upload of %s: %s", remote.c_str(), result.error.c_str());
    return result.ok();
  }
  // Runs on the caller's thread, so a message handler can reach client_ while a transfer still
  // waits on the worker.
  void Cancel() override { client_.Cancel(); }

 private:
  platform::FtpClient client_;
};

// A missing key gives an empty string, which GetConnectToHost skips. The buffer holds 19
// characters and the terminator.
std::string HostKey(const std::string& file, const char* key) {
  char value[20] = {};
  platform::GetPrivateProfileString("RSC", key, "", value, sizeof value, file.c_str());
  return value;
}

}  // namespace

// The worker sets done only after result is written, and the pump waits for done without a time
// limit, so work must end by itself. An exception leaving work would end the program, as nothing
// on the worker thread catches it.
bool RunBesideWindow(const std::function<bool()>& work) {
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    result = work();
    done.store(true);
  });
  platform::PumpUntil([&] { return done.load(); }, std::nullopt);
  // The lambda uses done and result on this stack frame, so the thread must be finished before the
  // function returns.
  worker.join();
  return result;
}

std::unique_ptr<LauncherConnection> ConnectFtpHost(const std::string& host) {
  std::string error;
  std::optional<DownloadLogin> login = ReadDownloadLogin(Launcher().installFolder, &error);
  if (!login) {
    WriteLauncherLog("FTP log-in settings refused: " + error);
    return nullptr;
  }
  auto connection = std::make_unique<FtpConnection>();
  const bool ok = connection->Connect({host, 0, login->user, login->password});
  // Overwrites this copy of the password before the result is tested, so the failure path does it
  // too.
  std::fill(login->password.begin(), login->password.end(), '\0');
  if (!ok) return nullptr;
  return connection;
}

int GetConnectToHost() {
  LauncherState& s = Launcher();
  if (!s.hooks.connect) {
    platform::MessageBox(0, "Internet Open Failed", "ERROR", platform::MB_OK);
    WriteLauncherLog("Internet Open Failed in GetConnectToHost()");
    return 0;
  }
  const std::string site = InstallPath(".\\narv.ini").string();
  const std::string yemra = InstallPath(".\\yemra32.ini").string();
  const std::string primary = HostKey(site, "PrimaryYEMRA");
  const std::string hosts[6] = {primary,
                                HostKey(site, "SecondaryYEMRA"),
                                HostKey(yemra, "Primary"),
                                HostKey(yemra, "Secondary"),
                                HostKey(yemra, "Tertiary"),
                                HostKey(yemra, "FourthHost")};
  // If the first four hosts fail and index 4 answers, the Tertiary name replaces PrimaryYEMRA in
  // narv.ini. A later entry equal to the primary is tried again but causes no write.
  for (int i = 0; i < 6; ++i) {
    if (hosts[i].empty()) continue;
    std::unique_ptr<LauncherConnection> connection = s.hooks.connect(hosts[i]);
    if (!connection) continue;
    s.connection = std::move(connection);
    // The next run tries the host that answered first.
    if (i != 0 && hosts[i] != primary)
      platform::WritePrivateProfileString("RSC", "PrimaryYEMRA", hosts[i].c_str(), site.c_str());
    return 1;
  }
  return 0;
}

// True means the path must be left alone. Both sides of each comparison go through Normal, so a
// spelling with dot segments is matched by the file it leads to.
bool IsGuardedPath(const std::filesystem::path& path) {
  const LauncherState& s = Launcher();
  const std::filesystem::path folder = s.installFolder.empty() ? platform::InstallationFolder() : s.installFolder;
  if (!Inside(path, folder)) return true;
  const std::filesystem::path p = Normal(path);
  for (const std::filesystem::path& guarded :
       {LogonHandoverPath(folder), DownloadLoginPath(folder), InstallPath(platform::kReleaseKeyFile)})
    if (p == Normal(guarded)) return true;
  return false;
}

namespace {

// The mode is tested before the connection, so mode 2 gives 1 even when nothing is connected. The
// guard runs before the server is asked for anything.
int Fetch(int mode, const std::string& remote, const std::filesystem::path& local) {
  if (mode != 0 && mode != 1) return 1;
  LauncherState& s = Launcher();
  if (!s.connection) return 0;
  if (IsGuardedPath(local)) {
    WriteLauncherLog("Refused to download " + remote + " over a protected or outside file");
    return 0;
  }
  return s.connection->Get(mode, UpperText(remote), local) ? 1 : 0;
}

}  // namespace

int FtpGetToFile(int mode, const std::string& remote, const std::filesystem::path& local) {
  return Fetch(mode, remote, local);
}

int FtpReadToFile(int mode, const std::string& remote, const std::filesystem::path& local) {
  return Fetch(mode, remote, local);
}

// Checks in the same order as Fetch; here the guard covers the file that would be read and sent.
int FtpPutMemberFile(int mode, const std::filesystem::path& local, const std::string& remote) {
  if (mode != 0 && mode != 1) return 1;
  LauncherState& s = Launcher();
  if (!s.connection) return 0;
  if (IsGuardedPath(local)) {
    WriteLauncherLog("Refused to upload a protected or outside file as " + remote);
    return 0;
  }
  return s.connection->Put(mode, local, UpperText(remote)) ? 1 : 0;
}

bool CopyExpandFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                    const std::string& remote, bool expandData) {
  if (destination.empty()) return false;
  if (IsGuardedPath(destination)) {
    WriteLauncherLog("Refused to copy over a protected or outside file");
    return false;
  }
  const std::string name = UpperText(remote);
  platform::PlacementRules rules;
  rules.programNames = ipc::InstallationProgramNames();
  rules.releaseKey = InstallPath(platform::kReleaseKeyFile);
  rules.signatureBeside = true;
  rules.expandData = expandData;
  // The callback holds references to source and name, so rules must not be kept beyond this call.
  // The signature is saved beside the source and passes the guard in Fetch, so source has to lie
  // inside the installation.
  rules.fetchSignature = [&]() -> std::optional<std::string> {
    const std::filesystem::path signature = source.string() + platform::kSignatureSuffix;
    if (!FtpGetToFile(0, name + platform::kSignatureSuffix, signature)) return std::nullopt;
    std::ifstream in(signature, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  };
  const platform::PlacementResult placed = platform::PlaceVerifiedFile(source, destination, rules);
  if (placed.ok()) return true;
  const std::string why = std::string(platform::PlacementOutcomeText(placed.outcome)) + " (" + placed.error + ")";
  if (placed.program)
    WriteLauncherLog("Program file " + name + " " + why + "; left in newrels");
  else
    WriteLauncherLog("File " + name + " not placed: " + why);
  platform::Diagnostic("launcher: %s to %s: %s", name.c_str(), destination.c_str(), why.c_str());
  return false;
}

// Creates only the last level, so the parent must exist. The answer comes from is_directory, so an
// existing folder is a success and a plain file of that name a failure.
int EnsureFolder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directory(path, ec);
  return std::filesystem::is_directory(path, ec) ? 1 : 0;
}

// On 5 March 2024 the name ends in 05032024, and append mode lets later runs that day add to the
// same file. A run past midnight keeps the file it opened.
void OpenLauncherLog() {
  LauncherState& s = Launcher();
  if (s.logOpen) return;
  const ExchangeDateTime now = ExchangeNow();
  char name[64];
  std::snprintf(name, sizeof name, ".\\LogFiles\\Launcher\\LauncherLog_%02d%02d%04d", now.day, now.month, now.year);
  const std::filesystem::path path = InstallPath(name);
  std::error_code ec;
  if (!std::filesystem::is_directory(path.parent_path(), ec)) return;
  s.log.open(path, std::ios::app | std::ios::binary);
  s.logOpen = s.log.is_open();
}

// The flush hands each entry to the system at once, so it is not lost if the program stops
// abruptly.
void WriteLauncherLog(std::string_view text) {
  LauncherState& s = Launcher();
  if (!s.logOpen) return;
  const ExchangeDateTime now = ExchangeNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d//%02d//%04d | ", now.day, now.month, now.year);
  s.log << stamp << text;
  s.log.flush();
}

void CloseLauncherLog() {
  LauncherState& s = Launcher();
  if (s.log.is_open()) s.log.close();
  s.logOpen = false;
}

}  // namespace launcher
