// Spreadsheet-safe text fields and their way back.
#include <gtest/gtest.h>

#include "common/csv_field.h"

namespace {

TEST(CsvField, FormulasAreDisarmedAndSeparatorsQuoted) {
  // "-12.50" and "+3" pass unchanged as plain numbers, while "-2+3" and "-1-1" begin alike but
  // gain an apostrophe. The apostrophe goes in before the quoting: "=A,1" becomes "'=A,1", then is
  // quoted for its comma.
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"CL0001", "CL0001"},
      {"", ""},
      {"=HYPERLINK(1)", "'=HYPERLINK(1)"},
      {"+91-22-5555", "'+91-22-5555"},
      {"-2+3", "'-2+3"},
      {"@SUM", "'@SUM"},
      {"\tX", "'\tX"},
      {"\rX", "\"'\rX\""},
      {"A,B", "\"A,B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=A,1", "\"'=A,1\""},
      {"mid=dle", "mid=dle"},
      {"'quoted", "'quoted"},
      {"-12.50", "-12.50"},
      {"+3", "+3"},
      {"-", "'-"},
      {"-1-1", "'-1-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    // "'quoted" keeps its apostrophe on the way back, since no formula sign follows it.
    EXPECT_EQ(CsvFieldText(CsvField(c.text)), c.text) << c.text;
  }
}

TEST(CsvFieldText, FieldsNotWrittenByCsvFieldStayAsTheyAre) {
  EXPECT_EQ(CsvFieldText("'plain"), "'plain");
  EXPECT_EQ(CsvFieldText("\""), "\"");
  EXPECT_EQ(CsvFieldText("12"), "12");
}

}  // namespace
