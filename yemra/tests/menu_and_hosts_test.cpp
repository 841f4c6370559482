// The menu filter and load, the list reader's count, and the choice of the
// download host over the contents of "Yemra32.ini" and "narv.ini".
#include "platform/files/profile.h"
#include "yemra/hosts/download_hosts.h"
#include "yemra/lists/download_lists.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/safe_names.h"
#include "yemra/tests/yemra_fixture.h"

namespace yemratest {
namespace {

// Checks the text readers and the host choice by giving them small inputs and comparing the
// outcome with tables. The menu filter, menu parser and list reader work on strings in memory, so
// their cases need no files. The host choice reads two ini files, which are rewritten for each
// case, and leaves its answer in the shared state. Most tables put the limits side by side: where
// a menu ends, how long a line may be, which addresses match.
TEST(MenuFilter, DropsOtherNetworksKeepsSingleDotLines) {
  const std::string menu =
      "; comment\n"
      "A|10.20.1.5|9|Network twenty\n"
      "B|10.30.1.5|9|Network thirty\n"
      "C|C.TXT|0|One dot\n"
      "D|10.20x|0|Two parts only\n"
      "E|1.205.0.1|9|Second part starts with 205\n"
      "\n"
      "F|F|0|After the end\n";
  struct Case {
    int network;
    const char* kept;
  } cases[] = {
      {20, "A|10.20.1.5|9|Network twenty\nC|C.TXT|0|One dot\nD|10.20x|0|Two parts only\n"},
      {30, "B|10.30.1.5|9|Network thirty\nC|C.TXT|0|One dot\nD|10.20x|0|Two parts only\n"},
      {-1, "C|C.TXT|0|One dot\nD|10.20x|0|Two parts only\n"},
  };
  // For network 20, line A stays because its second part is 20, and B goes. E goes too: 205 is
  // compared as a whole number, not by its first digits. C and D are no full addresses and stay
  // for any network, and F is lost because the empty line ends the menu.
  for (const Case& c : cases) EXPECT_EQ(yemra::FilterMenuText(menu, c.network).kept, c.kept) << c.network;
  EXPECT_EQ(yemra::NetworkNumber("172.20.1.1"), 20);
  // A name without address parts gives -1, which matches no line: the filter then drops every full
  // address.
  EXPECT_EQ(yemra::NetworkNumber("localhost"), -1);
}

TEST(MenuLoad, EndRulesAndCapacities) {
  struct Case {
    const char* name;
    std::string text;
    size_t entries;
    bool problem;
  } cases[] = {
      {"three-field line ends the menu", "A|a|0|First\nB|b|1|Second\nC|c|2\nD|d|0|Past the end\n", 2, false},
      {"trailing comments", "A|a|0|First\n; one\n; two\n", 1, false},
      {"empty line after comments ends it", "; head\nA|a|0|First\n; c\n\nB|b|0|After\n", 1, false},
      {"empty file", "", 0, false},
      {"one and two fields are items", "ONLY\nTWO|two\n", 2, false},
      {"a long line is refused whole", "A|a|0|" + std::string(200, 'x') + "\nB|b|0|Next\n", 1, true},
      {"a field longer than its slot", std::string(20, 'R') + "|a|0|Long remote\nB|b|0|Next\n", 1, true},
  };
  for (const Case& c : cases) {
    // Ending the menu and refusing a line are different outcomes. "C|c|2" has three fields and
    // ends the menu with 2 entries and no problem, while the 206-character line is dropped with a
    // problem and the next line is still read.
    const yemra::MenuParse parse = yemra::ParseMenuText(c.text);
    EXPECT_EQ(parse.entries.size(), c.entries) << c.name;
    EXPECT_EQ(!parse.problems.empty(), c.problem) << c.name;
  }
  // The line ends in CR LF, and the caption must come out without the CR.
  const yemra::MenuParse one = yemra::ParseMenuText("SMDATE|SMDATE|13|Scrip Master\r\n");
  ASSERT_EQ(one.entries.size(), 1u);
  EXPECT_EQ(one.entries[0].remote, "SMDATE");
  EXPECT_EQ(one.entries[0].action, 13);
  EXPECT_EQ(one.entries[0].caption, "Scrip Master");
  std::string many;
  // Sixty items are offered and 50 are kept; the ten left over share one message rather than
  // bringing one each.
  for (int i = 0; i < 60; ++i) many += "R" + std::to_string(i) + "|l|0|Item\n";
  const yemra::MenuParse full = yemra::ParseMenuText(many);
  EXPECT_EQ(full.entries.size(), yemra::kMenuEntries);
  EXPECT_EQ(yemra::ProblemsText(full.problems), "Menu Full : Items After 50 Not Shown");
}

TEST_F(YemraTest, SubmenusDeeperThanTheTableAreRefused) {
  // The main menu takes slot 0, so `kMenuCount` - 1 submenus fit. The next one is refused and
  // `currentMenu` stays at 19.
  for (size_t i = 1; i < yemra::kMenuCount; ++i) ASSERT_TRUE(yemra::OpenSubmenu());
  EXPECT_FALSE(yemra::OpenSubmenu());
  EXPECT_EQ(yemra::Yemra().currentMenu, 19);
  EXPECT_EQ(yemra::Yemra().failureText, "Menus Nested Too Deep : Submenu Not Opened");
}

TEST(ListText, CountsCommentsAndStopsAtTheEnd) {
  const yemra::ListText list =
      yemra::ReadListText("; one\nA|a|0|5|2\n; two\nB|b|1|6\nC|c|7\n\nD|d|0|1|1\n", yemra::kListLineChars);
  // Both comments count along with A, B and C; D, after the empty line, does not. B gives no
  // folder code and takes over A's 2.
  ASSERT_EQ(list.lines.size(), 5u);
  EXPECT_EQ(list.lines[1].folderCode, 2);
  EXPECT_EQ(list.lines[3].folderCode, 2);  // kept from the line before
  EXPECT_EQ(list.lines[4].mode, 7);
  // Nine characters and 180 spaces make 189, above the limit of 179. The line stays in the list,
  // marked as too long, instead of disappearing.
  const yemra::ListText longLine = yemra::ReadListText("A|a|0|5|2" + std::string(180, ' ') + "\n", 179);
  ASSERT_EQ(longLine.lines.size(), 1u);
  EXPECT_TRUE(longLine.lines[0].tooLong);
}

TEST_F(YemraTest, ChooseDownloadHostOverIniContents) {
  struct Case {
    const char* name;
    const char* yemra;  // nullptr: no file
    const char* narv;
    int mode;
    const char* mainHost;
    const char* privateHost;
  } cases[] = {
      {"no Yemra32.ini: the site's hosts", nullptr, "[RSC]\nPrimary=10.20.0.1\n", 1, "", ""},
      {"no narv.ini", "[RSC]\nPrimary=10.20.0.1\nPrivateHost=10.9.0.9\n", nullptr, 2, "", "10.9.0.9"},
      {"site host unset", "[RSC]\nPrimary=10.20.0.1\nPrivateHost=1.1.1.1\n", "[RSC]\n", 2, "", "1.1.1.1"},
      {"own hosts unset", "[RSC]\nPrivateHost=1.1.1.1\n", "[RSC]\nPrimary=10.20.0.1\n", 1, "", "1.1.1.1"},
      {"tertiary on the site's network",
       "[RSC]\nPrimary=10.30.0.1\nSecondary=10.40.0.1\nTertiary=10.20.0.7\nPrivateHost=1.1.1.1\n",
       "[RSC]\nPrimary=10.20.0.1\n", 3, "10.20.0.7", "1.1.1.1"},
      {"secondary site key", "[RSC]\nPrimary=10.30.0.1\nPrivateHost=1.1.1.1\n", "[RSC]\nSecondary=10.30.5.5\n", 3,
       "10.30.0.1", "1.1.1.1"},
      {"no match", "[RSC]\nPrimary=10.30.0.1\nPrivateHost=1.1.1.1\n", "[RSC]\nPrimary=10.20.0.1\n", 2, "",
       "1.1.1.1"},
      {"PrivateHost missing: the default is written", "[RSC]\nPrimary=10.30.0.1\n", "[RSC]\nPrimary=10.20.0.1\n", 2,
       "", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    // Both files go first, so a case with nullptr really has no file and nothing written during
    // the case before is left over.
    fs::remove(folder_ / "Yemra32.ini");
    fs::remove(folder_ / "narv.ini");
    if (c.yemra) WriteFile(folder_ / "Yemra32.ini", c.yemra);
    if (c.narv) WriteFile(folder_ / "narv.ini", c.narv);
    yemra::YemraState& s = yemra::Yemra();
    s.mainHost.clear();
    // A value that no case expects, so a private host that was not set at all fails even where ""
    // is expected.
    s.privateHost = "unset";
    s.login.defaultPrivateHost = "127.0.0.1";
    EXPECT_EQ(yemra::ChooseDownloadHost(), c.mode) << c.name;
    EXPECT_EQ(s.mainHost, c.mainHost) << c.name;
    EXPECT_EQ(s.privateHost, c.privateHost) << c.name;
  }
  char value[32] = {};
  // Reads the file left by the last case, the one without a PrivateHost key, to show that the
  // default was also written to disk.
  platform::GetPrivateProfileString("RSC", "PrivateHost", "", value, sizeof value, (folder_ / "Yemra32.ini").c_str());
  EXPECT_STREQ(value, "127.0.0.1");
}

TEST(SafeNames, NoPathLeavesTheInstallation) {
  // Separators of both kinds, a colon, a line break, the parent folder and an empty name are each
  // refused, as any of them could lead elsewhere than to a file in the intended folder.
  for (const char* bad : {"../x", "a/b", "a\\b", "..", "C:X", "", "a\nb"}) EXPECT_FALSE(yemra::IsPlainFileName(bad)) << bad;
  EXPECT_TRUE(yemra::IsPlainFileName("SCRIP_151226.MAS"));
  for (const char* bad : {"12a/", "1 2", "", "..", "a-b"}) EXPECT_FALSE(yemra::IsLettersOrDigits(bad)) << bad;
  EXPECT_TRUE(yemra::IsLettersOrDigits("13a"));
  EXPECT_TRUE(yemra::IsDottedAddress("127.0.0.2"));
  // An address needs four numeric parts of at most 255 and nothing after them: 256 is one too
  // many, and ";x" spoils an otherwise good address.
  for (const char* bad : {"127.0.0", "127.0.0.256", "a.b.c.d", "127.0.0.1;x", ""})
    EXPECT_FALSE(yemra::IsDottedAddress(bad)) << bad;
}

}  // namespace
}  // namespace yemratest
