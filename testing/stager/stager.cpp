/*
 * Builds an installation folder that the workstation can start from, and returns its paths, feed
 * ports and environment, or an error text. StageInstallation checks the options, works on its own
 * copy of them to fill in defaults, the date and free ports, and only then lets PrepareFolder
 * touch the disk. Programs come next, then the masters made from one generated market, then the
 * settings that StagedKeys and IniText supply, and at the end stage.env and the list of files. The
 * helpers report failure as text, and the first failure ends the run with what was already written
 * left in place.
 */
#include "testing/stager/stager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "common/exchange_clock.h"
#include "ipc/logon_handover.h"
#include "testing/downloads/system_basket_master.h"
#include "testing/generators/master_generator.h"
#include "testing/stager/profile_files.h"
#include "testing/stager/staged_keys.h"

#ifndef KDP_STAGER_INSTALL_DIR
// A build may define this folder and the stubs folder below; StageInstallation turns to them only
// when the options leave source or stubs empty.
#define KDP_STAGER_INSTALL_DIR ""
#endif
#ifndef KDP_STAGER_STUBS_DIR
#define KDP_STAGER_STUBS_DIR ""
#endif

namespace teststager {
namespace fs = std::filesystem;
namespace {

// The folders of an installation that the programs write into but may not
// create themselves.
constexpr const char* kFolders[] = {
    "Sub Systems",        "Master files",        "Export",          "Export/Trade/Normal",
    "Export/Trade/Odd Lot", "Export/Net Position", "User",            "PROFILE",
    "LogFiles",           "LogFiles/Admin",      "LogFiles/BktOrd", "LogFiles/Broadcast",
    "LogFiles/KDP",       "LogFiles/Launcher",   "LogFiles/OrdLog", "LogFiles/TrdRect",
    "LogFiles/Zelm32",    "LogFiles/GaqLog",     "LogFiles/KOLVIN32",
};

constexpr const char* kDefinitionFiles[] = {"GAQMsg.txt", "gaq.dat", "ums.dat"};

// The empty test is needed because all_of is true for an empty range. staged_keys.cpp turns the
// ids into numbers with atoi, which reports no errors, so they have to be plain digits by then.
bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Guards values that end up on a single line of a file: a line break inside one would start a new
// line there. Empty text passes.
bool IsOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// inet_pton takes only the full four-part dotted form, so host names and short forms such as
// "10.1" are refused. The optional result is in host byte order, which lets callers test the high
// bits by shifting.
bool IsIpv4(const std::string& text, uint32_t* out = nullptr) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  if (out) *out = ntohl(address.s_addr);
  return true;
}

bool IsMulticast(const std::string& text) {
  uint32_t address = 0;
  return IsIpv4(text, &address) && (address >> 28) == 0xE;
}

// A UDP port no socket of this machine holds now.
uint16_t FreeUdpPort(std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot open a UDP socket to find a free port: ") + std::strerror(errno);
    return 0;
  }
  // The port stays 0 from the zero initialisation, which asks the kernel to choose a free one at
  // bind; getsockname then reads back which it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  } else {
    // The reason is taken from errno before close, which may change it.
    error = std::string("cannot find a free UDP port: ") + std::strerror(errno);
  }
  ::close(fd);
  return port;
}

