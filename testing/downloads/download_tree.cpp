/*
 * Builds the folder tree that the test download host serves, and prepares an installation that is
 * one day behind it. The server side generates the day's market, serves its dated files with the
 * lists that name them, and derives for each kept master an increment file and a whole file from
 * yesterday's records. The installation side regenerates the same yesterday from the same plan, so
 * the served increments fit the masters it holds. The tree has to be written first, because
 * staging copies the release key that the tree's run made.
 */
#include "testing/downloads/download_tree.h"
#include "testing/downloads/system_basket_master.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/ini_file.h"
#include "ipc/download_login.h"
#include "common/masterfiles/incremental_update.h"
#include "common/masterfiles/master_formats.h"
#include "platform/files/private_file.h"
#include "platform/files/text_file.h"
#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"

namespace fs = std::filesystem;
using namespace masterfiles;

namespace testdownloads {
namespace {

constexpr uint8_t kVersion = 3;
constexpr uint8_t kBaseRelease = 0;   // yesterday's masters: increment number 300
constexpr uint8_t kTodayRelease = 1;  // the host's: 301

// The temporary stream is flushed and closed at the end of the statement, so a size read straight
// afterwards is the full one. Binary mode keeps the line ends as given, and an existing file is
// replaced whole.
void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The remainder cuts a year to its last two digits: 2024 gives "24", and 5 gives "05".
std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

// The dashed form goes into the master trailers, the ISO form into the lists and date files: 5
// March 2024 is "05-03-2024" in one and "2024-03-05" in the other.
std::string DashDate(const testexchange::MasterDate& d) { return Two(d.day) + "-" + Two(d.month) + "-" + std::to_string(d.year); }
std::string IsoDate(const testexchange::MasterDate& d) { return std::to_string(d.year) + "-" + Two(d.month) + "-" + Two(d.day); }

// The key takes the first four bytes and the text starts at byte 4, cut so that the last byte
// stays NUL: a 175-byte record holds at most 170 bytes of text. The size must be at least 5, since
// the subtraction is unsigned.
std::string Record(int32_t key, const std::string& text, size_t size) {
  std::string r(size, '\0');
  std::memcpy(r.data(), &key, sizeof key);
  r.replace(4, std::min(text.size(), size - 5), text.substr(0, size - 5));
  return r;
}

// Data records of a file with a trailer, in ascending order of their key
// (the exchange's dated masters are in scrip id order; the masters the
// download programs keep are in code order).
std::string DataOf(const std::string& file, size_t recordSize) {
  // Without this test a file shorter than one record would make the unsigned count below wrap
  // round to a huge number.
  if (file.size() < recordSize) return {};
  // The last record is the trailer and is left out: 970 bytes of 97-byte records give 9 data
  // records.
  const size_t n = file.size() / recordSize - 1;
  std::vector<std::string> records;
  for (size_t i = 0; i < n; ++i) records.push_back(file.substr(i * recordSize, recordSize));
  auto key = [](const std::string& r) {
    int32_t k = 0;
    std::memcpy(&k, r.data(), sizeof k);
    return k;
  };
  // Records with equal keys keep the order they had in the file.
  std::stable_sort(records.begin(), records.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  std::string out;
  for (const auto& r : records) out += r;
  return out;
}

// The three masters of one day as the download programs keep them: data
// records and a trailer with the day's increment number.
struct DayMasters {
  std::string scrip, detail, series;  // data records only
};

// Only the date differs from the plan's market. The tree and the installation both take their base
// records from here, so the increments match the installed masters as long as equal plans generate
// equal markets.
DayMasters YesterdaysRecords(const TreePlan& plan) {
  testexchange::MarketPlan mp = plan.market;
  mp.date = Yesterday(plan.market.date);
  const auto market = testexchange::GenerateMarket(mp);
  DayMasters day;
  // The widths 97, 216 and 175 used here must equal the record sizes of LayoutOf, because
  // MakeIncrements cuts the same data by those.
  day.scrip = DataOf(testexchange::ScripMasBytes(market), 97);
  day.detail = DataOf(testexchange::ScripDetBytes(market), 216);
  for (size_t i = 0; i < market.derivativeContracts.size(); ++i) {
    // Series keys rise in steps of ten, so they need no sorting: three contracts give 100000,
    // 100010 and 100020, and the record added today then gets 100021.
    day.series += Record(int32_t(100000 + i * 10), "SERIES " + std::to_string(i), 175);
  }
  return day;
}

std::string WithTrailer(const std::string& data, size_t recordSize, uint8_t release, const std::string& date) {
  return data + MakeTrailer(recordSize, {kVersion, release, date}, '\0');
}

// The host's increments from yesterday to today: one record changed, the
// last one deleted, one added past the end; and the merged result.
struct Increments {
  std::string file;    // with its trailer record
  std::string merged;  // today's data records
};

// For records with keys 10, 20 and 30 the increments are an 'I' for 10, a 'D' for 30 and an 'I'
// for 31, in ascending key order. The data must be sorted by key, since the last record is taken
// as the one with the highest.
Increments MakeIncrements(MasterKind kind, const std::string& data, const std::string& todayDate) {
  const auto& l = LayoutOf(kind);
  const size_t n = data.size() / l.recordSize;
  std::string inc;
  auto add = [&](std::string record, char action) {
    // Widening comes before the flag is set, because in some layouts the flag may lie beyond the
    // end of the data record.
    record.resize(l.incrementRecordSize, '\0');
    record[l.deleteFlagOffset] = action;
    inc += record;
  };
  int32_t lastKey = 0;
  if (n > 0) {
    std::string changed = data.substr(0, l.recordSize);
    // XOR with a non-zero value is sure to give a different byte, and at the end of the record it
    // leaves the key in the first four bytes alone.
    changed[l.recordSize - 1] = char(changed[l.recordSize - 1] ^ 0x5A);
    if (l.deleteFlagOffset < l.recordSize) changed[l.deleteFlagOffset] = 'I';  // the series flag sits in the record
    add(changed, 'I');
    std::memcpy(&lastKey, data.data() + (n - 1) * l.recordSize, 4);
  }
  // A lone record has already been used for the change, so a deletion needs at least two.
  if (n > 1) add(data.substr((n - 1) * l.recordSize, l.recordSize), 'D');
  // An empty master leaves lastKey at 0, and its only increment is then a record with key 1.
  add(Record(lastKey + 1, "ADDED TODAY", l.recordSize), 'I');
  Increments out;
  std::string error;
  // The merge gives the data of the host's whole master and at the same time proves that the
  // increments apply. If it fails, the program stops before either file of this kind is written.
  auto merged = MergeIncrements(l, data, inc, &error);
  if (!merged) {
    std::fprintf(stderr, "kdp-download-tree: the increments do not merge: %s\n", error.c_str());
    std::abort();
  }
  out.merged = std::move(*merged);
  std::string trailer = MakeTrailer(l.recordSize, {kVersion, kTodayRelease, todayDate}, '\0');
  // Padding the trailer to the increment width keeps the file a whole number of increment records.
  trailer.resize(l.incrementRecordSize, '\0');
  out.file = inc + trailer;
  return out;
}

}  // namespace

testexchange::MasterDate Yesterday(const testexchange::MasterDate& date) { return testexchange::DaysBefore(date, 1); }

// The two addresses go into the menu items that send the workstation on to another host;
// everything else depends only on the root folder and the day's names. Files are replaced whole,
// so a second call with other addresses leaves nothing of the first in the menus.
void WriteYemraTree(const fs::path& root, const testexchange::MasterFileNames& todays, const std::string& bdcAddress,
                    const std::string& settlementAddress) {
  // The size is that of the file as it lies in the root: "0" for one that is absent, and the
  // packed size for one stored compressed.
  auto sizeOf = [&](const std::string& name) {
    std::error_code ec;
    const auto size = fs::file_size(root / name, ec);
    return ec ? std::string("0") : std::to_string(size);
  };
  // Today's dated masters as the host serves them (upper case), under the
  // names the workstation looks for; the text master travels compressed.
  std::string datedLines;
  for (const std::string* name : {&todays.scripMas, &todays.scripDet, &todays.scripTxt, &todays.corpAct,
                                  &todays.eqdContracts, &todays.eqdSpreads, &todays.vfxContracts,
                                  &todays.vfxSpreads}) {
    std::string served = *name;
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (auto& c : served) c = char(std::toupper(static_cast<unsigned char>(c)));
    // The empty name has to be ruled out first: joined to the root it gives the root folder
    // itself, which exists and would be listed.
    if (!name->empty() && fs::exists(root / served))
      datedLines += served + "|" + *name + "|0|" + sizeOf(served) + "|1\n";
  }
  // The notes are written before the lists below, which read their sizes from disk.
  Spit(root / "YEMRANOTE", "Files of the day for yemra.\n");
  Spit(root / "BDCNOTE", "A note from the BDC host.\n");
  Spit(root / "EXPNOTE", "export note\n");
  Spit(root / "PROFNOTE", "profile note\n");
  Spit(root / "SUBNOTE", "sub systems note\n");
  Spit(root / "LOGNOTE", "log note\n");
  Spit(root / "USERNOTE", "user note\n");
  // Expands to 305 bytes: the four of the prefix, 300 letters and the line end.
  Spit(root / "DAZFILE", platform::CompressLz(std::string("DAZ|") + std::string(300, 'D') + "\n"));
  Spit(root / "TODAYMAS", "; today's dated masters\n" + datedLines + "YEMRANOTE|YEMRANOTE.TXT|1|" +
                              sizeOf("YEMRANOTE") + "|2\n");
  // The notes carry the codes 1 to 6 and 0 in the last field, one each. The NOSUCHFILE and SEVEN
  // entries name files that are not written here, and their lines have no last field.
  Spit(root / "BDCLIST",
       "; the BDC host's files, one of every folder code\n; sizes are those of the local files\n"
       "BDCNOTE|BDCNOTE.TXT|1|" + sizeOf("BDCNOTE") + "|1\n"
       "EXPNOTE|EXPNOTE.TXT|1|" + sizeOf("EXPNOTE") + "|2\n"
       "PROFNOTE|PROFNOTE.TXT|1|" + sizeOf("PROFNOTE") + "|3\n"
       "SUBNOTE|SUBNOTE.TXT|1|" + sizeOf("SUBNOTE") + "|4\n"
       "LOGNOTE|LOGNOTE.TXT|1|" + sizeOf("LOGNOTE") + "|5\n"
       "USERNOTE|USERNOTE.TXT|1|" + sizeOf("USERNOTE") + "|6\n"
       "YEMRANOTE|YEMRANOTE.TXT|1|" + sizeOf("YEMRANOTE") + "|0\n"
       "NOSUCHFILE|NOSUCH.TXT|0|10\n"
       "SEVEN|SEVEN.TXT|7|0\n"
       + std::string(kScripDateFile) + "|SCRIP.MAS|13|0|1\n"
       + std::string(kSeriesDateFile) + "|SERIES_D.MAS|19|0|1\n");
  Spit(root / "SUBMENU", "; more files\nYEMRANOTE|YEMRANOTE.TXT|0|Note of the day\nNOTICE|NOTICE.TXT|0|Notice\n");
  Spit(root / "BDCMENU", "; the BDC host's menu\nBDCLIST|BDCLIST.DAT|11|BDC files\nBDCNOTE|BDCNOTE.TXT|0|BDC note\n");
  // The third field selects what is done with an item. Items with code 9 carry a host address in
  // the second field, where a download has its local name.
  Spit(root / kYemraMenu,
       "; yemra's download menu; the first item names the scrip master's date file\n" +
       std::string(kScripDateFile) + "|" + kScripDateFile + "|13|Scrip Master\n"
       "TODAYMAS|TODAYMAS.DAT|1|Master files of the day\n"
       "NOTICE|NOTICE.TXT|0|Notice of the day\n"
       "MISSING|MISSING.TXT|0|A file the host lacks\n"
       "SUBMENU|SUBMENU.DAT|2|More files\n"
       "BDCMENU|" + bdcAddress + "|9|BDC host files\n"
       "BDC20|10.20.0.5|9|BDC host of network 20\n"
       + kDetailDateFile + "|" + kDetailDateFile + "|15|Scrip Detail Master\n"
       "DAZFILE|DAZFILE.DAZ|14|DAZ file\n"
       "KDPTOOL|KDPTOOL|0|New tool\n"
       "KDPBAD|KDPBAD|0|Tampered tool\n"
       "ZELMNEW|Zelm|0|Communication process\n"
       "ZELMBAD|Zelm|0|Communication process, wrongly signed\n"
       "NONE|NONE|12|No action\n"
       "; the end of the menu\n");
  // A SETTLEMENT download's menu: the settlement log-in on the settlement
  // host (its password server is the installation's PrivateHost).
  Spit(root / kYemraSettlementMenu,
       "; yemra's settlement menu\n"
       "SETLMENU|" + settlementAddress + "|3|Settlement Files\n"
       "NOTICE|NOTICE.TXT|0|Notice of the day\n");
}

TreeFacts WriteDownloadTree(const TreePlan& plan, const fs::path& server) {
  TreeFacts facts;
  // The keys of an earlier run go too. An installation staged from them has to be staged again,
  // since the public key it holds no longer fits the new signatures.
  fs::remove_all(server);
  facts.root = server / "root";
  fs::create_directories(facts.root);
  const auto& today = plan.market.date;
  const std::string todayDash = DashDate(today);

  // Today's market, as the exchange's dated files.
  const fs::path generated = server / "generated";
  const auto market = testexchange::GenerateMarket(plan.market);
  const auto names = testexchange::WriteMasterFiles(market, generated);
  // Returns the expanded size even when the served copy is compressed, so a list line can state it
  // directly. A missing source would be served as an empty file, which is why the callers test for
  // it first.
  auto serve = [&](const std::string& name, bool compress = false) -> int64_t {
    const std::string bytes = platform::ReadWholeFile(generated / name).value_or("");
    std::string upper = name;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    Spit(facts.root / upper, compress ? platform::CompressLz(bytes) : bytes);
    return int64_t(bytes.size());
  };
  auto listLine = [](const std::string& name, int mode, int64_t size, int code) {
    return name + "|" + name + "|" + std::to_string(mode) + "|" + std::to_string(size) + "|" + std::to_string(code) + "\r\n";
  };

  std::string eqmas = "; equity masters of " + IsoDate(today) + "\r\n";
  int eqFiles = 0;
  // The settlement master is the installation's own (staged per scenario).
  for (const auto* name : {&names.scripMas, &names.scripTxt, &names.corpAct}) {
    if (name->empty() || !fs::exists(generated / *name)) continue;
    // The text master travels compressed; the list names its expanded size.
    const int64_t size = serve(*name, name == &names.scripTxt);
    std::string upper = *name;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    eqmas += upper + "|" + *name + "|0|" + std::to_string(size) + "|1\r\n";
    ++eqFiles;
  }
  // This line is added whether or not dated files were found, and it is the one more that DWNDINFO
  // counts on top of eqFiles.
  eqmas += std::string(kScripDateFile) + "|SCRIP.MAS|13|0|1\r\n";
  Spit(facts.root / "EQMAS", eqmas);

  std::string eqmasdet = "; equity detail masters\r\n";
  if (!names.scripDet.empty() && fs::exists(generated / names.scripDet)) {
    std::string upper = names.scripDet;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    eqmasdet += upper + "|" + names.scripDet + "|0|" + std::to_string(serve(names.scripDet)) + "|1\r\n";
  }
  Spit(facts.root / "EQMASDET", eqmasdet);

  // For 5 March 2024 the name is DPFILE_050324.DAT; the size listed for it is 31, the length of
  // the two lines of text with their line ends.
  const std::string dpFile = "DPFILE_" + Two(today.day) + Two(today.month) + Two(today.year) + ".DAT";
  const std::string dpBytes = "SCRIPCODE|PRICE\r\n500001|12345\r\n";
  Spit(facts.root / dpFile, dpBytes);
  Spit(facts.root / "EQMASDP", "; daily price file\r\n" + listLine(dpFile, 0, int64_t(dpBytes.size()), 1));

  std::string dervmas = "; equity derivatives\r\n";
  int dervFiles = 0;
  for (const auto* name : {&names.eqdContracts, &names.eqdSpreads}) {
    if (name->empty() || !fs::exists(generated / *name)) continue;
    std::string upper = *name;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    dervmas += upper + "|" + *name + "|0|" + std::to_string(serve(*name)) + "|1\r\n";
    ++dervFiles;
  }
  dervmas += std::string(kSeriesDateFile) + "|SERIES_D.MAS|19|0|1\r\n";
  Spit(facts.root / "DERVMAS", dervmas);

  std::string currmas = "; currency derivatives\r\n";
  int currFiles = 0;
  for (const auto* name : {&names.vfxContracts, &names.vfxSpreads}) {
    if (name->empty() || !fs::exists(generated / *name)) continue;
    std::string upper = *name;
    for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    currmas += upper + "|" + *name + "|0|" + std::to_string(serve(*name)) + "|1\r\n";
    ++currFiles;
  }
  Spit(facts.root / "CURRMAS", currmas);
  // Every dated file has been copied to the root by now; a later call of serve would find no
  // source.
  fs::remove_all(generated);

  // The basket master and the scrip profile files.
  Spit(facts.root / "SYSBMAS", platform::CompressLz(SystemBasketMasterBytes(market)));
  // The SPR line of DWNDINFO states 7, the number of rows here, as a fixed figure; a row added or
  // removed has to change it too.
  const char* spr[][2] = {{"AGRPDMATDAT", "500010|A\r\n"}, {"GSCRIPDAT", "500020|G\r\n"},
                          {"ETFGOLD", "590001|GOLDBEES\r\n"}, {"PRESPR", "500030|PRE\r\n"},
                          {"ROLMRLVDAT", "500040|30\r\n"},  {"CFSSPR", "500050|CFS\r\n"},
                          {"SOLVARIMDAT", "500060|VAR\r\n"}};
  for (const auto& [name, text] : spr) Spit(facts.root / name, text);

  // Yesterday's masters at the installation move to today's by one increment
  // file each; the whole masters are there for a failed update.
  const DayMasters base = YesterdaysRecords(plan);
  // Version 3 with release 0 gives 300, and with release 1 gives 301.
  facts.scripBase = kVersion * 100 + kBaseRelease;
  facts.scripRemote = kVersion * 100 + kTodayRelease;
  struct Kind {
    MasterKind kind;
    const std::string* data;
    const char* dateFile;
  };
  for (const Kind& k : {Kind{MasterKind::kScrip, &base.scrip, kScripDateFile},
                        Kind{MasterKind::kDetail, &base.detail, kDetailDateFile},
                        Kind{MasterKind::kSeries, &base.series, kSeriesDateFile}}) {
    const auto& l = LayoutOf(k.kind);
    const Increments inc = MakeIncrements(k.kind, *k.data, todayDash);
    // The whole file holds the same records as the merge of the increments, so a client ends with
    // the same data by either way.
    const std::string full = WithTrailer(inc.merged, l.recordSize, kTodayRelease, todayDash);
    // The kinds share one version and release, so the scrip base of 300 names the increment files
    // of the detail and series masters as well.
    Spit(facts.root / IncrementFileName(k.kind, facts.scripBase), inc.file);
    Spit(facts.root / l.fullRemote, k.kind == MasterKind::kScrip ? platform::CompressLz(full) : full);
    // The fields are date, version, release, largest gap and size. With a gap of 5 the line starts
    // 2024-03-05|3|1|5, and the size is the expanded one even for the scrip master, which is
    // stored compressed.
    Spit(facts.root / k.dateFile, "; the host's master state\r\n" + IsoDate(today) + "|" + std::to_string(kVersion) +
                                       "|" + std::to_string(kTodayRelease) + "|" + std::to_string(plan.maxGap) +
                                       "|" + std::to_string(full.size()) + "\r\n");
  }
  facts.scripIncrement = IncrementFileName(MasterKind::kScrip, facts.scripBase);

  // The menu whose entry 0 names the date file.
  Spit(facts.root / kMenuFile, "; download menu\r\n" + std::string(kScripDateFile) + "|" + kScripDateFile +
                                   "|13|Scrip Master Date\r\n" + kDetailDateFile + "|" + kDetailDateFile +
                                   "|15|Detail Master Date\r\n");

  // The release: a signed program, release notes and a program whose
  // signature does not match it. The key pair is made for this run only.
  const auto keys = platform::MakeSigningKeyPair();
  facts.privateKey = server / "keys" / "release.key";
  facts.publicKey = server / "keys" / "kdp-release.pub";
  fs::create_directories(facts.privateKey.parent_path());
  // The keys folder lies beside the root, not in it, so the private key is outside the served
  // tree.
  platform::WritePrivateFile(facts.privateKey, keys.privateKeyPem);
  Spit(facts.publicKey, keys.publicKeyPem);
  // One above the plan's current version, so the release counts as newer; a plan at 7 offers 8.
  facts.newVersion = plan.currentVersion + 1;
  const std::string program = "#!/bin/sh\necho kdp tool " + std::to_string(facts.newVersion) + "\n";
  Spit(facts.root / facts.programName, program);
  Spit(facts.root / (facts.programName + ".SIG"), platform::SignContent(program, keys.privateKeyPem));
  const std::string tampered = "#!/bin/sh\necho tampered\n";
  Spit(facts.root / facts.tamperedName, tampered);
  // The signature is a genuine one by the same key, but made over the other program, so only a
  // check against this file's own bytes can refuse it.
  Spit(facts.root / (facts.tamperedName + ".SIG"), platform::SignContent(program, keys.privateKeyPem));
  // The communication process compressed, as the hosts keep programs: signed
  // over its expanded bytes, and a second one whose signature is another's.
  const std::string zelm = std::string("\x7f" "ELF", 4) + " Zelm " + std::to_string(facts.newVersion) + "\n";
  Spit(facts.root / facts.zelmName, platform::CompressLz(zelm));
  Spit(facts.root / (facts.zelmName + ".SIG"), platform::SignContent(zelm, keys.privateKeyPem));
  // The literal is split after the escape because E is a hex digit and would otherwise be read as
  // part of it; the length 4 covers the joined pieces.
  Spit(facts.root / facts.zelmBadName, platform::CompressLz(std::string("\x7f" "ELF", 4) + " not Zelm\n"));
  Spit(facts.root / (facts.zelmBadName + ".SIG"), platform::SignContent(zelm, keys.privateKeyPem));
  Spit(facts.root / "NOTICE", "The test exchange's download host.\r\n");
  Spit(facts.root / "RELNOTE", "Release " + std::to_string(facts.newVersion) + ": master downloads by increment.\r\n");

  const std::string nv = std::to_string(facts.newVersion);
  std::string info = "REMOTE|LOCAL|TEXT|T|COUNT|MODE|FLAG|VERSION|BASE\r\n";
  info += std::string(kMenuFile) + "|\\" + kMenuFile + "|Download menu|M|0|2|N|-1|-1\r\n";
  info += "NOTICE|\\NOTICE|Notice of the day|N|0|3|N|-1|-1\r\n";
  // With three dated files the count is 4, the date file's line included. The currency list has no
  // such line, so its count below is the bare number of files.
  info += "EQMAS|\\EQMAS.DAT|Equity|E|" + std::to_string(eqFiles + 1) + "|1000|N|0|-1\r\n";
  info += "DERVMAS|\\DERVMAS.DAT|Derivatives|D|" + std::to_string(dervFiles + 1) + "|2000|N|0|-1\r\n";
  info += "CURRMAS|\\CURRMAS.DAT|Currency|C|" + std::to_string(currFiles) + "|5000|N|0|-1\r\n";
  info += "SYSBMAS|\\SYSBAS.MAS|Basket|B|1|3000|N|0|-1\r\n";
  info += "SPR|\\SPR|Scrip profiles|S|7|4000|N|0|-1\r\n";
  info += facts.programName + "|\\" + facts.programName + "|New tool|P|0|0|C|" + nv + "|-1\r\n";
  info += "RELNOTE|\\RELNOTE|Release notes|N|0|0|C|" + nv + "|-1\r\n";
  // The tampered program is one of the files of no version: its refusal is
  // logged ("OTHERS file download failed") and the compulsory version is whole.
  info += facts.tamperedName + "|\\" + facts.tamperedName + "|Tampered tool|P|0|0| |-1|-1\r\n";
  Spit(facts.root / "DWNDINFO", info);

  // The member's lists: what it uploads and what it fetches.
  const std::string m = plan.memberId, t = plan.traderId;
  // The line with the trader id is for that trader alone, the one with -1 for all of the member's.
  // StageForDownloadServer creates the two local files named here, so there is something to
  // upload.
  Spit(facts.root / ("UI_" + m), "TRADER|REMOTE|LOCAL|FOLDER|DATED|KIND|X|MODE\r\n" + t + "|TRD" + m + ".CSV|TRD.CSV|Export|0|1|0|1\r\n"
                                   "-1|SUMMARY" + m + ".TXT|SUMMARY.TXT| |0|1|0|1\r\n");
  Spit(facts.root / ("DI_" + m), "TRADER|REMOTE|LOCAL|FOLDER|STAMP|MODE\r\n" + t + "|MEMBNOTE|MEMBNOTE.TXT|User|5|1\r\n"
                                   "-1|ALLNOTE|ALLNOTE.TXT| |3|1\r\n");
  Spit(facts.root / "MEMBNOTE", "A note for member " + m + " trader " + t + ".\r\n");
  Spit(facts.root / "ALLNOTE", "A note for every trader of member " + m + ".\r\n");

  // Runs after the dated masters have been served, because it lists only those it finds in the
  // root.
  WriteYemraTree(facts.root, names);

  facts.usersFile = server / "users";
  // StageForDownloadServer stores the same user and password in the installation, so its log-in is
  // one the host knows.
  platform::WritePrivateFile(facts.usersFile, std::string(kFtpUser) + ":" + kFtpPassword + "\n");
  // Repeats the main facts as NAME=value lines; a plan at version 7 gives NEW_VERSION=8 beside
  // SCRIP_BASE=300 and SCRIP_REMOTE=301. The private key's path is left out.
  Spit(server / "tree.env", "NEW_VERSION=" + nv + "\nSCRIP_BASE=" + std::to_string(facts.scripBase) +
                                "\nSCRIP_REMOTE=" + std::to_string(facts.scripRemote) + "\nSCRIP_INCREMENT=" +
                                facts.scripIncrement + "\nPROGRAM=" + facts.programName + "\nTAMPERED=" +
                                facts.tamperedName + "\nPUBLIC_KEY=" + facts.publicKey.string() + "\n");
  return facts;
}

void WriteYesterdaysMasters(const TreePlan& plan, const fs::path& install) {
  const fs::path masters = install / "Master files";
  fs::create_directories(masters);
  // Today's dated files come from the host.
  const auto todays = testexchange::MasterFileNamesFor(plan.market.date);
  for (const auto* name : {&todays.scripMas, &todays.scripDet, &todays.scripTxt, &todays.corpAct,
                           &todays.eqdContracts, &todays.eqdSpreads, &todays.vfxContracts, &todays.vfxSpreads}) {
    // An empty name would point at the masters folder itself; a file that is not there is simply
    // passed over.
    if (!name->empty()) fs::remove(masters / *name);
  }
  testexchange::MarketPlan mp = plan.market;
  mp.date = Yesterday(plan.market.date);
  testexchange::WriteMasterFiles(testexchange::GenerateMarket(mp), masters);
  const DayMasters base = YesterdaysRecords(plan);
  const std::string date = DashDate(mp.date);
  // Release 0 in the trailers marks these masters as number 300, the base from which the served
  // increments lead to 301.
  Spit(masters / "scrip.mas", WithTrailer(base.scrip, 97, kBaseRelease, date));
  Spit(masters / "scripdet.mas", WithTrailer(base.detail, 216, kBaseRelease, date));
  Spit(masters / "Series_D.mas", WithTrailer(base.series, 175, kBaseRelease, date));
}

// Returns false with the reason in error, which may be null. The key is checked before the
// installation is touched, but a later failure leaves the steps already done in place, so staging
// is then to be repeated, not resumed.
bool StageForDownloadServer(const TreePlan& plan, const fs::path& server, const fs::path& install,
                            const std::string& hostAddress, std::string* error) {
  const fs::path publicKey = server / "keys" / "kdp-release.pub";
  if (!fs::is_regular_file(publicKey)) {
    if (error) *error = "no release key " + publicKey.string() + " (make the server folder with kdp-download-tree)";
    return false;
  }
  try {
  // The first host does not answer, so the launcher takes the second and
  // writes it back as the first.
  const std::string narv = (install / "Narv.ini").string();
  // An existing file keeps its other settings, as only the two host values are updated;
  // Yemra32.ini below is written anew each time.
  if (!fs::exists(narv)) Spit(narv, "[RSC]\r\n");
  UpdateIniValue("RSC", "PrimaryYEMRA", "127.0.0.9", narv.c_str());
  UpdateIniValue("RSC", "SecondaryYEMRA", hostAddress.c_str(), narv.c_str());
  Spit(install / "Yemra32.ini", "[RSC]\r\nPrimary=127.0.0.9\r\nSecondary=" + hostAddress +
                                    "\r\nTertiary=\r\nFourthHost=\r\nPrivateHost=\r\n");
  fs::create_directories(install / "PROFILE");
  std::string loginError;
  if (!WriteDownloadLogin(install, DownloadLogin{kFtpUser, kFtpPassword}, &loginError)) {
    if (error) *error = "FTP log-in: " + loginError;
    return false;
  }
  fs::create_directories(install / "Resources");
  // Staging the same installation again must replace the key of an earlier tree; without this
  // option the copy would fail on the existing file.
  fs::copy_file(publicKey, install / "Resources" / "kdp-release.pub", fs::copy_options::overwrite_existing);
  fs::create_directories(install / "LogFiles" / "Launcher");
  fs::create_directories(install / "newrels");
  Spit(install / "Export" / "TRD.CSV", "TRADE,1001,101\r\n");
  Spit(install / "SUMMARY.TXT", "summary of the day\r\n");
  WriteYesterdaysMasters(plan, install);
  } catch (const fs::filesystem_error& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

}  // namespace testdownloads
