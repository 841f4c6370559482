/*
 * Checks reading and writing of INI files through functions in the style of the Windows profile
 * calls. Each test starts from a fresh copy of one sample file, whose lines each stand for a
 * parsing rule: blanks, quotes, comments, repeated sections and odd numbers. Reads are compared
 * value by value, writes against the complete text of the file, so that an unintended change to
 * another line shows up.
 */
#include "platform/files/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files/tests/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUserFile =
    "; user settings\r\n"
    "[Login Settings]\r\n"
    "  MEMBERID = 1234 \r\n"
    "TRADERID=\r\n"
    "WITHEQT=\"TRUE\"\r\n"
    "quoted=' x '\r\n"
    "half=\"open\r\n"
    "; TRADERID=999\r\n"
    "\r\n"
    "[ RSC ]\r\n"
    "INTERESTRATE=7.5\r\n"
    "MARKET UPDATE FREQUENCY=1 ; fast\r\n"
    "url=http://h/p?a=b\r\n"
    "[Download Settings]\r\n"
    "AUTODOWNLOAD=0\r\n"
    "FULLTRDDWNLD=-3\r\n"
    "CURRENTVERSION=12abc\r\n"
    "BIG=99999999999\r\n"
    "WORD=abc\r\n"
    "[rsc]\r\n"
    "TermId=ABCD\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { userFile_ = folder_.Write("PROFILE/KDP.INI", kUserFile).string(); }

  // The buffer is one character larger than the size passed on and filled with #, so a result
  // without its terminator gives a wrong length or text. The returned count must equal the length
  // of the copied string, terminator not included.
  std::string Get(const char* section, const char* key, const char* fallback = "<none>", uint32_t size = 64) {
    std::string out(size + 1, '#');
    uint32_t copied = GetPrivateProfileString(section, key, fallback, out.data(), size, userFile_.c_str());
    EXPECT_EQ(copied, std::strlen(out.c_str()));
    return out.c_str();
  }

  testfiles::TempFolder folder_;
  std::string userFile_;
};

TEST_F(ProfileTest, ReadsStringsByTheProfileRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Login Settings", "MEMBERID", "1234"},             // blanks around key and value
      {"LOGIN SETTINGS", "memberid", "1234"},             // case-blind names
      {"Login Settings", "TRADERID", ""},                 // present and empty: not the default
      {"Login Settings", "WITHEQT", "TRUE"},              // a pair of quotes goes
      {"Login Settings", "quoted", " x "},
      {"Login Settings", "half", "\"open"},               // an unmatched quote stays
      {"Login Settings", "PASSWORD", "<none>"},           // missing key
      {"RSC", "MARKET UPDATE FREQUENCY", "1 ; fast"},     // no comments after a value
      {"rsc", "url", "http://h/p?a=b"},                   // "=" after the first belongs to the value
      {"RSC", "TermId", "ABCD"},                          // the section's second instance
      {"RSC", "AUTODOWNLOAD", "<none>"},                  // another section's key
      {"No Such", "MEMBERID", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key), c.expected);
  }
}

TEST_F(ProfileTest, CutsToTheBufferAndTrimsTheDefault) {
  // A size of 3 leaves room for two characters and the terminator, so 7.5 becomes 7. with the dot
  // kept.
  EXPECT_EQ(Get("RSC", "INTERESTRATE", "0", 3), "7.");
  EXPECT_EQ(Get("RSC", "missing", "dflt  ", 64), "dflt");
  EXPECT_EQ(Get("RSC", "missing", nullptr, 64), "");
  char none[1] = {'#'};
  // With room for one character only the terminator is written and the count is 0.
  EXPECT_EQ(GetPrivateProfileString("RSC", "INTERESTRATE", "", none, 1, userFile_.c_str()), 0u);
  EXPECT_EQ(none[0], '\0');
  EXPECT_EQ(GetPrivateProfileString("RSC", "INTERESTRATE", "", none, 0, userFile_.c_str()), 0u);
  std::string missingFile = (folder_ / "PROFILE/none.ini").string();
  char out[16];
  // A missing file acts like a missing key: the default is copied, and its 6 characters are
  // counted.
  EXPECT_EQ(GetPrivateProfileString("RSC", "x", "<none>", out, sizeof out, missingFile.c_str()), 6u);
  EXPECT_STREQ(out, "<none>");
}

TEST_F(ProfileTest, ReadsNumbers) {
  struct Case {
    const char* key;
    int32_t fallback;
    int32_t expected;
  } cases[] = {
      {"AUTODOWNLOAD", 1, 0},  {"FULLTRDDWNLD", 0, -3},       {"CURRENTVERSION", 0, 12},
      {"BIG", 0, INT32_MAX},   {"WORD", 5, 0},                {"missing", 1, 1},
  };
  // Digits count up to the first other character, so 12abc gives 12. A present value without
  // digits gives 0 and not the fallback, and one too large stops at INT32_MAX.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("Download Settings", c.key, c.fallback, userFile_.c_str()), c.expected);
  }
  // An empty value gives the fallback here, whereas the string call returns it as empty.
  EXPECT_EQ(GetPrivateProfileInt("Login Settings", "TRADERID", 42, userFile_.c_str()), 42);  // empty value
}

