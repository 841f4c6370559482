/*
 * Runs the built command-line stager as a separate process and checks its exit code, its printed
 * text and the files it leaves on disk. Both tests go through one helper that joins the command
 * line, runs it in a shell and hands back the code with stdout and stderr merged, so an expected
 * text may come from either stream. Each test has its own temporary folder, and its later runs act
 * on the installation left there by the first, so the order of the runs matters.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "testing/stager/tests/stager_test_support.h"
#include "testing/support/build_paths.h"

namespace {

namespace fs = std::filesystem;

struct StageRun {
  int code = -1;
  std::string output;
};

// The arguments go to the shell exactly as given, so callers put their own single quotes around
// paths; the 2>&1 at the end merges the error text into the output.
StageRun KdpStage(const std::string& arguments) {
  const std::string command =
      "'" + (fs::path(KDP_BUILD_DIR) / "testing" / "stager" / "kdp-stage").string() + "' " + arguments + " 2>&1";
  StageRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // If the pipe can't be opened, the code stays -1, which matches none of the expected exit codes,
  // so the calling check fails.
  if (!pipe) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status rather than the exit code, so the code has to be extracted; an
  // abnormal end becomes -1.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(KdpStage, StagesFromTheCommandLineAndPrintsWhatItMade) {
  stagertest::TempFolder folder;
  const std::string root = folder.Path().string();
  const StageRun run = KdpStage("'" + root + "' --kdp missing --zelm stub --kolvin missing --eq-port 41000 --feed-port 1=45123 " +
                           "--no-feed 4 --date 2024-03-05 --equities 5 --stub-zelm-version 15");
  ASSERT_EQ(run.code, 0) << run.output;
  for (const std::string& line :
       {"MADE " + root + "/Narv.ini\n", "MADE " + root + "/Sub Systems/Zelm\n", "SITE " + root + "/Narv.ini\n",
        std::string("FEED 1 45123\n"), std::string("FEED 4 0\n"), std::string("DATE 2024-03-05\n"),
        std::string("SETTLEMENT 242/2024\n"), std::string("ENV KDP_STUB_ZELM_VERSION=15\n"),
        "ENVFILE " + root + "/stage.env\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
  }
  // Kolvin was staged as missing, so no printed line may name its path.
  EXPECT_EQ(run.output.find("Sub Systems/Kolvin"), std::string::npos);

  // A second stage over it needs --replace.
  EXPECT_EQ(KdpStage("'" + root + "' --kdp missing").code, 1);
  // Replacing is accepted because the first run left its "stage.env" in the folder.
  EXPECT_EQ(KdpStage("'" + root + "' --kdp missing --replace").code, 0);
  // Options it cannot use.
  for (const char* bad : {"--eq-port 70000", "--feed-port 5=1", "--zelm sideways", "--settlement never", "--bogus"}) {
    // Arguments that can't be parsed end with code 2 and the usage text: 70000 is above the 65535
    // a port can hold, and feed 5 is past the four feeds.
    const StageRun refused = KdpStage("'" + root + "' --replace --kdp missing " + bad);
    EXPECT_EQ(refused.code, 2) << bad;
    EXPECT_NE(refused.output.find("usage: kdp-stage"), std::string::npos) << bad;
  }
  // Five digits parse as an argument but break the member id rule, so the refusal has code 1 and a
  // specific message instead of the usage text.
  const StageRun invalid = KdpStage("'" + root + "' --replace --kdp missing --member 12345");
  EXPECT_EQ(invalid.code, 1);
  EXPECT_NE(invalid.output.find("kdp-stage: member id \"12345\" is not 1 to 4 digits"), std::string::npos)
      << invalid.output;
}

}  // namespace

namespace {

// --download-server: what the launcher needs to reach the test exchange's
// download host made by kdp-download-tree.
TEST(KdpStage, StagesTheDownloadServersSide) {
  stagertest::TempFolder folder;
  const fs::path server = folder.Path() / "server", install = folder.Path() / "install";
  const std::string tree = (fs::path(KDP_BUILD_DIR) / "testing" / "downloads" / "kdp-download-tree").string();
  // The server tree has to exist before staging, and it is made with the same date and number of
  // equities as the installation.
  ASSERT_EQ(std::system(("'" + tree + "' '" + server.string() + "' --date 2024-03-05 --equities 5 >/dev/null").c_str()), 0);
  const StageRun run = KdpStage("'" + install.string() + "' --kdp missing --date 2024-03-05 --equities 5 --download-server '" +
                                server.string() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  for (const char* made : {"Yemra32.ini", "Resources/kdp-release.pub", "PROFILE/ftplogin.ini", "LogFiles/Launcher",
                           "Master files/scrip.mas", "Master files/scripdet.mas", "Master files/Series_D.mas",
                           "Master files/SCRIP_040324.MAS"}) {
    EXPECT_TRUE(fs::exists(install / made)) << made;
  }
  // Today's masters come from the host.
  EXPECT_FALSE(fs::exists(install / "Master files" / "SCRIP_050324.MAS"));
  // Only the bits for group and others are masked in, so any access beyond the owner's fails the
  // check.
  EXPECT_EQ(fs::status(install / "PROFILE" / "ftplogin.ini").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  // A server folder without a release key is refused, clearly.
  const StageRun missing = KdpStage("'" + install.string() + "' --replace --kdp missing --download-server '" +
                                    (folder.Path() / "nowhere").string() + "'");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find("kdp-stage: download server: no release key"), std::string::npos) << missing.output;
}

}  // namespace
