// A launcher in one process: a fresh window system and run state, a
// temporary installation, the exchange date fixed, `KDPLAUNCHER` made
// modeless over it, a stand-in server (files by remote name) and a stand-in
// start of the workstation.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/launcher_dialog.h"
#include "launcher/launcher_state.h"
#include "platform/files/profile.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/file_text.h"
#include "testing/support/queue_drain.h"

namespace launchertest {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

// Files by upper-case remote name; every transfer is recorded.
struct FakeServer {
  // Lookup is by exact spelling, with no case folding, so a key must be written as the launcher
  // asks for it.
  std::map<std::string, std::string> files;
  std::vector<std::string> journal;  // "RETR NAME" / "STOR NAME"
  // Kept apart from `files`: an upload does not become downloadable, and a second upload under the
  // same name replaces the first.
  std::map<std::string, std::string> stored;
};

// Holds the fixture's server by reference, so the journal runs on across several connections; the
// server must outlive them.
class FakeConnection final : public launcher::LauncherConnection {
 public:
  explicit FakeConnection(FakeServer& server) : server_(server) {}
  bool Get(int, const std::string& remote, const fs::path& local) override {
    // Recorded before the lookup, so a "RETR" line proves an attempt, not that the host had the
    // file.
    server_.journal.push_back("RETR " + remote);
    auto it = server_.files.find(remote);
    // A missing file fails before `local` is opened, which leaves an existing local file
    // untouched.
    if (it == server_.files.end()) return false;
    std::ofstream out(local, std::ios::binary | std::ios::trunc);
    out << it->second;
    return static_cast<bool>(out);
  }
  bool Put(int, const fs::path& local, const std::string& remote) override {
    server_.journal.push_back("STOR " + remote);
    std::ifstream in(local, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    server_.stored[remote] = s.str();
    return true;
  }
  // Transfers finish inside Get and Put, so there is nothing to interrupt.
  void Cancel() override {}

 private:
  FakeServer& server_;
};

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_TODAY", "2026-12-15", 1);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/launcher-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    for (const char* sub : {"PROFILE", "Master files", "Sub Systems", "LogFiles/Launcher"})
      fs::create_directories(folder_ / sub);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    launcher::ResetLauncher();
    launcher::LauncherState& s = launcher::Launcher();
    s.installFolder = folder_;
    s.hooks.connect = [this](const std::string& host) -> std::unique_ptr<launcher::LauncherConnection> {
      hostsTried_.push_back(host);
      if (!reachable_.count(host)) return nullptr;
      return std::make_unique<FakeConnection>(server_);
    };
    s.hooks.startWorkstation = [this](const fs::path&, const std::string& file) {
      started_.push_back(file);
      // What kdp finds when it starts: the token, read before it is gone.
      tokenAtStart_ = fs::exists(folder_ / "PROFILE/kdplogon.token");
      return startSucceeds_;
    };
    platform::ResetBeepCount();
  }
  void TearDown() override {
    // The run may already have destroyed the dialog, hence the IsWindow check. Destroying comes
    // before draining so that messages it leaves in the queue do not reach the next test.
    if (dialog_ && platform::IsWindow(dialog_)) platform::DestroyWindow(dialog_);
    testsupport::DrainThreadQueue();
    launcher::ResetLauncher();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(folder_, ec);
    unsetenv("KDP_TODAY");
    unsetenv("KDP_MSGBOX_LOG");
  }
  std::string Boxes() const { return ReadFile(folder_ / "boxes.log"); }

  void MakeDialog() {
    dialog_ = platform::CreateDialog(launcher::KDPLAUNCHER, 0, launcher::LauncherDlgProc);
    // A fatal assertion leaves only this helper; the calling test continues with `dialog_` at 0.
    ASSERT_NE(dialog_, 0u);
  }
  platform::Hwnd Item(int id) const { return platform::GetDlgItem(dialog_, id); }
  std::string Text(int id) const { return platform::GetDlgItemText(dialog_, id); }
  bool Enabled(int id) const { return platform::IsWindowEnabled(Item(id)); }
  void Command(int id) {
    // SendMessage returns after the handler has run; the pump then works off what it posted, so a
    // test can check results straight after Command.
    platform::SendMessage(dialog_, platform::WM_COMMAND, static_cast<platform::WParam>(id), 0);
    platform::PumpMessages();
  }
  void Tick(int id) {
    // A sent WM_COMMAND does not toggle the box as a click would, so the check is set first.
    platform::CheckDlgButton(dialog_, id, platform::BST_CHECKED);
    Command(id);
  }
  std::string UserKey(const char* section, const char* key, const char* fallback = "<none>") const {
    char value[256] = {};
    platform::GetPrivateProfileString(section, key, fallback, value, sizeof value, (folder_ / "PROFILE/KDP.ini").c_str());
    return value;
  }
  void SetUserKey(const char* section, const char* key, const char* value) {
    platform::WritePrivateProfileString(section, key, value, (folder_ / "PROFILE/KDP.ini").c_str());
  }
  void SetSiteKey(const char* file, const char* key, const char* value) {
    platform::WritePrivateProfileString("RSC", key, value, (folder_ / file).c_str());
  }
  std::string Log() const {
    std::string all;
    // Directory order is unspecified, so search the joined text for parts and do not rely on the
    // order between files.
    for (const auto& e : fs::directory_iterator(folder_ / "LogFiles/Launcher")) all += ReadFile(e.path());
    return all;
  }

  fs::path folder_;
  platform::Hwnd dialog_ = 0;
  FakeServer server_;
  // Empty at the start: no host answers until a test adds one.
  std::set<std::string> reachable_;
  std::vector<std::string> hostsTried_;
  std::vector<std::string> started_;
  bool startSucceeds_ = true;
  bool tokenAtStart_ = false;
};

}  // namespace launchertest
