// The client warning file's words and the trigger that forces it on once.
#include "workstation/admin/settings/client_warning_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Words(uint16_t a, uint16_t b) { return {char(a & 0xFF), char(a >> 8), char(b & 0xFF), char(b >> 8)}; }

TEST(ClientWarningFile, TheCheckWordDecidesWhetherTheSettingIsRead) {
  EXPECT_EQ(ClientWarningSettingOf(Words(0, 1)), 1);
  EXPECT_EQ(ClientWarningSettingOf(Words(0, 0)), 0);
  EXPECT_EQ(ClientWarningSettingOf(Words(1, 1)), 0);
  EXPECT_EQ(ClientWarningSettingOf(std::string("\0\0\1", 3)), 0);
  EXPECT_EQ(ClientWarningFileBytes(1), Words(0, 1));
  EXPECT_EQ(ClientWarningFileBytes(0), Words(0, 0));
}

TEST(ClientWarningFile, ATriggerOfOneForcesTheSettingOnOnceAndIsLeftHoldingZero) {
  const fs::path dir = fs::temp_directory_path() / ("kdp_client_warning_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Profile");
  ClientWarningFiles files{dir, 1234, 7, [] { return uint16_t(0); }, {}};
  EXPECT_EQ(ClientWarningFilePath(files).filename(), "ClWarn1234.007");
  // No file: off.
  EXPECT_EQ(LoadClientWarningSetting(files), 0);
  std::ofstream(ClientWarningTriggerPath(files)) << "1";
  EXPECT_EQ(LoadClientWarningSetting(files), 1);
  std::ifstream trigger(ClientWarningTriggerPath(files));
  std::string text;
  trigger >> text;
  EXPECT_EQ(text, "0");
  std::ifstream in(ClientWarningFilePath(files), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Words(0, 1));
  // Read again without the trigger: the file keeps it on.
  EXPECT_EQ(LoadClientWarningSetting(files), 1);
  // Written from the window's box when not forced.
  EXPECT_EQ(WriteClientWarningFile(files, false), 0);
  EXPECT_EQ(LoadClientWarningSetting(files), 0);
  fs::remove_all(dir);
}

}  // namespace
