/*
 * Loads batch order text in its CSV and pipe forms into the order table, saves it back, and checks
 * the counts, messages and exact text on the way. Orders start as loaded, ListLoaded turns them
 * into listed ones, and the save and warning-list tests work on those. The table is shared state,
 * so a test that loads more than once either frees and allocates it again or relies on the earlier
 * orders still being there.
 */
#include <filesystem>
#include <fstream>

#include "workstation/orderkinds/batch/batch_file_load.h"
#include "workstation/orderkinds/batch/batch_file_save.h"
#include "workstation/orderkinds/batch/batch_record_checks.h"
#include "workstation/orderkinds/batch/tests/batch_fixture.h"

namespace {

class BatchFiles : public BatchFixture {
 protected:
  // Ends each copy with a line feed, so n copies make n complete lines and no trailing partial
  // one.
  static std::string Lines(int n, const char* line) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(line) + "\n";
    return text;
  }
  // Scans the whole table rather than a loaded range, so a stray record at any position would show
  // in the count.
  static int CountStatus(uint16_t status) {
    int n = 0;
    for (const BatchOrderRecord& r : *BatchTable()) n += r.Status == status;
    return n;
  }
  // Lists every loaded record (status 1), as the window does after a load.
  static int ListLoaded() {
    int n = 0;
    // Orders listed earlier are counted again, so the result is the length of the whole list and
    // not just of the last load.
    for (BatchOrderRecord& r : *BatchTable())
      if (r.Status == kBatchRecordLoaded || r.Status == kBatchRecordListed) {
        r.Status = kBatchRecordListed;
        ++n;
      }
    return n;
  }
};

// Carries no line end, so callers add their own. The rate is in stored form, 1250 for 12.50.
const char* kGood = "B,100,100,500112,1250,C1,EOTODY,CLIENT,L";

// The text after the last point decides, and only all-lower or all-upper csv selects CSV; mixed
// case falls back to Pipe like everything else tried here.
TEST_F(BatchFiles, FormatFollowsTheExactExtension) {
  EXPECT_EQ(BatchFileFormatOf("User/a.csv"), BatchFileFormat::Csv);
  EXPECT_EQ(BatchFileFormatOf("a.b.CSV"), BatchFileFormat::Csv);
  EXPECT_EQ(BatchFileFormatOf("a.Csv"), BatchFileFormat::Pipe);
  EXPECT_EQ(BatchFileFormatOf("a.DOT"), BatchFileFormat::Pipe);
  EXPECT_EQ(BatchFileFormatOf("nopoint"), BatchFileFormat::Pipe);
}

// Case is ignored, an empty column is skipped and a longer last name such as "Order Types" still
// passes. A blank before a name, a column too many or a column too few is refused.
TEST_F(BatchFiles, CsvHeaderIsCheckedByName) {
  EXPECT_TRUE(CheckCsvBatchHeader(std::string(kBatchCsvHeader) + "\r\n"));
  EXPECT_TRUE(CheckCsvBatchHeader("buy/sell,qty,rev.qty,scrip code,rate,short/client id,retention status,client type,order type"));
  EXPECT_TRUE(CheckCsvBatchHeader("Buy/Sell,,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Types"));
  EXPECT_FALSE(CheckCsvBatchHeader("Buy/Sell, Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type"));
  EXPECT_FALSE(CheckCsvBatchHeader(std::string(kBatchCsvHeader) + ",Extra"));
  EXPECT_FALSE(CheckCsvBatchHeader("Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type"));
  EXPECT_FALSE(CheckCsvBatchHeader(kGood));
}

TEST_F(BatchFiles, LoadCountsErrorsAndWarningsByDataLine) {
  // The line numbers in the messages leave out the header but count the empty line, which is why
  // the third bad line is reported as 4. Of five records two are errors; the one with a warning is
  // stored all the same, leaving three.
  const std::string csv = std::string(kBatchCsvHeader) + "\n" + kGood + "\n" +
                          "BB,100,100,500112,1250,C1,EOTODY,CLIENT,L\n" +  // 1
                          "B,100,100,500112,1250,C1\n" +                   // 70
                          "\n" +                                            // 1
                          "S,100,100,500112,1250,C1,EOTODY,CLIENT,G\r\n";
  const BatchLoadOutcome out = LoadBatchText(csv, BatchFileFormat::Csv);
  EXPECT_FALSE(out.headerInvalid);
  EXPECT_EQ(out.records, 5);
  EXPECT_EQ(out.errors, 2);
  EXPECT_EQ(out.warnings, 1);
  EXPECT_EQ(out.entries, (std::vector<std::string>{
                             "2 : Invalid Bought/Sold flag",
                             "3 : Retention, Client & order type not present, default used(Warning)",
                             "4 : Invalid Bought/Sold flag",
                         }));
  EXPECT_EQ(CountStatus(kBatchRecordLoaded), 3);
  // The stored records are packed from position 0, each knowing its place.
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t index = BatchRecordAt(i)->RecordIndex;
    EXPECT_EQ(index, i);
  }
  EXPECT_EQ(BatchRecordAt(2)->OrderType, 'G');
}

