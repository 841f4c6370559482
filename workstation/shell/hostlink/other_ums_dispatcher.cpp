/*
 * Takes one entry of OUQ, reads the 32-bit code at its first byte and hands the record to the
 * windows, hooks and counters that belong to that code. DispatchOtherUms is the entry point: it
 * reads the code under ouqSemaphore, runs Handle without it, then clears the entry and moves the
 * read count under it again. Handle treats codes that depend on session state or need several
 * steps in its switch and leaves the plain ones to the kForwards table. Download pages also pass
 * through CountPage, whose totals are what an end notice such as 1520 is checked against.
 * Receivers get the address of the queue entry itself, so a record is good only until its send
 * returns.
 */
#include "workstation/shell/hostlink/other_ums_dispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ipc/message_screen.h"
#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/semaphore.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "protocol/byte_reader.h"
#include "protocol/notices.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/receiver_messages.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

// The personal download kind of the administrator's pending orders, one trader at a time.
constexpr int32_t kAdminPendingOrderDownloadKind = 51;
// The broker query window's download of the day's broker trades (1096 pages).
constexpr int32_t kBrokerQueryDownloadKind = 52;

using platform::LParam;
using platform::WParam;

// The limit for counts and texts is the whole message field of a queue entry; no received length
// is passed to the functions that use it.
constexpr size_t kMessageLength = ipc::kUmsMessageSize;


// A start-of-day page counter: where its entries lie, and the log-on details
// control that shows its running total (0: none shown here).
struct PageCounter {
  // Key of the running total in downloadCounters: two counters with the same name would share one
  // total.
  std::string_view name;
  size_t firstEntryOffset;
  // With a size of 1 the check is weak: a count passes as long as that many single bytes would fit
  // after firstEntryOffset.
  size_t entrySize;  // 1 where the page's layout belongs to its window: the count only has to fit the bytes
  int control;
};

// The count itself is read from bytes 4 to 7. A page that claims 3 orders needs 8 + 3 * 74 = 230
// bytes, well defined by this row alone, so a changed record layout has to be changed here too.
constexpr PageCounter kOrdersCounter{"orders", 8, 74, 533};
constexpr PageCounter kBlockDealsCounter{"block deals", 8, 1, 537};
constexpr PageCounter kTradesCounter{"trades", 8, 82, 535};
constexpr PageCounter kStopLossCounter{"stop-loss orders", 8, 70, 547};
constexpr PageCounter kReturnedCounter{"returned orders", 8, 74, 541};
constexpr PageCounter kReturned2Counter{"second returned orders", 8, 1, 539};
constexpr PageCounter kReturnedSlCounter{"returned stop-loss orders", 8, 70, 549};
constexpr PageCounter kBasketCounter{"basket orders", 8, 1, 551};  // the basket window's own record count is shown
constexpr PageCounter kBrokerQueryCounter{"broker query", 8, 1, 0};
// Entries start at 12 here, four bytes later than in the other pages, while the count still lies
// at offset 4.
constexpr PageCounter kAdminPendingCounter{"admin pending orders", 12, 84, 0};
constexpr PageCounter kOffersCounter{"pending offers", 8, 1, 0};
constexpr PageCounter kCircuitFilterCounter{"circuit filter", 8, 1, 0};

struct OtherRoute {
  // Codes are matched from the top of the table and the first match ends the search, so a second
  // row for a code would never be used. A code that has a case in Handle's switch does not reach
  // the table either.
  int32_t code;
  std::string_view receiver;
  uint32_t message;
  WParam wParam = 0;
  // Points at one of the named counters above, never at a copy: CountPage tells the special ones
  // apart by address.
  const PageCounter* counter = nullptr;
};

