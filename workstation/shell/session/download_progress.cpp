/*
 * Holds what the download steps share. A table ties each step to its host code, page counter,
 * status text and LOGONDETAILS controls, and most functions start by looking a step up there.
 * ShowDownloadStep zeroes the counter, CheckDownloadReply judges the host's answer, and
 * CheckDownloadCount compares the announced count with the counter before adding it to a total.
 * Counters live in HostLink() and totals in Session(); pages are counted elsewhere, so the reset
 * must come before they arrive. SendDownloadRequest starts the same steps without a segment, and
 * ApplyCircuitFilterRecords stands apart, writing circuit limits into the touchline.
 */
#include "workstation/shell/session/download_progress.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "ipc/message_screen.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "ipc/ums_queue.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/session_state.h"

namespace {

// The last four numbers are check boxes in SegmentColumn's order, so 981 marks currency orders and
// 990 odd-lot orders. Steps and codes are both unique here, which lets either one find a row. A
// new row also needs its words in the two failure-text functions, which otherwise fall back to the
// bare sentence.
constexpr DownloadKind kKinds[] = {
    {kStepBasketOrders, 1174, "basket orders", "Downloading Basket Orders. Please Wait...", 551, {0, 0, 0, 550}},
    {kStepOrders, 1092, "orders", "Downloading Orders. Please Wait... ", 533, {532, 980, 981, 990}},
    {kStepTrades, 1095, "trades", "Downloading Trades. Please Wait... ", 535, {534, 982, 983, 991}},
    {kStepBlockDeals, 1094, "block deals", "Downloading Block Deals. Please Wait... ", 537, {536, 0, 0, 0}},
    {kStepReturnedOrders, 1170, "returned orders", "Downloading Returned Orders. Please Wait... ", 541,
     {540, 984, 985, 992}},
    {kStepStopLoss, 1097, "stop-loss orders", "Downloading SL Orders. Please Wait...", 547, {546, 986, 987, 0}},
    {kStepReturnedStopLoss, 1173, "returned stop-loss orders", "Downloading Returned SL Orders. Please Wait... ", 549,
     {548, 988, 989, 0}},
};

// The column of a segment in the progress table: equity, derivative, currency, odd-lot.
int SegmentColumn(int32_t segment) {
  switch (segment) {
    case protocol::kSegmentEquity: return 0;
    case protocol::kSegmentDerivative: return 1;
    case protocol::kSegmentCurrency: return 2;
    case protocol::kSegmentOddLot: return 3;
    // The -1 keeps CheckDownloadCount from indexing checkBoxes with an unknown segment.
    default: return -1;
  }
}

// Null for the odd-lot segment as well as for unknown ones; DownloadCountFailureText supplies the
// odd-lot word itself.
const char* SegmentWord(int32_t segment) {
  switch (segment) {
    case protocol::kSegmentEquity: return "Equity";
    case protocol::kSegmentDerivative: return "Derivative's";
    case protocol::kSegmentCurrency: return "Currency";
    default: return nullptr;
  }
}

// Does nothing while LOGONDETAILS or the link's text service is absent, so a step can run without
// the window.
void SetDetailsText(int control, std::string_view text) {
  const platform::Hwnd details = Session().logonDetails;
  HostLinkState& link = HostLink();
  if (details && link.services.setDialogText) link.services.setDialogText(details, control, text);
}

// Hands out a reference, so the reset in ShowDownloadStep and the read in CheckDownloadCount touch
// the same counter.
int32_t& Counter(const DownloadKind& kind) { return HostLink().downloadCounters[std::string(kind.counter)]; }

// The total a kind's count field shows: orders, trades and returned orders
// keep their own (the odd-lot count joins them), the others the running total.
int32_t& KindTotal(int32_t step) {
  SessionState& s = Session();
  switch (step) {
    case kStepOrders: return s.ordersTotal;
    case kStepTrades: return s.tradesTotal;
    case kStepReturnedOrders: return s.returnedOrdersTotal;
    // Kinds without a total of their own share this one: 10 stop-loss orders followed by 4 block
    // deals show 14 in the block deals field, unless runningTotal is reset in between.
    default: return s.runningTotal;
  }
}

}  // namespace

const DownloadKind* FindDownloadKind(int32_t step) {
  for (const DownloadKind& kind : kKinds) {
    if (kind.step == step) return &kind;
  }
  return nullptr;
}

