// Builds a complete installation folder for the demo and end-to-end tests:
// the programs in their places, generated masters (settlement master
// included), the site file "Narv.ini" with every key the road reads, the user
// file "PROFILE/KDP.INI" with the sample trader (no password stored), the
// gateway's "gaq.ini" and the log folders. Companions can be the real
// programs, small stubs standing in for them, or left out.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/generators/settlement_master.h"

namespace teststager {

// The sample trader of the test exchange: the log-on default, and the trader
// the staged "TRADERINFO.CSV" puts in branch "NORTH", group "G1".
inline constexpr std::string_view kSampleTraderId = "101";
// "Sub Systems/RELNOTE" of a staged installation.
inline constexpr std::string_view kStagedReleaseNotes = "Release 68.06\r\n- Client profiling\r\n";

// What stands under a companion's name in the staged folder.
enum class Companion {
  kReal,     // the built program, copied from the source installation
  kStub,     // the stub program (testing/peers/stubs) under the real name
  kMissing,  // nothing: the start of that program fails with "File Not Found"
};

// One segment of the exchange's NARVPlus host ("EQ", "DER", "CUR"): where the
// workstation's log-on box connects for it. Port 0 leaves the segment's keys
// empty (its log-on check box is disabled).
struct HostSegment {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
};

// One broadcast feed: the multicast group and UDP port Kolvin joins. Port 0
// takes a free UDP port of this machine (the staged value is in the result);
// an empty group leaves the feed out ("0" and "<none>", as a site without
// that feed has).
struct FeedGroup {
  std::string group;
  uint16_t port = 0;
};

// What the stubs do; each goes into the environment the stager hands back
// and into "StubCompanions.ini" in the folder, so a stub finds it whether or
// not the caller passes the environment on.
struct StubBehaviour {
  int32_t zelmVersion = 16;    // what the Zelm stub writes on AM_ZELMVERCHK
  int32_t kolvinVersion = 11;  // what the Kolvin stub writes on AM_KOLVINVERCHK
  std::filesystem::path transcript;  // empty: "<folder>/LogFiles/stub-transcript.txt"
  std::string zelmConnect;           // AM_CONNECT_REQ answer of the Zelm stub: "up", "down" or "" (none)
  // The lending stub: its window "late", "never" or at once (""); hanging on
  // its close notice; the password its hand-over is compared with.
  std::string slbAppear;
  bool slbHang = false;
  std::string slbPassword;
};

struct StageOptions {
  std::filesystem::path folder;  // the installation to make; created, must be empty or missing
  std::filesystem::path source;  // the built installation (build/install); empty: KDP_INSTALL_DIR of the build
  std::filesystem::path stubs;   // where the stub programs are; empty: the build's testing/peers/stubs
  bool replace = false;          // empty a folder staged before (one with "stage.env"); never another

  // The NARVPlus host of the test exchange, one connection gateway per segment.
  HostSegment equity{"127.0.0.1", 0};      // EQTHOST1 / EQTPORT1
  HostSegment derivatives{"127.0.0.1", 0}; // DERHOST1 / DERPORT1
  HostSegment currency{"127.0.0.1", 0};    // QELHOST1 / QELPORT1

  // The broadcast feeds, in Kolvin's order: equity (EQTUDPPort /
  // EQTMultiCastAdd), QEL (QELUDPPort / QELMultiCastAdd), derivatives
  // (DERUDPPort / DERMultiCastAdd), second equity (EQTUDPPort2 / EQTMultiCastAdd2).
  std::array<FeedGroup, 4> feeds{{{"239.1.1.1", 0}, {"239.1.1.2", 0}, {"239.1.1.3", 0}, {"239.1.1.4", 0}}};
  std::string multicastInterface = "127.0.0.1";  // KDP_MULTICAST_INTERFACE for every program

  uint16_t gaqPort = 0;  // GAQPort: 0 lets the gateway search from 6001 and write the port it took
  HostSegment narv{"127.0.0.1", 0};  // Primary/Secondary, PortNo1/PortNo2: the older NARV host (none here)
  // The auction host (AUCHOST/AUCPORT; AUCPRHOST/AUCDRHOST/AUCSITEPORT the
  // same). Port 0: AUCPORT 0, so the gateway's attempts give up at once.
  HostSegment auction{"127.0.0.1", 0};
  std::string downloadServer = "127.0.0.1";  // PrimaryYEMRA / SecondaryYEMRA (empty shows a start-up notice)

  // The sample trader of the test exchange (the user file's log-on defaults).
  std::string memberId = "1001";
  std::string traderId = std::string(kSampleTraderId);  // three digits, as the system holds trader ids
  std::string locationId;  // LOCID; empty: member id, trader id, then zeros and a 1 (16 digits)
  // The launcher's hand-over: with a password, "PROFILE/kdplogon.token" is
  // written (mode 0600) and BYPASSLOGIN set to 0, so kdp logs on by itself;
  // empty: nothing stored, the log-on box asks.
  std::string logonTokenPassword;
  // Short-client check of the per-trader file: true "Warning" (no reminder at
  // log-on), false neither (the log-on shows the reminder box).
  bool shortClientWarning = true;
  // BROADCASTLOG of the user file: true 'Y' (kdp writes the hourly broadcast
  // logs "LogFiles/Broadcast/BroadLogC*.CSV"), false 'N'.
  bool broadcastLog = false;
  int lendingScrips = 0;  // equities of group "S" for the lending and borrowing window

  Companion kdp = Companion::kReal;  // kStub is refused: there is no kdp stub

  Companion zelm = Companion::kReal;
  Companion kolvin = Companion::kReal;
  Companion gaqd = Companion::kReal;
  // "Lenbo32" beside kdp: the stub or nothing (the lending program is outside the suite).
  Companion lending = Companion::kMissing;
  StubBehaviour stub;

  // The masters, for the exchange date: "yyyy-mm-dd", or empty for the
  // exchange clock's date (KDP_TODAY when set).
  std::string exchangeDate;
  bool demoMarket = false;   // the large sample market of kdp-gen-masters --demo
  int equities = 40;         // the small market's size otherwise
  uint32_t seed = 1;
  testexchange::SettlementScenario settlement = testexchange::SettlementScenario::kToday;
};

// True when any program is staged as its stub (the stubs' transcript and settings are made).
bool StagesAnyStub(const StageOptions& options);

struct StagedInstallation {
  std::filesystem::path folder;
  std::filesystem::path siteFile;   // <folder>/Narv.ini: kdp's command-line argument
  std::filesystem::path userFile;   // <folder>/PROFILE/KDP.INI
  std::filesystem::path gaqIni;     // <folder>/gaq.ini
  std::filesystem::path masters;    // <folder>/Master files
  std::filesystem::path kdp, gaqd, zelm, kolvin, lending;  // empty when that program was left out
  std::filesystem::path transcript; // the stubs' transcript file (empty without stubs)
  std::filesystem::path environmentFile;  // <folder>/stage.env: "export NAME='value'" lines of `environment`
  std::array<uint16_t, 4> feedPorts{};     // the UDP ports staged for the four feeds (0: feed left out)
  testexchange::SettlementDay settlementDay;  // what the workstation should read from the settlement master
  std::string exchangeDate;                // "yyyy-mm-dd" of the masters
  // Variables the caller sets for kdp (its children inherit them).
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::filesystem::path> made;  // every file made, in order
  std::string error;                        // empty on success
  bool ok() const { return error.empty(); }
};

StagedInstallation StageInstallation(const StageOptions& options);

}  // namespace teststager