// Returns the first problem found as text, or an empty string when the options can be staged. It
// runs before anything is written, so a refusal leaves an earlier installation as it was.
std::string Validate(const StageOptions& o) {
  if (o.folder.empty()) return "no installation folder given";
  // The limits of 4 and 3 digits carry the arithmetic in staged_keys.cpp. The largest terminal id
  // is 9999 x 1000 + 999 = 9,999,999, which fits an int32_t, and the two padded ids make exactly 7
  // characters, which LocationIdFor fills up to 16.
  if (!IsDigits(o.memberId) || o.memberId.size() > 4) return "member id \"" + o.memberId + "\" is not 1 to 4 digits";
  if (!IsDigits(o.traderId) || o.traderId.size() > 3) return "trader id \"" + o.traderId + "\" is not 1 to 3 digits";
  // An empty location id is allowed, since LocationIdFor then makes one: member 12 and trader 5
  // give 0012005000000001.
  if (!o.locationId.empty() && (!IsDigits(o.locationId) || o.locationId.size() != 16))
    return "location id \"" + o.locationId + "\" is not 16 digits";
  // An empty password passes too and means that no log-on handover is written.
  if (o.logonTokenPassword.size() > 10 || !IsOneLine(o.logonTokenPassword))
    return "the log-on token's password must be one line of at most 10 characters";
  if (!IsIpv4(o.multicastInterface)) return "multicast interface \"" + o.multicastInterface + "\" is not an address";
  struct Named {
    const char* name;
    const HostSegment* host;
  } hosts[] = {{"equity", &o.equity}, {"derivatives", &o.derivatives}, {"currency", &o.currency},
               {"NARV", &o.narv}, {"auction", &o.auction}};
  for (const Named& h : hosts) {
    // A segment with port 0 is switched off and its host is left blank in the site file, so its
    // address is not checked. The NARV and auction addresses are written there whatever their
    // port, so they must be valid even with port 0; the pointer comparison picks out those two
    // entries.
    if ((h.host->port != 0 || h.host == &o.narv || h.host == &o.auction) && !IsIpv4(h.host->host))
      return std::string(h.name) + " host \"" + h.host->host + "\" is not an address";
  }
  for (size_t i = 0; i < o.feeds.size(); ++i) {
    // An empty group means the feed is off. Messages count feeds from 1, so feeds[0] is reported
    // as feed 1.
    if (!o.feeds[i].group.empty() && !IsMulticast(o.feeds[i].group))
      return "feed " + std::to_string(i + 1) + " group \"" + o.feeds[i].group + "\" is not a multicast address";
  }
  if (!o.downloadServer.empty() && !IsIpv4(o.downloadServer))
    return "download server \"" + o.downloadServer + "\" is not an address";
  // The program table in StageInstallation has no stub path for kdp and no real path for the
  // lending program, so these two choices must be stopped here.
  if (o.kdp == Companion::kStub) return "there is no kdp stub: stage kdp as real or missing";
  if (o.lending == Companion::kReal) return "the lending program is outside the suite: stage its stub or nothing";
  if (o.equities < 1 || o.equities > 1000000) return "equities must be 1 to 1,000,000";
  if (o.stub.zelmConnect != "" && o.stub.zelmConnect != "up" && o.stub.zelmConnect != "down")
    return "the Zelm stub's connect answer must be \"up\", \"down\" or empty";
  // The path is written as the value of one key in the stub settings file.
  if (!IsOneLine(o.stub.transcript.string())) return "the transcript path must be one line";
  return {};
}

