// yemra's transfers against bare FTP gets on loopback (the test exchange's
// download host, pyftpdlib), MAINBOX updated as in the program:
//   build-g/bench/yemra_download_bench --benchmark_counters_tabular=true
// BM_RunDownloadList (a list of 2,000 small files: size probe, progress,
// counters, downloaded-files rows, expansion into place) against
// BM_PlainFtpLoop (the same files fetched one after another with one
// platform/ftp client) gives the list's ratio: the progress display must not
// dominate. BM_ProgressTransfer (50 MB with percent and byte count) against
// BM_BareGet (the same file, one get) gives the progress transfer's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ipc/download_login.h"
#include "platform/ftp/ftp_client.h"
#include "platform/files/private_file.h"
#include "platform/window/dialog.h"
#include "testing/downloads/download_host.h"
#include "yemra/lists/download_lists.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"
#include "yemra/transfers/ftp_transfers.h"

namespace fs = std::filesystem;

namespace {

// Times the program's own download code and a bare FTP client against one local host. TheSite
// prepares everything on first use: the served files, the install folder, the login, the host, and
// yemra's global state with its windows and an open connection. The four benchmarks share that
// site and write into the same newrels folder, the bare ones under names ending in .PLAIN. After
// the run, main stops the host and deletes the working tree.
constexpr int kSmallFiles = 2000;
constexpr size_t kBigBytes = 50u * 1024 * 1024;
constexpr const char* kUser = "benchftp";
constexpr const char* kPassword = "Bench@Ftp1";

// Both root, which the host serves, and install, which yemra works in, lie under work, so removing
// work clears everything.
struct Site {
  fs::path work, root, install;
  std::unique_ptr<testdownloads::DownloadHost> host;
};

Site& TheSite() {
  static Site site = [] {
    Site s;
    s.work = fs::temp_directory_path() / ("kdp-yemra-bench-" + std::to_string(getpid()));
    s.root = s.work / "root";
    s.install = s.work / "install";
    fs::create_directories(s.root);
    fs::create_directories(s.install / "newrels");
    fs::create_directories(s.install / "PROFILE");
    std::string list = "; the bench's files\n";
    for (int i = 0; i < kSmallFiles; ++i) {
      const std::string name = "F" + std::to_string(i);
      // File i holds 200 copies of one letter: F27 is all 'b', and its list line is
      // F27|F27.DAT|0|200|0. The 200 in that line is the length written here, so the two must
      // change together.
      std::ofstream(s.root / name, std::ios::binary) << std::string(200, char('a' + i % 26));
      list += name + "|" + name + ".DAT|0|200|0\n";
    }
    std::ofstream(s.root / "BENCHLIST", std::ios::binary) << list;
    std::ofstream(s.install / "newrels" / "BENCHLIST", std::ios::binary) << list;
    {
      // The block closes the stream, so the whole file is written out before the host starts.
      std::ofstream big(s.root / "BIG", std::ios::binary);
      const std::string block(1 << 20, 'B');
      // 50 blocks of 1,048,576 bytes make exactly kBigBytes. A size that is not a whole number of
      // blocks would be cut short here, while the throughput figures would still use kBigBytes.
      for (size_t i = 0; i < kBigBytes / block.size(); ++i) big << block;
    }
    // The host's users file, the stored login and the clients' Connect calls must all carry the
    // same name and password.
    platform::WritePrivateFile(s.work / "users", std::string(kUser) + ":" + kPassword + "\n");
    WriteDownloadLogin(s.install, DownloadLogin{kUser, kPassword});
    testdownloads::DownloadHostOptions options;
    options.root = s.root;
    options.usersFile = s.work / "users";
    options.work = s.work / "host";
    options.lifetime = std::chrono::seconds(600);
    // The port is known only once the host exists, and it has to be in the environment before the
    // first Connect, which passes port 0.
    s.host = std::make_unique<testdownloads::DownloadHost>(options);
    ::setenv("KDP_FTP_PORT", std::to_string(s.host->Port()).c_str(), 1);
    yemra::YemraState& y = yemra::Yemra();
    y.workingFolder = s.install;
    y.newrelsFolder = s.install / "newrels";
    y.installRoot = s.install / "C";
    y.runStartUp = false;
    // Comes before the two dialogs, which are created with this window as their parent.
    yemra::CreateYemraWindow();
    y.failBox = platform::CreateDialog(yemra::FAILBOX, y.mainWindow, yemra::FailBoxProc);
    y.mainBox = platform::CreateDialog(yemra::MAINBOX, y.mainWindow, yemra::MainBoxProc);
    y.ftp = std::make_unique<platform::FtpClient>();
    // Connected during set-up, so the log-on stays out of the timed loops, just as the bare
    // benchmarks connect before theirs.
    y.ftp->Connect({"127.0.0.1", 0, kUser, kPassword});
    return s;
  }();
  return site;
}

void BM_RunDownloadList(benchmark::State& state) {
  Site& site = TheSite();
  for (auto _ : state) {
    // Without this the rows of both iterations would add up, and the "recorded" counter could no
    // longer be compared with "files".
    yemra::Yemra().downloaded.clear();
    yemra::RunDownloadList(site.install / "newrels" / "BENCHLIST");
  }
  state.counters["files"] = kSmallFiles;
  state.counters["recorded"] = static_cast<double>(yemra::Yemra().downloaded.size());
}
BENCHMARK(BM_RunDownloadList)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_PlainFtpLoop(benchmark::State& state) {
  Site& site = TheSite();
  platform::FtpClient client;
  client.Connect({"127.0.0.1", 0, kUser, kPassword});
  for (auto _ : state) {
    for (int i = 0; i < kSmallFiles; ++i) {
      const std::string name = "F" + std::to_string(i);
      client.GetToFile(name, site.install / "newrels" / (name + ".PLAIN"), platform::FtpMode::kBinary);
    }
  }
  state.counters["files"] = kSmallFiles;
}
BENCHMARK(BM_PlainFtpLoop)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ProgressTransfer(benchmark::State& state) {
  Site& site = TheSite();
  for (auto _ : state) {
    // Made anew for each pass, so every transfer starts from the same name even if the call
    // changes its argument.
    std::string remote = "BIG";
    benchmark::DoNotOptimize(
        yemra::FtpFetchWithProgress(yemra::kBinaryTransfer, remote, site.install / "newrels" / "BIG", "BIG"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigBytes));
}
BENCHMARK(BM_ProgressTransfer)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BareGet(benchmark::State& state) {
  Site& site = TheSite();
  platform::FtpClient client;
  client.Connect({"127.0.0.1", 0, kUser, kPassword});
  for (auto _ : state)
    benchmark::DoNotOptimize(client.GetToFile("BIG", site.install / "newrels" / "BIG.PLAIN", platform::FtpMode::kBinary));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigBytes));
}
BENCHMARK(BM_BareGet)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  // The path is copied first, and the host is stopped before the folder it serves from is removed.
  // If no benchmark has run, this call builds the whole site just to take it down.
  const fs::path work = TheSite().work;
  TheSite().host.reset();
  fs::remove_all(work, ec);
  return 0;
}