// The messages that only go on to their window (and, for a download page,
// count), whatever the session.
constexpr OtherRoute kForwards[] = {
    {1092, kPendingOrdersReceiver, 1131, 0, &kOrdersCounter},
    {1094, kPendingOrdersReceiver, 1131, 0, &kBlockDealsCounter},
    {1095, kTradesInfoReceiver, 1166, 0, &kTradesCounter},
    {1096, kBrokerQueryReceiver, 1131, 0, &kBrokerQueryCounter},
    {1097, kNewStopLossReceiver, 1959, 0, &kStopLossCounter},
    {1100, kMainWindowReceiver, 2108},
    {1113, kIndexReceiver, 1976},
    {1124, kMainWindowReceiver, 2061},
    {1125, kMainWindowReceiver, 2062},
    {1126, kMainWindowReceiver, 2077},
    {1127, kMainWindowReceiver, 2078},
    {1132, kMainWindowReceiver, 1128, 1},  // forced log-off
    {1149, kOpenInterestReceiver, 4029},
    {1163, kClientRegistrationReceiver, 2047},
    {1164, kClientRegistrationReceiver, 2048},
    {1169, kReturnedOrdersReceiver, 2129},
    {1170, kReturnedOrdersReceiver, 1168, 0, &kReturnedCounter},
    {1172, kReturnedOrdersReceiver, 1168, 0, &kReturned2Counter},
    {1173, kReturnedStopLossReceiver, 1960, 0, &kReturnedSlCounter},
    {1174, kBasketEntryReceiver, 2005, 0, &kBasketCounter},
    {1175, kBasketEntryReceiver, 2011},
    {1176, kBasketEntryReceiver, 2006},
    {1177, kBasketEntryReceiver, 2007},
    {1179, kBasketEntryReceiver, 2157},
    {1182, kTradeDownloadReceiver, 2037},
    {1183, kTradeDownloadReceiver, 2039},
    {1201, kBreakupQueryReceiver, 1131},
    {1601, kBreakupQueryReceiver, 1215},
    {1226, kMainWindowReceiver, 2115},
    {1227, kMainWindowReceiver, 2174},
    {1285, kScripHelpReceiver, 2088},
    {1286, kScripHelpReceiver, 2089},
    {1301, kDematBreakupReceiver, 1947},
    {1305, kDematBreakupReceiver, 1948},
    {1302, kDematBreakupReceiver, 1950},
    {1306, kDematBreakupReceiver, 1951},
    {1311, kAdminOrderDeletionReceiver, 2119, 0, &kAdminPendingCounter},
    {1397, kMemberInfoReceiver, 2105},
    {1398, kMemberInfoReceiver, 2111},
    {1399, kMainWindowReceiver, 2109},
    {1528, kMainWindowReceiver, 2079},
    {1529, kMainWindowReceiver, 2080},
    {1530, kPendingOrdersReceiver, 1142},
    {1531, kPendingOrdersReceiver, 1143},
    {1853, kReturnedOrdersReceiver, 1182},
    {1856, kReturnedOrdersReceiver, 1182},
    {1854, kReturnedOrdersReceiver, 2081},
    {1855, kReturnedStopLossReceiver, 2082},
    {1927, kReturnedOrdersReceiver, 2277},
    // 2202 and 2203 (host hourly statistics) go nowhere: the statistics
    // window fetches its rows from the report server, and its 2027 takes a
    // scrip master index, never a record's address.
    {2204, kBuyBackReceiver, 2041},
    {2205, kBuyBackReceiver, 2042},
    {2507, kNewStopLossReceiver, 1961},
    {3233, kReturnedOrdersReceiver, 2224},
    {10005, kAuctionReportsReceiver, 1642},
    {10006, kAuctionReportsReceiver, 1640},
    {10007, kAuctionReportsReceiver, 1641},
    {10009, kAuctionReportsReceiver, 1657},
    {10010, kAuctionReportsReceiver, 1658},
    {10501, kAuctionReportsReceiver, 1643},
    {10008, kPendingOffersReceiver, 1131, 0, &kOffersCounter},
    {10011, kMainWindowReceiver, 1829},
    {10019, kMainWindowReceiver, 2279},
    {10020, kAuctionTradeReceiver, 2138},
    {10505, kAuctionTradeReceiver, 2140},
    {10521, kAuctionTradeReceiver, 2139},
    {10522, kAuctionTradeReceiver, 2139},
    {20010, kOddLotGrabReceiver, 1646},
    {20500, kOddLotGrabReceiver, 1647},
    {21601, kCustodialReceiver, 1940},
    {21602, kCustodialReceiver, 1943},
    {22001, kMainWindowReceiver, 1664},
    {22006, kMainWindowReceiver, 1665},
    {22016, kMainWindowReceiver, 1671},
    {22017, kMainWindowReceiver, 1672},
    {22003, kTradeLimitAllReceiver, 1660},
    {22004, kTradeLimitAllReceiver, 1661},
    {25001, kGroupLimitsReceiver, 2152},
    {25005, kClientWiseReceiver, 2155},
    {25006, kClientWiseReceiver, 2144},
    {26001, kWhToFiReceiver, 1967},
    {26002, kWhToFiReceiver, 1968},
    {50010, kAdminTradesReceiver, 2003},
    {51501, kOptionExerciseReceiver, 2124},
    {51502, kOptionExerciseReceiver, 2125},
};

