/*
 * Runs the client code check against a small list held by the fixture. The callbacks read the
 * fixture's members at the time of the call, so a test changes a setting or the answer to a
 * question by assigning a member. Message boxes are recorded as "caption|text" instead of being
 * shown. The calls pass a dialog of 0, so no status control or focus is touched.
 */
#include "workstation/limits/shortclients/short_client_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/orders/fields/short_client_list.h"

namespace {

// The record starts zeroed, and snprintf cuts an id that is too long for its field and still ends
// it with a NUL.
ShortClientRecord Row(const char* shortId, const char* clientId, uint16_t state, int32_t link = -1) {
  ShortClientRecord r{};
  std::snprintf(r.ShortId, sizeof r.ShortId, "%s", shortId);
  std::snprintf(r.ClientId, sizeof r.ClientId, "%s", clientId);
  r.State = state;
  r.Link = link;
  return r;
}

class ShortClientCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShortClientCheck();
    // The third row is linked to entry 0 of linkedClients, so OLD7 and CLIENTOLD07 are indexed
    // while NEW7 and CLIENT00007 are not. The last row's state 2 keeps it out of the index.
    lists_.shortClients = {Row("AB1", "CLIENT00001", kShortClientActive), Row("CD2", "CLIENT00002", kShortClientUsable),
                           Row("NEW7", "CLIENT00007", kShortClientLinked, 0), Row("OFF", "CLIENT00009", 2)};
    lists_.linkedClients = {Row("OLD7", "CLIENTOLD07", kShortClientActive)};
    ShortClientCheckState& s = ShortClientCheck();
    s.lists = [this] { return &lists_; };
    s.warningChosen = [this] { return warning_; };
    s.notAllowedChosen = [this] { return notAllowed_; };
    s.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + "|" + std::string(text));
      return answer_;
    };
  }
  // The callbacks capture the fixture, so they must be dropped before it is destroyed.
  void TearDown() override { ResetShortClientCheck(); }

  ShortClientLists lists_;
  bool warning_ = false;
  bool notAllowed_ = false;
  int answer_ = platform::IDNO;
  std::vector<std::string> boxes_;
};

TEST_F(ShortClientCheckTest, ResolvesCodesBySettingAndMode) {
  struct Case {
    const char* code;
    const char* type;
    bool warning, notAllowed;
    int16_t mode;
    int answer;  // to a question
    int result;
    const char* resolved;  // nullptr: not checked
    int found;
    size_t boxes;
  } cases[] = {
      {"AB1", "CLIENT", false, false, 1, 0, 0, "CLIENT00001", 1, 0},           // short id -> complete id
      {"  CD2 \t", "CLIENT", true, false, 1, 0, 0, "CLIENT00002", 1, 0},       // trimmed
      {"CLIENT00001", "CLIENT", false, true, 1, 0, 0, "CLIENT00001", 1, 0},    // complete id itself
      {"OLD7", "CLIENT", false, true, 1, 0, 0, "CLIENTOLD07", 1, 0},          // state 7 by its previous ids, which hold
      {"NEW7", "CLIENT", false, true, 1, 0, 1, nullptr, 0, 1},                // ...only
      {"OFF", "CLIENT", false, true, 1, 0, 1, nullptr, 0, 1},                 // other states never match
      {"ab1", "CLIENT", false, false, 1, 0, 0, "ab1", 0, 0},                  // case counts; no option: as typed
      {"ZZ9", " OWN ", false, true, 1, 0, 0, "OWN", 0, 0},                    // own account always passes
      {"ZZ9", "CLIENT", false, true, 11, 0, 1, nullptr, 0, 0},                // batch: refused silently
      {"ZZ9", "CLIENT", false, true, 12, 0, 1, nullptr, 0, 0},                // file paths too
      {"ZZ9", "CLIENT", true, true, 1, 0, 1, nullptr, 0, 1},                  // "Not Allowed" governs
      {"ZZ9", "CLIENT", true, false, 11, 0, 2, "ZZ9", 0, 0},                  // batch under "Warning"
      {"ZZ9", "CLIENT", true, false, 12, platform::IDYES, 0, "ZZ9", 0, 1},    // question, Yes
      {"ZZ9", "CLIENT", true, false, 1, platform::IDNO, 1, nullptr, 0, 1},    // question, No
      {"AB1CLIENT000", "CLIENT", false, true, 1, 0, 1, nullptr, 0, 1},        // cut to 11, then looked up
  };
  // The lists stay the same throughout the loop, so the first case builds the index and the later
  // ones reuse it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    warning_ = c.warning;
    notAllowed_ = c.notAllowed;
    answer_ = c.answer;
    boxes_.clear();
    // A leftover value shows that a passing call really wrote the id. Cases that stop expect no
    // id, since the check does not write one then.
    ShortClientCheck().ResolvedClientId = "stale";
    EXPECT_EQ(CheckShortClientList(0, c.code, c.mode, c.type, 77), c.result);
    if (c.resolved) {
      EXPECT_EQ(ShortClientCheck().ResolvedClientId, c.resolved);
    }
    EXPECT_EQ(ShortClientCheck().ShortClientFound, c.found);
    EXPECT_EQ(boxes_.size(), c.boxes);
  }
}

