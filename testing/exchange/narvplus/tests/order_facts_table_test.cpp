// The host's table of what it keeps of each order: ids given in sequence
// from the segment's first, each found by its id and nothing else.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>

#include "testing/exchange/narvplus/order_facts_table.h"

namespace order_facts_table {
namespace {

using testexchange::OrderFactsTable;

constexpr int64_t kFirst = 1100000000000;

TEST(OrderFactsTable, GivesIdsInSequenceAndFindsEachByIt) {
  OrderFactsTable<std::string> table(kFirst);
  EXPECT_EQ(table.Add("first"), kFirst);
  EXPECT_EQ(table.Add("second"), kFirst + 1);
  EXPECT_EQ(table.Add("third"), kFirst + 2);
  ASSERT_NE(table.Find(kFirst + 1), nullptr);
  EXPECT_EQ(*table.Find(kFirst + 1), "second");
  EXPECT_EQ(table.At(kFirst + 2), "third");
  table.At(kFirst) = "changed";
  EXPECT_EQ(*std::as_const(table).Find(kFirst), "changed");
}

TEST(OrderFactsTable, IdsNotGivenFindNothing) {
  OrderFactsTable<std::string> table(kFirst);
  table.Add("only");
  for (int64_t id : {kFirst - 1, kFirst + 1, int64_t{0}, int64_t{-1}, INT64_MIN, INT64_MAX}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(table.Find(id), nullptr);
    EXPECT_THROW(table.At(id), std::out_of_range);
  }
}

// The host holds an order's facts while it adds others (a trade that
// triggers held orders): what it holds stays where it is.
TEST(OrderFactsTable, FactsStayPutWhileOrdersAreAdded) {
  OrderFactsTable<std::string> table(kFirst);
  table.Add("held");
  const std::string* held = table.Find(kFirst);
  for (int i = 0; i < 100000; ++i) table.Add(std::to_string(i));
  EXPECT_EQ(table.Find(kFirst), held);
  EXPECT_EQ(*held, "held");
  EXPECT_EQ(table.At(kFirst + 100000), "99999");
}

}  // namespace
}  // namespace order_facts_table
