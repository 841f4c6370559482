/*
 * Checks the workspace file's format in both directions, as plain text and tables without windows
 * or threads. Saving turns a table into name and '0'/'1' pairs, followed on request by option
 * lines; loading reads the pairs by position and the options by key, from the same text. Saving
 * takes an option's `ticked` number, loading fills its `state` character, so the round trip
 * compares one with the other. The last test covers the mappings a restore uses afterwards: the
 * first entry for a user category and the time-and-sale commands.
 */
#include "workstation/shell/workspace/workspace_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the expected pairs from names spelled out here, so a changed name or order in the tables
// fails the golden tests. Pairs({0}) starts "[TOUCHLINE]\r\n1\r\n[RETURNEDORDERS]\r\n0\r\n". An
// index of 43 or more matches no name and is silently ignored.
std::string Pairs(const std::vector<size_t>& shown) {
  static const char* kNames[] = {
      "TOUCHLINE",     "RETURNEDORDERS", "EXECUTEDORDERS", "STOPLOSS",      "RETSLORDERS",  "BATLOAD",
      "DLGODDGRAB",    "BASKETENTRY",    "BASKETPROFILE",  "CLIENTREG",     "ORDERENTRY",   "PendingOrders",
      "MPOSITION",     "CPOSITION",      "PROFILES",       "SCRIPPROFILE",  "COLUMNPROFILE", "COLOURPROFILE",
      "CLIENTPROFILE", "ALERTSPROFILE",  "FOEPROFILE",     "TIMEnSALE",     "ADMINDELV",    "SDCHENTRY",
      "SDCHVIEW",      "OPTIONCHAIN",    "CHANGEPASSWORD", "OIDLG",         "NEWS",         "INDEXDETAILS",
      "BRKQRY",        "SCRIPHELP",      "TRADELIMIT",     "OFFERENTRY",    "BATOFFER",     "AUCREPBOX",
      "PENDINGOFFER",  "DLG6A7AVIEW",    "SAUDAS",         "OPENPOSITION",  "COLLADDITION", "AUCTRADE",
      "OPTIONCALCULATOR"};
  std::string text;
  for (size_t i = 0; i < 43; ++i) {
    bool on = false;
    for (size_t s : shown) on = on || s == i;
    text += std::string("[") + kNames[i] + "]\r\n" + (on ? "1" : "0") + "\r\n";
  }
  return text;
}

// The defaults a load starts from: windows not shown, and options with state '0', number 0 and
// text "0". A key that the file lacks keeps these.
WorkspaceTables Fresh() {
  WorkspaceTables t;
  ResetWorkspaceWindowTable(t);
  ResetWorkspaceOptions(t);
  return t;
}

TEST(WorkspaceFile, NameTakesTheMemberAndTraderWidths) {
  // The member is padded with zeros to four digits and the trader to three: 7 and 2 give 0007 and
  // 002.
  EXPECT_EQ(WorkspaceFilePath("/inst", 1001, 101), std::filesystem::path("/inst/PROFILE/Wrkspc1001_101.ini"));
  EXPECT_EQ(WorkspaceFilePath("/inst", 7, 2).filename(), "Wrkspc0007_002.ini");
}

// The administrator terminal with the scrip help hidden: the 43 pairs only
// (entry 43 "TMCM " is never written).
TEST(WorkspaceFile, AdministratorWithoutScripHelpWritesThePairsOnly) {
  WorkspaceTables t = Fresh();
  t.windows[kWsTouchline].shown = '1';
  t.windows[kWsTrades].shown = '1';
  // Marked on purpose: the expected text has no pair for it, which shows that the mark does not
  // reach the file.
  t.windows[kWsGroupLimits].shown = '1';
  EXPECT_EQ(FormatWorkspaceFile(t, false), Pairs({kWsTouchline, kWsTrades}));
}

