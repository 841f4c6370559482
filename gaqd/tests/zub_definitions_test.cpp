// The older host's layouts in the catalog: each one ends at its message's
// size, its fields run in order without overlapping, and the host's own
// messages are formats of "ums.dat", once each.
#include <gtest/gtest.h>

#include <algorithm>

#include "gaqd/messages/definitions.h"
#include "gaqd/messages/message_catalog.h"
#include "gaqd/messages/zub_definitions.h"

namespace {

// One code can name up to three layouts: what the gateway asks, what the host answers, and what
// the host sends unasked. Code 20010 has all three, of 16, 50 and 820 bytes, so a code alone does
// not tell which layout applies.
enum class Way { kRequest, kReply, kNotice };

// The expected end of one layout in bytes, counted from the start of the message with its code
// included.
struct SizeCase {
  int32_t code;
  Way way;
  int size;
};

// Notices have a lookup of their own; requests and replies share ZubLayout, whose flag is true for
// the reply. The result is passed on by reference, so what the lookups return has to outlive the
// call.
const std::vector<ZubLayoutField>& LayoutOf(const SizeCase& c) {
  return c.way == Way::kNotice ? ZubNoticeLayout(c.code) : ZubLayout(c.code, c.way == Way::kReply);
}

TEST(GaqdZubDefinitions, LayoutsEndAtTheirMessageSizesInOrder) {
  // The sizes are literals, so changing a layout's length means changing its row too. A direction
  // with no row is not checked: 1044 is tested only as a reply, which says nothing of a request.
  const SizeCase cases[] = {
      {20010, Way::kRequest, 16},  {20010, Way::kReply, 50},   {20010, Way::kNotice, 820},
      {20500, Way::kNotice, 12},   {20015, Way::kRequest, 440}, {20016, Way::kRequest, 440},
      {20015, Way::kReply, 50},    {1847, Way::kRequest, 68},   {1847, Way::kReply, 60},
      {1181, Way::kRequest, 8},    {1181, Way::kReply, 132},    {1182, Way::kRequest, 16},
      {1182, Way::kReply, 56},     {1182, Way::kNotice, 968},   {1183, Way::kNotice, 12},    {26001, Way::kRequest, 8},
      {26001, Way::kReply, 52},    {26001, Way::kNotice, 848},  {26002, Way::kNotice, 12},
      {26004, Way::kRequest, 36},  {26004, Way::kReply, 52},    {1520, Way::kNotice, 12},
      {22003, Way::kRequest, 8},   {22003, Way::kReply, 52},    {22004, Way::kNotice, 12},
      {22003, Way::kNotice, 948},
      {22009, Way::kRequest, 24},  {22009, Way::kReply, 52},    {22010, Way::kRequest, 30},
      {22011, Way::kReply, 50},    {22018, Way::kRequest, 18},  {22018, Way::kReply, 52},
      {1922, Way::kRequest, 16},   {1922, Way::kReply, 52},     {1922, Way::kNotice, 1024},     {1923, Way::kNotice, 12},
      {25001, Way::kRequest, 20},  {25001, Way::kReply, 52},    {25001, Way::kNotice, 68},
      {1397, Way::kRequest, 8},    {1397, Way::kNotice, 828},   {1398, Way::kNotice, 12},
      {1099, Way::kRequest, 80},   {1099, Way::kReply, 60},     {1100, Way::kRequest, 8},
      {1100, Way::kReply, 52},     {1100, Way::kNotice, 776},   {1399, Way::kNotice, 12},    {22001, Way::kRequest, 60},
      {22001, Way::kReply, 52},    {22006, Way::kRequest, 25},  {22006, Way::kReply, 52},
      {22013, Way::kRequest, 32},  {22013, Way::kReply, 52},    {22014, Way::kRequest, 16},
      {22014, Way::kReply, 52},
      {1174, Way::kRequest, 12},   {1174, Way::kReply, 10},     {1174, Way::kNotice, 88},
      {1175, Way::kNotice, 78},    {1176, Way::kRequest, 8},    {1176, Way::kReply, 10},
      {1176, Way::kNotice, 76},    {1177, Way::kNotice, 12},    {1179, Way::kRequest, 24},
      {1179, Way::kReply, 58},     {1179, Way::kNotice, 78},    {1194, Way::kNotice, 808},
      {50004, Way::kRequest, 11},  {50004, Way::kReply, 52},    {50004, Way::kNotice, 972},
      {50005, Way::kNotice, 16},   {50001, Way::kRequest, 16},  {50001, Way::kReply, 52},
      {50001, Way::kNotice, 796},  {50002, Way::kNotice, 12},
      {1311, Way::kRequest, 16},   {1311, Way::kReply, 12},     {1311, Way::kNotice, 1020},
      {1124, Way::kRequest, 8},    {1124, Way::kReply, 10},     {1124, Way::kNotice, 728},
      {1125, Way::kNotice, 12},
      {1161, Way::kRequest, 418},  {1161, Way::kReply, 60},     {1162, Way::kRequest, 418},
      {1162, Way::kReply, 60},     {1163, Way::kRequest, 12},   {1163, Way::kReply, 52},
      {1163, Way::kNotice, 848},   {1164, Way::kNotice, 12},    {1189, Way::kNotice, 52},
      {5001, Way::kRequest, 32},   {5001, Way::kReply, 52},     {1301, Way::kRequest, 8},
      {1301, Way::kReply, 92},     {1301, Way::kNotice, 792},   {1305, Way::kNotice, 12},
      {1302, Way::kRequest, 8},    {1302, Way::kReply, 92},     {1302, Way::kNotice, 796},
      {1306, Way::kNotice, 12},    {1307, Way::kRequest, 496},  {1307, Way::kReply, 92},
      {51501, Way::kRequest, 10},  {51501, Way::kReply, 52},    {51501, Way::kNotice, 212},
      {51502, Way::kNotice, 12},   {5002, Way::kRequest, 32},   {5002, Way::kReply, 52},
      {1312, Way::kRequest, 25},   {1313, Way::kReply, 68},     {1314, Way::kRequest, 25},
      {25005, Way::kRequest, 10},  {25005, Way::kReply, 52},    {25005, Way::kNotice, 408},
      {25006, Way::kNotice, 12},
      {1011, Way::kRequest, 64},   {1011, Way::kReply, 66},     {1031, Way::kRequest, 64},
      {1024, Way::kRequest, 64},   {1044, Way::kReply, 66},
  };
  for (const SizeCase& c : cases) {
    const std::vector<ZubLayoutField>& layout = LayoutOf(c);
    // ASSERT ends the whole test at an empty layout, so the rows after it go unchecked in that
    // run.
    ASSERT_FALSE(layout.empty()) << c.code;
    EXPECT_LE(layout.size(), size_t(kMaxFields)) << c.code;
    // Holds the first byte after the fields seen so far. A gap is allowed, an overlap or a step
    // back is not: after a field at 4 of width 4 it is 8, so a next field at 10 passes and one at
    // 6 fails.
    int at = 0;
    for (const ZubLayoutField& f : layout) {
      EXPECT_GE(f.offset, at) << c.code << " " << f.name;
      at = f.offset + f.width;
    }
    // As the fields run in order, the last one's end is the end of the layout; trailing padding
    // has to be part of a field, or the size comes out short.
    EXPECT_EQ(at, c.size) << c.code;
  }
}

TEST(GaqdZubDefinitions, TheHostsOwnMessagesAreFormatsOnce) {
  const MessageCatalog& catalog = BuiltInMessageCatalog();
  for (int32_t code : {20010, 20500, 1183, 26001, 26002, 22004, 1923, 25001, 1397, 1398, 1100, 1399, 1520,
                       1174, 1175, 1176, 1177, 1179, 1194, 50004, 50005, 50001, 50002, 1311, 1124, 1125, 1301, 1305, 1302, 1306,
                       51501, 51502, 25005, 25006}) {
    // Counting tells a missing format (0) from one entered twice (2), which a search stopping at
    // the first match would not show.
    const auto n = std::count_if(catalog.formats.begin(), catalog.formats.end(),
                                 [&](const CatalogFormat& f) { return f.id == code; });
    EXPECT_EQ(n, 1) << code;
  }
  // A request the gateway sends is no format of its own.
  for (int32_t code : {20015, 1847, 1181, 26004, 5001, 1307, 5002, 1312}) {
    // These codes have request or reply rows in the table above, such as 1847 with 68 and 60
    // bytes, but no notice, so this lookup has to come back empty.
    EXPECT_TRUE(ZubNoticeLayout(code).empty()) << code;
  }
}

}  // namespace
