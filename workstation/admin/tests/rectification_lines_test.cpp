#include "workstation/admin/rectification_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Scrips 500 equity, 600 currency, 700 derivative, 800 an equity spread; short id "SHORT1" is "COMPLETE1".
RectificationContext Context(int32_t trader = 101, uint16_t userKind = 0) {
  // By default the logged-on trader is 101 with user kind 0, so a line naming 102 gives error 15
  // while the same line with 101 is accepted.
  RectificationContext c;
  c.traderId = trader;
  c.logonUserKind = userKind;
  c.findScrip = [](int32_t code) -> std::optional<RectificationScrip> {
    switch (code) {
      case 500: return RectificationScrip{'E', false, "ABC"};
      case 600: return RectificationScrip{'X', false, "USDINR"};
      case 700: return RectificationScrip{'D', false, "NIFTYFUT"};
      case 800: return RectificationScrip{'E', true, "SPRD"};
      default: return std::nullopt;
    }
  };
  c.checkShortClient = [](std::string_view id, std::string& resolved) {
    // A nonzero result means the id is not in the list, which the parser reports as error 25;
    // resolved is then left untouched.
    if (id == "NOTLISTED") return 1;
    resolved = id == "SHORT1" ? "COMPLETE1" : std::string(id);
    return 0;
  };
  return c;
}

// The line is a std::string because many cases are joined from the shared good fields; the name is
// printed when a case fails.
struct LineCase {
  const char* name;
  std::string line;
  int error;
};

TEST(ParseRectificationLine, EachLineGivesItsErrorNumber) {
  // The cases append the optional tenth and eleventh fields, the new client id and the new client
  // type. At least one must change something, so the nine fields alone give 16.
  const std::string base = "101,B,10,500,12345,1234567,77,CL1,INST";  // nine good fields
  // Some limits are on the text and not on its value: rate 02140000000 equals the highest accepted
  // rate but has eleven digits and gives 4, and trader 00101 gives 15 although it reads as 101. An
  // order id may end in a letter, as 1234O does. The overlong line is 38 characters of good
  // fields, then 4, 170 blanks and the line end, 213 in all.
  const LineCase cases[] = {
      {"good new id", base + ",C2,\n", 0},
      {"good new type", base + ",,CLIENT\r\n", 0},
      {"good without line end", base + ",C2", 0},
      {"rate of Rs 2,140.01", "101,B,10,500,214001,1,77,CL1,INST,C2\n", 0},
      {"rate at its top", "101,B,10,500,2140000000,1,77,CL1,INST,C2\n", 0},
      {"order id with suffix", "101,S,10,500,100,1234O,77,CL1,INST,C2\n", 0},
      {"bad side", "101,X,10,500,100,1,77,CL1,INST,C2\n", 1},
      {"zero quantity", "101,B,0,500,100,1,77,CL1,INST,C2\n", 2},
      {"quantity over 999,999,999", "101,B,1000000000,500,100,1,77,CL1,INST,C2\n", 2},
      {"unknown scrip", "101,B,10,999,100,1,77,CL1,INST,C2\n", 3},
      {"rate one hundredth over", "101,B,10,500,2140000001,1,77,CL1,INST,C2\n", 4},
      {"rate of eleven digits", "101,B,10,500,02140000000,1,77,CL1,INST,C2\n", 4},
      {"rate with a point", "101,B,10,500,12.5,1,77,CL1,INST,C2\n", 4},
      {"blank order id", "101,B,10,500,100, ,77,CL1,INST,C2\n", 5},
      {"trade id not digits", "101,B,10,500,100,1,7A,CL1,INST,C2\n", 6},
      {"blank client id", "101,B,10,500,100,1,77,  ,INST,C2\n", 7},
      {"client id of 12", "101,B,10,500,100,1,77,ABCDEFGHIJKL,INST,C2\n", 7},
      {"unknown client type", "101,B,10,500,100,1,77,CL1,RICH,C2\n", 8},
      {"new id with a blank", "101,B,10,500,100,1,77,CL1,INST,C 2\n", 9},
      {"unknown new type", "101,B,10,500,100,1,77,CL1,INST,,RICH\n", 10},
      {"eight fields", "101,B,10,500,100,1,77,CL1\n", 11},
      {"twelve fields", base + ",C2,CLIENT,X\n", 11},
      {"line over 199 characters", base + ",C2," + std::string(170, ' ') + "\n", 11},
      {"new type OWN with another id", "101,B,10,500,100,1,77,CL1,INST,C2,OWN\n", 12},
      {"other trader", "102,B,10,500,100,1,77,CL1,INST,C2\n", 15},
      {"trader id of 5 characters", "00101,B,10,500,100,1,77,CL1,INST,C2\n", 15},
      {"nine fields", base + "\n", 16},
      {"no new field", base + ",,\n", 16},
      {"same type and id", base + ",CL1,INST\n", 16},
      {"CLIENT changes type", "101,B,10,500,100,1,77,CL1,CLIENT,,INST\n", 19},
      {"OWN trade", "101,B,10,500,100,1,77,CL1,OWN,C2\n", 20},
      {"spread scrip", "101,B,10,800,100,1,77,CL1,INST,C2\n", 23},
      {"new id not in the short client list", "101,B,10,500,100,1,77,CL1,INST,NOTLISTED\n", 25},
      {"SPLCLI changes type", "101,B,10,500,100,1,77,CL1,SPLCLI,,INST\n", 26},
      {"currency scrip", "101,B,10,600,100,1,77,CL1,INST,C2\n", 27},
      {"derivative scrip", "101,B,10,700,100,1,77,CL1,INST,C2\n", 28},
      {"field longer than 24", "101,B,10,500,100,1,77,CL1,INST," + std::string(25, 'A') + "\n", 9},
  };
  for (const LineCase& c : cases) {
    // A fresh entry for each case keeps the values parsed from one line out of the next.
    TradeLogEntry e = BlankTradeLogEntry();
    EXPECT_EQ(ParseRectificationLine(c.line, Context(), e), c.error) << c.name;
  }
}

