#include <gtest/gtest.h>

#include "gaqd/messages/message_catalog.h"
#include "gaqd/messages/message_table.h"
#include "gaqd_test_support.h"

namespace {

TEST(GaqdMessageTable, CatalogFollowsTheBuiltInTablePositionByPosition) {
  const MessageCatalog& catalog = BuiltInMessageCatalog();
  ASSERT_EQ(catalog.messages.size(), size_t(kMessageTableSize));
  for (int i = 0; i < kMessageTableSize; ++i) {
    EXPECT_EQ(catalog.messages[size_t(i)].code, BuiltInMessageTable[size_t(i)].code) << "position " << i + 1;
    EXPECT_EQ(catalog.messages[size_t(i)].length, BuiltInMessageTable[size_t(i)].length) << "position " << i + 1;
  }
  // A few positions as the table lists them.
  EXPECT_EQ(BuiltInMessageTable[11].code, 1131);
  EXPECT_EQ(BuiltInMessageTable[66].code, 2111);
  EXPECT_EQ(BuiltInMessageTable[66].length, 16);
  EXPECT_EQ(BuiltInMessageTable[125].code, -1111);
  EXPECT_EQ(BuiltInMessageTable[189].code, 30011);
}

TEST(GaqdMessageTable, ValidatesCodesAndLengths) {
  DefinitionSet set;
  gaqdtest::LoadBuiltIn(set);
  ASSERT_EQ(set.table.count, kMessageTableSize);
  struct Case {
    int32_t code;
    int32_t length;
    int expected;
  };
  const Case cases[] = {
      {1131, 20, kMessageValid},      {1131, 21, kMessageWrongLength}, {2111, 16, kMessageValid},
      {2111, 12, kMessageWrongLength}, {1025, 128, kMessageValid},     {2025, 108, kMessageValid},
      {2025, 100, kMessageWrongLength}, {55555, 4, kMessageUnknownCode}, {13, 4, kMessageValid},
      // Lengths of these vary with their contents: any length passes.
      {1101, 1, kMessageValid},       {1101, 1016, kMessageValid},     {1137, 7, kMessageValid},
      {1180, 900, kMessageValid},     {2201, 3, kMessageValid},        {20015, 10, kMessageValid},
      {20016, 500, kMessageValid},
      // The demat break-up's queries and change reach the older host.
      {1301, 8, kMessageValid},       {1302, 8, kMessageValid},        {1307, 496, kMessageValid},
      {1307, 495, kMessageWrongLength},
      // Lengths compare as 16-bit values, as the table keeps them.
      {-1111, 2000, kMessageValid},
      // The registration requests travel whole: 8 bytes of head and the 410-byte body.
      {1161, 418, kMessageValid},     {1162, 418, kMessageValid},      {1161, 395, kMessageWrongLength},
      {1163, 12, kMessageValid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateMessageType(set.table, c.code, c.length), c.expected) << c.code << " / " << c.length;
  }
}

TEST(GaqdMessageTable, LooksUpHostIdsByCodeAndSubType) {
  DefinitionSet set;
  gaqdtest::LoadBuiltIn(set);
  EXPECT_EQ(LookupHostMessageId(set.table, 1025, 'A'), 10100);
  EXPECT_EQ(LookupHostMessageId(set.table, 1025, 'U'), 10106);
  EXPECT_EQ(LookupHostMessageId(set.table, 1025, 'D'), 10109);
  EXPECT_EQ(LookupHostMessageId(set.table, 1025, 'Z'), -1);
  EXPECT_EQ(LookupHostMessageId(set.table, 1132, 'Z'), 10002);
  EXPECT_EQ(LookupHostMessageId(set.table, 10001, 'Z'), 0);  // no mapping
  EXPECT_EQ(LookupHostMessageId(set.table, 424242, 'Z'), -1);
  // Every workstation code of the table has a definition of its own id.
  EXPECT_GE(set.FindDefinition(1025), 0);
  EXPECT_GE(set.FindDefinition(30100), 0);
  EXPECT_EQ(set.FindDefinition(1137), -1);
  // The older host's own trade confirmation is a format; a code no host sends is none.
  EXPECT_GE(set.FindUmsFormat(1521), 0);
  EXPECT_EQ(set.FindUmsFormat(424242), -1);
}

}  // namespace