// headerInvalid stops a CSV load before any record is counted. In the pipe case the leading empty
// line counts as a record and as an error, giving 2 records, 1 error and 1 stored.
TEST_F(BatchFiles, LoadEdgeFiles) {
  struct Case {
    const char* name;
    std::string content;
    BatchFileFormat format;
    bool headerInvalid;
    int records, errors, stored;
  };
  const std::string header(kBatchCsvHeader);
  const std::vector<Case> cases = {
      {"header only", header + "\n", BatchFileFormat::Csv, false, 0, 0, 0},
      {"data first", std::string(kGood) + "\n", BatchFileFormat::Csv, true, 0, 0, 0},
      {"lower-case header", "buy/sell,qty,rev.qty,scrip code,rate,short/client id,retention status,client type,order type\n" +
                                std::string(kGood) + "\n",
       BatchFileFormat::Csv, false, 1, 0, 1},
      {"blank pipe line", "\nB|100|100|500112|1250|C1|EOTODY|CLIENT|L|\n", BatchFileFormat::Pipe, false, 2, 1, 1},
      {"no final line end", header + "\n" + kGood, BatchFileFormat::Csv, false, 1, 0, 1},
      // One refused record: its tail is never read as a second order.
      {"overlong line", header + "\n" + kGood + std::string(200, ' ') + "," + kGood + "\n", BatchFileFormat::Csv, false,
       1, 1, 0},
      {"999 lines", header + "\n" + Lines(999, kGood), BatchFileFormat::Csv, false, 999, 0, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, since CountStatus would otherwise add the orders of the cases
    // before.
    FreeBatchOrderTable();
    ASSERT_EQ(AllocateBatchOrderTable(), 1);
    const BatchLoadOutcome out = LoadBatchText(c.content, c.format);
    EXPECT_EQ(out.headerInvalid, c.headerInvalid);
    EXPECT_FALSE(out.tableFull);
    EXPECT_EQ(out.records, c.records);
    EXPECT_EQ(out.errors, c.errors);
    EXPECT_EQ(CountStatus(kBatchRecordLoaded), c.stored);
  }
}

TEST_F(BatchFiles, AThousandLinesLoadNothingAndKeepWhatWasListed) {
  ASSERT_EQ(LoadBatchText(Lines(5, "S|10|10|500112|900|C2|EOTODY|CLIENT|L|"), BatchFileFormat::Pipe).records, 5);
  ASSERT_EQ(ListLoaded(), 5);
  // 999 lines fit an empty table in the test above; here 1000 arrive with five orders already
  // listed. A load that does not fit must leave no loaded record behind.
  const BatchLoadOutcome out = LoadBatchText(Lines(1000, "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|"), BatchFileFormat::Pipe);
  EXPECT_TRUE(out.tableFull);
  EXPECT_EQ(CountStatus(kBatchRecordLoaded), 0);
  EXPECT_EQ(CountStatus(kBatchRecordListed), 5);
  // The listed orders sell and the refused file buys, so an S at position 4 shows that the old
  // order was not overwritten.
  EXPECT_EQ(BatchRecordAt(4)->Side, 'S');
}

TEST_F(BatchFiles, SaveGoldens) {
  ASSERT_EQ(LoadBatchText(std::string(kBatchCsvHeader) + "\n" + kGood + "\n" +
                              "S,10,5,800001,12345,C2,IOC,INST,L\n" +
                              "B,100,100,500112,1250,C1,EOTODY,CLIENT,G\n",
                          BatchFileFormat::Csv)
                .records,
            3);
  ASSERT_EQ(ListLoaded(), 3);
  // The third order was loaded with rate 1250 but has type G, and a market order keeps rate 0, so
  // it is saved with 0. The pipe form has no header and closes each line with a separator; an
  // empty CSV save still has its header.
  EXPECT_EQ(BatchSaveText(3, BatchFileFormat::Csv),
            "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type\n"
            "B,100,100,500112,1250,C1,EOTODY,CLIENT,L\n"
            "S,10,5,800001,12345,C2,IOC,INST,L\n"
            "B,100,100,500112,0,C1,EOTODY,CLIENT,G\n");
  EXPECT_EQ(BatchSaveText(3, BatchFileFormat::Pipe),
            "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|\n"
            "S|10|5|800001|12345|C2|IOC|INST|L|\n"
            "B|100|100|500112|0|C1|EOTODY|CLIENT|G|\n");
  EXPECT_EQ(BatchSaveText(0, BatchFileFormat::Csv), std::string(kBatchCsvHeader) + "\n");
}

TEST_F(BatchFiles, RetentionNoneSavesAsABlankAndLoadsBackWithWarning22) {
  ASSERT_EQ(LoadBatchText(Lines(1, "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|"), BatchFileFormat::Pipe).records, 1);
  ListLoaded();
  BatchRecordAt(0)->Retention = kBatchRetentionNone;
  for (BatchFileFormat format : {BatchFileFormat::Csv, BatchFileFormat::Pipe}) {
    // Taken before the table is freed, because the save reads its orders from there.
    const std::string text = BatchSaveText(1, format);
    FreeBatchOrderTable();
    ASSERT_EQ(AllocateBatchOrderTable(), 1);
    const BatchLoadOutcome out = LoadBatchText(text, format);
    // Exactly one warning is expected in both formats. In pipe text an empty field would vanish
    // and shift the following ones, so the missing retention has to be written as something that
    // holds its place.
    EXPECT_EQ(out.entries, std::vector<std::string>{"1 : Invalid Retention - default used(Warning)"}) << text;
    const uint16_t retention = BatchRecordAt(0)->Retention;
    EXPECT_EQ(retention, 2);
    // Puts the order back into the state the next format's pass starts from, as the reload
    // replaced the missing retention with the default 2.
    ListLoaded();
    BatchRecordAt(0)->Retention = kBatchRetentionNone;
  }
}

TEST_F(BatchFiles, ARecordWhoseFieldHoldsTheSeparatorIsLeftOutAndReported) {
  ASSERT_EQ(LoadBatchText(Lines(2, "B|100|100|500112|1250|C1|EOTODY|CLIENT|L|"), BatchFileFormat::Pipe).records, 2);
  ListLoaded();
  // Written as it stands, this client would split into two CSV fields and shift the rest of the
  // line.
  SetBatchField(BatchRecordAt(0)->ClientId, "C,1");
  std::vector<int> refused;
  EXPECT_EQ(BatchSaveText(2, BatchFileFormat::Csv, &refused),
            std::string(kBatchCsvHeader) + "\nB,100,100,500112,1250,C1,EOTODY,CLIENT,L\n");
  // Refused orders are reported by position counted from 1, so record 0 appears as 1.
  EXPECT_EQ(refused, std::vector<int>{1});
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "w52_batch_save.csv";
  ASSERT_TRUE(SaveBatchFileNamed(path.string(), 2));
  EXPECT_NE(Reply().find("1 Order(s) stored in file:  "), std::string::npos) << Reply();
  EXPECT_NE(Reply().find("left out"), std::string::npos);
  std::filesystem::remove(path);
}

TEST_F(BatchFiles, AnEmptyPipeSaveWritesNothing) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "w52_batch_empty.DOT";
  // Removes a leftover of an earlier run, which would make the exists check below fail.
  std::filesystem::remove(path);
  EXPECT_FALSE(SaveBatchFileNamed(path.string(), 0));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(boxes, std::vector<std::string>{"ERROR: No Orders Present to Save!!"});
}

