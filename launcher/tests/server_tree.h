// The files a download host offers for one launcher run of member 1001,
// trader 101, and the installation they meet: the download information with
// a menu, counts, a compulsory version (a signed program, a tampered one and
// release notes) and a later optional one; both member lists; the equity
// list with a compressed dated master, one already in place and the scrip
// master's increment; the basket; six of the seven SPR files.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/masterfiles/master_formats.h"
#include "platform/files/profile.h"
#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"

namespace launchertest {

inline std::string ScripRecord(int32_t key, char fill) {
  std::string record(97, fill);
  std::memcpy(record.data(), &key, 4);
  return record;
}

inline std::string ScripTrailer(int version, int release, const char* date) {
  return masterfiles::MakeTrailer(97, {static_cast<uint8_t>(version), static_cast<uint8_t>(release), date}, '\0');
}

struct ServerTree {
  std::map<std::string, std::string> files;  // remote name -> bytes
  std::string program;                        // the signed program's bytes
  std::string mergedScrip;                    // scrip.mas after the increment
  platform::SigningKeyPair keys;
};

inline ServerTree MakeServerTree() {
  ServerTree t;
  t.keys = platform::MakeSigningKeyPair();
  auto& f = t.files;
  f["UI_1001"] =
      "TRADER|REMOTE|LOCAL|FOLDER|DATED|KIND|X|MODE\n"
      "101|TRDUP|trades.txt|Export|0|1|0|1\n"
      "-1|TOKENUP|kdplogon.token|PROFILE|0|1|0|1\n"
      "101|OUTSIDE|../../etc/passwd| |0|1|0|1\n"
      "102|OTHERTRADER|other.txt|Export|0|1|0|1\n";
  f["DWNDINFO"] =
      "; the download information\n"
      "REMOTE|LOCAL|TEXT|F|COUNT|MODE|FLAG|VERSION|BASE\n"
      "MENUDAT|menu.dat|menu|M|0|2| |-1|-1\n"
      "EQCOUNT|eq|count|X|3|1000| |0|-1\n"
      "DVCOUNT|dv|count|X|4|2000| |0|-1\n"
      "OTHLST|OTH.LST|others|R|0|1| |-1|-1\n"
      "V6806LST|V6806.LST|release|R|0|1|C|6806|-1\n"
      "V6807LST|V6807.LST|release|R|0|1| |6807|-1\n";
  f["MENUDAT"] = "SMDATE|SMDATE.TXT|13|Scrip master date\n";
  t.program = std::string("\x7f" "ELF the helper program", 24);
  const std::string tampered = std::string("\x7f" "ELF the tampered one", 21);
  f["KDPHELP"] = t.program;
  f["KDPHELP.SIG"] = platform::SignContent(t.program, t.keys.privateKeyPem);
  f["KDPTAMP"] = tampered;
  f["KDPTAMP.SIG"] = platform::SignContent(tampered + "changed", t.keys.privateKeyPem);
  f["RELNOTE"] = "Release 68.06\n";
  f["V6806LST"] =
      "KDPHELP|KDPHELP|0|0|4\n"
      "RELNOTE|RELNOTE|1|0|4\n";
  // The tampered program comes with the files of no version: its refusal
  // is logged and the run goes on.
  f["OTHLST"] = "KDPTAMP|KDPTAMP|0|0|4\n";
  f["V6807LST"] = "RELNOTE|RELNOTE|1|0|4\n";
  f["DI_1001"] =
      "TRADER|REMOTE|LOCAL|FOLDER|STAMP|MODE\n"
      "101|MEMFILE|memfile.txt|User|5|1\n"
      "-1|OLDFILE|old.txt| |3|1\n";
  f["MEMFILE"] = "member file\n";
  f["OLDFILE"] = "old member file\n";

  // The equity list: a compressed dated master, one that is already in
  // place with its size, and the scrip master brought forward.
  const std::string dated = ScripRecord(500, 'A') + ScripRecord(700, 'B') + ScripTrailer(68, 6, "15-12-2026");
  f["SCRIP_151226.MAS"] = platform::CompressLz(dated);
  f["SCRIP_141226.MAS"] = "never fetched";
  const std::string merged =
      ScripRecord(100, 'a') + ScripRecord(150, 'n') + ScripRecord(200, 'b') + ScripTrailer(68, 6, "15-12-2026");
  t.mergedScrip = merged;
  f["EQMAS"] = "SCRIP_151226.MAS|SCRIP_151226.MAS|0|" + std::to_string(dated.size()) +
               "|1\n"
               "SCRIP_141226.MAS|SCRIP_141226.MAS|0|" +
               std::to_string(ScripRecord(1, 'x').size() * 2) +
               "|1\n"
               "SMDATE|SMDATE.TXT|13|0|1\n";
  f["SMDATE"] = "; scrip master state\n2026-12-15|68|6|5|" + std::to_string(merged.size()) + "\n";
  f["SMIN6805"] = ScripRecord(150, 'n') + std::string(1, 'I') + ScripTrailer(68, 6, "15-12-2026") + std::string(1, '\0');
  f["SCRIPMAS"] = merged;  // the whole master: must not be needed

  f["SYSBMAS"] = "basket\n";
  for (const char* name : {"GSCRIPDAT", "PRESPR", "ROLMRLVDAT", "CFSSPR", "SOLVARIMDAT"})
    f[name] = std::string(name) + "\n";
  // A text SPR file is a list of the files it brings.
  f["AGRPDMATDAT"] = "AGRPROLL|AGRPROLL.TXT|1|0|1\n";
  f["AGRPROLL"] = "rolling scrips\n";
  return t;
}

// The installation the run starts from: version 68.05, the scrip master at
// 6805, yesterday's dated master, an upload file, a stamp already current.
inline void StageInstallation(const std::filesystem::path& folder, const ServerTree& tree) {
  namespace fs = std::filesystem;
  auto write = [&](const fs::path& relative, const std::string& bytes) {
    fs::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative, std::ios::binary) << bytes;
  };
  for (const char* sub : {"PROFILE", "Master files", "Sub Systems", "LogFiles/Launcher", "Export", "User", "Resources"})
    fs::create_directories(folder / sub);
  write(platform::kReleaseKeyFile, tree.keys.publicKeyPem);
  write("Master files/scrip.mas", ScripRecord(100, 'a') + ScripRecord(200, 'b') + ScripTrailer(68, 5, "14-12-2026"));
  write("Master files/SCRIP_141226.MAS", ScripRecord(1, 'x') + ScripTrailer(68, 5, "14-12-2026"));
  write("Export/trades.txt", "trades of the day\n");
  write("PROFILE/kdplogon.token", "");  // an old one: never uploaded
  const std::string user = (folder / "PROFILE/KDP.ini").string();
  platform::WritePrivateProfileString("Download Settings", "CURRENTVERSION", "6805", user.c_str());
  platform::WritePrivateProfileString("Download Settings", "EQUITYMASTER", "1", user.c_str());
  platform::WritePrivateProfileString("Download Settings", "EQUITYDATE", "14/12/2026", user.c_str());
  platform::WritePrivateProfileString("Download Settings", "SPRDATE", "01/12/2026", user.c_str());
  platform::WritePrivateProfileString("Download Settings", "SPRFILES", "1", user.c_str());
  platform::WritePrivateProfileString("Download Settings_1001101", "OLDFILE", "3", user.c_str());
  platform::WritePrivateProfileString("Login Settings", "MEMBERID", "1001", user.c_str());
  platform::WritePrivateProfileString("Login Settings", "TRADERID", "101", user.c_str());
  const std::string site = (folder / "Narv.ini").string();
  platform::WritePrivateProfileString("RSC", "PrimaryYEMRA", "127.0.0.9", site.c_str());
  platform::WritePrivateProfileString("RSC", "SecondaryYEMRA", "127.0.0.1", site.c_str());
}

}  // namespace launchertest
