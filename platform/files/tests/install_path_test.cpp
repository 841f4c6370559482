/*
 * Checks how path texts in Windows or Unix spelling are mapped to files below an installation
 * folder. A fixture builds a small tree with mixed upper and lower case, and a table pairs each
 * spelling and origin with the expected path or a part of the refusal's text. Two further tests
 * cover a NUL inside the name and the default base, the working folder.
 */
#include "platform/files/install_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files/tests/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class InstallPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Narv.ini", "[RSC]\n");
    folder_.Write("PROFILE/KDP.INI", "");
    folder_.Write("Sub Systems/NORMSG.WAV", "");
    fs::create_directories(folder_ / "Master files");
    fs::create_directories(folder_ / "LogFiles");
    // LogFiles and logfiles differ only in case, so the tree needs a case-sensitive file system.
    // They let the table tell an exact match from a case-blind one: LOGFILES fits both and gets
    // LogFiles, as L sorts before l in byte order.
    fs::create_directories(folder_ / "logfiles");
  }
  testfiles::TempFolder folder_;
};

struct PathCase {
  const char* name;
  PathOrigin origin;
  const char* expected;  // below the installation folder, or absolute; nullptr: refused
  const char* error;     // part of the refusal's text
};

// Names that exist take their spelling on disk, while the rest keep the caller's. The origin
// matters for absolute paths: /etc/hostname is accepted from kSystem and refused from kOutside.
TEST_F(InstallPathTest, ResolvesTheSystemsSpellingsAndRefusesEscapes) {
  const std::string inside = folder_.path().string();
  const std::string insideBackslashed = inside + "\\profile\\kdp.ini";
  const PathCase cases[] = {
      {"NARV.INI", PathOrigin::kSystem, "Narv.ini", nullptr},
      {"./Narv.ini", PathOrigin::kSystem, "Narv.ini", nullptr},
      {".\\NARV.INI", PathOrigin::kSystem, "Narv.ini", nullptr},
      {"\\Profile\\kdp.ini", PathOrigin::kSystem, "PROFILE/KDP.INI", nullptr},
      {"Profile\\WndPos.ini", PathOrigin::kSystem, "PROFILE/WndPos.ini", nullptr},  // a new file
      {"sub systems\\normsg.wav", PathOrigin::kSystem, "Sub Systems/NORMSG.WAV", nullptr},
      {"PROFILE\\\\KDP.INI", PathOrigin::kSystem, "PROFILE/KDP.INI", nullptr},
      {"Master Files\\new\\x.txt", PathOrigin::kSystem, "Master files/new/x.txt", nullptr},
      {"Export\\", PathOrigin::kSystem, "Export", nullptr},
      {"logfiles", PathOrigin::kSystem, "logfiles", nullptr},  // an exact match wins
      {"LOGFILES", PathOrigin::kSystem, "LogFiles", nullptr},  // else the first in byte order
      {insideBackslashed.c_str(), PathOrigin::kSystem, "PROFILE/KDP.INI", nullptr},
      {insideBackslashed.c_str(), PathOrigin::kOutside, "PROFILE/KDP.INI", nullptr},
      {"Profile\\..\\narv.ini", PathOrigin::kOutside, "Narv.ini", nullptr},
      {"/etc/hostname", PathOrigin::kSystem, "/etc/hostname", nullptr},
      {"..\\outside.ini", PathOrigin::kOutside, nullptr, "leaves the installation folder"},
      {"PROFILE/../../x.ini", PathOrigin::kOutside, nullptr, "leaves the installation folder"},
      {"/etc/hostname", PathOrigin::kOutside, nullptr, "leaves the installation folder"},
      {"C:\\KDP\\narv.ini", PathOrigin::kSystem, nullptr, "drive letter"},
      {"\\\\server\\share\\narv.ini", PathOrigin::kSystem, nullptr, "network path"},
      {"", PathOrigin::kSystem, nullptr, "empty path"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResolvedPath resolved = ResolveInstallPath(c.name, c.origin, folder_.path());
    if (!c.expected) {
      EXPECT_FALSE(resolved.ok());
      // A refusal must also leave the path empty, so that a caller who skips ok() gets no usable
      // path.
      EXPECT_TRUE(resolved.path.empty());
      EXPECT_NE(resolved.error.find(c.error), std::string::npos) << resolved.error;
      continue;
    }
    ASSERT_TRUE(resolved.ok()) << resolved.error;
    fs::path expected = c.expected[0] == '/' ? fs::path(c.expected) : folder_.path() / c.expected;
    EXPECT_EQ(resolved.path, expected);
  }
}

TEST_F(InstallPathTest, ANameWithANulCharacterIsRefused) {
  using namespace std::string_view_literals;
  // The sv suffix keeps all 13 characters. A plain C string would end at the NUL and arrive as
  // Narv.ini, a name that is accepted.
  ResolvedPath resolved = ResolveInstallPath("Narv.ini\0.txt"sv, PathOrigin::kOutside, folder_.path());
  EXPECT_FALSE(resolved.ok());
  EXPECT_NE(resolved.error.find("NUL"), std::string::npos);
}

TEST_F(InstallPathTest, ResolvesAgainstTheWorkingFolderByDefault) {
  fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  ResolvedPath resolved = ResolveInstallPath(".\\profile\\KDP.ini");
  fs::path installation = InstallationFolder();
  // The working folder belongs to the whole process, so it is put back before the assertion, which
  // could leave the test early.
  fs::current_path(before);
  ASSERT_TRUE(resolved.ok()) << resolved.error;
  // The temporary folder may be reached through a link, so the expected side is made canonical
  // first.
  EXPECT_EQ(installation, fs::canonical(folder_.path()));
  EXPECT_EQ(resolved.path, installation / "PROFILE" / "KDP.INI");
}

}  // namespace
}  // namespace platform