TEST_F(BatchFiles, WarningListCountsEveryListedOrderAgainstTheLimits) {
  ASSERT_EQ(LoadBatchText(std::string(kBatchCsvHeader) + "\n" + kGood + "\nB,1,1,500112,100,C1,EOTODY,CLIENT,L\n" +
                              "B,1,1,800001,12345,C1,EOTODY,CLIENT,L\n",
                          BatchFileFormat::Csv)
                .records,
            3);
  ListLoaded();
  OrderEntryWarnings& w = Session().orderEntryWarnings;
  w.singleOrderQuantityOn = w.singleOrderValueOn = true;
  w.singleOrderQuantity = 100;
  w.singleOrderValue = 1234;
  // Reaching a limit counts, as order 1 shows with 100 against 100. Its value is 100 x 12.50 =
  // 1250, over 1234. Order 3 is one currency lot, taken as 1 x 1000 units and 1.2345 x 1000 =
  // 1234.50. Order 2, one share at 1.00, stays under both and gets no entry.
  EXPECT_EQ(OrderWarningEntries(3), (std::vector<std::string>{
                                        "1 : Warning:Order Qty exceeds Single Order Qty Limit",
                                        "1 : Warning:Order Value exceeds Single Order Value Limit",
                                        "3 : Warning:Order Qty exceeds Single Order Qty Limit",
                                        "3 : Warning:Order Value exceeds Single Order Value Limit",
                                    }));
}

}  // namespace