// The boxes are not cleared between the two calls, so the warning is entry 1. A code of blanks
// trims to nothing, matches no row and is quoted as an empty string. The fixture's default answer
// is No, which makes the second call stop.
TEST_F(ShortClientCheckTest, BoxTextsNameTheTrimmedCode) {
  notAllowed_ = true;
  EXPECT_EQ(CheckShortClientList(0, "   ", 1, "CLIENT", 77), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0],
            "ERROR|Client Code: \"\" is not present in Short Client List.\nPlease Add Client ID through Client Profiling.");
  notAllowed_ = false;
  warning_ = true;
  EXPECT_EQ(CheckShortClientList(0, " XY ", 1, "CLIENT", 77), 1);
  EXPECT_EQ(boxes_[1], "WARNING|Client Code: \"XY\" is not present in Short Client List.\nDo you wish to continue?");
}

TEST_F(ShortClientCheckTest, AnEmptyViewFindsNothing) {
  // With no list and neither setting on, the code passes through as typed.
  ShortClientCheck().lists = [] { return static_cast<const ShortClientLists*>(nullptr); };
  EXPECT_EQ(CheckShortClientList(0, "AB1", 1, "CLIENT", 77), 0);
  EXPECT_EQ(ShortClientCheck().ShortClientFound, 0);
  EXPECT_EQ(ShortClientCheck().ResolvedClientId, "AB1");
}

}  // namespace

namespace {

TEST_F(ShortClientCheckTest, TheIndexFindsWhatTheScanFoundAndFollowsEveryChange) {
  // Two rows with one complete id: the first in list order answers.
  lists_.shortClients.push_back(Row("EF3", "CLIENT00001", kShortClientActive));
  // The added row changes the row count as well, so either sign would cause the rebuild.
  ++lists_.version;
  ASSERT_EQ(CheckShortClientList(0, "CLIENT00001", 1, "CLIENT", 77), 0);
  EXPECT_EQ(ShortClientCheck().ResolvedClientId, "CLIENT00001");
  ASSERT_EQ(CheckShortClientList(0, "EF3", 1, "CLIENT", 77), 0);
  EXPECT_EQ(ShortClientCheck().ShortClientFound, 1);
  // A state changed in place counts once the lists say they changed.
  lists_.shortClients[0].State = 5;
  // State 5 is not indexed, but the address and the count are unchanged. Without the new version
  // the old index entry for AB1 would still answer.
  ++lists_.version;
  ASSERT_EQ(CheckShortClientList(0, "AB1", 1, "CLIENT", 77), 0);
  EXPECT_EQ(ShortClientCheck().ShortClientFound, 0);
  // Rows taken away are never answered, even without a new version.
  lists_.shortClients.pop_back();
  // The version and the data address are as before, so the count falling from 5 to 4 is what
  // triggers the rebuild and drops the pointer to the removed row.
  ASSERT_EQ(CheckShortClientList(0, "EF3", 1, "CLIENT", 77), 0);
  EXPECT_EQ(ShortClientCheck().ShortClientFound, 0);
}

}  // namespace