// A notice handed on to a receiver window, its record as the message's LParam.
void SendRecord(HostLinkState& s, std::string_view receiver, uint32_t message, WParam wParam, const uint8_t* data) {
  // The result is not looked at, so a record whose window is not open is dropped without a log
  // line and its code still counts as handled. A receiver that needs the data later has to copy it
  // before it returns, because the entry is zeroed afterwards.
  SendToReceiver(s, receiver, message, wParam, reinterpret_cast<LParam>(data));
}

// Reads four little-endian bytes as a signed number. There is no bounds check: the caller must
// know that offset + 4 lies within the message.
int32_t I32At(const uint8_t* message, size_t offset) {
  return static_cast<int32_t>(protocol::LoadLe32(message + offset));
}
int16_t I16At(const uint8_t* message, size_t offset) {
  return static_cast<int16_t>(protocol::LoadLe16(message + offset));
}

std::string TextAt(const uint8_t* message, size_t offset) {
  // The length given is what remains of the message field after offset, so a text without an end
  // mark cannot run on into the next queue entry.
  return std::string(protocol::FixedText(reinterpret_cast<const char*>(message + offset), kMessageLength - offset));
}

// Adds a page's entries to its counter and shows the total; a count that
// does not fit its page adds nothing.
void CountPage(HostLinkState& s, const PageCounter& counter, const uint8_t* message) {
  // Reads a four-byte count at offset 4. A refused count has been logged by BoundedEntryCount and
  // leaves the total short, which shows later where an end notice compares totals.
  const std::optional<size_t> count =
      BoundedEntryCount(message, kMessageLength, 4, 4, counter.firstEntryOffset, counter.entrySize);
  if (!count) return;
  const auto n = static_cast<int32_t>(*count);
  // The first page of a kind creates its total at zero and later pages add to it; nothing in this
  // function starts it again.
  int32_t& total = s.downloadCounters[std::string(counter.name)];
  total += n;
  // These three totals are kept a second time in fields of their own, because other steps read
  // them there. The comparison is by address, so passing a copy of a counter would silently skip
  // them.
  if (&counter == &kBrokerQueryCounter) s.brokerQueryTotal += n;
  if (&counter == &kAdminPendingCounter) s.adminPendingOrderTotal += n;
  if (&counter == &kOffersCounter) s.pendingOfferTotal += n;
  if (counter.control != 0) {
    const platform::Hwnd details = ReceiverWindow(kLogonDetailsReceiver);
    // The basket control shows the window's own record count when the hook is set, and the sum of
    // the pages otherwise. The page has already gone to the basket window by now, since Handle
    // forwards before it counts.
    const bool basket = &counter == &kBasketCounter && s.hooks.basketOrderCount.Available();
    const int32_t shown = basket ? s.hooks.basketOrderCount() : total;
    if (details && s.services.setDialogText) {
      s.services.setDialogText(details, counter.control, std::to_string(shown));
    }
  }
}