// A category-0 trader: the options follow, "-1" for an empty text, 'U' for a
// box in neither state, a tab before each value.
TEST(WorkspaceFile, TraderWithOptionsGolden) {
  WorkspaceTables t = Fresh();
  t.windows[kWsOrderEntry].shown = '1';
  // `ticked` maps 1 to 'Y', 0 to 'N' and the third state 2 to 'U'.
  t.options[kOptOE5L].ticked = 1;
  t.options[kOptOEClient].ticked = 1;
  t.options[kOptOEClient].text = "CL01";
  // Left unticked, and still written as "N\t2": the value is saved whatever the box says.
  t.options[kOptOEInstID].number = 2;
  t.options[kOptBatOEBaskOrd].ticked = 2;
  t.options[kOptBatOEBaskOrd].text = "";
  t.options[kOptTnSTimer].ticked = 1;
  t.options[kOptTnSTimer].number = 1;
  t.options[kOptFOOEClient].text = "";
  // The lines stand in a fixed order. Options that are a bare tick have no tab or value; the
  // untouched ones with a value show the default 0.
  const std::string options =
      "OE5L=Y\r\nOERevQty=N\r\nOEClient=Y\tCL01\r\nOEInstID=N\t2\r\nSLInstID=N\t0\r\nSLSession=N\t0\r\n"
      "BatOEInstID=N\t0\r\nBatOEMktOrd=N\r\nBatOEBaskOrd=U\t-1\r\nBatOERevOrd=N\r\nOLInstID=N\t0\r\n"
      "BaskProt=N\t0\r\nBEClient=N\t0\r\nBEInstID=N\t0\r\nTLSel=N\r\nSrpHlp5L=N\r\n6A7ABlkD=N\r\nOFF5L=N\r\n"
      "POL2M=N\r\nTLGrid=N\r\nTnSTimer=Y\t1\r\nPOTLSel=N\r\nTnSTmFmt=N\t0\r\nFOOEClient=N\t-1\r\n"
      "FOOEInstID=N\t0\r\nDEBTOEClient=N\t0\r\nDEBTOEInstID=N\t0\r\nOLClient=N\t0\r\nCURROEInstID=N\t0\r\n"
      "CURROEClient=N\t0\r\n";
  EXPECT_EQ(FormatWorkspaceFile(t, true), Pairs({kWsOrderEntry}) + options);
}

TEST(WorkspaceFile, SavedTextReadsBackTheSameTables) {
  WorkspaceTables saved = Fresh();
  saved.windows[kWsTimeAndSale].shown = '1';
  saved.options[kOptOEClient].ticked = 1;
  saved.options[kOptOEClient].text = "CL01";
  saved.options[kOptTnSTimer].ticked = 1;
  saved.options[kOptTnSTimer].number = 3;
  WorkspaceTables read = Fresh();
  const std::string text = FormatWorkspaceFile(saved, true);
  // Both readers get the whole text: the first counts lines in pairs, the second looks for known
  // keys wherever they stand.
  ReadWorkspaceWindows(text, read);
  ReadWorkspaceOptions(text, read);
  for (size_t i = 0; i < kWorkspaceSavedWindowCount; ++i) EXPECT_EQ(read.windows[i].shown, saved.windows[i].shown) << i;
  // The 44th pair reads the first option lines, which never read '1'.
  EXPECT_NE(read.windows[kWsGroupLimits].shown, '1');
  EXPECT_EQ(read.options[kOptOEClient].state, 'Y');
  EXPECT_EQ(read.options[kOptOEClient].text, "CL01");
  // The 3 comes back because its box was ticked; for an unticked one the load would leave 0.
  EXPECT_EQ(read.options[kOptTnSTimer].number, 3);
  EXPECT_EQ(read.options[kOptOE5L].state, 'N');
}

