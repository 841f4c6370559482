// The lending hand-off's failures: no program in the installation folder, no
// log-in mapping, no lending window to close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/lending/slb_handoff.h"

namespace {

// A file that cannot be opened gives an empty string, so a missing box log fails the text checks
// below and does not crash.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SlbHandoff, FailuresSayTheirTextAndDoNothingMore) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("slb-handoff-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path boxes = folder / "boxes.txt";
  setenv("KDP_MSGBOX_LOG", boxes.c_str(), 1);
  // These states last as long as the process. A mapping or window left by an earlier test could
  // turn an expected 0 into a success.
  ResetFrame();
  ResetHostLink();
  ResetLending();
  Frame().installFolder = folder;  // holds no "Lenbo32"

  EXPECT_EQ(StartSlbProgram(), 0);
  EXPECT_FALSE(Lending().process.Valid());
  EXPECT_EQ(SendLogInToSlb(1131), 0);  // no TSLogIn_mapfile
  EXPECT_EQ(CloseSlbProgram(), 0);     // no lending window
  // Read once after all three calls, so the one text holds the boxes of both failures. The close
  // is judged by its 0 alone.
  const std::string shown = Read(boxes);
  EXPECT_NE(shown.find("SLB EXE not found"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Failed to shared Log In details to SLB"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(folder / "PROFILE" / "slblogon.token"));
  // Unset before the folder goes, or a later test in this process would still name a log inside
  // it.
  unsetenv("KDP_MSGBOX_LOG");
  std::filesystem::remove_all(folder);
}

}  // namespace