// A format string without arguments, as it shows: "%%" is one percent sign.
std::string CollapsePercents(std::string_view format) {
  std::string shown;
  for (size_t i = 0; i < format.size(); ++i) {
    shown += format[i];
    // Skips the second sign of a pair, so "90%%" becomes "90%" and "%%%%" becomes "%%". A single
    // sign, also one at the very end, is kept as it is.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') ++i;
  }
  return shown;
}

// 24004: each text is shown as the format string it is, so "%%" shows as one percent sign.
void BrokerSuspensionNotice(HostLinkState& s, const uint8_t* message) {
  const char letter = static_cast<char>(message[protocol::kSegmentNoticeLetterOffset]);
  const char* text = nullptr;
  // Stays true for B, C and F. The notice for A shows its box but returns no orders, and an
  // unknown letter has neither box nor return.
  bool returnOrders = true;
  switch (letter) {
    case 'B':
      text = "Capital utilisation increased to 90%% : \nYou are in RRM Mode for Equity and FnO Segment.\n"
             "1. All Pending orders are returned by Exchange.\n2. Square-off orders shall be accepted.\n"
             "3. Order leading to increase in positions shall be accepted \nwith IOC retention only,subject to "
             "margin sufficiency.";
      break;
    case 'A':
      text = "Capital utilisation increased to 100%% : \nYou are in RRM Mode for Currency Segment.\n"
             "1. All Pending orders are returned by Exchange.\n2. Square-off orders shall be accepted.";
      returnOrders = false;
      break;
    case 'C':
      text = "Capital utilisation increased to 90%% : \nYou are in RRM Mode for Equity Segment.\n"
             "1. All Pending orders are returned by Exchange.\n2. Square-off orders shall be accepted.\n"
             "3. Order leading to increase in positions shall be accepted \nwith IOC retention only,subject to "
             "margin sufficiency.";
      break;
    case 'F':
      text = "Capital utilisation increased to 90%% : \nYou are in RRM Mode for FnO Segment.\n"
             "1. All Pending orders are returned by Exchange.\n2. Square-off orders shall be accepted.";
      break;
    default:
      returnOrders = false;
      break;
  }
  if (text) {
    // The box comes first and is modal, so the pending orders are returned only after the user has
    // closed it.
    HostLinkBox(CollapsePercents(text), "NARV - Message", platform::MB_SYSTEMMODAL, s.mainWindow);
    if (returnOrders) s.hooks.returnPendingOrders(letter);
  }
  // Runs for every letter, also for one that showed no box.
  s.hooks.resetTraderRightsCounters();
}

void RrmSegmentNotice(HostLinkState& s, const uint8_t* message) {
  const char letter = static_cast<char>(message[protocol::kSegmentNoticeLetterOffset]);
  // The text is the host's own and is shown unchanged, unlike the fixed texts of 24004 which pass
  // through CollapsePercents. The box is shown for any letter, before anything is done about it.
  HostLinkBox(TextAt(message, protocol::kRrmSegmentTextOffset), "NARV - Message",
              platform::MB_TASKMODAL | platform::MB_ICONINFORMATION);
  if (letter == 'B') {
    // Posted rather than sent: the main window handles the close from its message loop and not
    // inside this dispatch, which still has the queue entry to clear. For B no orders are returned
    // here.
    if (s.services.postMessage) s.services.postMessage(s.mainWindow, platform::WM_CLOSE, 2, 0);
  } else if (letter == 'C' || letter == 'F') {
    s.hooks.returnPendingOrders(letter);
  }
  s.hooks.resetTraderRightsCounters();
}

