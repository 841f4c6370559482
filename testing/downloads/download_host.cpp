/*
 * Runs the download server script in a child process and hands a test its port once the child is
 * ready. The constructor forks and then polls the port file, so a port above 0 is the sign that
 * the host started. The destructor ends the child and reaps it, and the journal is read from the
 * same work folder that the child was given.
 */
#include "testing/downloads/download_host.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/files/text_file.h"

namespace fs = std::filesystem;

namespace testdownloads {

fs::path DownloadServerScript() {
  return fs::path(KDP_DOWNLOADS_SOURCE_DIR) / "download_server.py";
}

DownloadHost::DownloadHost(const DownloadHostOptions& options) : options_(options) {
  fs::create_directories(options_.work);
  const fs::path portFile = options_.work / "port";
  // A port file left by an earlier host in this work folder would be taken for the new child's.
  fs::remove(portFile);
  std::vector<std::string> args = {"/usr/bin/python3", DownloadServerScript().string(),
                                   "--root", options_.root.string(),
                                   "--address", options_.address,
                                   "--port", std::to_string(options_.port),
                                   "--port-file", portFile.string(),
                                   "--users-file", options_.usersFile.string(),
                                   "--upload-folder", UploadFolder().string(),
                                   "--journal", (options_.work / "journal").string(),
                                   "--max-seconds", std::to_string(options_.lifetime.count())};
  for (const auto& name : options_.drop) args.insert(args.end(), {"--drop", name});
  for (const auto& name : options_.stall) args.insert(args.end(), {"--stall", name});
  if (options_.refuseLogin) args.push_back("--refuse-login");
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
    // parent.
    _exit(127);
  }
  if (pid_ < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    const std::string text = platform::ReadWholeFile(portFile).value_or("");
    if (!text.empty()) {
      port_ = std::atoi(text.c_str());
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child ended without a port and is reaped, so the destructor must not signal a number
      // the system may reuse.
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DownloadHost::~DownloadHost() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string DownloadHost::Journal() const { return platform::ReadWholeFile(options_.work / "journal").value_or(""); }

}  // namespace testdownloads
