// The test exchange's download host end to end: the tree served by the real
// FTP server, the staged installation's credentials, the incremental update
// of the three masters over FTP, the lists and the release's signatures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/ini_file.h"
#include "common/masterfiles/download_list.h"
#include "common/masterfiles/ftp_master_transfer.h"
#include "platform/lz/lz_expand.h"
#include "platform/signature/signature_verifier.h"
#include "testing/downloads/download_host.h"
#include "testing/downloads/download_tree.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace fs = std::filesystem;
using namespace masterfiles;

namespace {

// RunChecks returns this count as the child's result, and the parent test expects 0.
int failures = 0;
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes that are not compressed come back unchanged. A failed expansion gives an empty string, so
// comparing it with a real master fails.
std::string Expanded(const fs::path& path) {
  const std::string bytes = Slurp(path);
  return platform::IsLzCompressed(bytes) ? platform::ExpandLz(bytes).value_or("") : bytes;
}

// Keeps the update's messages so that they can be printed when an update does not end as kUpdated.
struct Said : UpdateReporter {
  void Report(const UpdateMessage& m) override { texts.push_back(m.text); }
  std::vector<std::string> texts;
};

// The fixed date keeps the generated market independent of the clock; everything else stays at the
// TreePlan defaults, such as member 1001.
testdownloads::TreePlan Plan() {
  testdownloads::TreePlan plan;
  plan.market.date = {2026, 12, 15};
  return plan;
}

// The steps build on each other: the tree is written first because staging needs its release key,
// the hosts then serve that tree, and the one logged-in client carries the updates, lists,
// signatures and member files. Checks add to the count, which is returned at the end.
int RunChecks() {
  // The process id keeps runs that overlap in separate folders.
  const fs::path work = fs::temp_directory_path() / ("kdp-dlhost-" + std::to_string(getpid()));
  fs::remove_all(work);
  const auto plan = Plan();
  const auto facts = testdownloads::WriteDownloadTree(plan, work / "server");
  const fs::path install = work / "install";
  testdownloads::StageForDownloadServer(plan, work / "server", install);

  // What the installation holds: hosts, credentials only its owner reads,
  // the public key and no private key anywhere in it.
  char value[64] = {};
  ReadIniValue("RSC", "SecondaryYEMRA", "", value, sizeof value, (install / "Narv.ini").c_str());
  KDP_ROLE_COUNT(failures, std::string(value) == "127.0.0.1");
  ReadIniValue("RSC", "Primary", "", value, sizeof value, (install / "Yemra32.ini").c_str());
  KDP_ROLE_COUNT(failures, std::string(value) == "127.0.0.9");
  const fs::path login = install / "PROFILE" / "ftplogin.ini";
  // Masks out the owner's bits: mode 0600 leaves none, while 0640 would leave the group's read bit
  // and fail.
  KDP_ROLE_COUNT(failures,
                 (fs::status(login).permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none);
  // The logins below use what the staged file holds, not the constants of the tree, so a wrong
  // value in the file shows up as a refused login.
  char user[32] = {}, password[32] = {};
  ReadIniValue("FTP", "USER", "", user, sizeof user, login.c_str());
  ReadIniValue("FTP", "PASSWORD", "", password, sizeof password, login.c_str());
  KDP_ROLE_COUNT(failures, fs::is_directory(install / "LogFiles" / "Launcher"));
  for (const auto& e : fs::recursive_directory_iterator(install)) {
    if (e.is_regular_file()) KDP_ROLE_COUNT(failures, Slurp(e.path()).find("PRIVATE KEY") == std::string::npos);
  }

  testdownloads::DownloadHostOptions options;
  options.root = facts.root;
  options.usersFile = facts.usersFile;
  options.work = work / "host";
  testdownloads::DownloadHost host(options);
  KDP_ROLE_COUNT(failures, host.Running());
  // The second host reuses the same root and users file. It differs in its address, its work
  // folder and the order to refuse logins, so the same credentials must fail there and pass on the
  // first.
  options.address = "127.0.0.2";
  options.work = work / "refusing";
  options.refuseLogin = true;
  testdownloads::DownloadHost refusing(options);
  KDP_ROLE_COUNT(failures, refusing.Running());

  platform::FtpClient client;
  // The refused attempt comes first, which also shows that the same client can still log in
  // elsewhere after a refusal.
  KDP_ROLE_COUNT(failures, client.Connect({"127.0.0.2", refusing.Port(), user, password}).status ==
                               platform::FtpStatus::kLoginRefused);
  KDP_ROLE_COUNT(failures, client.Connect({"127.0.0.1", host.Port(), user, password}).ok());

  // The three masters move from yesterday's state by their increment files.
  FtpMasterTransfer transfer(client);
  struct Row {
    MasterKind kind;
    const char* dateFile;
  };
  for (const Row& row : {Row{MasterKind::kScrip, testdownloads::kScripDateFile},
                         Row{MasterKind::kDetail, testdownloads::kDetailDateFile},
                         Row{MasterKind::kSeries, testdownloads::kSeriesDateFile}}) {
    const auto& l = LayoutOf(row.kind);
    Said said;
    // The master is updated in place in "Master files", while "newrels" is the folder for what is
    // fetched.
    IncrementalUpdateRequest request{row.kind, UpdateFlavour::kLauncher, install / "Master files" / l.masterName,
                                     install / "newrels", row.dateFile,
                                     install / "Master files" / testdownloads::kScripDateFile};
    const auto result = RunIncrementalUpdate(request, transfer, said);
    KDP_ROLE_COUNT(failures, result.outcome == UpdateOutcome::kUpdated);
    for (const auto& text : said.texts) {
      if (result.outcome != UpdateOutcome::kUpdated) std::fprintf(stderr, "  said: %s\n", text.c_str());
    }
    // All three masters share one pair of increment numbers, so the scrip facts serve for the
    // detail and series masters too.
    KDP_ROLE_COUNT(failures, result.base == facts.scripBase && result.remote == facts.scripRemote);
    KDP_ROLE_COUNT(failures, result.applied == 3u);
    // The merge gives exactly the host's whole master.
    KDP_ROLE_COUNT(failures, Slurp(request.master) == Expanded(facts.root / l.fullRemote));
    // A second run finds the master current.
    KDP_ROLE_COUNT(failures, RunIncrementalUpdate(request, transfer, said).outcome == UpdateOutcome::kCurrent);
  }
  // A copy taken before the lists are fetched, so the checks below see only the transfers up to
  // the end of the updates. The newline after each name makes the match exact at its end.
  const std::string journal = host.Journal();
  KDP_ROLE_COUNT(failures, journal.find("RETR " + facts.scripIncrement + "\n") != std::string::npos);
  KDP_ROLE_COUNT(failures, journal.find("RETR SMIND300\n") != std::string::npos);
  KDP_ROLE_COUNT(failures, journal.find("RETR DMIN300\n") != std::string::npos);
  // The whole scrip master must not have been fetched; otherwise the comparison above could pass
  // without the increment being merged.
  KDP_ROLE_COUNT(failures, journal.find("RETR SCRIPMAS\n") == std::string::npos);

  // Every list parses whole; every listed file of the host has the listed size.
  for (const char* list : {"EQMAS", "EQMASDET", "EQMASDP", "DERVMAS", "CURRMAS"}) {
    KDP_ROLE_COUNT(failures, client.GetToFile(list, install / "newrels" / list, platform::FtpMode::kText).ok());
    const auto parse = ParseDownloadList(Slurp(install / "newrels" / list));
    KDP_ROLE_COUNT(failures, parse.problems.empty());
    // An empty list would parse without problems and skip the loop below, so at least one line is
    // required.
    KDP_ROLE_COUNT(failures, !parse.lines.empty());
    for (const auto& line : parse.lines) {
      // Only the two plain file modes are fetched here; lines with other modes are passed over.
      if (line.mode != kListBinary && line.mode != kListText) continue;
      const fs::path got = install / "newrels" / line.local;
      // Binary even for a line in text mode, so that no line-end conversion changes the byte count
      // compared below.
      KDP_ROLE_COUNT(failures, client.GetToFile(line.remote, got, platform::FtpMode::kBinary).ok());
      // Expands the file onto itself, because the size in the list is that of the expanded file.
      KDP_ROLE_COUNT(failures, platform::ExpandFile(got, got).ok());
      KDP_ROLE_COUNT(failures, int64_t(fs::file_size(got)) == line.size);
    }
  }

  // The release: the signed program passes, the tampered one and a file
  // without signature do not.
  const fs::path key = install / platform::kReleaseKeyFile;
  struct Signed {
    std::string name;
    platform::SignatureCheck check;
  };
  // The three cases give the three answers of the check: a good signature, a signature that does
  // not fit its file, and none at all.
  for (const Signed& s : {Signed{facts.programName, platform::SignatureCheck::kValid},
                          Signed{facts.tamperedName, platform::SignatureCheck::kInvalid},
                          Signed{"RELNOTE", platform::SignatureCheck::kMissing}}) {
    const fs::path file = install / "newrels" / s.name;
    const fs::path sig = install / "newrels" / (s.name + platform::kSignatureSuffix);
    KDP_ROLE_COUNT(failures, client.GetToFile(s.name, file, platform::FtpMode::kBinary).ok());
    const bool hasSig = client.GetToFile(s.name + platform::kSignatureSuffix, sig, platform::FtpMode::kBinary).ok();
    // The tampered program must have a signature on the host; this way its kInvalid comes from the
    // check itself and not from an absent file.
    KDP_ROLE_COUNT(failures, hasSig == (s.check != platform::SignatureCheck::kMissing));
    KDP_ROLE_COUNT(failures, platform::VerifyFileSignature(file, sig, key).check == s.check);
  }
  KDP_ROLE_COUNT(failures, platform::IsProgramFile(install / "newrels" / facts.programName));

  // The member's files go up and come down.
  KDP_ROLE_COUNT(failures, client.Put(install / "Export" / "TRD.CSV", "TRD1001.CSV", platform::FtpMode::kText).ok());
  KDP_ROLE_COUNT(failures, client.GetToFile("MEMBNOTE", install / "MEMBNOTE.TXT", platform::FtpMode::kText).ok());
  // Reads the journal again, since the copy taken after the updates is older than this upload.
  KDP_ROLE_COUNT(failures, host.Journal().find("STOR TRD1001.CSV\n") != std::string::npos);
  fs::remove_all(work);
  return failures;
}

// The role's name must match the string the test below passes to RunRoleInNetworkNamespace.
KDP_CHILD_ROLE(DownloadHostChecks) { return RunChecks(); }

// The checks run in a child with its own network namespace, so the loopback addresses they use do
// not meet servers of the surrounding system. Where namespaces cannot be made the test is skipped,
// and the child gets 100 seconds.
TEST(DownloadHost, ServesTheMarketsMastersListsAndRelease) {
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("DownloadHostChecks", {}, std::chrono::seconds(100)), 0);
}

// The host's increments reach exactly its whole master (no network needed).
TEST(DownloadTree, IncrementsAndDateFilesAgreeWithTheWholeMasters) {
  const fs::path work = fs::temp_directory_path() / ("kdp-dltree-" + std::to_string(getpid()));
  fs::remove_all(work);
  const auto facts = testdownloads::WriteDownloadTree(Plan(), work / "server");
  for (const auto kind : {MasterKind::kScrip, MasterKind::kDetail, MasterKind::kSeries}) {
    const auto& l = LayoutOf(kind);
    const std::string full = Expanded(facts.root / l.fullRemote);
    const auto info = ReadTrailer(full, l.recordSize);
    // An assertion that stops the test, because the trailer is read through this value on the next
    // line.
    ASSERT_TRUE(info);
    // The whole master must already stand at today's number, the one an installation reaches by
    // merging the increment.
    EXPECT_EQ(info->trailer.IncrementNumber(), facts.scripRemote);
    // The increment is named after yesterday's number, the state it starts from.
    const std::string inc = Slurp(facts.root / IncrementFileName(kind, facts.scripBase));
    // A remainder of 0 means that the file ends on a record boundary.
    EXPECT_EQ(inc.size() % l.incrementRecordSize, 0u);
  }
  // The private key stays in the server folder, readable by its owner only.
  EXPECT_NE(Slurp(facts.privateKey).find("PRIVATE KEY"), std::string::npos);
  EXPECT_EQ(fs::status(facts.privateKey).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // The root is what the host serves, so a key file there could be downloaded.
  EXPECT_FALSE(fs::exists(facts.root / "release.key"));
  fs::remove_all(work);
}

}  // namespace