void AdminTradeNotice(HostLinkState& s, const uint8_t* message) {
  // Steps 605 and 606 mean an administrator trade download is running and this notice ends its
  // current step. At any other step the notice is meant for the admin trade view and is sent on
  // below.
  if (s.adminTradeQueryStep == 605 || s.adminTradeQueryStep == 606) {
    if (s.messageScreenState == 1) CopyToMessageScreen(ipc::kCmwOtherMessage, message, {}, 16, 0);
    if (s.adminTradeQueryStep == 605 && s.oddLotTradingOn) {
      // With odd-lot trading on the download has two parts: the end of 605 starts 606 and leaves
      // the toolbar alone, and the end of 606 then finishes. With it off, the end of 605 finishes
      // at once. The step is moved before the query is sent, so an answer handled during the hook
      // already finds 606.
      s.adminTradeQueryStep = 606;
      s.hooks.sendAdminTradesQuery(606);
      return;
    }
    s.adminTradeQueryStep = 0;
    // The download is over: the four buttons are released and enabled again.
    for (int button : {1425, 1418, 1423}) s.hooks.setToolbarButton(button, false, true);
    s.hooks.setToolbarButton(1424, false, true);
    return;
  }
  SendRecord(s, kAdminTradesReceiver, 2002, 0, message);
}

void HftUms(HostLinkState& s, const uint8_t* message) {
  const int16_t status = I16At(message, 16);
  const int16_t segment = I16At(message, 18);
  // Segments 1, 2 and 4 map to places 0, 1 and 2 of hftStatus. Any other number, 3 included, gives
  // -1 and is logged and left out, so the array is never indexed outside its three places.
  const int index = segment == 1 ? 0 : segment == 2 ? 1 : segment == 4 ? 2 : -1;
  if (index < 0) {
    HostLinkLog("HFT notice for segment " + std::to_string(segment) + ": no such segment");
    return;
  }
  s.hftStatus[index] = status;
  // The status is kept in any case; the text line is added only while the download log is open.
  if (s.downloadLogOpen) {
    char line[96];
    std::snprintf(line, sizeof line, "HftUmsIndicator:- %d , HftUms:- %d \n", status, segment);
    s.downloadLog.emplace_back(line);
  }
}