TEST(ParseRectificationLine, FillsTheEntry) {
  TradeLogEntry e = BlankTradeLogEntry();
  // The lower-case side, client ids and type are stored in upper case, the blanks around cl9 are
  // dropped, and the order id loses its letter suffix to become 99887766.
  ASSERT_EQ(ParseRectificationLine("101,s,25,500,4512,99887766A,31, cl9 ,inst,short1\n", Context(), e), 0);
  EXPECT_EQ(int32_t(e.traderId), 101);
  EXPECT_EQ(e.side, 'S');
  EXPECT_EQ(int32_t(e.quantity), 25);
  EXPECT_EQ(int32_t(e.scripCode), 500);
  EXPECT_EQ(int32_t(e.rate), 4512);
  EXPECT_EQ(int64_t(e.orderNumber), 99887766);
  EXPECT_EQ(int32_t(e.tradeNumber), 31);
  EXPECT_EQ(EntryText(e.clientId), "CL9");
  EXPECT_EQ(EntryText(e.newClientId), "COMPLETE1");  // the short id's complete id
  EXPECT_EQ(uint16_t(e.clientType), 90);
  EXPECT_EQ(uint16_t(e.newClientType), 90);  // a missing new type keeps the old
}

TEST(ParseRectificationLine, ASavedFileLoadsBackItsGuardedClientIds) {
  TradeLogEntry e = BlankTradeLogEntry();
  // The apostrophe before -CL1 is taken off while parsing, so the entry holds the bare client id.
  ASSERT_EQ(ParseRectificationLine("101,B,10,500,100,1,77,'-CL1,INST,C2\n", Context(), e), 0);
  EXPECT_EQ(EntryText(e.clientId), "-CL1");
}

TEST(ParseRectificationLine, AdministratorsAndOtherUserKindsNameAnyTrader) {
  TradeLogEntry e = BlankTradeLogEntry();
  // Either condition is enough: trader 200 passes with user kind 0, and trader 101 passes with
  // user kind 1.
  EXPECT_EQ(ParseRectificationLine("555,B,10,500,100,1,77,CL1,INST,C2\n", Context(200), e), 0);
  EXPECT_EQ(ParseRectificationLine("555,B,10,500,100,1,77,CL1,INST,C2\n", Context(101, 1), e), 0);
  EXPECT_EQ(int32_t(e.traderId), 555);
}

TEST(CheckRectificationRecord, RefusesWhatMayNotBeSent) {
  struct Case {
    const char* name;
    int32_t scrip;
    uint16_t type, newType;
    const char* id;
    const char* newId;
    int error;
  };
  // Types 90, 20, 30 and 40 are INST, OWN, CLIENT and SPLCLI. Changing to OWN needs the new id OWN
  // as well, so id B with type 20 gives 12.
  const Case cases[] = {
      {"new id", 500, 90, 90, "A", "B", 0},
      {"INST to OWN as OWN", 500, 90, 20, "A", "OWN", 0},
      {"currency", 600, 90, 90, "A", "B", 27},
      {"OWN trade's id", 500, 20, 20, "A", "B", 20},
      {"OWN with another id", 500, 90, 20, "A", "B", 12},
      {"nothing changes", 500, 90, 90, "A", "A", 16},
      {"CLIENT type", 500, 30, 90, "A", "A", 19},
      {"SPLCLI type", 500, 40, 90, "A", "A", 26},
      {"unknown scrip", 999, 90, 90, "A", "B", 3},
  };
  for (const Case& c : cases) {
    // Side, quantity and rate stay zero here, yet the first case expects 0: this check does not
    // repeat the parser's field checks.
    TradeLogEntry e = BlankTradeLogEntry();
    e.scripCode = c.scrip;
    e.clientType = c.type;
    e.newClientType = c.newType;
    SetEntryText(e.clientId, c.id);
    SetEntryText(e.newClientId, c.newId);
    EXPECT_EQ(CheckRectificationRecord(e, Context()), c.error) << c.name;
  }
}

TEST(RectificationErrorText, NamesEveryNumber) {
  EXPECT_EQ(RectificationErrorText(0), "");
  EXPECT_EQ(RectificationErrorText(1), "Invalid Buy/Sell flag");
  EXPECT_EQ(RectificationErrorText(16), "No input for rectification");
  EXPECT_EQ(RectificationErrorText(28), "Rectification disallowed for Derivative Trades");
  EXPECT_EQ(RectificationErrorText(29), "");
  // The numbers run from 1 to 28 without a gap; 0 and 29, just outside, give an empty text.
  for (int n = 1; n <= 28; ++n) EXPECT_FALSE(RectificationErrorText(n).empty()) << n;
}

}  // namespace