const DownloadKind* FindDownloadKindByCode(int32_t code) {
  for (const DownloadKind& kind : kKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

char SegmentLetter(int32_t segment) {
  switch (segment) {
    case protocol::kSegmentEquity: return protocol::kLetterEquity;
    case protocol::kSegmentDerivative: return protocol::kLetterDerivative;
    case protocol::kSegmentCurrency: return protocol::kLetterCurrency;
    case protocol::kSegmentOddLot: return protocol::kLetterOddLot;
    default: return '\0';
  }
}

// The request starts zeroed, so its start time is 00:00:00 unless the caller fills it in. An
// unknown segment keeps its number but gets the letter '\0'.
protocol::DownloadRequest BuildDownloadRequest(int32_t code, int32_t segment) {
  protocol::DownloadRequest request{};
  request.code = code;
  request.segmentLetter = SegmentLetter(segment);
  request.segment = segment;
  return request;
}

// Must run before the step's pages arrive: a leftover 5 from the segment before would turn 20
// received records into 25 and fail the count check.
void ShowDownloadStep(int32_t step) {
  const DownloadKind* kind = FindDownloadKind(step);
  if (!kind) return;
  Counter(*kind) = 0;
  SetDetailsText(kind->countField, "0");
  SetDetailsText(kLogonDetailsStatus, kind->statusText);
}

// A result of 0 means either nothing received or a step outside the table; the two look alike to
// the caller.
int32_t ReceivedCount(int32_t step) {
  const DownloadKind* kind = FindDownloadKind(step);
  return kind ? Counter(*kind) : 0;
}

// Block deals (1094), basket orders (1174) and the odd-lot segment have no words here and get the
// bare sentence. Code 1097 with the equity segment gives "Failure In DownLoad Of SL Orders For
// Equity".
std::string DownloadReplyFailureText(int32_t code, int32_t segment) {
  const char* what = nullptr;
  switch (code) {
    case 1092: what = "Orders"; break;
    case 1095: what = "Trades"; break;
    case 1097: what = "SL Orders"; break;
    case 1170: what = "Return Orders"; break;
    case 1173: what = "Return SL Orders"; break;
    default: break;
  }
  const char* word = SegmentWord(segment);
  if (!what || !word) return "Failure In DownLoad";
  return std::string("Failure In DownLoad Of ") + what + " For " + word;
}

// The odd-lot market is named only for orders, trades and returned orders; a stop-loss step there
// gets the bare sentence. Block deals name no segment at all.
std::string DownloadCountFailureText(int32_t step, int32_t segment) {
  const char* what = nullptr;
  bool oddLotWord = false;
  switch (step) {
    case kStepOrders: what = "Orders"; oddLotWord = true; break;
    case kStepTrades: what = "Trades"; oddLotWord = true; break;
    case kStepReturnedOrders: what = "Returned Orders"; oddLotWord = true; break;
    case kStepStopLoss: what = "SL Orders"; break;
    case kStepReturnedStopLoss: what = "Returned SL Orders"; break;
    case kStepBlockDeals: return "Failure In DownLoad Of Block Deals";
    default: return "Failure In DownLoad";
  }
  const char* word = SegmentWord(segment);
  if (!word && oddLotWord && segment == protocol::kSegmentOddLot) word = "NARV";
  if (!word) return "Failure In DownLoad";
  return std::string("Failure In DownLoad Of ") + what + " For " + word;
}

// Reads the code at offset 0, the status at 4 and the segment at 6. Only result 2 fills `text`;
// with 1 or 0 the caller's string stays as it was. `reply` must not be null.
int CheckDownloadReply(const uint8_t* reply, std::string& text) {
  HostLinkState& link = HostLink();
  // The flag drops only when a copy is made, so while the message screen is off the first copy
  // waits for a later reply.
  if (link.firstCopyFlag == 1 && link.messageScreenState == 1) {
    CopyToMessageScreen(ipc::kCmwFirstReplyCopy, reply, {}, static_cast<int>(sizeof(protocol::DownloadReply)), 0);
    link.firstCopyFlag = 0;
  }
  const auto status = static_cast<int16_t>(protocol::LoadLe16(reply + 4));
  if (status == 0) return 1;
  if (status == -1) {
    const auto code = static_cast<int32_t>(protocol::LoadLe32(reply));
    const auto segment = static_cast<int32_t>(protocol::LoadLe32(reply + 6));
    text = DownloadReplyFailureText(code, segment);
    return 2;
  }
  // The halt is recorded before the box goes up, so code that runs while the box is open already
  // sees it. Other statuses also return 0, but show no box.
  if (status >= 361 && status <= 365) {
    Session().halted = true;
    HostLinkBox("Downloading Failed\nHalting KDP", "!Error!", platform::MB_ICONSTOP, Session().mainWindow);
  }
  return 0;
}

// A match ticks the segment's box and adds to the kind's total: 120 equity orders, then 30
// derivative ones, take ordersTotal from 0 to 150. A mismatch leaves box and total alone. A step
// outside the table passes with 1.
int CheckDownloadCount(int32_t step, int32_t count, std::string& text, int32_t segment) {
  const DownloadKind* kind = FindDownloadKind(step);
  if (!kind) return 1;
  SessionState& s = Session();
  const int32_t received = Counter(*kind);
  if (count == received) {
    const int column = SegmentColumn(segment);
    if (column >= 0 && kind->checkBoxes[column] != 0 && s.logonDetails) {
      platform::CheckDlgButton(s.logonDetails, kind->checkBoxes[column], 1);
    }
    int32_t& total = KindTotal(step);
    total += received;
    SetDetailsText(kind->countField, std::to_string(total));
    return 1;
  }
  text = DownloadCountFailureText(step, segment);
  if (s.kdpLogFile) {
    std::fprintf(s.kdpLogFile, "--%s\n", text.c_str());
    // Flushed at once so that the line is not lost if the workstation halts next.
    std::fflush(s.kdpLogFile);
  }
  return 0;
}

int SendDownloadRequest(int32_t step) {
  const DownloadKind* kind = FindDownloadKind(step);
  if (!kind) return 0;
  SessionState& s = Session();
  // The step is marked current and unanswered before the send; resetting afterwards could wipe out
  // an answer that had already come.
  s.currentStep = step;
  s.stepAnswered = false;
  s.stepEnded = false;
  ShowDownloadStep(step);
  int box = 0;
  // The box ticked belongs to another kind than the one requested: asking for trades ticks 532,
  // the equity box of orders, and asking for block deals ticks 546, that of stop-loss orders.
  switch (step) {
    case kStepTrades: box = 532; break;
    case kStepStopLoss: box = 534; break;
    case kStepReturnedStopLoss: box = 540; break;
    case kStepReturnedOrders: box = 550; break;
    case kStepBlockDeals: box = 546; break;
    default: break;
  }
  if (box != 0 && s.logonDetails) platform::CheckDlgButton(s.logonDetails, box, 1);
  // The personal download goes by sub-trader, so the letter is cleared and the segment field
  // carries the sub-trader word instead.
  protocol::DownloadRequest request = BuildDownloadRequest(kind->code, 0);
  request.segmentLetter = '\0';
  request.segment = static_cast<int32_t>(protocol::SubTraderWord(Logon().subTraderId));
  if (step == kStepTrades) {
    // A minute before the last trade the trade backup file holds; midnight without one.
    const std::array<uint8_t, 3> start = s.hooks.tradeDownloadStart();
    request.startHour = start[0];
    request.startMinute = start[1];
    request.startSecond = start[2];
  }
  // Set before the send so that the kind is in place when the answer arrives.
  SetPersonalDownloadKind(step);
  SendHostRequest(&request, static_cast<int>(sizeof request), step, s.mainWindow);
  return 1;
}

void ApplyCircuitFilterRecords(const uint8_t* message) {
  if (!message) return;
  // The count is checked against the full message size, so `message` must point at a buffer of
  // kUmsMessageSize bytes.
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(message), ipc::kUmsMessageSize);
  const std::optional<size_t> count = protocol::CircuitFilterEntryCount(bytes);
  if (!count) {
    SessionLog("circuit filters: count " + std::to_string(static_cast<int32_t>(protocol::LoadLe32(message + 4))) +
               " does not fit the page: none applied");
    return;
  }
  std::span<TouchlineRecord> touchline = MarketDataTables().Touchline();
  SessionState& s = Session();
  for (size_t i = 0; i < *count; ++i) {
    protocol::CircuitFilterEntry entry{};
    // Copied out because the page promises no alignment for its entries.
    std::memcpy(&entry, message + protocol::kCircuitFilterEntriesOffset + i * sizeof entry, sizeof entry);
    const int32_t index = FindScripByCode(ScripMaster(), entry.scripCode);
    // The second test covers a scrip master with more rows than the touchline.
    if (index < 0 || static_cast<size_t>(index) >= touchline.size()) continue;
    TouchlineRecord& row = touchline[static_cast<size_t>(index)];
    row.LowerCircuit = entry.lowerFilter;
    row.UpperCircuit = entry.upperFilter;
    const int32_t week52Row = row.Week52Row;
    // A row number of -1 means the scrip has no 52-week row to update.
    if (week52Row != -1) {
      s.hooks.store52WeekCircuitFilters(week52Row, entry.lowerFilter, entry.upperFilter);
    }
  }
}