// Makes the folder, or empties one the stager made before. A folder with
// other content is never emptied: `replace` is for staged installations only.
std::string PrepareFolder(const StageOptions& o) {
  // An empty return means success. A folder that is missing or exists but is empty needs no
  // replace option.
  std::error_code ec;
  if (fs::exists(o.folder, ec)) {
    if (!fs::is_directory(o.folder, ec)) return o.folder.string() + " exists and is not a folder";
    if (!fs::is_empty(o.folder, ec)) {
      if (!o.replace) return o.folder.string() + " is not empty (use replace to stage over an earlier installation)";
      // stage.env is the mark of a staged installation. StageInstallation writes it after the
      // programs, masters and settings, so a run that stopped earlier in a new folder has not left
      // the mark.
      if (!fs::exists(o.folder / "stage.env", ec))
        return o.folder.string() + " is not empty and was not staged: not replaced";
      for (const auto& entry : fs::directory_iterator(o.folder, ec)) fs::remove_all(entry.path(), ec);
      if (ec) return "cannot empty " + o.folder.string() + ": " + ec.message();
    }
  }
  fs::create_directories(o.folder, ec);
  if (ec) return "cannot create " + o.folder.string() + ": " + ec.message();
  // create_directories also makes the parents, such as Export/Trade, and does not fail on a folder
  // that is already there.
  for (const char* folder : kFolders) {
    fs::create_directories(o.folder / folder, ec);
    if (ec) return "cannot create " + (o.folder / folder).string() + ": " + ec.message();
  }
  return {};
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
  // Binary mode keeps the bytes as given, which the binary masters written through here need. The
  // parent folder must exist, since opening a stream does not create it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test flushes the buffer, so a full disk shows up as a failure too. A failed
  // open is caught by the same test, because the stream stays in its failed state.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// A copy, never a link: a build that rewrites the program in place while a
// staged installation runs would change (or lock, "Text file busy") a linked one.
bool PlaceFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    error = "missing " + from.string();
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// One program to place: kind chooses between the real and the stub path, and name serves only the
// error messages. A path that Validate makes unreachable is left empty in the table.
struct ProgramPlace {
  Companion kind;
  fs::path real;  // in the source installation
  fs::path stub;  // in the stubs folder
  fs::path target;
  const char* name;
};

bool PlaceProgram(const ProgramPlace& p, fs::path& placed, std::string& error) {
  // Leaving a program out is a success, and placed stays empty, which tells the caller that the
  // program is not there.
  if (p.kind == Companion::kMissing) return true;
  const fs::path& from = p.kind == Companion::kReal ? p.real : p.stub;
  // A program the linker is still writing is not executable yet.
  std::error_code ec;
  // Only an existing file is tested for the execute permission; an absent one falls through to
  // PlaceFile, which reports it as missing.
  if (fs::is_regular_file(from, ec) && ::access(from.c_str(), X_OK) != 0) {
    error = std::string(p.name) + ": " + from.string() + " is not executable (is a build still writing it?)";
    return false;
  }
  if (!PlaceFile(from, p.target, error)) {
    error = std::string(p.name) + (p.kind == Companion::kReal ? " (real): " : " (stub): ") + error;
    return false;
  }
  placed = p.target;
  return true;
}

// Inside single quotes a shell takes each character literally except the quote itself, so a quote
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string DateText(const testexchange::MasterDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace

// kdp is not in the list because Validate refuses a stub for it. StagedKeys asks the same
// question, so the stub settings file, the transcript and the stub variables appear together or
// not at all.
bool StagesAnyStub(const StageOptions& o) {
  for (Companion c : {o.zelm, o.kolvin, o.gaqd, o.lending})
    if (c == Companion::kStub) return true;
  return false;
}

StagedInstallation StageInstallation(const StageOptions& given) {
  StagedInstallation r;
  StageOptions o = given;
  r.error = Validate(o);
  if (!r.ok()) return r;
  std::error_code ec;
  // Made absolute first, so that the returned paths and those in the settings still hold when a
  // program runs from another working folder.
  o.folder = fs::absolute(o.folder, ec);
  if (o.source.empty()) o.source = KDP_STAGER_INSTALL_DIR;
  if (o.stubs.empty()) o.stubs = KDP_STAGER_STUBS_DIR;

  // The exchange date of the masters.
  testexchange::MasterDate date;
  // Without a date the masters are made for the current exchange day. A date that does not parse
  // ends the run here, before PrepareFolder can empty anything.
  if (o.exchangeDate.empty()) {
    const ExchangeDateTime now = ExchangeNow();
    date = {now.year, now.month, now.day};
  } else {
    const auto parsed = ParseExchangeDate(o.exchangeDate);
    if (!parsed) {
      r.error = "exchange date \"" + o.exchangeDate + "\" is not yyyy-mm-dd";
      return r;
    }
    date = {parsed->year, parsed->month, parsed->day};
  }

  // Free ports for the feeds that have a group but no port.
  for (FeedGroup& feed : o.feeds) {
    // StagedKeys expects the ports to be settled already, so they must be chosen before it runs. A
    // feed without a group keeps the port it was given.
    if (feed.group.empty() || feed.port != 0) continue;
    feed.port = FreeUdpPort(r.error);
    if (!r.ok()) return r;
  }

  // From here on the disk changes; the checks that need only the options have to stay above this
  // call.
  r.error = PrepareFolder(o);
  if (!r.ok()) return r;
  r.folder = o.folder;
  r.exchangeDate = DateText(date);
  // A feed without a group is reported with port 0 even if the options name a port, which agrees
  // with the "0" that the site file carries for it.
  for (size_t i = 0; i < 4; ++i) r.feedPorts[i] = o.feeds[i].group.empty() ? 0 : o.feeds[i].port;

  // Programs and the gateway's definition files.
  const ProgramPlace programs[] = {
      {o.kdp, o.source / "kdp", {}, o.folder / "kdp", "kdp"},
      {o.gaqd, o.source / "Gaqd", o.stubs / "kdp-stub-gaqd", o.folder / "Gaqd", "Gaqd"},
      {o.zelm, o.source / "Sub Systems" / "Zelm", o.stubs / "kdp-stub-zelm", o.folder / "Sub Systems" / "Zelm", "Zelm"},
      {o.kolvin, o.source / "Sub Systems" / "Kolvin", o.stubs / "kdp-stub-kolvin",
       o.folder / "Sub Systems" / "Kolvin", "Kolvin"},
      {o.lending, {}, o.stubs / "kdp-stub-lending", o.folder / "Lenbo32", "Lenbo32"},
  };
  // Matched to the table above by position, so a program added to one must be added at the same
  // place in the other.
  fs::path* placed[] = {&r.kdp, &r.gaqd, &r.zelm, &r.kolvin, &r.lending};
  for (size_t i = 0; i < std::size(programs); ++i) {
    if (!PlaceProgram(programs[i], *placed[i], r.error)) return r;
  }
  for (const char* name : kDefinitionFiles) {
    const fs::path from = o.source / name;
    // A missing definition file is skipped while the gateway is a stub or absent. With the real
    // gateway it goes on to PlaceFile, which turns it into an error.
    if (!fs::exists(from, ec) && o.gaqd != Companion::kReal) continue;
    if (!PlaceFile(from, o.folder / name, r.error)) {
      r.error = "the gateway's definition files: " + r.error;
      return r;
    }
  }
  // The report printer, started by hand from the installation folder.
  if (o.kdp == Companion::kReal && fs::exists(o.source / "dorvik32", ec) &&
      !PlaceFile(o.source / "dorvik32", o.folder / "dorvik32", r.error)) {
    r.error = "the report printer: " + r.error;
    return r;
  }
  // The workstation's pictures (toolbar bitmaps, icons), as the build drew them.
  if (o.kdp == Companion::kReal && fs::is_directory(o.source / "Resources", ec)) {
    fs::copy(o.source / "Resources", o.folder / "Resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
      r.error = "the workstation's pictures: cannot copy " + (o.source / "Resources").string() + ": " + ec.message();
      return r;
    }
  }
  if (!WriteText(o.folder / "Sub Systems" / "ATFILE.txt", "", r.error)) return r;
  if (!WriteText(o.folder / "Sub Systems" / "RELNOTE", std::string(kStagedReleaseNotes), r.error)) return r;
  // The branch and group of the sample trader (101, whoever logs on: the
  // administrator's risk monitor groups it), as the trader limit details window keeps them.
  if (!WriteText(o.folder / "Sub Systems" / "TRADERINFO.CSV", std::string(kSampleTraderId) + ",G1,NORTH,0.000000\n",
                 r.error))
    return r;

  // Masters: the scrip and contract masters of the generator, then the
  // settlement master of the day in place of the generator's.
  testexchange::MarketPlan plan;
  plan.date = date;
  plan.seed = o.seed;
  if (o.demoMarket) {
    testexchange::UseDemoMarket(plan);
  } else {
    plan.equities = o.equities;
  }
  // Set after both branches, so the option also holds over whatever the demo market put there.
  plan.lendingScrips = o.lendingScrips;
  r.masters = o.folder / "Master files";
  // The series, products, system baskets and profiles below are all made from this one market, so
  // they speak of the same instruments as the masters.
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  testexchange::WriteMasterFiles(market, r.masters);
  // The derivative series and product masters the Common Order Entry pairs by.
  if (!WriteText(r.masters / "series.mas", testexchange::SeriesMasBytes(market), r.error)) return r;
  if (!WriteText(r.masters / "product.mas", testexchange::ProductMasBytes(market), r.error)) return r;
  // The day's price range file the launcher would have downloaded: an index
  // line and a code the master does not hold, so the workstation's 52-week
  // file is current without changing any scrip's figures.
  {
    char name[16];
    // The name carries day, month and two-digit year: 3 June 2026 gives DP030626.
    std::snprintf(name, sizeof name, "DP%02d%02d%02d", date.day, date.month, date.year % 100);
    const std::string text =
        "DAILY PRICE RANGE FILE\n"
        "000001,I,2500000,0,0,0,0,2600000,2100000,12Mar2026,03Jun2026,INDEX,0,0\n"
        "999999,A,10000,0,0,9000,11000,12000,8000,01Feb2026,01Aug2026,UNKNOWN,0,0\n";
    if (!WriteText(r.masters / name, text, r.error)) return r;
  }
  // The index master: MORVAL and three more indices, 32 bytes each.
  {
    struct Index {
      uint32_t code;
      const char* shortName;
      const char* longName;
    };
    const Index indices[] = {{1, "MORVAL", "MORVAL SENSITIVE"}, {2, "MVL100", "MORVAL 100"},
                             {3, "METAL", "METAL & MINING"}, {4, "BANKEX", "BANKING"}};
    std::string bytes;
    for (const Index& i : indices) {
      // Layout of a record: bytes 0 to 3 the code in the machine's own byte order, 4 to 9 the
      // short name, 10 left zero, 11 to 31 the long name padded with spaces. "MORVAL" fills its
      // six bytes exactly, and "MORVAL SENSITIVE", 16 characters, gets five spaces.
      std::string record(32, '\0');
      std::memcpy(record.data(), &i.code, 4);
      std::memcpy(record.data() + 4, i.shortName, std::min<size_t>(std::strlen(i.shortName), 6));
      std::string longName(i.longName);
      longName.resize(21, ' ');
      std::memcpy(record.data() + 11, longName.data(), 21);
      bytes += record;
    }
    if (!WriteText(r.masters / "SNPINDICES.Mas", bytes, r.error)) return r;
  }
  // The system baskets the launcher would have downloaded.
  if (!WriteText(r.masters / "sysbas.Mas", testdownloads::SystemBasketMasterBytes(market), r.error)) return r;
  // The profile files an installation ships with, over that market.
  std::vector<fs::path> profiles;
  if (!WriteShippedProfiles(o.folder / "PROFILE", market, profiles, r.error)) return r;
  // Uses the same date as the market plan. This step must stay after WriteMasterFiles, or the
  // generator's settlement master would be the one that remains.
  testexchange::SettlementPlan settlement;
  settlement.date = date;
  settlement.scenario = o.settlement;
  testexchange::SettlementFiles settlementFiles;
  if (!testexchange::WriteSettlementMasters(settlement, r.masters, settlementFiles, &r.error)) return r;
  r.settlementDay = settlementFiles.today;

  // Settings files.
  const bool anyStub = StagesAnyStub(o);
  if (anyStub) {
    // The transcript is created empty, and one kept from an earlier run at a path outside the
    // folder is emptied as well. The path must be known before StagedKeys, which writes it into
    // the stub settings.
    r.transcript = o.stub.transcript.empty() ? o.folder / "LogFiles" / "stub-transcript.txt"
                                             : fs::absolute(o.stub.transcript, ec);
    if (!WriteText(r.transcript, "", r.error)) return r;
  }
  const std::vector<StagedKey> keys = StagedKeys(o, r.transcript);
  std::vector<std::string> files;
  // Collects each file name once, in table order. WriteText replaces the whole file, so all keys
  // of a file have to go out in a single call.
  for (const StagedKey& k : keys) {
    if (std::find(files.begin(), files.end(), k.file) == files.end()) files.push_back(k.file);
  }
  for (const std::string& file : files) {
    if (!WriteText(o.folder / file, IniText(keys, file), r.error)) return r;
  }
  r.siteFile = o.folder / kSiteFileName;
  r.userFile = o.folder / kUserFileName;
  r.gaqIni = o.folder / kGatewayFileName;
  // The same test makes StagedKeys set BYPASSLOGIN to "0", so the handover and that setting must
  // change together.
  if (!o.logonTokenPassword.empty() &&
      !WriteLogonHandover(o.folder, {o.memberId, o.traderId, o.logonTokenPassword}, &r.error)) {
    return r;
  }

  // What the caller passes to kdp, and the same as a file for shells.
  r.environment.push_back({"KDP_MULTICAST_INTERFACE", o.multicastInterface});
  if (anyStub) {
    r.environment.push_back({"KDP_STUB_TRANSCRIPT", r.transcript.string()});
    r.environment.push_back({"KDP_STUB_ZELM_VERSION", std::to_string(o.stub.zelmVersion)});
    r.environment.push_back({"KDP_STUB_KOLVIN_VERSION", std::to_string(o.stub.kolvinVersion)});
    // Empty answers are left out rather than exported as empty variables. The password below
    // reaches the stub only through the environment, as the stub settings file has no key for it.
    if (!o.stub.zelmConnect.empty()) r.environment.push_back({"KDP_STUB_ZELM_CONNECT", o.stub.zelmConnect});
    if (!o.stub.slbPassword.empty()) r.environment.push_back({"KDP_STUB_SLB_PASSWORD", o.stub.slbPassword});
  }
  std::string env = "# Made by the stager: the settings the programs of this installation expect.\n";
  for (const auto& [name, value] : r.environment) env += "export " + name + "=" + ShellQuoted(value) + "\n";
  // PrepareFolder looks for this very name before it empties a folder, so the two must stay the
  // same.
  r.environmentFile = o.folder / "stage.env";
  if (!WriteText(r.environmentFile, env, r.error)) return r;

  // Runs after the last write, so stage.env is in the list too. Folders are left out, and the sort
  // gives a stable order, since directory iteration promises none.
  for (const auto& entry : fs::recursive_directory_iterator(o.folder, ec)) {
    if (entry.is_regular_file(ec)) r.made.push_back(entry.path());
  }
  std::sort(r.made.begin(), r.made.end());
  return r;
}

}  // namespace teststager
