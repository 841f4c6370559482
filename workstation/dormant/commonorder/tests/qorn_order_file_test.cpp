/*
 * Checks the order file's functions without a window: the file name, the line or refusal for a
 * table of field sets, the client id check and the appending of lines. Buy supplies a set of
 * fields that passes, With changes a copy of it, and the cases differ from the passing set in just
 * the fields they are about. The append test goes through real files in a temporary folder.
 */
#include "workstation/dormant/commonorder/qorn_order_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// With the default arguments these fields pass validation, so a refusal in a test comes from what
// that test changed.
QornOrderFields Buy(const char* price = "100.50", const char* qty = "50") {
  QornOrderFields f;
  f.priceText = price;
  f.quantityText = qty;
  f.contractsText = "1";
  f.sideText = "BUY";
  f.seriesId = 1234;
  return f;
}

// Short ids are padded on the left and long ones lose their tail: 7 gives 007, and 1234 gives 123.
TEST(QornOrderFile, ExtensionIsTheTradersThreeDigits) {
  const struct {
    int32_t trader;
    const char* name;
  } cases[] = {{7, "QornOr150126101.007"}, {45, "QornOr150126101.045"}, {1234, "QornOr150126101.123"}};
  for (const auto& c : cases)
    EXPECT_EQ(QornOrderFileName("Export", 15, 1, 26, 101, c.trader), std::filesystem::path("Export/Order") / c.name);
}

// An accepted case has its expected line and an empty text; a refused one has an empty line and
// the message to be shown.
struct LineCase {
  const char* name;
  QornOrderFields fields;
  const char* line;  // "" refused
  const char* text;
};

// The fields are taken by value, so the change stays in the returned copy. The plain function
// pointer accepts lambdas without captures.
QornOrderFields With(QornOrderFields f, void (*change)(QornOrderFields&)) {
  change(f);
  return f;
}

// Several refusals sit at a limit, such as 51 contracts, 100 days or a quantity of 100000000. The
// case with 51 contracts also has a bad quantity, which fixes the order of the checks: the
// contracts are reported first.
const LineCase kLines[] = {
    {"the example", Buy(), " B|1234|50|10050|GFD|0|O|OWN", ""},
    {"own account whatever is typed", With(Buy(), [](QornOrderFields& f) { f.clientId = "C1"; }),
     " B|1234|50|10050|GFD|0|O|OWN", ""},
    {"client type N keeps its id", With(Buy(), [](QornOrderFields& f) { f.clientTypeRow = 1; f.clientId = "C1"; }),
     " B|1234|50|10050|GFD|0|N|C1", ""},
    {"GTC writes days 0", With(Buy(), [](QornOrderFields& f) { f.retentionRow = 1; f.daysText = "12"; }),
     " B|1234|50|10050|GTC|0|O|OWN", ""},
    {"GTD writes its days", With(Buy(), [](QornOrderFields& f) { f.retentionRow = 2; f.daysText = "12"; }),
     " B|1234|50|10050|GTD|12|O|OWN", ""},
    {"a sell", With(Buy(), [](QornOrderFields& f) { f.sideText = "SELL"; }), " S|1234|50|10050|GFD|0|O|OWN", ""},
    {"99999.99 passes", Buy("99999.99"), " B|1234|50|9999999|GFD|0|O|OWN", ""},
    {"price 0", Buy("0"), "", "Invalid Order Price"},
    {"price 100000", Buy("100000"), "", "Invalid Order Price"},
    {"price letters", Buy("12a"), "", "Illegal Characters in Price"},
    {"no side", With(Buy(), [](QornOrderFields& f) { f.sideText = ""; }), "", "Order Type Not Selected"},
    {"no series", With(Buy(), [](QornOrderFields& f) { f.seriesId = -1; }), "", "Invalid SeriesId"},
    {"51 contracts before the quantity",
     With(Buy("1", "x"), [](QornOrderFields& f) { f.contractsText = "51"; }), "", "Invalid No. of Contract"},
    {"quantity letters", Buy("1", "5x"), "", "Invalid Quantity"},
    {"quantity 0", Buy("1", "0"), "", "Total Qty Invalid or Too Large"},
    {"quantity too large", Buy("1", "100000000"), "", "Total Qty Invalid or Too Large"},
    {"GTD without days", With(Buy(), [](QornOrderFields& f) { f.retentionRow = 2; f.daysText = "  "; }), "",
     "Invalid No.Of Days"},
    {"GTD 100 days", With(Buy(), [](QornOrderFields& f) { f.retentionRow = 2; f.daysText = "100"; }), "",
     "Invalid No.Of Days"},
};

class QornOrderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(QornOrderLines, LineOrRefusal) {
  const LineCase& c = GetParam();
  QornOrder order;
  const QornCheck check = ValidateQornOrder(c.fields, order);
  EXPECT_EQ(check.text, c.text);
  // After a refusal the order holds just its defaults, so the line is compared for accepted cases
  // alone.
  if (*c.line) {
    EXPECT_EQ(QornOrderLine(order), c.line);
  }
}

// Test names may hold only letters, digits and underscores, so "price 0" becomes "price_0". The
// names must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Cases, QornOrderLines, ::testing::ValuesIn(kLines), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(QornOrderFile, ClientIdsThatWouldBreakTheLineAreRefused) {
  // An empty result means the id can be written. A '|' would add a field to the line and a line
  // feed would split it in two.
  EXPECT_EQ(QornClientIdFault("C1"), "");
  EXPECT_NE(QornClientIdFault("C|1"), "");
  EXPECT_NE(QornClientIdFault("C\n1"), "");
  QornOrder order;
  EXPECT_TRUE(ValidateQornOrder(With(Buy(), [](QornOrderFields& f) { f.clientTypeRow = 2; }), order).needsClientId);
  EXPECT_FALSE(ValidateQornOrder(Buy(), order).needsClientId);
}

TEST(QornOrderFile, TwoOrdersOfADayAreTwoLinesInSubmitOrder) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("qorn_day_file_" + std::to_string(getpid()));
  // The file is opened for appending, so lines from an earlier run would stay in front of the
  // expected ones.
  std::filesystem::remove_all(folder);
  // The "Order" folder must exist beforehand, because appending does not create it. The last check
  // below relies on the same rule.
  std::filesystem::create_directories(folder / "Order");
  const auto file = QornOrderFileName(folder, 15, 1, 26, 101, 7);
  QornOrder first, second;
  ASSERT_TRUE(ValidateQornOrder(Buy(), first).text.empty());
  ASSERT_TRUE(ValidateQornOrder(With(Buy(), [](QornOrderFields& f) { f.sideText = "SELL"; }), second).text.empty());
  ASSERT_TRUE(AppendQornOrderLine(file, first));
  ASSERT_TRUE(AppendQornOrderLine(file, second));
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), " B|1234|50|10050|GFD|0|O|OWN\n S|1234|50|10050|GFD|0|O|OWN\n");
  EXPECT_FALSE(AppendQornOrderLine(folder / "missing" / "x", first));
}

}  // namespace
