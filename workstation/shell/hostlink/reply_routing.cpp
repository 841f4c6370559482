/*
 * Chooses the handling, receiver window and message number for an answer from its transaction
 * code, the routing marks and the session. RouteReply first tries a switch for codes whose route
 * depends on state or needs special handling, then scans kPlainRoutes for the fixed ones. It sends
 * nothing and changes nothing; HandOn in the dispatcher carries the route out. Every case in the
 * switch returns, so a table row for a code that has a case there would never be reached.
 */
#include "workstation/shell/hostlink/reply_routing.h"

#include "ipc/private_messages.h"

namespace {

// One fixed route. The scan stops at the first row with the code, so a second row for it would
// have no effect. Codes may share a message: 2501 and 2504 both arrive as 1956, so the number
// alone does not tell the window which request was answered.
struct PlainRoute {
  int32_t code;
  std::string_view receiver;
  uint32_t message;
};

// The answers whose receiver does not depend on a mark or on the session.
constexpr PlainRoute kPlainRoutes[] = {
    {1025, kPendingOrdersReceiver, 1133},
    {1011, kPendingOrdersReceiver, 1136}, {1024, kPendingOrdersReceiver, 1136},
    {1031, kPendingOrdersReceiver, 1136}, {1044, kPendingOrdersReceiver, 1136},
    {1071, kPendingOrdersReceiver, 1136}, {1072, kPendingOrdersReceiver, 1136},
    {20001, kPendingOrdersReceiver, 1136}, {20002, kPendingOrdersReceiver, 1136},
    {1012, kPendingOrdersReceiver, 1138}, {1022, kPendingOrdersReceiver, 1138},
    {1032, kPendingOrdersReceiver, 1138}, {1042, kPendingOrdersReceiver, 1138},
    {1073, kPendingOrdersReceiver, 1138}, {1074, kPendingOrdersReceiver, 1138},
    {2508, kPendingOrdersReceiver, 1138}, {2510, kPendingOrdersReceiver, 1138},
    {20003, kPendingOrdersReceiver, 1138}, {20004, kPendingOrdersReceiver, 1138},
    {1013, kPendingOrdersReceiver, 1137}, {1033, kPendingOrdersReceiver, 1137},
    {1075, kPendingOrdersReceiver, 1137}, {1076, kPendingOrdersReceiver, 1137},
    {2509, kPendingOrdersReceiver, 1137}, {2511, kPendingOrdersReceiver, 1137},
    {20005, kPendingOrdersReceiver, 1137}, {20006, kPendingOrdersReceiver, 1137},
    {1051, kPendingOrdersReceiver, 1141},
    {1061, kPendingOrdersReceiver, 1140},
    {20010, kOddLotGrabReceiver, 1645},
    {20015, kOddLotGrabReceiver, 1648},
    {20016, kOddLotGrabReceiver, 1649},
    {1181, kTradeDownloadReceiver, 2036},
    {1182, kTradeDownloadReceiver, 2038},
    {26001, kWhToFiReceiver, 1966},
    {26004, kWhToFiReceiver, 1969},
    {22001, kTradeLimitAllReceiver, 1659},
    {22003, kTradeLimitAllReceiver, 1656},
    {22018, kTradeLimitAllReceiver, 2054},
    {22007, kTradeLimitReceiver, 1984},
    {22009, kLimitsPasswordReceiver, 1991},
    {22013, kScripWiseLimitReceiver, 1670},
    {22014, kScripWiseLimitReceiver, 2024},
    {25001, kGroupLimitsReceiver, 2151},
    {1099, kMemberInfoReceiver, 2107},
    {1397, kMemberInfoReceiver, 2106},
    {1135, kResetPasswordReceiver, 2063},
    {2501, kNewStopLossReceiver, 1956}, {2504, kNewStopLossReceiver, 1956},
    {2502, kNewStopLossReceiver, 1957}, {2505, kNewStopLossReceiver, 1957},
    {2503, kNewStopLossReceiver, 1958}, {2506, kNewStopLossReceiver, 1958},
    {1176, kBasketEntryReceiver, 2008},
    {1178, kBasketEntryReceiver, 2009},
    {1180, kBasketEntryReceiver, 2010},
    {1179, kBasketEntryReceiver, 2012},
    {1101, kTouchlineReceiver, 1147},
    {2201, kTouchlineReceiver, 2141},
    {1110, kNewDetailsReceiver, 2275},
    {1113, kIndexReceiver, 1975},
    {1123, kNewsReceiver, 1992},
    {1285, kScripHelpReceiver, 2087},
    {2202, kScripStatsReceiver, 2026},
    {2204, kBuyBackReceiver, 2040},
    {1149, kOpenInterestReceiver, 4028},
    {10001, kPendingOffersReceiver, 1629},
    {10002, kPendingOffersReceiver, 1631},
    {10003, kPendingOffersReceiver, 1630},
    {10020, kAuctionTradeReceiver, 2143},
    {21601, kCustodialReceiver, 1942},
    {21605, kCustodialReceiver, 1938},
    {5001, kClearingHouseEntryReceiver, 1993},
    {1301, kDematBreakupReceiver, 1946},
    {1302, kDematBreakupReceiver, 1949},
    {1307, kDematBreakupReceiver, 1953},
    {22008, kFastOrderConfigReceiver, 1990},
    {1134, kChangePasswordReceiver, 1200}, {22010, kChangePasswordReceiver, 1200},
    {1133, kExpiredPasswordReceiver, 1200}, {22011, kExpiredPasswordReceiver, 1200},
    {1131, kMainWindowReceiver, 1126},
    {1132, kMainWindowReceiver, 1128},
    {1100, kMainWindowReceiver, 2110},
    {1124, kMainWindowReceiver, 2060},
    {1126, kMainWindowReceiver, 2076},
    {10013, kMainWindowReceiver, 2004},
    {10011, kMainWindowReceiver, 1828},
    {10018, kMainWindowReceiver, 2278},
    {1192, kLogonDetailsReceiver, 2091},
    {1198, kLogonDetailsReceiver, 2090},
    {1121, kHeadlinesReceiver, 1172},
    {1122, kHeadlinesReceiver, 1173},
    {10005, kAuctionReportsReceiver, 1639}, {10006, kAuctionReportsReceiver, 1639},
    {10007, kAuctionReportsReceiver, 1639}, {10009, kAuctionReportsReceiver, 1639},
    {10010, kAuctionReportsReceiver, 1639},
    {1311, kAdminOrderDeletionReceiver, 2117},
    {1312, kAdminOrderDeletionReceiver, 2120}, {1313, kAdminOrderDeletionReceiver, 2120},
    {1314, kAdminOrderDeletionReceiver, 2120},
    {21505, kEntry6A7AReceiver, 1651},
    {1161, kClientRegistrationReceiver, 2049},
    {1163, kClientRegistrationReceiver, 2046},
    {1189, kClientRegistrationReceiver, 2051},
    {1201, kBreakupQueryReceiver, 1212},
    {1202, kBreakupQueryReceiver, 1214},
    {1203, kBreakupQueryReceiver, 1964},
    {25005, kClientWiseReceiver, 2142},
    {51501, kOptionExerciseReceiver, 2123},
    {5002, kOptionExerciseReceiver, 2126},
};

// The route keeps a view of the name, not a copy, so the characters behind it must outlive the
// route.
constexpr ReplyRoute Send(std::string_view receiver, uint32_t message) {
  return {ReplyHandling::kSend, receiver, message};
}

// Looks the window up at the moment of the call, so the same code can be routed differently once a
// window opens or closes.
bool Exists(std::string_view name) { return ReceiverWindow(name) != 0; }

}  // namespace

