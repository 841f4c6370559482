// The program state of yemra: one instance, shared by the window thread and
// the one download thread. The window thread starts the download thread and
// touches nothing the thread writes while it runs (BACK and the double click
// are refused then); the thread's changes to controls and to the counters go
// to the window thread as messages (window_calls.h). So every field has one
// writer at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/named_hook.h"
#include "platform/ftp/ftp_client.h"
#include "platform/kernel/clock.h"
#include "platform/window/types.h"
#include "yemra/menu/menu_file.h"

namespace yemra {

enum class DownloadType { kGeneral, kSettlement };

// Capacities of the tables, as the program sizes them.
inline constexpr size_t kMaxDownloadedRecords = 200;
inline constexpr size_t kHostAddressChars = 20;

// One distinct local name downloaded in this run (a row of list 1008).
struct DownloadedFileRecord {
  std::string name;  // at most 19 characters
  int32_t size = 0;
  int32_t times = 0;
};

// The item being carried out.
struct CurrentEntry {
  std::string remote;  // upper case; the incremental update takes its date file name from it
  std::string local;
  int32_t action = 0;
};

// The FTP log-ins of the program, from the installation's settings file
// (hosts/yemra_login.h). The password lives only here, is wiped at the end.
struct YemraLogin {
  std::string mainUser;
  std::string bdcUser;
  std::string password;
  std::string defaultPrivateHost;
};

struct YemraHooks {
  // The settlement actions (codes 3 to 8 and 10): code, remote and local
  // name (which they may extend), entry index; true on success, otherwise
  // they leave FailureText.
  NamedHook<bool(int code, std::string& remote, std::string& local, int index)> settlementAction{
      "YemraHooks::settlementAction"};
};

struct YemraState {
  // Folders.
  std::filesystem::path workingFolder;  // the installation folder
  std::filesystem::path newrelsFolder;  // workingFolder / "newrels"
  std::filesystem::path installRoot;    // the folder the DRIVEBOX letter maps to
  char driveLetter = 'C';
  DownloadType downloadType = DownloadType::kGeneral;

  // Hosts (hosts/download_hosts.h).
  std::string mainHost, backupHost, privateHost;
  int hostMode = 0;
  bool internetOpen = false;
  std::unique_ptr<platform::FtpClient> ftp;
  bool mainHostConnected = false;
  YemraLogin login;

  // Menus (menu/menu_file.h).
  MenuTable menus;
  int currentMenu = 0;
  std::string menuNotice;  // a refused menu line's text for the status line

  std::string failureText;
  CurrentEntry current;

  // Counters shown in MAINBOX; written on the window thread only.
  int filesRemaining = 0, totalFiles = 0, failedCount = 0;
  std::vector<std::string> failedNames;  // list 1027, in order
  std::vector<DownloadedFileRecord> downloaded;

  // The size probe's mark (transfers/ftp_transfers.h).
  bool sizeNotGiven = false;

  // The download thread.
  std::atomic<int> downloadThreads{0};
  std::thread downloadThread;
  std::atomic<bool> stopRequested{false};
  // The close waits for the thread until then (CloseYemra).
  std::optional<platform::TimePoint> closeBy;

  // Windows.
  platform::Hwnd mainWindow = 0, mainBox = 0, failBox = 0;
  std::thread::id windowThread;
  int charWidth = 8;
  bool runStartUp = true;  // the main window runs DRIVEBOX and the rest (tests of later steps clear it)  // the average character width of MAINBOX's font

  YemraHooks hooks;
};

YemraState& Yemra();
// A fresh state (tests; the program starts with one). Stops nothing: the
// download thread must have ended.
void ResetYemra();

}  // namespace yemra
