// The test exchange's settlement FTP host: the folders the download program's
// settlement actions read, for one member, served by download_server.py.
//
//   <server>/root/usr1/setl/            SETLMENU (the settlement menu), the
//                                       submenu SETLSUB and the lists
//                                       OTHLIST, RELLIST, MEMLIST
//   <server>/root/usr1/setl/othdata/    files of OTHLIST
//   <server>/root/usr1/setl/setlrels/   files of RELLIST
//   <server>/root/usr1/setl/member/<login>/  the member's files: the
//                                       settlement-number file, the dated
//                                       group files, MEMLIST's files
//   <server>/users                      "<login>:<ftp password>" (mode 0600),
//                                       the password the password server hands
//                                       out
//
// Menus and lists carry comments, as the host's do. The sample values the
// names are built from: settlement 101, group A, day 05, month 03.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testdownloads {

inline constexpr const char* kSettlementMenuFile = "SETLMENU";
inline constexpr const char* kSettlementNumber = "101";
inline constexpr const char* kSettlementGroup = "A";
inline constexpr const char* kSettlementMonth = "03";
inline constexpr const char* kSettlementDay = "05";

struct SettlementTreeFacts {
  std::filesystem::path root, usersFile;
  // What each action brings, as local names below the folder it fills.
  std::vector<std::string> othdataFiles;   // OTHLIST, into the setl folder
  std::vector<std::string> setlrelsFiles;  // RELLIST, into the setlrels folder
  std::vector<std::string> memberFiles;    // MEMLIST, into the setl folder
  std::string numberFile;                  // action 4 "OB": OB101A.<broker>
  std::string valuationFile;               // action 7 "VA": VA0503.<broker>
  std::string groupFile;                   // action 7 "DL": DL0503.<broker> from DL0503A.<broker>
};

// Writes the settlement host's tree for `brokerNumber` (log-in "mbr" +
// broker) with `ftpPassword`, replacing one made before.
SettlementTreeFacts WriteSettlementTree(const std::filesystem::path& server, const std::string& brokerNumber,
                                        const std::string& ftpPassword);

}  // namespace testdownloads