// It is not told whether the request failed, so a refusal takes the same route as a good answer;
// HandOn passes that difference on separately. The marks are read when the answer arrives, not
// when the request was sent.
ReplyRoute RouteReply(int32_t code, const HostLinkState& s) {
  const bool admin = IsAdministrator(s);
  const ReplyRoutingMarks& m = s.marks;
  switch (code) {
    case 1847:
      // For other users 'I' gives 2112 and 'C' gives 2055 in the same window, and any other kind
      // goes to the batch window as 2137. Administrators ignore the kind: their own mark picks the
      // window, and the number stays 2137.
      if (!admin) {
        if (m.rectificationKind == 'I') return Send(kTradesInfoReceiver, 2112);
        if (m.rectificationKind == 'C') return Send(kTradesInfoReceiver, 2055);
        return Send(kBatchRectReceiver, 2137);
      }
      return Send(m.adminBatchRectification ? kAdminTradesReceiver : kAdminBatchRectReceiver, 2137);
    case 22002:
      // While the trader limits window exists it asks for these itself.
      if (Exists(kTradeLimitReceiver)) return {};
      return Send(kLogonDetailsReceiver, 1655);
    case 22005:
      // The same mark steers 22005 and 22006: set, they arrive as 2003 and 2004; clear, as 1662
      // and 1663. Changing it between the two answers would split them across windows. HandOn's
      // follow-up for 22005 runs either way.
      return m.scripLimitLoad ? Send(kLoadScripLimitsReceiver, 2003) : Send(kScripWiseLimitReceiver, 1662);
    case 22006:
      return m.scripLimitLoad ? Send(kLoadScripLimitsReceiver, 2004) : Send(kScripWiseLimitReceiver, 1663);
    case 22012:
      return Send(admin ? kScripWiseLimitReceiver : kLogonDetailsReceiver, 1667);
    case 1922:
      // The mark picks only the window; the number is 2139 for each.
      return Send(CapitalInfoReceiver(m.capitalInfoRoute), 2139);
    case 2111:
      // Without the mark the answer goes to the window named in the session state, the same name
      // that 1111 below uses unconditionally.
      return m.touchlineMarketPicture ? Send(kTouchlineReceiver, 5025) : Send(s.scripDetailsWindowInUse, 5025);
    case 2222:
      return Send(m.touchlineAuctionPicture ? kTouchlineReceiver : kAuctionDetailsReceiver, 4024);
    case 1111:
      return Send(s.scripDetailsWindowInUse, 1149);
    case 1112:
      // Window and number change together here: 3027 belongs to the all-index window, 1148 to the
      // index window.
      return m.allIndices ? Send(kAllIndexReceiver, 3027) : Send(kIndexReceiver, 1148);
    case 10008:
      // The message is 0 because HandOn passes this answer to the pendingOfferReply hook and reads
      // neither receiver nor number.
      return {ReplyHandling::kPendingOffers, kPendingOffersReceiver, 0};
    case 50001:
      // Category 10 without its view window falls through to the next test, fails it because the
      // category is neither 0 nor 5, and ends with the default route. An administrator of category
      // 5 gets 1997 if the deliveries window exists.
      if (s.userCategory == 10 && Exists(kClearingHouseViewReceiver)) return Send(kClearingHouseViewReceiver, 1996);
      if (admin && (s.userCategory == 0 || s.userCategory == 5) && Exists(kAdminDeliveriesReceiver)) {
        return Send(kAdminDeliveriesReceiver, 1997);
      }
      return {};
    case 1195:
      if (admin) return Send(kAdminTradesReceiver, 2057);
      // For everyone but administrators this is one more step of the download chain, like the
      // group of codes further down.
      return {ReplyHandling::kDownloadStep, {}, 0};
    case 50004:
      // HandOn does not read this window and number; AdminTradeDownloadAnswer names its own, so a
      // change made only here has no effect.
      if (admin) return {ReplyHandling::kAdminTradeDownload, kAdminTradesReceiver, 2000};
      return {};
    case 1184:
      // Only a category 0 user who is not an administrator gets the logon window; all others get
      // the main window. HandOn's extra work for 1184 follows in both cases.
      if (s.userCategory == 0 && !admin) return Send(kLogonDetailsReceiver, 2084);
      return Send(kMainWindowReceiver, 2085);
    case 1092: case 1094: case 1095: case 1097: case 1170: case 1172: case 1173: case 1174:
      return {ReplyHandling::kDownloadStep, {}, 0};
    case 1096:
      // As with 50004, the window and number actually used are those in BrokerQueryAnswer.
      return {ReplyHandling::kBrokerQuery, kBrokerQueryReceiver, 1206};
    case 21501:
      // Both conditions are needed: an administrator of category 5 still goes to the entry window.
      // The number is 1652 in both.
      return Send(admin && s.userCategory == 0 ? kAdmin6A7AReceiver : kEntry6A7AReceiver, 1652);
    case 21504:
      // One window, two numbers: the mark tells which tab the answer is for.
      return Send(kEntry6A7AReceiver, m.entry6A7AFirstTab ? 1650 : 2045);
    case 1162:
      return m.registrationDeletion ? Send(kRegistrationDeletionReceiver, 9025)
                                    : Send(kClientRegistrationReceiver, 2050);
    default:
      break;
  }
  // A linear scan, so the order of rows does not matter while each code appears once.
  for (const PlainRoute& route : kPlainRoutes) {
    if (route.code == code) return Send(route.receiver, route.message);
  }
  // An unknown code gets the same default route as the cases above that find no window. Nothing is
  // logged here, and DispatchHostReply still frees the slot.
  return {};
}
