// The administrators' limit sets on the older host: trader limits (22001),
// suspension (22018), the copy (22014), scrip-wise (22006) and group-wise
// (22013) limits, each stored, answered and handed on to the NARVPlus side;
// and the refusals: torn requests, a session that is no administrator, an
// unknown trader, the run-time "refuse-limits".
#include <gtest/gtest.h>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/older/older_scrip_limits_service.h"
#include "testing/exchange/older/older_trader_batch_service.h"

namespace testexchange {
namespace older_limit_sets {
namespace {

// One number to place in a request: its byte offset, its value and its width in bytes. A width
// other than 1, 2 or 8 is stored as four bytes.
struct Word {
  size_t at;
  uint64_t value;
  int width = 4;
};

// Builds a request of exactly `size` bytes, zero wherever no word is given, with the code
// little-endian in the first four. Nothing checks the offsets, so each word must end within
// `size`, and `size` must be at least 4; the torn requests below therefore list only words that
// still fit.
std::vector<uint8_t> Request(int32_t code, size_t size, std::initializer_list<Word> words) {
  std::vector<uint8_t> m(size, 0);
  protocol::StoreLe32(m.data(), uint32_t(code));
  for (const Word& w : words) {
    if (w.width == 1) m[w.at] = uint8_t(w.value);
    else if (w.width == 2) protocol::StoreLe16(m.data() + w.at, uint16_t(w.value));
    else if (w.width == 8) protocol::StoreLe64(m.data() + w.at, w.value);
    else protocol::StoreLe32(m.data() + w.at, uint32_t(w.value));
  }
  return m;
}

// Trader limits for trader 101: gross buy 1, gross sell 2, net 3, quantities
// 40 / 50, single order 600 and 7 lakhs; a rights word without the active bit.
std::vector<uint8_t> LimitsFor(int32_t target) {
  // The rights word 0x1F7FFFFF is 0x1FFFFFFF less 0x00800000, the active bit. A `target` of 0
  // addresses the member's traders together instead of one.
  std::vector<uint8_t> m = Request(22001, 60, {{16, 0x00050000}, {20, uint64_t(target)}, {24, 0x1F7FFFFF}, {32, 1},
                                               {36, 2}, {40, 3}, {44, 40}, {48, 50}, {52, 600}, {56, 7}});
  std::memcpy(m.data() + 4, "KDPTRADER", 9);
  return m;
}

// One thing the service sent back. A refusal that came through the second callback is kept with
// key -1 and an empty message, so tests tell it from an answer by the key.
struct Sent {
  int32_t key, code;
  std::vector<uint8_t> message;
};

// Both limit services over one store, with the online side replaced by callbacks that write a line
// into `told`. The order of those lines is the order of the calls. The callbacks hold `this`, so a
// fixture must stay where it was built and not be copied or moved.
struct SetsFixture {
  SetsFixture() {
    context.store = store;
    context.online.traderLimits = [this](const StoredTrader& t) { told.push_back("limits " + std::to_string(t.trader) + " " + std::to_string(t.grossBuy)); };
    context.online.scripLimit = [this](int32_t, int32_t trader, int32_t scrip, int32_t buy, int32_t sell, bool remove) {
      told.push_back("scrip " + std::to_string(trader) + " " + std::to_string(scrip) + " " + std::to_string(buy) + " " +
                     std::to_string(sell) + (remove ? " removed" : ""));
      // Adding and updating succeed for any scrip, but a removal succeeds for 500101 alone. That
      // lets a test delete a limit that was never set and see the failure come back in the answer.
      return !remove || scrip == 500101;
    };
    context.online.groupLimit = [this](int32_t, int32_t trader, const std::string& group, int64_t buy, int64_t sell) {
      told.push_back("group " + std::to_string(trader) + " " + group + " " + std::to_string(buy) + " " + std::to_string(sell));
    };
    context.online.copyLimits = [this](int32_t, int32_t source, int32_t target) {
      told.push_back("copy " + std::to_string(source) + " " + std::to_string(target));
    };
    // The services are made last, when the context already holds the store and the callbacks.
    batch = MakeOlderTraderBatchService(context);
    scrips = MakeOlderScripLimitsService(context);
  }
  // The request as the session of `trader` (member 1001, logged on, key 9) puts it.
  void Ask(int32_t trader, std::vector<uint8_t> message) {
    int32_t code = 0;
    // Copies at most the bytes there are, so a message shorter than its code leaves the missing
    // bytes zero instead of being read past its end.
    std::memcpy(&code, message.data(), std::min<size_t>(4, message.size()));
    const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t> m, int32_t c) { sent.push_back({key, c, m}); },
                                 [&](int32_t c, const std::string&) { sent.push_back({-1, c, {}}); }};
    // A code the batch service does not claim goes to the scrip service, without asking whether
    // that one answers it.
    OlderHostService& service = batch->Answers(code) ? *batch : *scrips;
    service.Answer(OlderHostRequest{code, 9, 1001, trader, true, message}, answer);
  }
  // The status is a 16-bit number at offset 4, big-endian in the copy's answer (22014) and
  // little-endian in the others. `at` throws when there is no such answer; a refusal's entry has
  // no bytes to read, so check the key or size first where one is possible.
  int16_t Status(size_t i = 0) const {
    const uint8_t* m = sent.at(i).message.data();
    return sent[i].code == 22014 ? int16_t(protocol::LoadBe16(m + 4)) : int16_t(protocol::LoadLe16(m + 4));
  }
  // The text starts at offset 12 and is read up to its zero byte, which leaves it at most 40 of
  // the answer's 52 bytes.
  std::string Text(size_t i = 0) const { return reinterpret_cast<const char*>(sent.at(i).message.data() + 12); }
  // Goes to the batch service alone; false covers both a malformed line and one that is not its
  // own.
  bool Command(const std::string& line) {
    std::string error;
    return batch->Command(line, error) == OlderCommandResult::Done;
  }

