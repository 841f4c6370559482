// The dormant windows get their answers and unsolicited messages under their
// template names from both dispatchers: a window that asked gets the pages
// that follow.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace hostlinktest {
namespace {

// Checks which window gets a protocol code, and under which message number, for a trader and for
// an administrator. Both tests walk tables of these rows. The first plants a message in an `ouq`
// entry, runs DispatchOtherUms and reads the delivery from the fixture's recorder; the second
// registers no windows and compares what RouteReply returns. The session kept in the shared
// HostLinkState decides some of the routes, so BeAdministrator sets it before each dispatch or
// routing call.
struct DormantRoute {
  int32_t code;
  bool administrator;     // trader 200 of user category 0
  std::string_view name;  // the window's template
  uint32_t message;
};

// Writes both fields for either identity, so a trader row that follows an administrator row does
// not inherit trader 200.
void BeAdministrator(HostLinkState& s, bool administrator) {
  s.traderId = administrator ? 200 : 101;
  s.userCategory = 0;
}

TEST_F(HostLinkTest, UnsolicitedMessagesReachTheDormantWindowsUnderTheirTemplateNames) {
  HostLinkState& s = HostLink();
  // The session can change the window while the number stays: 21603 arrives as 1941 in 6A7AADMIN
  // for the administrator and in SIXSEVEN for a trader.
  const DormantRoute routes[] = {
      {21501, false, "ENTRY6A7A", 1654}, {21502, false, "ENTRY6A7A", 1653}, {21503, false, "ENTRY6A7A", 1666},
      {21501, true, "6A7AADMIN", 1654},  {21502, true, "6A7AADMIN", 1653},  {21503, true, "6A7AADMIN", 1666},
      {21603, true, "6A7AADMIN", 1941},  {21603, false, "SIXSEVEN", 1941},  {1163, false, "CLIENTREG", 2047},
      {1164, false, "CLIENTREG", 2048},  {1201, false, "BRKUPQUERY", 1131}, {1601, false, "BRKUPQUERY", 1215},
      {10005, false, "AUCREPBOX", 1642}, {10501, false, "AUCREPBOX", 1643}, {51501, false, "OPTIONEXCERCISE", 2124},
      {51502, false, "OPTIONEXCERCISE", 2125},
  };
  std::map<std::string, platform::Hwnd, std::less<>> windows;
  for (std::string_view name :
       {"ENTRY6A7A", "6A7AADMIN", "SIXSEVEN", "CLIENTREG", "BRKUPQUERY", "AUCREPBOX", "OPTIONEXCERCISE"})
    windows[std::string(name)] = Receiver(name);
  for (const DormantRoute& r : routes) {
    SCOPED_TRACE(std::to_string(r.code) + (r.administrator ? " administrator" : " trader"));
    BeAdministrator(s, r.administrator);
    // The recorder keeps deliveries from earlier rows, so a row is judged by one more than the
    // count it started with; that check also keeps back() off an empty list.
    const size_t before = recorder_.DeliveryCount();
    std::vector<uint8_t> message(ipc::kUmsMessageSize, 0);
    protocol::StoreLe32(message.data(), static_cast<uint32_t>(r.code));
    s.ouq[5].full = 1;
    std::memcpy(s.ouq[5].message, message.data(), message.size());
    DispatchOtherUms(5);
    const std::vector<Delivery> deliveries = recorder_.Deliveries();
    ASSERT_EQ(deliveries.size(), before + 1);
    EXPECT_EQ(deliveries.back().hwnd, windows.find(r.name)->second);
    EXPECT_EQ(deliveries.back().message, r.message);
  }
}

TEST(ReplyRouting, AnswersGoToTheDormantWindowsUnderTheNamesTheirPagesUse) {
  const DormantRoute routes[] = {
      {21501, false, "ENTRY6A7A", 1652}, {21501, true, "6A7AADMIN", 1652},  {21505, false, "ENTRY6A7A", 1651},
      {1161, false, "CLIENTREG", 2049},  {1163, false, "CLIENTREG", 2046},  {1201, false, "BRKUPQUERY", 1212},
      {10005, false, "AUCREPBOX", 1639}, {51501, false, "OPTIONEXCERCISE", 2123},
  };
  for (const DormantRoute& r : routes) {
    SCOPED_TRACE(std::to_string(r.code));
    // The reset comes first because it would wipe the identity BeAdministrator sets.
    ResetHostLink();
    BeAdministrator(HostLink(), r.administrator);
    const ReplyRoute route = RouteReply(r.code, HostLink());
    EXPECT_EQ(route.handling, ReplyHandling::kSend);
    EXPECT_EQ(route.receiver, r.name);
    EXPECT_EQ(route.message, r.message);
  }
  ResetHostLink();
}

}  // namespace
}  // namespace hostlinktest
