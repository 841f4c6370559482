// The test exchange's download host: the served tree made from the
// generator's market, and what an installation needs to reach it.
//
//   <server>/root/      what the host serves (remote names in upper case)
//   <server>/users      "user:password" lines for download_server.py
//   <server>/keys/      the release key pair made for this run (the private
//                       key never leaves the server folder, mode 0600)
//   <server>/tree.env   facts tests read: versions, bases, names
#pragma once

#include <filesystem>
#include <string>

#include "testing/generators/master_generator.h"

namespace testdownloads {

inline constexpr const char* kFtpUser = "kdpftp";
inline constexpr const char* kFtpPassword = "Ftp@Kdp2026";
// The menu file whose entry 0 names the master date file ("SMDATE").
inline constexpr const char* kMenuFile = "MENUDAT";
inline constexpr const char* kScripDateFile = "SMDATE";
inline constexpr const char* kDetailDateFile = "SMDTDET";
inline constexpr const char* kSeriesDateFile = "SMDTSER";

struct TreePlan {
  testexchange::MarketPlan market;  // market.date: today's exchange date
  std::string memberId = "1001";
  std::string traderId = "101";
  int currentVersion = 6800;   // the installation's CURRENTVERSION; the host offers one above it
  int maxGap = 5;
};

struct TreeFacts {
  std::filesystem::path root, usersFile, publicKey, privateKey;
  int newVersion = 0;
  int scripBase = 0, scripRemote = 0;  // yesterday's and today's increment numbers
  std::string scripIncrement;          // "SMIN301"
  std::string programName = "KDPTOOL", tamperedName = "KDPBAD";
  // yemra's menu items that bring "Zelm" compressed: signed, and wrongly signed.
  std::string zelmName = "ZELMNEW", zelmBadName = "ZELMBAD";
};

// yemra's side of the host, in `root`: the menu "MENUDATA" with an item of
// every general action code (a BDC host at `bdcAddress` for codes 9 and 11,
// a line for another site's network that the filter drops, a file the host
// lacks), its submenus "SUBMENU" and "BDCMENU", the lists "TODAYMAS" (today's
// dated masters into "Master files") and "BDCLIST" (every folder code, modes
// 13 and 19, a mode-7 line and comments) and the DAZ file. Called by
// WriteDownloadTree.
// TODAYMAS names every dated master of `todays` the host serves. The menu
// "SETTMENU" (a SETTLEMENT download's) logs in to the settlement host at
// `settlementAddress` (settlement_tree.h).
inline constexpr const char* kYemraMenu = "MENUDATA";
inline constexpr const char* kYemraSettlementMenu = "SETTMENU";
inline constexpr const char* kYemraBdcAddress = "127.0.0.2";
inline constexpr const char* kYemraSettlementAddress = "127.0.0.3";
void WriteYemraTree(const std::filesystem::path& root, const testexchange::MasterFileNames& todays,
                    const std::string& bdcAddress = kYemraBdcAddress,
                    const std::string& settlementAddress = kYemraSettlementAddress);

// Writes the whole server folder (replacing one made before).
TreeFacts WriteDownloadTree(const TreePlan& plan, const std::filesystem::path& server);

// The masters an installation holds before the download: yesterday's dated
// masters and yesterday's scrip.mas, scripdet.mas and Series_D.mas, in
// "<install>/Master files".
void WriteYesterdaysMasters(const TreePlan& plan, const std::filesystem::path& install);

// Everything else the installation needs to reach the host: [RSC] host keys
// of "Narv.ini" (PrimaryYEMRA unreachable, SecondaryYEMRA the host) and
// "Yemra32.ini", the FTP credentials in "PROFILE/ftplogin.ini" (mode 0600),
// the release key in "Resources/kdp-release.pub", "LogFiles/Launcher", the
// member's upload files, and yesterday's masters. False (with `error`) when
// the server folder has no release key or the installation cannot be written.
bool StageForDownloadServer(const TreePlan& plan, const std::filesystem::path& server,
                            const std::filesystem::path& install, const std::string& hostAddress = "127.0.0.1",
                            std::string* error = nullptr);

// The day before `date` in the generator's form.
testexchange::MasterDate Yesterday(const testexchange::MasterDate& date);

}  // namespace testdownloads
