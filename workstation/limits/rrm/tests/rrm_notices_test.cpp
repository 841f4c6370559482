// The risk-reduction notices as Zelm puts them into USHMQ from another
// process: 24004 shows its segment's fixed text and returns the pending
// orders of 'B', 'C' and 'F' (not of 'A'); 1524 shows its own text, returns
// those of 'C' and 'F' and closes the workstation for 'B'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace {

// One notice to push. For 24004 the text stays empty, since the box text for that code is fixed
// and chosen by the letter.
struct Notice {
  int32_t code;
  char letter;
  const char* text;  // 1524's own text
};
constexpr Notice kNotices[] = {{24004, 'A', ""}, {24004, 'B', ""}, {24004, 'C', ""}, {24004, 'F', ""},
                               {24004, 'Z', ""}, {1524, 'C', "Equity moved to RRM"},
                               {1524, 'F', "FnO moved to RRM"}, {1524, 'B', "Trading stopped"}};

// Lays out the message by offset: the code at byte 0, the letter at 14 and the text from 16. The
// zero fill terminates the text, which therefore has to stay under 80 characters.
std::vector<uint8_t> Bytes(const Notice& n) {
  std::vector<uint8_t> m(96, 0);
  std::memcpy(m.data(), &n.code, 4);
  m[14] = uint8_t(n.letter);
  std::memcpy(m.data() + 16, n.text, std::strlen(n.text));
  return m;
}

// Runs in the child process. Its exit code tells the test what failed: 100 when the queue could
// not be opened, 1 when a push failed, 0 when all notices went out.
KDP_CHILD_ROLE(ZelmPushesRiskReductionNotices) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open()) return 100;
  for (const Notice& n : kNotices)
    if (!zelm.PushUms(Bytes(n))) return 1;
  return 0;
}

class RrmNoticesTest : public hostlinktest::HostLinkTest {};

TEST_F(RrmNoticesTest, EachLetterShowsItsTextAndReturnsItsSegment) {
  HostLinkState& s = HostLink();
  std::string returned;
  // Records the letters in order instead of returning orders, so one string shows both which
  // notices trigger a return and their sequence.
  s.hooks.returnPendingOrders = [&](char letter) { returned += letter; };
  int closes = 0;
  // Copied by value before the replacement, so that the wrapper can forward to it; calling through
  // `s.services` would make the wrapper call itself.
  auto post = s.services.postMessage;
  s.services.postMessage = [&, post](platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
    // 0x0010 is WM_CLOSE; only a close of the main window with wParam 2 is counted.
    if (hwnd == hostlinktest::kMainWindow && message == 0x0010 && w == 2) ++closes;
    return post(hwnd, message, w, l);
  };
  testsupport::ChildProcess zelm = StartZelm("ZelmPushesRiskReductionNotices");
  // Eight notices give seven boxes, because the letter 'Z' shows none.
  ASSERT_TRUE(hostlinktest::PumpMainWindow([&] { return recorder_.Boxes().size() == 7; }, platform::seconds(30)));
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
  // "BCF" comes from 24004 and "CF" from 1524. 'A' shows its box without returning orders, and
  // 1524 with 'B' leads to the single close instead.
  EXPECT_EQ(returned, "BCFCF");
  EXPECT_EQ(closes, 1);
  const std::vector<hostlinktest::Box> boxes = recorder_.Boxes();
  const char* const starts[] = {"Capital utilisation increased to 100% : \nYou are in RRM Mode for Currency Segment.",
                                "Capital utilisation increased to 90% : \nYou are in RRM Mode for Equity and FnO Segment.",
                                "Capital utilisation increased to 90% : \nYou are in RRM Mode for Equity Segment.",
                                "Capital utilisation increased to 90% : \nYou are in RRM Mode for FnO Segment.",
                                "Equity moved to RRM", "FnO moved to RRM", "Trading stopped"};
  // Compares beginnings only, as the 24004 texts go on with further lines; the first box is then
  // checked in full.
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text.rfind(starts[i], 0), 0u) << boxes[i].text;
    EXPECT_EQ(boxes[i].caption, "NARV - Message");
  }
  EXPECT_EQ(boxes[0].text, "Capital utilisation increased to 100% : \nYou are in RRM Mode for Currency Segment.\n"
                           "1. All Pending orders are returned by Exchange.\n2. Square-off orders shall be accepted.");
}

}  // namespace
