// kdp-settlement-server as a child process of a test: started with the given
// arguments, its port read from its port file (with a deadline) and put into
// KDP_SETTLEMENT_PORT for the client; ended when the object goes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "testing/support/build_paths.h"

namespace yemra {

struct PasswordServerRun {
  platform::Process process;
  bool ok = false;

  explicit PasswordServerRun(std::vector<std::string> arguments) {
    namespace fs = std::filesystem;
    static int runs = 0;
    const fs::path portFile =
        fs::temp_directory_path() / ("kdp-settlement-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove(portFile);
    arguments.insert(arguments.end(), {"--port-file", portFile.string()});
    platform::StartOptions options;
    options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing/exchange/settlement";
    platform::StartResult started = platform::StartProgram("kdp-settlement-server", arguments, options);
    if (!started.Started()) {
      std::fprintf(stderr, "cannot start kdp-settlement-server: %s\n", started.detail.c_str());
      return;
    }
    process = std::move(started.process);
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(20);
    int port = 0;
    while (port == 0 && platform::Now() < deadline && process.Running()) {
      std::ifstream in(portFile);
      std::string word;
      if (!(in >> word >> port) || word != "SETTLEMENT") {
        port = 0;
        platform::SleepFor(std::chrono::milliseconds(5));
      }
    }
    fs::remove(portFile);
    if (port == 0) return;
    setenv("KDP_SETTLEMENT_PORT", std::to_string(port).c_str(), 1);
    ok = true;
  }
  ~PasswordServerRun() {
    if (!process.Valid()) return;
    process.End(platform::EndMode::kAskThenKill);
    process.Wait(std::chrono::seconds(10));
  }
};

}  // namespace yemra
