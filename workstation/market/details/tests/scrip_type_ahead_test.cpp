// The advanced details windows' type-ahead over a small scrip master in
// master order, as the boxes list it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/details/scrip_type_ahead.h"

namespace {

// The rows follow neither code nor id order, so the search is seen to return the first fitting row
// and not the lowest code: typing 1 gives row 0, 123456, although 12300 in row 5 is lower.
std::vector<ScripMasterRecord> Master() {
  std::vector<ScripMasterRecord> master;
  auto add = [&](int32_t code, const char* id) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    std::memset(r.ScripId, ' ', sizeof r.ScripId);
    std::memcpy(r.ScripId, id, std::strlen(id));
    master.push_back(r);
  };
  add(123456, "ACC");          // 0
  add(500500, "ABB");          // 1
  add(500123, "RELIANCE");     // 2
  add(500005, "RELCAPITAL");   // 3
  add(500050, "TATASTEEL");    // 4
  add(12300, "RELINFRA");      // 5
  return master;
}

// Feeds the keys one at a time and keeps the match after each, since an answer depends on what the
// buffer already holds. The buffers are the caller's, who can inspect them afterwards.
std::vector<int32_t> Type(ScripTypeAheadBuffers& buffers, TypeAheadBox box, const std::string& keys, bool fiveLakh) {
  const std::vector<ScripMasterRecord> master = Master();
  std::vector<int32_t> matches;
  for (char c : keys) matches.push_back(ScripTypeAheadChar(buffers, box, c, fiveLakh, master).match);
  return matches;
}

TEST(ScripTypeAhead, CodesSearchAsTypedOrPastFiveLakh) {
  struct Case {
    std::string keys;
    bool fiveLakh;
    std::vector<int32_t> matches;
  } cases[] = {
      {"123", true, {-1, -1, 2}},        // 500001, 500012, 500123
      {"123", false, {0, 0, 0}},         // 1, 12, 123: the first code beginning so
      {"500", true, {3, 4, 1}},          // 500005, 500050, 500500
      {"1230", false, {0, 0, 0, 5}},     // 1230 begins only 12300
      {"9", false, {-1}},
  };
  for (const Case& c : cases) {
    ScripTypeAheadBuffers buffers;
    EXPECT_EQ(Type(buffers, TypeAheadBox::kCode, c.keys, c.fiveLakh), c.matches) << c.keys << " " << c.fiveLakh;
  }
  // Six digits stand as they are, while the shorter text is added to 500000: 99999 becomes 599999.
  EXPECT_EQ(TypeAheadCodeText("123456", true), "123456");
  EXPECT_EQ(TypeAheadCodeText("99999", true), "599999");
}

TEST(ScripTypeAhead, TheEighthDigitEmptiesTheBufferAndTheNinthStartsAgain) {
  const std::vector<ScripMasterRecord> master = Master();
  ScripTypeAheadBuffers buffers;
  TypeAheadStep step = ScripTypeAheadChar(buffers, TypeAheadBox::kCode, '5', false, master);
  EXPECT_TRUE(step.startTimer);
  // These six keys bring the buffer to seven digits; the timer was started by the key that met an
  // empty buffer, not by the later ones.
  for (char c : std::string("001234")) EXPECT_FALSE(ScripTypeAheadChar(buffers, TypeAheadBox::kCode, c, false, master).startTimer);
  EXPECT_EQ(buffers.code, "5001234");
  step = ScripTypeAheadChar(buffers, TypeAheadBox::kCode, '5', false, master);
  EXPECT_EQ(step.match, -1);
  EXPECT_TRUE(step.stopTimer);
  EXPECT_EQ(buffers.code, "");
  step = ScripTypeAheadChar(buffers, TypeAheadBox::kCode, '5', false, master);
  EXPECT_TRUE(step.startTimer);
  EXPECT_EQ(step.match, 1);
}

TEST(ScripTypeAhead, NamesAreUpperCasedPrefixesAndTheTimersEmptyTheBuffers) {
  ScripTypeAheadBuffers buffers;
  // R, RE and REL stop at RELIANCE in row 2; the C rules it out, and RELCAPITAL in row 3 is the
  // next to fit.
  EXPECT_EQ(Type(buffers, TypeAheadBox::kName, "relc", false), (std::vector<int32_t>{2, 2, 2, 3}));
  buffers.code = "12";
  EXPECT_TRUE(ScripTypeAheadTimer(buffers, kCodeTypeAheadTimer));
  EXPECT_EQ(buffers.name, "RELC");
  EXPECT_EQ(buffers.code, "");
  // The code is filled again to show that the name timer empties both buffers, where the code
  // timer left the name alone.
  buffers.code = "12";
  EXPECT_TRUE(ScripTypeAheadTimer(buffers, kNameTypeAheadTimer));
  EXPECT_EQ(buffers.name, "");
  EXPECT_EQ(buffers.code, "");
  EXPECT_FALSE(ScripTypeAheadTimer(buffers, 1234));

  const std::vector<ScripMasterRecord> master = Master();
  // A full name buffer takes no further letter: the key finds nothing and the length stays at the
  // limit.
  buffers.name = std::string(kNameTypeAheadLimit, 'A');
  const TypeAheadStep step = ScripTypeAheadChar(buffers, TypeAheadBox::kName, 'B', false, master);
  EXPECT_EQ(step.match, -1);
  EXPECT_EQ(buffers.name.size(), kNameTypeAheadLimit);
}

}  // namespace