  std::shared_ptr<TraderStore> store = std::make_shared<TraderStore>();
  LimitSetContext context;
  std::unique_ptr<OlderHostService> batch, scrips;
  std::vector<Sent> sent;
  std::vector<std::string> told;
};

TEST(OlderLimitSets, TraderLimitsAreStoredAnsweredAndToldOnline) {
  SetsFixture f;
  f.Ask(200, LimitsFor(101));
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0].key, 9);
  EXPECT_EQ(f.sent[0].code, 22001);
  EXPECT_EQ(f.sent[0].message.size(), 52u);
  EXPECT_EQ(f.Status(), 0);
  EXPECT_EQ(f.Text(), "Trader Limits Set Successfully");
  const StoredTrader t = *f.store->Find(1001, 101);
  EXPECT_EQ(t.grossBuy, 1);
  EXPECT_EQ(t.grossSell, 2);
  EXPECT_EQ(t.netValue, 3);
  EXPECT_EQ(t.netBuyQty, 40);
  EXPECT_EQ(t.netSellQty, 50);
  EXPECT_EQ(t.singleOrderQty, 600);
  EXPECT_EQ(t.singleOrderValue, 7);
  EXPECT_EQ(t.rights, 0x1FFFFFFFu);  // only a suspension changes the active bit
  EXPECT_EQ(f.told, std::vector<std::string>{"limits 101 1"});
}

TEST(OlderLimitSets, EveryTraderOfTheMemberButAdministratorsAndOperators) {
  SetsFixture f;
  // Adds traders 300 and 301 beside the sample ones, so the target 0 below has more than one
  // trader to reach.
  f.store->AddTraders(1001, 2);
  f.Ask(200, LimitsFor(0));
  EXPECT_EQ(f.Status(), 0);
  EXPECT_EQ(f.told, (std::vector<std::string>{"limits 101 1", "limits 300 1", "limits 301 1"}));
  // 200 is the administrator who asks and 150 the operator; both keep the 500 they started with.
  EXPECT_EQ(f.store->Find(1001, 200)->grossBuy, 500);
  EXPECT_EQ(f.store->Find(1001, 150)->grossBuy, 500);
}

TEST(OlderLimitSets, SuspensionRefusesTheLogOnUntilActivated) {
  SetsFixture f;
  // The last word needs its width of 2: it starts at 16 in an 18-byte request, and four bytes
  // would run past the end.
  f.Ask(200, Request(22018, 18, {{4, 101}, {8, 0x1F7FFFFF}, {12, 0}, {16, 0xFFFF, 2}}));
  EXPECT_EQ(f.Status(0), 0);
  EXPECT_EQ(f.Text(0), "Trader Suspended Successfully");
  EXPECT_TRUE(IsSuspended(*f.store->Find(1001, 101)));
  EXPECT_EQ(f.store->CheckLogon(1001, 101, kSamplePassword), LogonCheck::kSuspended);
  // The same request with the active bit set again lifts the suspension; the bit alone decides
  // which of the two texts is answered.
  f.Ask(200, Request(22018, 18, {{4, 101}, {8, 0x1FFFFFFF}}));
  EXPECT_EQ(f.Text(1), "Trader Activated Successfully");
  EXPECT_EQ(f.store->CheckLogon(1001, 101, kSamplePassword), LogonCheck::kAccepted);
}

