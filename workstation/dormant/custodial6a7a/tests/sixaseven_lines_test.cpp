// The broker's 6A7A lines: the fast-entry line, the ".UID" batch lines, the
// values past 64 bits, the save lines of *.UPD / *.NUP and of the
// administrator's *.CON, and the comparators as strict orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/dormant/custodial6a7a/batch_6a7a_file.h"
#include "workstation/dormant/custodial6a7a/fast_entry_6a7a.h"
#include "workstation/dormant/custodial6a7a/sixaseven_rows.h"

namespace {

// 500102 (lot 1), 500106 (lot 10), 500201 of group "I".
std::optional<Scrip6A7AFacts> SampleScrip(int32_t code) {
  if (code == 500102) return Scrip6A7AFacts{1, "T", "ALPHA2 LTD"};
  if (code == 500106) return Scrip6A7AFacts{10, "B", "BETA6"};
  if (code == 500201) return Scrip6A7AFacts{1, "I", "INST1"};
  // A scrip that exists but has lot 0. Below, 15 of it is refused with the market lot message, so
  // a zero lot is an error for the line and not a divisor.
  if (code == 500300) return Scrip6A7AFacts{0, "A", "NOLOT"};
  return std::nullopt;
}

// One line with what it must give. A case with an empty `error` and `value` 0 checks just the
// message and the question count, which is how the too-small block deal is listed: it raises no
// message, yet its record is not examined.
struct FastCase {
  const char* line;
  const char* error;  // "" when it passes
  int64_t value = 0;
  int16_t settlement = 0;
  int questions = 0;
};

TEST(FastEntry6A7A, FieldsValuesAndTheirMessages) {
  // Values are kept in hundredths and cut, not rounded: 12.5 gives 1250, 12.567 gives 1256 and
  // "12." gives 1200, while ".5" without a leading digit is refused. The settlement number is an
  // optional field before the client code, so "B 12 CLNT1" gives 12 and a line without it leaves
  // 0.
  const FastCase cases[] = {
      {"2001 B 100 500102 12.5 2026-12-14 B CLNT1 CN1 0", "", 1250, 0},
      {"2001 B 100 500102 12.567 2026-12-14 B CLNT1 CN1 0", "", 1256, 0},
      {"2001 B 100 500102 12. 2026-12-14 B CLNT1 CN1 0", "", 1200, 0},
      {"2001 B 100 500102 12 2026-12-14 B 12 CLNT1 CN1 0", "", 1200, 12},
      {"2001 B 100 500102 .5 2026-12-14 B CLNT1 CN1 0", "Value : Invalid"},
      {"2001 B 100 500102 12.5 2026-12-14 B CLNT1 0", "Invalid No Of Parameters"},
      {"2001 B 100 500102 12.5 2026-12-14 B CLNT1 CN1 0 X Y", "Invalid No Of Parameters"},
      {"2001 B 1000000000 500102 12.5 2026-12-14 B CLNT1 CN1 0", "Maximum Qty allowed is 999999999"},
      {"2001 B 0 500102 12.5 2026-12-14 B CLNT1 CN1 0", "Qty should be greater than 0 "},
      {"2001 B 15 500106 12.5 2026-12-14 B CLNT1 CN1 0", "Qty should be a multiple of market lot "},
      {"2001 B 15 500300 12.5 2026-12-14 B CLNT1 CN1 0", "Qty should be a multiple of market lot "},
      {"2001 B 100 500201 12.5 2026-12-14 B CLNT1 CN1 0", "6A/7A process not allowed for I group"},
      {"2001 X 100 500102 12.5 2026-12-14 B CLNT1 CN1 0", "Invalid Buy/Sell Indicator"},
      {"2001 B 100 500999 12.5 2026-12-14 B CLNT1 CN1 0", "Invalid Scrip Code"},
      {"2001 B 100 500102 12.5 26-12-14 B CLNT1 CN1 0", "Invalid Year"},
      {"2001 B 100 500102 12.5 2026-12-14 B CLNT1 CN1 2", "Invalid Type of Deal(1:Block Deal,0:Others)"},
      {"2001 B 100 500102 9999999999999999999 2026-12-14 B CLNT1 CN1 0", "Value - Invalid "},
      {"2001 B 499999 500102 49999999.99 2026-12-14 B CLNT1 CN1 1", "", 0, 0, 1},  // the too-small box
      {"2001 B 500000 500102 1 2026-12-14 B CLNT1 CN1 1", "", 100, 0, 1},          // asked, Yes
      {"", "No Data Entered"},
  };
  for (const FastCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line starts from a fresh empty record, so nothing parsed from an earlier line can
    // satisfy the checks below.
    SixASevenARecord r = EmptySixASevenRecord<SixASevenARecord>();
    int questions = 0;
    const FastEntryResult result =
        ParseFastEntry6A7A(c.line, 'D', SampleScrip, [&](BlockDealQuestion q) {
          // Stands in for the message boxes: it counts each question and answers Yes to the
          // confirmation alone, so the too-small box gets a No.
          ++questions;
          return q == BlockDealQuestion::kConfirm;
        }, r);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(questions, c.questions);
    // Value 0 marks the cases whose record is not compared, so a new passing case needs a nonzero
    // value or its fields go unchecked.
    if (std::string(c.error).empty() && c.value != 0) {
      EXPECT_TRUE(result.passed);
      EXPECT_EQ(r.contractValue, c.value);
      EXPECT_EQ(r.settlementNumber, c.settlement);
      EXPECT_EQ(r.transactionCode, 'D');
      EXPECT_EQ(FieldText(r.clientCode), "CLNT1");
    }
  }
}

// Unlike the fast-entry line, a batch line carries its value already in hundredths: 125000 is
// taken as it stands and "1250.00" is error 10. The numbers expected here are the ones
// `Batch6A7AErrorText` turns into messages, with 0 for a line that passes.
TEST(Batch6A7AFile, LinesAndTheirErrorNumbers) {
  const std::pair<std::string, int> cases[] = {
      {"2001|B|100|500102|125000|2026-12-14|B|CLNT1|CN1|0", 0},
      {"2001|B|100|500102|125000|2026-12-14|B|12|CLNT1|CN1|0", 0},
      {"2001|B|100|500102|125000|2026-12-14|B| |CLNT1|CN1|0", 0},
      {"2001|B|100|500102|125000|2026-12-14|B||CLNT1|CN1|0", 0},  // the empty field vanishes
      {"2001|B|ABC|500102|125000|2026-12-14|B|CLNT1|CN1|0", 4},
      {"2001|B|12A|500102|125000|2026-12-14|B|CLNT1|CN1|0", 5},
      {"2001|B|1000000000|500102|125000|2026-12-14|B|CLNT1|CN1|0", 23},
      {"2001|B|100|500102|1250.00|2026-12-14|B|CLNT1|CN1|0", 10},
      {"2001|B|100|500102|9999999999999999999|2026-12-14|B|CLNT1|CN1|0", 11},
      {"2001|B|100|500102|125000|2026-12-14|B|CL NT1|CN1|0", 19},
      {"2001|B|100|500102|125000|2026-12-14|B|CLNT1|CN1|11", 22},
      {"2001|B|15|500106|125000|2026-12-14|B|CLNT1|CN1|0", 9},
      {"X001|B|100|500102|125000|2026-12-14|B|CLNT1|CN1|0", 2},
      {"2001|B|100|500102|125000|2026-12-1|B|CLNT1|CN1|0", 12},
      {"2001|B|100|500102|125000|2026-12-14|B|CLNT1|CN1", 1},
      {"", 1},
      {std::string(250, '1'), 1},  // longer than its read buffer: one erroneous line
  };
  for (const auto& [line, error] : cases) {
    SCOPED_TRACE(line);
    Entry6A7ARecord r;
    // The lookup gives 7 below scrip code 400,000 and 8 from it, so the passing lines, all for
    // 500102, must show 8 unless they bring their own number.
    EXPECT_EQ(ParseBatch6A7ALine(line, r, SampleScrip, [](int32_t code) { return int16_t(code < 400000 ? 7 : 8); }),
              error);
    if (error == 0) {
      // Only the line with "|12|" names a settlement. A blank field and a vanished empty one both
      // fall back on the lookup's 8.
      EXPECT_EQ(r.settlementNumber, line.find("|12|") != std::string::npos ? 12 : 8);
      EXPECT_EQ(r.contractValue, 125000);
    }
  }
  Entry6A7ARecord lower;
  // Lower-case client and contract codes are accepted and stored in capitals. No settlement lookup
  // is handed over here, and the line still passes.
  ASSERT_EQ(ParseBatch6A7ALine("2001|S|100|500102|5|2026-12-14|H|clnt9|cn9|1", lower, SampleScrip, {}), 0);
  EXPECT_EQ(FieldText(lower.clientCode), "CLNT9");
  EXPECT_EQ(FieldText(lower.contractNumber), "CN9");
  EXPECT_EQ(Batch6A7AErrorText(1), "Invalid number of parameters");
  EXPECT_EQ(Batch6A7AErrorText(23), "Maximum Qty allowed is 999999999");
}

// A fully filled record on which the save lines are built; the arguments are the fields that the
// financial year and comment checks vary.
SixASevenAAdminRecord Sample(int32_t ctid, const char* settlementDate, int16_t settlement, const char* comment) {
  SixASevenAAdminRecord r;
  // Assigns just the broker's part of the record, so `traderNumber` keeps its own default of 0.
  static_cast<SixASevenARecord&>(r) = EmptySixASevenRecord<SixASevenARecord>();
  r.scripCode = 500102;
  r.confirmationId = ctid;
  r.counterpartyCode = 2001;
  r.quantity = 100;
  // In hundredths: shown as 1234.56 in a cell, but written as 123456 in the files.
  r.contractValue = 123456;
  r.tradeId = 5001;
  SetField(r.contractDate, "2026-12-14");
  r.buySell = 'B';
  SetField(r.clientCode, "CLNT1");
  r.confirmFlag = 'Y';
  r.deliveryMethod = 'B';
  r.transactionCode = 'D';
  SetField(r.comment, comment);
  SetField(r.contractNumber, "CN1");
  SetField(r.settlementDate, settlementDate);
  SetField(r.settlementType, "RL");
  SetField(r.isin, "INE500102A01");
  r.settlementNumber = settlement;
  r.dematDepraQty = 100;
  return r;
}

// The cells and the save lines are checked on one record that is changed step by step, so the
// order of the statements matters: a field altered for one check is put back before a later check
// that needs it.
TEST(SixASevenFiles, SaveLinesCellsAndFinancialYears) {
  SixASevenAAdminRecord r = Sample(80001, "2024-03-28", 5, "");
  EXPECT_EQ(SixASevenCellText(r, 6, SampleScrip), "1234.56");
  EXPECT_EQ(SixASevenCellText(r, 3, SampleScrip), "ALPHA2");
  // The year is the one in which the financial year starts. 28 March 2024 with settlement 5 still
  // belongs to 2023, but with settlement 2 it already counts as 2024, because a low number at the
  // end of March is the new year's numbering.
  EXPECT_EQ(SixASevenCellText(r, 18, SampleScrip), "2023");
  r.settlementNumber = 2;
  EXPECT_EQ(SixASevenCellText(r, 18, SampleScrip), "2024");
  r.settlementNumber = 5;
  r.contractValue = 5;
  // Amounts below one unit keep their zeros, so 5 becomes "0.05" and not "0.5"; an amount of 0
  // gives an empty cell.
  EXPECT_EQ(SixASevenCellText(r, 6, SampleScrip), "0.05");
  r.contractValue = 0;
  EXPECT_EQ(SixASevenCellText(r, 6, SampleScrip), "");
  r.contractValue = 123456;

  // An empty comment is saved as one blank and stays one; a block deal below 1 is 0 from the entry window.
  SixASevenARecord entry = r;
  // The field is unsigned, so -3 is held as 65533 and has to be read back as signed. The entry
  // window's line (true) then writes 0 for it, the other one writes -3.
  entry.blockDeal = uint16_t(-3);
  EXPECT_EQ(SixASevenAFileLine(entry, true), "500102|2001| |5001|B|B|100|123456|2026-12-14|CLNT1|Y|80001|CN1| |0|\n");
  EXPECT_EQ(FieldText(entry.comment), " ");
  EXPECT_EQ(SixASevenAFileLine(entry, false), "500102|2001| |5001|B|B|100|123456|2026-12-14|CLNT1|Y|80001|CN1| |-3|\n");
  // Arguments run day, month, year, hour, minute. The year is cut to two digits and the minute
  // padded, so 2026 and 9:05 give "26" and "09:05".
  EXPECT_EQ(SixASevenAFileHeader(17, 12, 2026, 9, 5), "17-12-26|09:05|\n");

  // The administrator's line: a comment's last character a full stop, an empty one blank.
  EXPECT_EQ(SixASevenAAdminFileLine(Sample(80001, "2024-03-28", 5, "SHORTED"), 1001),
            "0000|2001|00080001|500102|INE500102A01|2001|1001|B|B|000000100|2026-12-14|            123456|"
            "                      CN1|      CLNT1|Y|             SHORTE.|2023|005|0005001|D| RL|2024-03-28|"
            "000000000|000000100|000000000|0|\n");
  // Settlement 5 gave 2023 for 28 March; dated 2 April, past the turn of the financial year, the
  // same number gives 2024.
  const std::string blank = SixASevenAAdminFileLine(Sample(80002, "2024-04-02", 5, ""), 1001);
  EXPECT_NE(blank.find("|Y|                    |2024|"), std::string::npos) << blank;
}

// The 6A7A numbers run against the expected order (3 for the known scrip, 1 and 2 for the unknown
// ones), so a comparator that went by number would fail. Swapped arguments must give the opposite
// sign and a record must equal itself, as sorting needs a strict order.
TEST(SixASevenOrders, UnknownScripsSortAfterKnownOnesByCode) {
  SixASevenARecord known = Sample(3, "", 0, ""), unknownA = known, unknownB = known;
  unknownA.scripCode = 599999;
  unknownA.confirmationId = 1;
  unknownB.scripCode = 599998;
  unknownB.confirmationId = 2;
  EXPECT_EQ(Compare6A7AByScrip(known, unknownA, SampleScrip), -1);
  EXPECT_EQ(Compare6A7AByScrip(unknownA, known, SampleScrip), 1);
  EXPECT_EQ(Compare6A7AByScrip(unknownB, unknownA, SampleScrip), -1);
  EXPECT_EQ(Compare6A7AByScrip(unknownA, unknownA, SampleScrip), 0);
}

TEST(SixASevenStore, GrowsInBlocksFindsByNumberAndKeepsItsContentsWhenItCannotGrow) {
  SixASevenAData store;
  ASSERT_TRUE(store.Reset());
  EXPECT_EQ(store.LastInitialised(), 2999);
  EXPECT_EQ(FieldText(store.At(0).comment), " ");
  SixASevenARecord r = EmptySixASevenRecord<SixASevenARecord>();
  // Numbers 1000 to 4000. The first 3000 fill the room and the last one forces a second block,
  // which moves the last initialised index from 2999 to 5999.
  for (int i = 0; i < 3001; ++i) {
    r.confirmationId = 1000 + i;
    ASSERT_TRUE(store.Append(r));
  }
  EXPECT_EQ(store.LastInitialised(), 5999);
  EXPECT_EQ(store.Find(1000 + 3000), std::optional<size_t>(3000));
  // 0 means "no number yet": such records are not indexed, so a search for 0 finds nothing.
  EXPECT_FALSE(store.Find(0));
  // The limit equals the present room, so the next growth, to 9000, must fail. The loop below
  // first fills indexes 3001 to 5999; its records all repeat number 4000, and the index keeps the
  // first one stored.
  store.roomLimit = 6000;
  while (store.Count() < 6000) ASSERT_TRUE(store.Append(r));
  // A refused append leaves the count alone, so the 6000 records already stored stay valid.
  EXPECT_FALSE(store.Append(r));
  EXPECT_EQ(store.Count(), 6000u);
}

}  // namespace