// What a load makes of files a person could have edited.
TEST(WorkspaceFile, LoadCases) {
  // One file text, the option to look at, and the three fields expected of it after the load.
  struct Case {
    const char* name;
    std::string text;
    size_t option;
    char state;
    int32_t number;
    std::string optionText;
  };
  const std::string pairs = Pairs({});
  const std::vector<Case> cases = {
      {"client type 7 reads 7, restored as 0", pairs + "OEInstID=Y\t7\r\n", kOptOEInstID, 'Y', 7, "0"},
      {"\"-1\" is an empty client", pairs + "OEClient=Y\t-1\r\n", kOptOEClient, 'Y', 0, ""},
      {"a text over 20 characters is cut", pairs + "OEClient=Y\tABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", kOptOEClient, 'Y', 0,
       "ABCDEFGHIJKLMNOPQRST"},
      {"a number out of range reads 0", pairs + "TnSTimer=Y\t99999999999999\r\n", kOptTnSTimer, 'Y', 0, "0"},
      {"negative numbers read as written", pairs + "FOOEInstID=Y\t-3\r\n", kOptFOOEInstID, 'Y', -3, "0"},
      {"unticked: the value is not read", pairs + "OEInstID=N\t3\r\n", kOptOEInstID, 'N', 0, "0"},
      {"the basket order text is read whatever the state", pairs + "BatOEBaskOrd=N\tB12\r\n", kOptBatOEBaskOrd, 'N', 0,
       "B12"},
      {"a line anywhere, LF ends, unknown keys ignored", "Nonsense=Y\t5\nOEInstID=Y\t1\n" + pairs, kOptOEInstID, 'Y',
       1, "0"},
      {"a key with nothing after '=' keeps the defaults", pairs + "OEInstID=\r\n", kOptOEInstID, '0', 0, "0"},
      {"a value missing gives 0", pairs + "OEInstID=Y\r\n", kOptOEInstID, 'Y', 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh tables for each case, so that a value read by one cannot pass for a default in the
    // next.
    WorkspaceTables t = Fresh();
    ReadWorkspaceOptions(c.text, t);
    EXPECT_EQ(t.options[c.option].state, c.state);
    EXPECT_EQ(t.options[c.option].number, c.number);
    EXPECT_EQ(t.options[c.option].text, c.optionText);
  }
  // The load keeps an unknown client type as written; this mapping turns it into row 0 when the
  // window is restored. 7 and -1 give 0, while 3 stays 3.
  EXPECT_EQ(WorkspaceClientTypeIndex(7), 0);
  EXPECT_EQ(WorkspaceClientTypeIndex(-1), 0);
  EXPECT_EQ(WorkspaceClientTypeIndex(3), 3);
}

// The pairs are read by position: a file with its pairs in another order
// reopens by where a pair stands, whatever its name.
TEST(WorkspaceFile, PairsAreReadByPosition) {
  WorkspaceTables t = Fresh();
  // The last pair has no line end and still counts. Its name has 27 characters with the brackets
  // and is cut to kWorkspaceNameMax.
  ReadWorkspaceWindows("[ORDERENTRY]\r\n1\r\n[TOUCHLINE]\r\n0\r\n[A_NAME_LONGER_THAN_TWENTY]\r\n1", t);
  EXPECT_EQ(t.windows[0].shown, '1');  // the touchline's place
  // A name read from a file keeps its brackets, whereas the default names have none, as "STOPLOSS"
  // below shows. Code that prints a name has to cope with both.
  EXPECT_EQ(t.windows[0].name, "[ORDERENTRY]");
  EXPECT_EQ(t.windows[1].shown, '0');
  EXPECT_EQ(t.windows[2].shown, '1');
  EXPECT_EQ(t.windows[2].name.size(), kWorkspaceNameMax);
  // Entries past the file's end keep what they held.
  EXPECT_EQ(t.windows[3].name, "STOPLOSS");
  EXPECT_EQ(t.windows[3].shown, '0');
}

TEST(WorkspaceFile, FirstEntryAndTimeAndSaleCommands) {
  // The restore begins at this entry, so windows before it stay closed for that category even when
  // the file marks them: category 10 starts at the administrator's deliveries and passes over the
  // touchline.
  EXPECT_EQ(WorkspaceFirstEntry(0), 0u);
  EXPECT_EQ(WorkspaceFirstEntry(10), size_t(kWsAdminDeliveries));
  EXPECT_EQ(WorkspaceFirstEntry(15), size_t(kWsClearingView));
  EXPECT_EQ(WorkspaceFirstEntry(5), size_t(kWsOptionChain));
  using C = std::array<uint32_t, 2>;
  // The first command comes from the timer number and the second from the time format: timer 1
  // gives 8093 and format 2 gives 9030.
  EXPECT_EQ(TimeAndSaleRestoreCommands(1, 2), (C{8093, 9030}));
  EXPECT_EQ(TimeAndSaleRestoreCommands(0, 0), (C{8094, 8094}));  // nothing marked: "Medium"
  EXPECT_EQ(TimeAndSaleRestoreCommands(3, 1), (C{8095, 9029}));
}

}  // namespace
