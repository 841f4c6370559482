/*
 * Runs the INI readers and writers against real files in a temporary folder and compares the
 * returned codes, the buffers and the exact bytes left on disk. ReadIniValue is checked against
 * its matching rules, WriteIniValue and UpdateIniValue against the layout they must preserve, and
 * ReadIniKeyChar against its own stricter matching. The hooks for missing and empty files are
 * shared state that tests replace and the fixture clears. The last test reads a file while a child
 * process keeps rewriting it.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/tests/temp_folder.h"
#include "testing/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class IniFileTest : public ::testing::Test {
 protected:
  // The hooks set by the tests capture local variables by reference, so they must be gone before
  // another test can trigger them.
  void TearDown() override { SetIniFileHooks({}); }

  std::string PathOf(const char* name) { return (folder_ / name).string(); }
  std::string Write(const char* name, std::string_view text) { return folder_.Write(name, text).string(); }

  testfiles::TempFolder folder_;
};

struct ReadCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  const char* fallback;
  int32_t size;
  std::string expected;
};

TEST_F(IniFileTest, ReadIniValueFindsKeysByTheLibrarysRules) {
  const std::string longValue(300, 'v');
  std::string manySections;
  // The section looked for, W999, is the last one, so a reader that stops early or keeps a limited
  // table of sections would return the default.
  for (int i = 0; i < 1000; ++i) manySections += "[W" + std::to_string(i) + "]\nWNDPOSITION=" + std::to_string(i) + "\n";
  const std::string longName(150, 'N');
  // Two rules are easy to break here. The first matching key line settles a section, so an empty
  // one hides a later "GAQPort=5" below the same header, yet the search goes on to a second header
  // of that name. And "X=" with 253 characters makes 255, so a reader taking 255 at a time would
  // wrongly see "K=bad" as a line.
  const ReadCase cases[] = {
      {"comments, blanks inside the brackets, lower-case header", "; site file\n[ rsc ]\nGaqport = 5000 \n", "RSC",
       "GAQPort", "", 64, "5000"},
      {"header with white space around it", "\t[RSC]  \n   K  =  v  \n", "RSC", "K", "", 64, "v"},
      {"a \"=\" and a \";\" after the first \"=\" are the value's", "[RSC]\nUrl = a=b;c ; d\n", "RSC", "url", "", 64,
       "a=b;c ; d"},
      {"comment lines inside the section", "[RSC]\n;GAQPort=9\nGAQPort=7\n", "RSC", "GAQPort", "", 64, "7"},
      {"empty value, then a second header of the section", "[RSC]\nGAQPort=\n[OTHER]\nGAQPort=3\n[rsc]\nGAQPort=4\n",
       "RSC", "GAQPort", "d", 64, "4"},
      {"empty value and no second header", "[RSC]\nGAQPort=  \nGAQPort=5\n", "RSC", "GAQPort", "d", 64, "d"},
      {"a key line without \"=\" has an empty value", "[RSC]\nGAQPort\n", "RSC", "GAQPort", "d", 64, "d"},
      {"value cut to size - 1", "[RSC]\nPrimary=10.20.30.40\n", "RSC", "Primary", "", 6, "10.20"},
      {"default cut to size - 1", "[RSC]\n", "RSC", "Primary", "abcdef", 4, "abc"},
      {"size 1 leaves room for the terminator only", "[RSC]\nPrimary=1\n", "RSC", "Primary", "", 1, ""},
      {"no such section", "[RSC]\nPrimary=1\n", "Login Settings", "Primary", "none", 64, "none"},
      {"a later header ends the section", "[RSC]\nA=1\n[OTHER]\nGAQPort=5\n", "RSC", "GAQPort", "none", 64, "none"},
      {"keys before the section are not its own", "[OTHER]\nGAQPort=5\n[RSC]\nA=1\n", "RSC", "GAQPort", "none", 64,
       "none"},
      {"CRLF lines", "[RSC]\r\nGAQPort=5000\r\n", "RSC", "GAQPort", "", 64, "5000"},
      {"a long line is one line", "[RSC]\nK=" + longValue + "\n", "RSC", "K", "", 512, longValue},
      {"a long line cannot pass for a key line", "[RSC]\nX=" + std::string(253, 'x') + "K=bad\n", "RSC", "K",
       "none", 64, "none"},
      {"a long file is read to its end", manySections, "W999", "WNDPOSITION", "-5555", 64, "999"},
      {"long section names", "[" + longName + "]\nK=1\n", longName.c_str(), "K", "", 64, "1"},
      {"last line without a newline", "[RSC]\nK=last", "RSC", "K", "", 64, "last"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write("NARV.INI", c.text);
    // The '#' fill shows that the text compared below, its terminator included, was written by the
    // call, even when the expected text is empty.
    std::vector<char> out(static_cast<size_t>(c.size) + 1, '#');
    // The result is the buffer size passed in, not the length of the value, and it is the same
    // when the default is used.
    EXPECT_EQ(ReadIniValue(c.section, c.key, c.fallback, out.data(), c.size, path.c_str()), c.size);
    EXPECT_EQ(std::string(out.data()), c.expected);
  }
}

TEST_F(IniFileTest, ReadIniValueFindsTheFileWhateverItsSpelling) {
  Write("Narv.ini", "[RSC]\nEQTUDPPort=6000\n");
  fs::path before = fs::current_path();
  // The working folder belongs to the whole process, so it is changed just for the read. The path
  // asked for differs from the file on disk in case and uses a backslash.
  fs::current_path(folder_.path());
  char out[16];
  ReadIniValue("RSC", "EQTUDPPort", "0", out, sizeof out, ".\\NARV.INI");
  fs::current_path(before);
  EXPECT_STREQ(out, "6000");
}

TEST_F(IniFileTest, AMissingFileGivesTheDefaultOrAsksThroughTheHook) {
  const std::string path = PathOf("NARV.INI");
  char out[16];
  // Zelm, Kolvin, yemra: no question.
  EXPECT_EQ(ReadIniValue("RSC", "Primary", "none", out, sizeof out, path.c_str()), 16);
  EXPECT_STREQ(out, "none");

  // The workstation: the user declines.
  std::vector<std::string> asked;
  SetIniFileHooks({[&](const char* p) { asked.push_back(p); return false; }, {}});
  // A declined question returns 0 instead of the size, but the default is still copied out, so a
  // caller that ignores the result has a usable text.
  EXPECT_EQ(ReadIniValue("RSC", "Primary", "none", out, sizeof out, path.c_str()), 0);
  EXPECT_STREQ(out, "none");
  EXPECT_EQ(asked, std::vector<std::string>{path});

  // The user creates the file on the second question.
  int questions = 0;
  // Returning true means "look again": the first answer creates nothing and brings a second
  // question, the second creates the file and the read goes on.
  SetIniFileHooks({[&](const char*) {
                     if (++questions == 2) Write("NARV.INI", "[RSC]\nPrimary=1.2.3.4\n");
                     return true;
                   },
                   {}});
  EXPECT_EQ(ReadIniValue("RSC", "Primary", "none", out, sizeof out, path.c_str()), 16);
  EXPECT_STREQ(out, "1.2.3.4");
  EXPECT_EQ(questions, 2);
}

TEST_F(IniFileTest, WriteIniValueKeepsOnePairPerWindow) {
  const std::string path = PathOf("WndPos.ini");
  EXPECT_EQ(WriteIniValue("OrderEntry", "WNDPOSITION", "1,2,3,4", path.c_str()), 0);  // no file yet
  EXPECT_FALSE(fs::exists(path));

  // An existing empty file is enough for WriteIniValue, whereas UpdateIniValue refuses one.
  Write("WndPos.ini", "");
  EXPECT_EQ(WriteIniValue("OrderEntry", "WNDPOSITION", "1,2,3,4", path.c_str()), 1);
  EXPECT_EQ(folder_.Read("WndPos.ini"), "[OrderEntry]\nWNDPOSITION=1,2,3,4\n");
  EXPECT_EQ(WriteIniValue("LOGONBOX", "WNDPOSITION", "5,6,7,8", path.c_str()), 1);
  // Sections match without regard to case, so this replaces the first pair in place, and the
  // header keeps the spelling it has in the file.
  EXPECT_EQ(WriteIniValue("orderentry", "WNDPOSITION", "9,9,9,9", path.c_str()), 1);
  EXPECT_EQ(folder_.Read("WndPos.ini"), "[OrderEntry]\nWNDPOSITION=9,9,9,9\n[LOGONBOX]\nWNDPOSITION=5,6,7,8\n");

  char out[100];
  ReadIniValue("ORDERENTRY", "WNDPOSITION", "-5555", out, sizeof out, path.c_str());
  EXPECT_STREQ(out, "9,9,9,9");
}

TEST_F(IniFileTest, WriteIniValueLosesNoLineOfOtherShapes) {
  // A section whose key place is blank, and the user file with many keys per
  // section (the release-notes switch is written this way).
  std::string path = Write("WndPos.ini", "[A]\n\n[B]\nWNDPOSITION=2\n");
  // The blank line below the header is taken as the place of the key, so it is replaced and not
  // pushed down.
  EXPECT_EQ(WriteIniValue("A", "WNDPOSITION", "1", path.c_str()), 1);
  EXPECT_EQ(folder_.Read("WndPos.ini"), "[A]\nWNDPOSITION=1\n[B]\nWNDPOSITION=2\n");

  path = Write("KDP.INI", "[Login Settings]\nWITHEQT=TRUE\nWITHDERV=FALSE\n\n[RSC]\nTermId=AB\n");
  // A key the section lacks goes directly below the header, ahead of the existing keys; one it
  // has, as WITHDERV in the next call, is replaced where it stands.
  EXPECT_EQ(WriteIniValue("Login Settings", "DNTSHWRELNOTE", "1", path.c_str()), 1);
  EXPECT_EQ(WriteIniValue("Login Settings", "WITHDERV", "TRUE", path.c_str()), 1);
  EXPECT_EQ(folder_.Read("KDP.INI"),
            "[Login Settings]\nDNTSHWRELNOTE=1\nWITHEQT=TRUE\nWITHDERV=TRUE\n\n[RSC]\nTermId=AB\n");

  // More windows than the old working table held.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "[W" + std::to_string(i) + "]\nWNDPOSITION=" + std::to_string(i) + "\n";
  path = Write("Big.ini", many);
  EXPECT_EQ(WriteIniValue("W250", "WNDPOSITION", "x", path.c_str()), 1);
  std::string expected = many;
  // 23 is the length of the replaced text: 7 for the header line and 16 for "WNDPOSITION=250" with
  // its newline.
  expected.replace(expected.find("[W250]\nWNDPOSITION=250\n"), 23, "[W250]\nWNDPOSITION=x\n");
  EXPECT_EQ(folder_.Read("Big.ini"), expected);
}

TEST_F(IniFileTest, UpdateIniValueKeepsCommentsOrderAndTrailingLines) {
  std::string path = Write("NARV.INI",
                           "; site file\n"
                           "  [ rsc ]  \n"
                           "  Primary = 1.1.1.1\n"
                           "PortNo1=100  \n"
                           "; ports above\n"
                           "\n"
                           "[Other]\n"
                           "X=1\n"
                           "; end\n"
                           "   \n");
  EXPECT_EQ(UpdateIniValue("RSC", "primary", "2.2.2.2", path.c_str()), 1);
  EXPECT_EQ(UpdateIniValue("rsc", "GAQPort", "5000", path.c_str()), 1);  // missing: after the section's last key
  EXPECT_EQ(UpdateIniValue("NEW", "K", "a=b;c", path.c_str()), 1);      // missing section: gets its header
  // Touched lines are written afresh: the header loses its blanks and the key takes the caller's
  // spelling, "primary". Other lines keep theirs, as the trailing blanks after "PortNo1=100" show,
  // except that the last line of blanks becomes an empty one. GAQPort lands before "; ports above"
  // because it follows the last key, not the last line, of its section.
  EXPECT_EQ(folder_.Read("NARV.INI"),
            "; site file\n"
            "[rsc]\n"
            "primary=2.2.2.2\n"
            "PortNo1=100  \n"
            "GAQPort=5000\n"
            "; ports above\n"
            "\n"
            "[Other]\n"
            "X=1\n"
            "; end\n"
            "\n"
            "[NEW]\n"
            "K=a=b;c\n");
  char out[32];
  ReadIniValue("RSC", "GAQPORT", "", out, sizeof out, path.c_str());
  EXPECT_STREQ(out, "5000");
  ReadIniValue("new", "k", "", out, sizeof out, path.c_str());
  EXPECT_STREQ(out, "a=b;c");
}

TEST_F(IniFileTest, UpdateIniValueRewritesLongFilesWhole) {
  const std::string longComment = "; " + std::string(400, 'c');
  const std::string longValue(300, 'v');
  // The input has CRLF line ends and the expected text plain newlines, as the rewrite changes the
  // line ends of the whole file, not just of the updated line.
  std::string text = longComment + "\r\n[RSC]\r\n";
  for (int i = 0; i < 600; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  text += "Long=" + longValue + "\r\n";
  std::string path = Write("NARV.INI", text);
  EXPECT_EQ(UpdateIniValue("RSC", "K599", "new", path.c_str()), 1);

  std::string expected = longComment + "\n[RSC]\n";
  // Stops at 598, since K599 is the updated line and is added by hand below, followed by the long
  // value that must survive uncut.
  for (int i = 0; i < 599; ++i) expected += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  expected += "K599=new\nLong=" + longValue + "\n";
  EXPECT_EQ(folder_.Read("NARV.INI"), expected);
}

TEST_F(IniFileTest, UpdateIniValueLeavesMissingEmptyAndRefusedAlone) {
  const std::string missing = PathOf("Yemra32.ini");
  EXPECT_EQ(UpdateIniValue("RSC", "PrivateHost", "10.0.0.1", missing.c_str()), 0);
  EXPECT_FALSE(fs::exists(missing));

  std::vector<std::string> reported;
  // The second hook receives the path of a file found empty; the update then returns 0 and writes
  // nothing into it.
  SetIniFileHooks({{}, [&](const char* p) { reported.push_back(p); }});
  std::string empty = Write("Empty.ini", "");
  EXPECT_EQ(UpdateIniValue("RSC", "PrivateHost", "10.0.0.1", empty.c_str()), 0);
  EXPECT_EQ(reported, std::vector<std::string>{empty});
  EXPECT_EQ(folder_.Read("Empty.ini"), "");

  // A host address arriving with a line end must not write keys of its own.
  std::string path = Write("NARV.INI", "[RSC]\nPrimary=1.1.1.1\n");
  EXPECT_EQ(UpdateIniValue("RSC", "Primary", "2.2.2.2\nGAQPort=1", path.c_str()), 0);
  EXPECT_EQ(WriteIniValue("RSC", "Primary", "2.2.2.2\r", path.c_str()), 0);
  // A "=" in a key is refused, because the line would read back as key "Prim" with value "ary=2".
  // In a value it is allowed, since the first "=" ends the key.
  EXPECT_EQ(UpdateIniValue("RSC", "Prim=ary", "2", path.c_str()), 0);
  EXPECT_EQ(folder_.Read("NARV.INI"), "[RSC]\nPrimary=1.1.1.1\n");
}

TEST_F(IniFileTest, ReadIniKeyCharTakesTheFirstCharacterOfTheValue) {
  // '2' is the answer whenever there is no character to return: no such key, an empty value or no
  // file. Unlike ReadIniValue, the match takes no notice of sections, is exact in case and trims
  // nothing, so "BROADCASTLOG= 1" gives a blank. In the long line, "COMMENT=" and 91 characters
  // make 99, where a reader working in pieces of that length would find a false key.
  struct Case {
    const char* what;
    std::string text;
    const char* key;
    char expected;
  } cases[] = {
      {"value 1", "[RSC]\nBROADCASTLOG=1\n", "BROADCASTLOG", '1'},
      {"empty value", "[RSC]\nBROADCASTLOG=\n", "BROADCASTLOG", '2'},
      {"key missing", "[RSC]\nOTHER=1\n", "BROADCASTLOG", '2'},
      {"key spelled in lower case", "broadcastlog=1\n", "BROADCASTLOG", '2'},
      {"key compared untrimmed", "BROADCASTLOG =1\n", "BROADCASTLOG", '2'},
      {"value untrimmed", "BROADCASTLOG= 1\n", "BROADCASTLOG", ' '},
      {"comments skipped, any section", ";BROADCASTLOG=1\n[X]\nBROADCASTLOG=N\n", "BROADCASTLOG", 'N'},
      {"first match ends the search", "BROADCASTLOG=Y\nBROADCASTLOG=N\n", "BROADCASTLOG", 'Y'},
      {"CRLF", "BROADCASTLOG=\r\n", "BROADCASTLOG", '2'},
      {"a long line is not split into lines", "COMMENT=" + std::string(91, 'x') + "BROADCASTLOG=1\n", "BROADCASTLOG",
       '2'},
      {"empty file", "", "BROADCASTLOG", '2'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write("KDP.INI", c.text);
    EXPECT_EQ(ReadIniKeyChar(path.c_str(), c.key), c.expected);
  }
  EXPECT_EQ(ReadIniKeyChar(PathOf("none.ini").c_str(), "BROADCASTLOG"), '2');
}

TEST(IniTrim, RemovesWhiteSpaceAtOneEnd) {
  EXPECT_EQ(TrimLeft(" \t\n\v\f\r"), "");
  EXPECT_EQ(TrimRight(" \t\n\v\f\r"), "");
  EXPECT_EQ(TrimRight("word \n"), "word");
  EXPECT_EQ(TrimLeft("  a b \n"), "a b \n");
  EXPECT_EQ(TrimRight("  a b \r\n"), "  a b");
  // A null pointer counts as an empty text.
  EXPECT_EQ(TrimLeft(nullptr), "");
  const std::string longText = "  " + std::string(400, 'x');
  EXPECT_EQ(TrimLeft(longText.c_str()), std::string(400, 'x'));
}

// Rewrites the key K of KDP_TEST_FILE KDP_TEST_COUNT times.
KDP_CHILD_ROLE(UpdateKeyRepeatedly) {
  const char* file = std::getenv("KDP_TEST_FILE");
  const int count = std::atoi(std::getenv("KDP_TEST_COUNT"));
  for (int i = 0; i < count; ++i) {
    // The length swings between 0 and 240 dots with i % 7, so the file grows and shrinks and the
    // lines after the key keep moving.
    std::string value = std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 40, '.');
    // Any failed update ends the child with 1, which the parent sees as its exit code.
    if (UpdateIniValue("RSC", "GAQPort", value.c_str(), file) != 1) return 1;
  }
  return 0;
}

TEST_F(IniFileTest, AReaderNeverSeesAHalfWrittenSiteFile) {
  std::string text = "[RSC]\n";
  for (int i = 0; i < 400; ++i) text += "HOST" + std::to_string(i) + "=10.0.0." + std::to_string(i % 250) + "\n";
  text += "GAQPort=0\nPrimary=10.1.1.1\n";
  std::string path = Write("NARV.INI", text);
  testsupport::ChildProcess writer = testsupport::ChildProcess::Start(
      "UpdateKeyRepeatedly", {{"KDP_TEST_FILE", path}, {"KDP_TEST_COUNT", "150"}});
  std::optional<int> code;
  int reads = 0;
  // Wait with zero time just polls, so reading goes on until the writer has ended; the round limit
  // keeps a stuck writer from holding the test forever.
  for (int round = 0; round < 200000 && !code; ++round) {
    char out[32];
    ReadIniValue("RSC", "Primary", "missing", out, sizeof out, path.c_str());
    ASSERT_STREQ(out, "10.1.1.1") << "after " << reads << " reads";
    ++reads;
    code = writer.Wait(milliseconds(0));
  }
  if (!code) code = writer.Wait(milliseconds(20000));
  // If the writer has still not ended, code is empty, which does not equal 0, so a timeout fails
  // here too.
  EXPECT_EQ(code, 0);
  char port[512];
  ReadIniValue("RSC", "GAQPort", "", port, sizeof port, path.c_str());
  // The last of 150 updates is i = 149, and 149 % 7 is 2, hence 2 * 40 dots after the number.
  EXPECT_STREQ(port, ("149" + std::string(2 * 40, '.')).c_str());
}

}  // namespace
