/*
 * Builds the folder tree of the settlement FTP host for one broker, and the one-line users file
 * that lets that broker log in. WriteSettlementTree clears the old root, then writes the menus,
 * the lists and each file the lists name, all through Write. The texts from Body carry the file's
 * name and the broker, and the returned facts hold the local names a test expects after a
 * download.
 */
#include "testing/downloads/settlement_tree.h"

#include <fstream>

#include "platform/files/private_file.h"

namespace fs = std::filesystem;

namespace testdownloads {
namespace {

// Binary mode keeps the "\r\n" in the texts as written, and creating the parent folders first lets
// callers name a file in a folder that does not exist yet.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A settlement file's body: lines that name the file and the broker, so a
// test can tell one from another.
std::string Body(const std::string& name, const std::string& brokerNumber) {
  return name + "|mbr" + brokerNumber + "|settlement test data\r\n" + name + "|line 2\r\n";
}

}  // namespace

SettlementTreeFacts WriteSettlementTree(const fs::path& server, const std::string& brokerNumber,
                                        const std::string& ftpPassword) {
  SettlementTreeFacts facts;
  facts.root = server / "root";
  // Only the served root is cleared, so member files of an earlier broker do not linger; the users
  // file beside it is rewritten at the end.
  fs::remove_all(facts.root);
  const fs::path setl = facts.root / "usr1" / "setl";
  const std::string login = "mbr" + brokerNumber;
  const fs::path member = setl / "member" / login;

  Write(setl / kSettlementMenuFile,
        "; settlement menu of the test exchange\r\n"
        "SETLSUB|SETLSUB.DAT|6|Settlement Files\r\n"
        "RELLIST|RELLIST.DAT|10|Settlement Releases\r\n");
  Write(setl / "SETLSUB",
        "; files of one settlement\r\n"
        "OB|OB|4|Obligation File\r\n"
        "VA|VA|7|Valuation File\r\n"
        "DL|DL|7|Delivery File\r\n"
        "OTHLIST|OTHLIST.DAT|5|Other Data\r\n"
        "MEMLIST|MEMLIST.DAT|8|Member Files\r\n");

  // Settlement lists: remote | local | mode (1 text, 0 binary).
  Write(setl / "OTHLIST", "; other data\r\nHOLIDAYS|HOLIDAYS.TXT|1\r\nCLIENTS|CLIENTS.TXT|0\r\n");
  for (const char* name : {"HOLIDAYS", "CLIENTS"}) Write(setl / "othdata" / name, Body(name, brokerNumber));
  facts.othdataFiles = {"HOLIDAYS.TXT", "CLIENTS.TXT"};

  Write(setl / "RELLIST",
        "; settlement "
        "releases\r\nSETLCAL|SETLCAL.TXT|1\r\nOBLIG|OBLIG.TXT|1\r\n");
  for (const char* name : {"SETLCAL", "OBLIG"}) Write(setl / "setlrels" / name, Body(name, brokerNumber));
  facts.setlrelsFiles = {"SETLCAL.TXT", "OBLIG.TXT"};

  // The member list's names get "." + broker on the host; in mode 1 the
  // local name too.
  Write(setl / "MEMLIST", "; member files\r\nMTRADE|MTRADE|1\r\nMBILL|MBILL|0\r\n");
  for (const char* name : {"MTRADE", "MBILL"}) {
    Write(member / (std::string(name) + "." + brokerNumber), Body(name, brokerNumber));
  }
  facts.memberFiles = {"MTRADE." + brokerNumber, "MBILL"};

  // Day before month: "05" and "03" give "0503".
  const std::string dated = std::string(kSettlementDay) + kSettlementMonth;
  // For broker 123 this is "OB101A.123".
  facts.numberFile = std::string("OB") + kSettlementNumber + kSettlementGroup + "." + brokerNumber;
  facts.valuationFile = "VA" + dated + "." + brokerNumber;
  facts.groupFile = "DL" + dated + "." + brokerNumber;
  Write(member / facts.numberFile, Body(facts.numberFile, brokerNumber));
  Write(member / facts.valuationFile, Body(facts.valuationFile, brokerNumber));
  // The delivery file's host name has the group letter and its local name does not: "DL0503A.123"
  // on the host is expected as "DL0503.123".
  const std::string groupRemote = "DL" + dated + kSettlementGroup + "." + brokerNumber;
  Write(member / groupRemote, Body(groupRemote, brokerNumber));

  facts.usersFile = server / "users";
  // The login is also the name of the member folder, so for broker 123 both are "mbr123".
  platform::WritePrivateFile(facts.usersFile, login + ":" + ftpPassword + "\n");
  return facts;
}

}  // namespace testdownloads