TEST(OlderLimitSets, CopyGivesTheTargetTheSourcesLimits) {
  SetsFixture f;
  f.store->AddTraders(1001, 1);  // trader 300, gross 100
  f.Ask(200, LimitsFor(101));
  // Drops the line of the set above, so that only the copy's own calls are compared below.
  f.told.clear();
  f.Ask(200, Request(22014, 16, {{4, 0x00050000}, {8, 101}, {12, 300}}));
  ASSERT_EQ(f.sent.size(), 2u);
  EXPECT_EQ(f.sent[1].message.size(), 52u);
  EXPECT_EQ(f.sent[1].message[4], 0);  // the status big-endian
  EXPECT_EQ(f.Status(1), 0);
  EXPECT_EQ(f.Text(1), "Limits Copied Successfully");
  EXPECT_EQ(f.store->Find(1001, 300)->grossBuy, 1);
  EXPECT_EQ(f.store->Find(1001, 300)->singleOrderQty, 600);
  // The target's new limits are told first, then the copy itself with source and target.
  EXPECT_EQ(f.told, (std::vector<std::string>{"limits 300 1", "copy 101 300"}));
  f.Ask(200, Request(22014, 16, {{8, 101}, {12, 101}}));  // onto itself
  EXPECT_EQ(f.Status(2), kLimitSetInvalid);
  // Byte 5 is the low half of the big-endian status; the zero status above could not show which
  // order is used.
  EXPECT_EQ(f.sent[2].message[5], kLimitSetInvalid);
}

TEST(OlderLimitSets, ScripLimitsAddUpdateDeleteOneAfterAnother) {
  SetsFixture f;
  // The action is a single byte at 24, the last of the 25. A limit of -1 travels as 0xFFFFFFFF in
  // its four bytes.
  const auto scrip = [](int32_t code, int32_t buy, int32_t sell, char action) {
    return Request(22006, 25, {{4, 0x00050000}, {8, 101}, {12, uint64_t(code)}, {16, uint64_t(uint32_t(buy))},
                               {20, uint64_t(uint32_t(sell))}, {24, uint64_t(action), 1}});
  };
  f.Ask(200, scrip(500101, 100, -1, 'A'));
  f.Ask(200, scrip(500101, 150, 200, 'U'));
  f.Ask(200, scrip(500101, 0, 0, 'D'));
  f.Ask(200, scrip(500202, 0, 0, 'D'));  // none set
  f.Ask(200, scrip(500101, 5, 5, 'X'));
  f.Ask(200, scrip(500101, -2, 5, 'A'));
  ASSERT_EQ(f.sent.size(), 6u);
  // The last three fail for different reasons: the online callback returns false for the removal
  // of 500202, 'X' is no known action, and -2 is below the lowest limit taken, -1.
  const int16_t statuses[] = {0, 0, 0, 1, 1, 1};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f.Status(i), statuses[i]) << i;
    EXPECT_EQ(f.sent[i].code, 22006);
  }
  EXPECT_EQ(f.Text(2), "Scripwise Limit Deleted");
  // Four lines for six requests: the unknown action and the limit of -2 are refused before the
  // online side hears of them, while the failed removal did reach it.
  EXPECT_EQ(f.told, (std::vector<std::string>{"scrip 101 500101 100 -1", "scrip 101 500101 150 200",
                                               "scrip 101 500101 0 0 removed", "scrip 101 500202 0 0 removed"}));
}

TEST(OlderLimitSets, GroupLimitsInLakhs) {
  SetsFixture f;
  const auto group = [](const char* name, int64_t buy, int64_t sell) {
    std::vector<uint8_t> m = Request(22013, 32, {{8, 101}, {16, uint64_t(buy), 8}, {24, uint64_t(sell), 8}});
    // Copies no ending zero itself. "A" is ended by the zeroed bytes after it, while "ABCD" fills
    // offsets 12 to 15 and runs straight into the buy limit at 16.
    std::memcpy(m.data() + 12, name, std::min<size_t>(4, std::strlen(name)));
    return m;
  };
  f.Ask(200, group("A", 2000000000, -1));
  f.Ask(200, group("", 1, 1));
  f.Ask(200, group("ABCD", 1, 1));  // no end within its four bytes
  f.Ask(200, group("B", -2, 1));
  ASSERT_EQ(f.sent.size(), 4u);
  EXPECT_EQ(f.Status(0), 0);
  EXPECT_EQ(f.Text(0), "Groupwise Limit Set");
  // The empty name, the unended name and the limit of -2 are each refused, and none of them adds a
  // line to `told`.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(f.Status(i), kLimitSetInvalid) << i;
  EXPECT_EQ(f.told, std::vector<std::string>{"group 101 A 2000000000 -1"});
}