// A null value deletes the key and a null key deletes the section; deleting what is not there
// still succeeds. The rewritten file has LF line ends throughout, though the sample has CR LF.
TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
  const char* file = userFile_.c_str();
  ASSERT_TRUE(WritePrivateProfileString("login settings", "TRADERID", "007", file));  // replace in place
  // The new key goes after the section's last key, half, and so before the comment and the blank
  // line that follow it.
  ASSERT_TRUE(WritePrivateProfileString("Login Settings", "PASSWORD", "", file));     // new key, after the last one
  // Both [ RSC ] and [rsc] answer to this name; the key lands after url in the first.
  ASSERT_TRUE(WritePrivateProfileString("RSC", "GAQPort", "5000", file));             // into the first instance
  ASSERT_TRUE(WritePrivateProfileString("MKT PIC", "VIEW", "1", file));               // new section at the end
  ASSERT_TRUE(WritePrivateProfileString("Download Settings", "WORD", nullptr, file));  // delete a key
  ASSERT_TRUE(WritePrivateProfileString("Download Settings", nullptr, nullptr, file));  // delete a section
  ASSERT_TRUE(WritePrivateProfileString("No Such", "x", nullptr, file));              // nothing to delete
  EXPECT_EQ(folder_.Read("PROFILE/KDP.INI"),
            "; user settings\n"
            "[Login Settings]\n"
            "  MEMBERID = 1234 \n"
            "TRADERID=007\n"
            "WITHEQT=\"TRUE\"\n"
            "quoted=' x '\n"
            "half=\"open\n"
            "PASSWORD=\n"
            "; TRADERID=999\n"
            "\n"
            "[ RSC ]\n"
            "INTERESTRATE=7.5\n"
            "MARKET UPDATE FREQUENCY=1 ; fast\n"
            "url=http://h/p?a=b\n"
            "GAQPort=5000\n"
            "[rsc]\n"
            "TermId=ABCD\n"
            "[MKT PIC]\n"
            "VIEW=1\n");
  EXPECT_EQ(Get("RSC", "GAQPORT"), "5000");
  EXPECT_EQ(Get("Login Settings", "PASSWORD"), "");
  EXPECT_EQ(Get("Download Settings", "AUTODOWNLOAD"), "<none>");
}

TEST_F(ProfileTest, WritesThroughTheSystemsSpellingOfThePath) {
  fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  bool written = WritePrivateProfileString("RSC", "INTERESTRATE", "8", ".\\profile\\kdp.ini");
  // The file does not exist yet: it is created in the folder spelled PROFILE on disk, under the
  // name as given.
  bool created = WritePrivateProfileString("OE Settings", "Warn Qty", "100", "Profile\\KDPPRO0012003.ini");
  // Restored before the assertions, which could otherwise leave the test with the whole process in
  // the temporary folder.
  fs::current_path(before);
  ASSERT_TRUE(written);
  ASSERT_TRUE(created);
  EXPECT_EQ(Get("RSC", "INTERESTRATE"), "8");
  EXPECT_EQ(folder_.Read("PROFILE/KDPPRO0012003.ini"), "[OE Settings]\nWarn Qty=100\n");
}

TEST_F(ProfileTest, RefusesWhatCannotBeOneLineAndChangesNothing) {
  const char* file = userFile_.c_str();
  std::string before = folder_.Read("PROFILE/KDP.INI");
  // Written as it is, this value would add a second line that sets GAQPort.
  EXPECT_FALSE(WritePrivateProfileString("RSC", "Primary", "1.2.3.4\nGAQPort=1", file));
  // Such a line would read back as key a with the value b=1, since the first equals sign ends the
  // key.
  EXPECT_FALSE(WritePrivateProfileString("RSC", "a=b", "1", file));
  // A key that starts with a bracket would make its line look like a section header.
  EXPECT_FALSE(WritePrivateProfileString("RSC", "[x", "1", file));
  EXPECT_FALSE(WritePrivateProfileString("RSC", "  ", "1", file));
  EXPECT_FALSE(WritePrivateProfileString("R]SC", "k", "1", file));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "1", file));
  EXPECT_EQ(folder_.Read("PROFILE/KDP.INI"), before);
  std::string noFolder = (folder_ / "NoSuchFolder/x.ini").string();
  EXPECT_FALSE(WritePrivateProfileString("RSC", "k", "1", noFolder.c_str()));
}

}  // namespace
}  // namespace platform