// The handling of one code; false for an unknown code.
bool Handle(HostLinkState& s, int32_t code, const uint8_t* message) {
  // Worked out anew for each message, so a log-on that changes the trader id or category takes
  // effect with the next one.
  const bool adminTerminal = IsAdministratorTerminal(s);
  switch (code) {
    case 1098: {
      s.hooks.applyCircuitFilterRecords(message);
      CountPage(s, kCircuitFilterCounter, message);
      // The field mirrors the running total after this page. The counter has control 0 because the
      // display here is a sentence, which CountPage could not write.
      s.circuitFilterTotal = s.downloadCounters[std::string(kCircuitFilterCounter.name)];
      const platform::Hwnd details = ReceiverWindow(kLogonDetailsReceiver);
      if (details && s.services.setDialogText) {
        char text[96];
        std::snprintf(text, sizeof text, "Circuit Filter data downloaded for : %ld  Scrips",
                      static_cast<long>(s.circuitFilterTotal));
        s.services.setDialogText(details, 163, text);
      }
      return true;
    }
    case 1114:
      // Until the session has started the record goes to the main window, under a number that
      // depends on the kind of terminal; afterwards it goes to the index window.
      if (!s.sessionStarted) {
        SendRecord(s, kMainWindowReceiver, adminTerminal ? 2044 : 2043, 0, message);
      } else {
        SendRecord(s, kIndexReceiver, 1977, 0, message);
      }
      return true;
    case 1150: {
      // The end notice carries the number of records the host sent, in bytes 4 to 7. A difference
      // from openInterestReceived is shown and the count set back to 0, and the end hook runs in
      // both cases.
      const int32_t total = I32At(message, 4);
      if (s.openInterestReceived != total) {
        HostLinkBox("Mismatch in no. of records downloaded in Open Interest", "Error", 0,
                    ReceiverWindow(kOpenInterestReceiver));
        s.openInterestReceived = 0;
      }
      s.hooks.openInterestEnd();
      return true;
    }
    case 1194:
      ForwardReplyToMessageScreen(2058, message, 808);
      s.hooks.applyRectification(message);
      SendRecord(s, kAdminTradesReceiver, 2056, 0, message);
      return true;
    case 1195: {
      // Held until the case returns, so it covers both sends below. A receiver must not wait for
      // another thread that needs this mutex.
      platform::MutexGuard guard(s.g_TradePocessingMutex, "g_TradePocessingMutex",
                                 [&s](const platform::GuardFailure& failure) {
                                   HostLinkBox(failure.text, failure.caption, 0, s.mainWindow);
                                 });
      // The trade book may not be read by its windows without the lock.
      if (!guard) return true;
      SendRecord(s, kAdminTradesReceiver, 2058, 0, message);
      // An administrator's rectified trades are the admin trade view's alone.
      if (!IsAdministrator(s)) SendRecord(s, kTradesInfoReceiver, 2058, 0, message);
      return true;
    }
    case 1197:
      if (IsAdministrator(s)) {
        SendRecord(s, kAdminTradesReceiver, 2059, 0, message);
        if (s.marks.adminTradeViewAskedForEnd) {
          // Cleared before the command is sent, so a second 1197 does not send 9307 again, even
          // one handled while the command still runs.
          s.marks.adminTradeViewAskedForEnd = false;
          SendRecord(s, kMainWindowReceiver, platform::WM_COMMAND, 9307, nullptr);
        }
      } else {
        SendRecord(s, kTradesInfoReceiver, 2059, 0, message);
        // Set before the hook runs, so whatever the hook looks at already sees the end as arrived.
        s.downloadEndArrived = 1;
        // The chain keeps both arrivals of its step itself: a notice that
        // comes before its answer is kept there, and the answer then ends
        // the step as the answer-first order does.
        s.hooks.completeDownloadStep(code, message);
      }
      return true;
    case 1204:
    case 1210:
      return true;  // received and dropped
    case 1520:
      // Set for every 1520, also when no personal download is recorded; in that case nothing else
      // happens.
      s.downloadEndArrived = 1;
      if (s.personalDownloadKind == kAdminPendingOrderDownloadKind) {
        ForwardReplyToMessageScreen(1151, message, 12);
        s.hooks.endAdminPendingOrderDownload(message);
      } else if (s.personalDownloadKind == kBrokerQueryDownloadKind) {
        // The broker query is over: its count must be what the pages brought.
        ForwardReplyToMessageScreen(1151, message, 12);
        // Cleared before the box and the sends, so a new download started from one of them keeps
        // the kind it records.
        s.personalDownloadKind = 0;
        // Pages of 40 and 25 entries give 65: a notice that says 65 passes the record on as 1151,
        // while one that says 70 shows the box and sends 1206 without a record. A page whose count
        // was refused added nothing and ends up here as a mismatch.
        if (I32At(message, 4) != s.brokerQueryTotal) {
          HostLinkBox("Mismatch in download,Try Again!", "!DOWNLOAD ERROR!", platform::MB_ICONSTOP, s.mainWindow);
          SendRecord(s, kBrokerQueryReceiver, 1206, 0, nullptr);
        } else {
          SendRecord(s, kBrokerQueryReceiver, 1151, 0, message);
        }
      } else if (s.personalDownloadKind != 0) {
        ForwardReplyToMessageScreen(1151, message, 12);
        s.hooks.completeDownloadStep(code, message);
      }
      return true;
    case 1522:
      // Both windows get the same record under the same number; wParam is 1 for returned orders
      // and 0 for returned stop-loss orders.
      SendRecord(s, kReturnedOrdersReceiver, 1131, 1, message);
      SendRecord(s, kReturnedStopLossReceiver, 1131, 0, message);
      s.hooks.postTickerMessage(1522, reinterpret_cast<intptr_t>(message), 0);
      return true;
    case 1524:
      RrmSegmentNotice(s, message);
      return true;
    case 1525:
    case 1526:
      s.hooks.postTickerMessage(code, reinterpret_cast<intptr_t>(message), 0);
      return true;
    case 1920:
      s.rrmArrived = 1;
      ForwardReplyToMessageScreen(4026, message, 168);
      s.hooks.showRrmNotice(message);
      return true;
    case 1921:
      ForwardReplyToMessageScreen(4027, message, 648);
      s.hooks.showPositionLimitNotice(message);
      return true;
    case 1922:
    case 1923:
      // The page goes to the window recorded in capitalInfoRoute when it arrives, so a window that
      // asks in between also receives pages still due to the one before it.
      SendRecord(s, CapitalInfoReceiver(s.marks.capitalInfoRoute), code == 1922 ? 2153 : 2154, 0, message);
      return true;
    case 9051:
      HftUms(s, message);
      return true;
    case 10012:
      s.auctionDownloadDone = true;
      SendRecord(s, kMainWindowReceiver, 1830, 0, message);
      return true;
    case 10500:
      s.auctionDownloadDone = true;
      SendRecord(s, kMainWindowReceiver, 1624, 0, message);
      return true;
    case 21501:
    case 21502:
    case 21503:
      SendRecord(s, adminTerminal ? kAdmin6A7AReceiver : kEntry6A7AReceiver,
             code == 21501 ? 1654 : code == 21502 ? 1653 : 1666, 0, message);
      return true;
    case 21603:
      SendRecord(s, adminTerminal ? kAdmin6A7AReceiver : kCustodialReceiver, 1941, 0, message);
      return true;
    case 22005:
      SendRecord(s, s.marks.scripLimitsAskedByLoader ? kLoadScripLimitsReceiver : kScripWiseLimitReceiver, 1668, 0,
             message);
      return true;
    case 22015:
      s.downloadEndArrived = 1;
      // The main window's mark wins over the loader's: the latter is looked at only when the main
      // window is not receiving the limits.
      if (s.marks.mainWindowReceivingScripLimits) {
        SendRecord(s, kMainWindowReceiver, 1669, 0, message);
      } else {
        SendRecord(s, s.marks.scripLimitsAskedByLoader ? kLoadScripLimitsReceiver : kScripWiseLimitReceiver, 1669, 0,
               message);
      }
      return true;
    case 24004:
      BrokerSuspensionNotice(s, message);
      return true;
    case 50001:
    case 50002: {
      const uint32_t number = code == 50001 ? 1998 : 1999;
      // Category 10 is tested first and gets the clearing house view. The deliveries view serves
      // category 0 with trader 0 or 200, and category 5 with trader 0 only; for anyone else the
      // record is dropped but counts as handled.
      if (s.userCategory == 10) {
        SendRecord(s, kClearingHouseViewReceiver, number, 0, message);
      } else if (adminTerminal || (s.userCategory == 5 && s.traderId == 0)) {
        SendRecord(s, kAdminDeliveriesReceiver, number, 0, message);
      }
      return true;
    }
    case 50004:
      ForwardReplyToMessageScreen(2156, message, 972);
      SendRecord(s, kAdminTradesReceiver, 2156, 0, message);
      return true;
    case 50005:
      AdminTradeNotice(s, message);
      return true;
    default:
      break;
  }
  for (const OtherRoute& route : kForwards) {
    if (route.code != code) continue;
    // The window has the page before it is counted, so a count asked back from that window
    // includes the new records.
    SendRecord(s, route.receiver, route.message, route.wParam, message);
    if (route.counter) CountPage(s, *route.counter, message);
    return true;
  }
  return false;
}

}  // namespace