// Each case runs on a fresh fixture, so one refusal cannot hide what another changed. The gross
// buy limit of trader 101 must still be its starting 500 and nothing may be told online.
TEST(OlderLimitSets, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    int32_t session;
    std::vector<uint8_t> message;
    int16_t status;
    const char* text;
  };
  const std::vector<uint8_t> full = LimitsFor(101);
  // The torn requests stop short of the full length, 22001 with 59 of 60 bytes and 22006 with 24
  // of 25, where only the action is lost. A trader of 0 is refused for a scrip limit, although for
  // 22001 it means the whole member.
  const Case cases[] = {
      {"a trader's own set", 101, full, kLimitSetNotAdministrator, "Limits set by administrators only"},
      {"an unknown trader", 200, LimitsFor(999), kLimitSetInvalid, "Invalid Trader Id"},
      {"the operator", 200, LimitsFor(150), kLimitSetInvalid, "Invalid Trader Id"},
      {"torn 22001", 200, std::vector<uint8_t>(full.begin(), full.begin() + 59), kLimitSetInvalid, "Incomplete Request"},
      {"torn 22018", 200, Request(22018, 12, {{4, 101}}), kLimitSetInvalid, "Incomplete Request"},
      {"torn 22014", 200, Request(22014, 6, {}), kLimitSetInvalid, "Incomplete Request"},
      {"torn 22006", 200, Request(22006, 24, {{8, 101}}), kLimitSetInvalid, "Incomplete Request"},
      {"torn 22013", 200, Request(22013, 4, {}), kLimitSetInvalid, "Incomplete Request"},
      {"a code alone", 200, Request(22006, 4, {}), kLimitSetInvalid, "Incomplete Request"},
      {"no trader", 200, Request(22006, 25, {{12, 500101}, {24, 'A', 1}}), kLimitSetInvalid, "Invalid Trader Id"},
      {"a limit below -1", 200, Request(22001, 60, {{20, 101}, {32, uint64_t(uint32_t(-5))}}), kLimitSetInvalid,
       "Invalid Limit Value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetsFixture f;
    f.Ask(c.session, c.message);
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].message.size(), 52u);
    EXPECT_EQ(f.Status(), c.status);
    EXPECT_EQ(f.Text(), c.text);
    EXPECT_TRUE(f.told.empty());
    EXPECT_EQ(f.store->Find(1001, 101)->grossBuy, 500);
  }
}

TEST(OlderLimitSets, RefuseLimitsHoldsForOneTraderUntilEnded) {
  SetsFixture f;
  f.store->AddTraders(1001, 1);
  // The status and text given here are what the refused trader's answers carry, and they hold for
  // a suspension (22018) as well as for limits.
  ASSERT_TRUE(f.Command("refuse-limits 101 725 Limit change not allowed now"));
  f.Ask(200, LimitsFor(101));
  f.Ask(200, LimitsFor(300));
  f.Ask(200, Request(22018, 18, {{4, 101}, {8, 0x1F7FFFFF}}));
  ASSERT_EQ(f.sent.size(), 3u);
  EXPECT_EQ(f.Status(0), 725);
  EXPECT_EQ(f.Text(0), "Limit change not allowed now");
  EXPECT_EQ(f.Status(1), 0);
  EXPECT_EQ(f.Status(2), 725);
  // The refusal must also keep the store as it was, not merely change the answer.
  EXPECT_FALSE(IsSuspended(*f.store->Find(1001, 101)));
  ASSERT_TRUE(f.Command("refuse-limits 101 0"));
  f.Ask(200, LimitsFor(101));
  EXPECT_EQ(f.Status(3), 0);
  std::string error;
  // A refusal needs its text, so "101 725" is bad, while "101 0" above ends one and needs none.
  for (const char* bad : {"refuse-limits", "refuse-limits 101", "refuse-limits 101 725", "refuse-limits x 1 T"})
    EXPECT_EQ(f.batch->Command(bad, error), OlderCommandResult::Bad) << bad;
  EXPECT_EQ(f.batch->Command("traders 3", error), OlderCommandResult::NotMine);
}

TEST(OlderLimitSets, NoAnswerBeforeTheLogOn) {
  SetsFixture f;
  const OlderHostAnswer answer{[&](int32_t key, std::vector<uint8_t> m, int32_t c) { f.sent.push_back({key, c, m}); },
                               [&](int32_t c, const std::string&) { f.sent.push_back({-1, c, {}}); }};
  const std::vector<uint8_t> m = LimitsFor(101);
  // Calls the service directly because Ask always puts the session as logged on; here the trader
  // is 0 and the flag false.
  f.batch->Answer(OlderHostRequest{22001, 9, 1001, 0, false, m}, answer);
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0].key, -1);
}

}  // namespace
}  // namespace older_limit_sets
}  // namespace testexchange
