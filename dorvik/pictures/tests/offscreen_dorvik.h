#pragma once
// The real dorvik32 off screen for a picture test: its own folders (inspection
// dumps, screenshots, a working folder it runs in), a namespace of its own
// where it and the window driver meet apart from every other test's programs,
// and an end with the test, its folders removed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/kernel/process.h"
#include "testing/driver/driver.h"
#include "testing/support/child_process.h"

struct OffscreenDorvik {
  static constexpr const char* kMainCaption = "DORVIK32  REPORT PRINTER, VERSION 8.00";

  std::filesystem::path folder, inspect, shots;
  platform::StartResult started;
  std::optional<testdriver::Driver> driver;

  // Starts the program and waits for its main window; false with a test
  // failure when it does not come.
  bool Start(const std::string& name, const std::filesystem::path& installFolder) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    inspect = folder / "inspect";
    shots = folder / "shots";
    const fs::path work = folder / "work";
    for (const fs::path& p : {inspect, shots, work}) fs::create_directories(p);
    if (chdir(work.c_str()) != 0) {
      ADD_FAILURE() << "cannot work in " << work;
      return false;
    }
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    platform::StartOptions start;
    start.installFolder = installFolder;
    start.environment = {{"KDP_DISPLAY", "offscreen"},
                         {"QT_QPA_PLATFORM", "offscreen"},
                         {"KDP_INSPECT", inspect.string()},
                         {"KDP_SCREENSHOT_DIR", shots.string()}};
    started = platform::StartProgram("dorvik32", {}, start);
    if (!started.Started()) {
      ADD_FAILURE() << started.detail;
      return false;
    }
    driver.emplace(started.process.Id(), inspect.string());
    if (!driver->WaitWindow({kMainCaption}, std::chrono::seconds(60))) {
      ADD_FAILURE() << driver->Error();
      return false;
    }
    return true;
  }

  ~OffscreenDorvik() {
    if (started.process.Valid() && started.process.Running()) started.process.End();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};