std::optional<size_t> BoundedEntryCount(const uint8_t* message, size_t length, size_t countOffset, int countWidth,
                                        size_t firstEntryOffset, size_t entrySize) {
  // The count field itself must lie inside the message: with an offset of 4 and a width of 4,
  // fewer than 8 bytes give no count.
  if (!message || countOffset + static_cast<size_t>(countWidth) > length) return std::nullopt;
  // Any width other than 2 is read as four bytes. Both reads keep the sign, so a negative count
  // from the host reaches the bounds check as a negative number and not as a huge one.
  const int64_t count = countWidth == 2 ? I16At(message, countOffset) : I32At(message, countOffset);
  // The host sends the count before its entries: it is believed only as far
  // as the entries fit the bytes received.
  std::optional<size_t> bounded = protocol::BoundedCount(count, firstEntryOffset, entrySize, length, length);
  if (!bounded) {
    // A message too short to hold a code is logged as number 0.
    HostLinkLog("message " + std::to_string(length >= 4 ? I32At(message, 0) : 0) + ": count " +
                std::to_string(count) + " does not fit its " + std::to_string(length) + " bytes: not used");
  }
  return bounded;
}

void SetPersonalDownloadKind(int32_t kind) {
  HostLinkState& s = HostLink();
  // To be called before the pages arrive, since 1520 chooses its handling by this kind. Only the
  // pending-order total starts again at zero; a caller that needs another total cleared has to do
  // it itself.
  s.personalDownloadKind = kind;
  s.adminPendingOrderTotal = 0;
}

