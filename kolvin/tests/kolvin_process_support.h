// A run of the real Kolvin program for the end-to-end tests: a temporary
// installation folder with its site and user files, the fake workstation's
// objects and NARVWndClass window, the program started from "Sub Systems"
// with that folder as its working folder, and the test exchange's feed
// sender. Each test runs it inside a network namespace and a KDP_NAMESPACE
// of its own.
//
// The roles report what went wrong on standard error and by their exit code;
// every wait is bounded.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/window_names.h"
#include "kolvin/tests/broadcast_workstation.h"
#include "kolvin/tests/kolvin_pipeline_support.h"
#include "platform/kernel/process.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/exchange/feed_sender.h"
#include "testing/generators/master_generator.h"
#include "testing/support/build_paths.h"
#include "testing/support/companion_road.h"

namespace kolvintest {

#define KOLVIN_CHECK(condition, what) KDP_ROLE_CHECK(condition, what)

struct SampleMaps {
  std::vector<ScripCodeMapEntry> detMap;
  std::vector<QelScripMapEntry> qel;
  std::vector<QelScripMapEntry> qelDerv;
};

// The maps the workstation would publish for a generated market: every
// instrument gets an index (here in the order the generator lists them),
// ScripDetMap sorted by code, the instrument maps by id.
inline SampleMaps SampleMapsFor(const testexchange::GeneratedMarket& market) {
  SampleMaps maps;
  int32_t index = 0;
  for (const auto& e : market.equities) maps.detMap.push_back({e.code, index++});
  for (const auto& c : market.derivativeContracts) maps.detMap.push_back({c.code, index++});
  for (const auto& s : market.derivativeSpreads) {
    maps.qelDerv.push_back({s.code, index, s.instrumentId});
    maps.detMap.push_back({s.code, index++});
  }
  for (const auto& c : market.currencyContracts) maps.detMap.push_back({c.code, index++});
  for (const auto& s : market.currencySpreads) {
    maps.qel.push_back({s.code, index, s.instrumentId});
    maps.detMap.push_back({s.code, index++});
  }
  std::sort(maps.detMap.begin(), maps.detMap.end(),
            [](const auto& a, const auto& b) { return a.ScripCode < b.ScripCode; });
  auto byId = [](const auto& a, const auto& b) { return a.InstrumentId < b.InstrumentId; };
  std::sort(maps.qel.begin(), maps.qel.end(), byId);
  std::sort(maps.qelDerv.begin(), maps.qelDerv.end(), byId);
  return maps;
}

inline testexchange::GeneratedMarket SmallSampleMarket() {
  testexchange::MarketPlan plan;
  plan.date = {2024, 3, 15};
  plan.equities = 40;
  plan.derivativeFamilies = 2;
  plan.olderGenerations = 0;
  return testexchange::GenerateMarket(plan);
}

struct SiteFeed {
  std::string port;
  std::string group;
};

class KolvinRun {
 public:
  // Feeds 1..4 on ports 41001.. and groups 239.10.0.1.. unless given.
  std::vector<SiteFeed> feeds = {{"41001", "239.10.0.1"}, {"41002", "239.10.0.2"},
                                 {"41003", "239.10.0.3"}, {"41004", "239.10.0.4"}};
  std::string loginSettings;  // extra lines of "Login Settings" in PROFILE\KDP.INI
  // KDP_MULTICAST_INTERFACE for the program; nullptr leaves it unset (any
  // interface). The sender sends through the same one.
  const char* multicastInterface = "127.0.0.1";

  ~KolvinRun() {
    if (process_.Valid() && process_.Running()) process_.End(platform::EndMode::kKill);
    workstation_.StopWindow();
    if (!folder_.Path().empty()) chdir("/");
  }

  std::filesystem::path Folder() const { return folder_.Path(); }
  std::filesystem::path BoxLog() const { return folder_.Path() / "boxes.txt"; }
  std::filesystem::path LogPath(const char* name) const { return folder_.Path() / "LogFiles" / "KOLVIN32" / name; }
  std::string Boxes() const { return ReadFile(BoxLog()); }
  BroadcastWorkstation& Workstation() { return workstation_; }
  platform::Hwnd KolvinWindow() const { return kolvin_; }
  testexchange::FeedTargets Targets() const {
    return testexchange::FeedTargetsFromSite(folder_.Path() / "NARV.INI");
  }

