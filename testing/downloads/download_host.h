// download_server.py as a child process of a test: started on a loopback
// address, its port read from the port file (with a deadline), ended when
// the object goes. Run it inside a network namespace of the test's own
// (testing/support/network_namespace.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testdownloads {

struct DownloadHostOptions {
  std::filesystem::path root;       // the served tree
  std::filesystem::path usersFile;  // "user:password" lines
  std::filesystem::path work;       // port file, journal and uploads go here
  std::string address = "127.0.0.1";
  int port = 0;                     // 0: any free port (a second host may share the first's)
  std::vector<std::string> drop, stall;  // remote names the host drops or stalls on
  bool refuseLogin = false;
  std::chrono::seconds lifetime{300};    // the host ends by itself after this
};

class DownloadHost {
 public:
  explicit DownloadHost(const DownloadHostOptions& options);
  ~DownloadHost();
  DownloadHost(const DownloadHost&) = delete;
  DownloadHost& operator=(const DownloadHost&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string Journal() const;  // "RETR NAME" / "STOR NAME" lines so far
  std::filesystem::path UploadFolder() const { return options_.work / "uploads"; }

 private:
  DownloadHostOptions options_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The script's path in the source tree.
std::filesystem::path DownloadServerScript();

}  // namespace testdownloads