// Returns 1 when the code was known and 0 for an unknown code or an entry that could not be read.
// Receivers, boxes and hooks run inside this call, on the caller's thread.
int DispatchOtherUms(int32_t ouqEntry) {
  HostLinkState& s = HostLink();
  // Without the queue or its guard there is nothing to hand on.
  if (s.ouq.empty() || !s.ouqSemaphore) return 0;
  // The negative test has to come before the cast, which would turn -1 into a very large index.
  if (ouqEntry < 0 || static_cast<uint32_t>(ouqEntry) >= s.ouq.size()) {
    HostLinkLog("other-message dispatcher: entry " + std::to_string(ouqEntry) + " is outside OUQ: ignored");
    return 0;
  }
  s.currentOuqEntry = ouqEntry;
  const auto report = [&s](const platform::GuardFailure& failure) {
    HostLinkBox(failure.text, failure.caption, 0, s.mainWindow);
  };
  const platform::GuardTexts texts{"OUQ", "Other UMS Semaphore (OUQ) Wait Error !!",
                                   "Other UMS Semaphore (OUQ) Release error"};
  // A reference into the vector, used across Handle: OUQ must not be resized while a message is
  // being dispatched.
  ipc::UmsQueueEntry& entry = s.ouq[static_cast<size_t>(ouqEntry)];
  int32_t code = 0;
  {
    // The guard covers only the reading of the code. Handle may wait on a box or on another
    // window, and holding the semaphore that long would stop everyone else who needs it. The read
    // count has not moved yet, so the entry still counts as unread meanwhile.
    platform::SemaphoreGuard guard(s.ouqSemaphore, texts, report);
    if (!guard) return 0;  // the entry stays queued rather than be read unguarded
    code = I32At(entry.message, 0);
  }
  const int result = Handle(s, code, entry.message) ? 1 : 0;
  // An unknown code is cleared below like any other, so it does not hold up the entries behind it.
  if (!result) HostLinkLog("other-message dispatcher: unknown code " + std::to_string(code) + " dropped");
  {
    platform::SemaphoreGuard guard(s.ouqSemaphore, texts, report);
    if (guard) {
      // Clearing and moving the count belong together under one guard; if it cannot be had,
      // neither happens, though the message has been handled and the result stands. The count
      // moves one place whichever entry was given, so entries must be dispatched in queue order.
      std::memset(&entry, 0, sizeof entry);
      s.ouqReadCount = ipc::NextPosition(s.ouqReadCount, ipc::kOuqEntries);
    }
  }
  return result;
}