  // The installation files, the workstation's objects and (optionally) its window.
  bool Prepare(const SampleMaps& maps, bool withWindow = true) {
    std::ofstream site(folder_.Path() / "NARV.INI");
    const char* keys[4][2] = {{"EQTUDPPort", "EQTMultiCastAdd"},
                              {"QELUDPPort", "QELMultiCastAdd"},
                              {"DERUDPPort", "DERMultiCastAdd"},
                              {"EQTUDPPort2", "EQTMultiCastAdd2"}};
    site << "[RSC]\n";
    for (size_t i = 0; i < feeds.size() && i < 4; ++i) {
      site << keys[i][0] << "=" << feeds[i].port << "\n" << keys[i][1] << "=" << feeds[i].group << "\n";
    }
    site.close();
    std::filesystem::create_directories(folder_.Path() / "PROFILE");
    std::ofstream user(folder_.Path() / "PROFILE" / "KDP.INI");
    user << "[Login Settings]\n" << loginSettings;
    user.close();
    if (chdir(folder_.Path().c_str()) != 0) return false;
    setenv("KDP_MSGBOX_LOG", BoxLog().c_str(), 1);
    setenv("KDP_DISPLAY", "headless", 1);
    if (multicastInterface) {
      setenv("KDP_MULTICAST_INTERFACE", multicastInterface, 1);
    } else {
      unsetenv("KDP_MULTICAST_INTERFACE");
    }
    if (!workstation_.Create(maps.detMap, maps.qel, maps.qelDerv)) {
      std::fprintf(stderr, "workstation objects: %s\n", workstation_.Error().c_str());
      return false;
    }
    return !withWindow || workstation_.StartWindow();
  }

  // Starts the program and waits for its window.
  bool StartProgram() {
    platform::StartOptions options;
    options.installFolder = KDP_INSTALL_DIR;
    platform::StartResult started = platform::StartProgram("Kolvin", {}, options);
    if (!started.Started()) {
      std::fprintf(stderr, "Kolvin did not start: %s\n", started.detail.c_str());
      return false;
    }
    process_ = std::move(started.process);
    const auto until = platform::Now() + platform::seconds(20);
    while (platform::Now() < until) {
      kolvin_ = platform::FindWindow(ipc::kKolvinClass, ipc::kKolvinTitle);
      if (kolvin_) return true;
      if (!process_.Running()) break;
      platform::SleepFor(platform::milliseconds(10));
    }
    std::fprintf(stderr, "no Kolvin32 window\n");
    return false;
  }

  // The version check and the start of the link, sent as the workstation does.
  bool VersionCheckAndStart() {
    platform::LResult result = 0;
    if (!platform::SendMessageTimeout(kolvin_, ipc::AM_KOLVINVERCHK, 0, 0, 0, 10000, &result)) return false;
    if (workstation_.VersionBlock().version != ipc::kKolvinVersion) {
      std::fprintf(stderr, "version %d\n", workstation_.VersionBlock().version);
      return false;
    }
    // Sent rather than posted, so the feeds are joined when it returns.
    return platform::SendMessageTimeout(kolvin_, ipc::AM_START_LINK, 0, 0, 0, 10000, &result);
  }

  bool OpenSender(uint32_t interfaceAddress = platform::kInaddrLoopback) {
    if (sender_.Open(interfaceAddress)) return true;
    std::fprintf(stderr, "sender: %s\n", sender_.Error().c_str());
    return false;
  }
  bool Send(int feed, const testexchange::Datagram& datagram) { return sender_.Send(Targets(), feed, datagram); }

  // Ends the program as the workstation does; its exit code.
  std::optional<int> Stop() {
    platform::LResult result = 0;
    platform::SendMessageTimeout(kolvin_, platform::WM_DESTROY, 0, 0, 0, 10000, &result);
    return WaitForExit();
  }
  std::optional<int> WaitForExit() {
    if (!process_.Wait(platform::seconds(20))) return std::nullopt;
    return process_.ExitCode();
  }

  // Waits until `path` holds `text` (bounded).
  static bool WaitForText(const std::filesystem::path& path, const std::string& text,
                          platform::Duration limit = platform::seconds(10)) {
    const auto until = platform::Now() + limit;
    do {
      if (ReadFile(path).find(text) != std::string::npos) return true;
      platform::SleepFor(platform::milliseconds(10));
    } while (platform::Now() < until);
    return false;
  }

 private:
  TempFolder folder_;
  BroadcastWorkstation workstation_;
  platform::Process process_;
  platform::Hwnd kolvin_ = 0;
  testexchange::FeedSender sender_;
};

}  // namespace kolvintest
