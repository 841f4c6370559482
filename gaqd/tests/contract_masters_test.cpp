/*
 * Checks the path from contract master files on disk to the answers taken from them. The newest
 * file of each kind is picked by the date in its name, its lines are read into one table per
 * segment with contracts and spreads sorted together, and that table then serves searches by code
 * or id, price scaling and the walk over session ids. The fixture writes a small set of files into
 * a temporary installation, and loading needs all four kinds to be there. The small mappings from
 * host codes to letters and flags are tested apart from the files.
 */
#include <gtest/gtest.h>

#include "gaqd/messages/contract_masters.h"
#include "gaqd_test_support.h"

namespace {

// A CSV line with `columns` columns, "0" where nothing is set.
std::string Line(int columns, const std::vector<std::pair<int, std::string>>& set) {
  // Column numbers count from zero and must be below `columns`, as nothing checks them.
  std::vector<std::string> f(size_t(columns), "0");
  for (const auto& [c, v] : set) f[size_t(c)] = v;
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
  return line + "\n";
}

TEST(GaqdContractMasters, PicksTheNewestFileOfItsKind) {
  struct Case {
    std::vector<std::string> names;
    std::string prefix;
    size_t length;
    std::string expected;
  };
  // The six digits are day, month and year, so the names cannot be compared as plain text: 311299
  // beats 010114 because 99 is above 14. Prefix and ending match in either case, the length must
  // be exact, and a name without digits for its date is passed over, which can leave an empty
  // result.
  const Case cases[] = {
      {{"EQD_CO091014.csv", "EQD_CO101014.csv"}, "EQD_CO", 16, "EQD_CO101014.csv"},
      {{"EQD_CO101014.csv", "EQD_CO1010145.csv"}, "EQD_CO", 16, "EQD_CO101014.csv"},  // 17 characters
      {{"EQD_CO311299.csv", "EQD_CO010114.csv"}, "EQD_CO", 16, "EQD_CO311299.csv"},   // by the two-digit year
      {{"eqd_co101014.CSV"}, "EQD_CO", 16, "eqd_co101014.CSV"},
      {{"EQD_SPD_CO101014.csv", "EQD_CO091014.csv"}, "EQD_CO", 16, "EQD_CO091014.csv"},
      {{"EQD_SPD_CO101014.csv", "EQD_SPD_CO111014.csv"}, "EQD_SPD_CO", 20, "EQD_SPD_CO111014.csv"},
      {{"EQD_COxx1014.csv"}, "EQD_CO", 16, ""},
      {{"EQD_CO101014.csv", "EQD_CO101014.Csv"}, "EQD_CO", 16, "EQD_CO101014.csv"},  // equal date: the earlier
  };
  for (const Case& c : cases) EXPECT_EQ(NewestMasterName(c.names, c.prefix, c.length), c.expected) << c.names[0];
}

class GaqdContractMastersLoad : public ::testing::Test {
 protected:
  void WriteMasters() {
    // The first line is a heading. The contracts are out of order on purpose for the sorting
    // check, and the last id is 4294967296 + 1, which leaves 1 in 32 bits.
    install.Write("Master files/EQD_CO101014.csv",
                  Line(30, {{0, "COL"}}) +
                      Line(30, {{0, "900003"}, {9, "4"}, {12, "7"}, {28, "11"}}) +
                      Line(30, {{0, "900001"}, {9, "2"}, {12, "0"}, {28, "12"}}) +
                      Line(30, {{0, "4294967297"}, {9, "2"}, {12, "9"}}));
    // An older file with other contents, which must not be the one that is read.
    install.Write("Master files/EQD_CO091014.csv", Line(30, {{0, "COL"}}) + Line(30, {{0, "1"}}));
    install.Write("Master files/EQD_SPD_CO101014.csv",
                  Line(36, {{0, "COL"}}) + Line(36, {{6, "77000000001"}, {7, "5"}, {13, "3"}, {29, "900002"}, {32, "21"}}) +
                      "short line\n" + Line(36, {{6, "77000000002"}, {29, "1"}}));
    install.Write("Master files/VFX_CO101014.csv", Line(30, {{0, "COL"}}) + Line(30, {{0, "500"}, {9, "4"}}));
    // Holds only the heading: the file has to exist, but it may be without spreads.
    install.Write("Master files/VFX_SPD_CO101014.csv", Line(30, {{0, "COL"}}));
  }
  gaqdtest::TempInstallation install;
};

TEST_F(GaqdContractMastersLoad, ReadsContractsAndSpreadsIntoSortedTables) {
  WriteMasters();
  ContractMasters m;
  ContractLoadFailure failure;
  ASSERT_TRUE(LoadContractMasters(install.Root() / "Master files", m, failure)) << failure.text;
  const SegmentContracts& d = m.derivative;
  EXPECT_EQ(d.contractFile, "EQD_CO101014.csv");
  EXPECT_EQ(d.spreadFile, "EQD_SPD_CO101014.csv");
  // Three contracts and one spread: the short line ends the spread data.
  ASSERT_EQ(d.byCode.size(), 4u);
  // The spread 900002 takes its place between the contracts 900001 and 900003, so one table
  // answers for both kinds.
  EXPECT_EQ(d.byCode[0].scripCode, 1);  // 4294967297 read as 32 bits
  EXPECT_EQ(d.byCode[1].scripCode, 900001);
  EXPECT_EQ(d.byCode[2].scripCode, 900002);
  EXPECT_EQ(d.byCode[2].kind, 'C');
  EXPECT_EQ(d.byCode[2].recordWord, 21);
  EXPECT_EQ(d.byCode[2].contractWord, 3);
  EXPECT_EQ(d.byCode[2].precisionCode, 4);  // the table's first record's
  EXPECT_EQ(d.byCode[3].kind, 'S');
  EXPECT_EQ(d.byCode[3].recordWord, 1);
  EXPECT_EQ(d.byCode[3].contractWord, 11);
  // Session ids keep the order of the files, contracts before spreads, and the 0 of contract
  // 900001 is left out.
  EXPECT_EQ(d.sessionIds, (std::vector<int32_t>{7, 9, 5}));

  EXPECT_EQ(FindContractByCode(d, 900002), 2);
  EXPECT_EQ(FindContractByCode(d, 42), -1);
  EXPECT_GE(FindContractById(d, 900003, 0), 0);
  EXPECT_EQ(ScripCodeOfInstrument(d, 900003, 0), 900003);
  EXPECT_EQ(ScripCodeOfInstrument(d, 123456, 0), 123456);  // absent: the low word
  const int64_t spreadId = 77000000001;
  // The id is passed as a low and a high word: 77000000001 is 17 x 4294967296 + 3985555969. The
  // low word alone would not name this spread.
  EXPECT_EQ(ScripCodeOfInstrument(d, uint32_t(spreadId), int32_t(spreadId >> 32)), 900002);
  EXPECT_EQ(ScaleHostPrice(d, 900003, 0, 123450000), 12345);      // precision 4
  // This contract has precision code 2, so the price is divided by a million and the fraction
  // dropped: 123.45 becomes 123.
  EXPECT_EQ(ScaleHostPrice(d, 900001, 0, 123450000), 123);        // otherwise a millionth
  EXPECT_EQ(ScaleHostPrice(d, 5, 0, 9000000), 9);                 // unknown contract
  EXPECT_EQ(m.currency.byCode.size(), 1u);

  // The caller keeps the position between calls. Three calls hand out 7, 9 and 5, and the fourth
  // returns false; at the end the position is 0 again, ready for a new walk.
  int position = 0;
  int32_t current = 0;
  EXPECT_TRUE(NextSessionId(d.sessionIds, 0, position, current));
  EXPECT_EQ(current, 7);
  EXPECT_TRUE(NextSessionId(d.sessionIds, 0, position, current));
  EXPECT_TRUE(NextSessionId(d.sessionIds, 0, position, current));
  EXPECT_EQ(current, 5);
  EXPECT_FALSE(NextSessionId(d.sessionIds, 0, position, current));
  EXPECT_FALSE(NextSessionId(d.sessionIds, -1, position, current));
  EXPECT_EQ(position, 0);
}

TEST_F(GaqdContractMastersLoad, AMissingFileStopsWithItsMessage) {
  struct Case {
    const char* remove;
    const char* text;
  };
  const Case cases[] = {
      {"EQD_CO", "Derivative Contract File not found"},
      {"EQD_SPD_CO", "Derivative Spread Contract File not found"},
      {"VFX_CO", "Cuurency Contract File not found"},
      {"VFX_SPD_CO", "Currency Spread Contract File not found"},
  };
  for (const Case& c : cases) {
    // Each round deletes one kind of file, so the folder is emptied and written anew before the
    // next.
    std::filesystem::remove_all(install.Root() / "Master files");
    WriteMasters();
    for (const auto& e : std::filesystem::directory_iterator(install.Root() / "Master files")) {
      // Removes every file that starts with the prefix. For EQD_CO that is both dates, since the
      // older file left behind would be loaded in place of the newer. The spread files start with
      // EQD_SPD and stay.
      if (e.path().filename().string().rfind(c.remove, 0) == 0) std::filesystem::remove(e.path());
    }
    ContractMasters m;
    ContractLoadFailure failure;
    EXPECT_FALSE(LoadContractMasters(install.Root() / "Master files", m, failure));
    EXPECT_EQ(failure.caption, "! File Error !");
    EXPECT_EQ(failure.text, c.text);
  }
}

TEST(GaqdContractMasters, ValueMappings) {
  EXPECT_EQ(SideLetter(1), 'B');
  EXPECT_EQ(SideLetter(2), 'S');
  EXPECT_EQ(SideLetter(0), 'E');
  // Two codes share G and two share P, so a letter cannot be turned back into its code. A code
  // outside the list gives E.
  const std::pair<int, char> types[] = {{1, 'G'}, {5, 'G'}, {2, 'L'}, {3, 'P'}, {4, 'P'}, {6, 'K'}, {7, 'E'}};
  for (auto [code, letter] : types) EXPECT_EQ(OrderTypeLetter(code), letter) << code;
  std::vector<uint8_t> order(260, 0);
  order[209] = 1;
  order[251] = 4;
  order[184] = 2;
  // The bytes at 209 and 251 add 1 and 2 between them, and the one at 184 adds 8. With a length of
  // 200 only byte 184 is inside the message, so 8 is left although the buffer itself is longer.
  EXPECT_EQ(OrderFlags(order.data(), order.size()), 1 + 2 + 8);
  EXPECT_EQ(OrderFlags(order.data(), 200), 8);  // beyond the message counts as 0
}

}  // namespace
