/*
 * Runs the downloads after logon as a chain in which each completed step sends the next request.
 * The order is basket orders, the exchange segments' pairs of kind and segment, the odd-lot kinds,
 * trader limits per segment, group-wise limits per segment and the location id; a personal
 * download enters the same chain at the trader limits. Progress lives in the shared session state:
 * the current step and segment, and the two flags for the answer and the end notice, which may
 * arrive in either order and must both be set before a download step is left. Requests arm one
 * shared step timer, and a failure or a wait that runs out halts the workstation unless the step
 * is one the day can do without.
 */
#include "workstation/shell/session/download_chain.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/download_progress.h"
#include "workstation/shell/session/location_id.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/logon_time_requests.h"
#include "workstation/shell/session/reply_numbers.h"
#include "workstation/shell/session/session_main_window.h"
#include "workstation/shell/session/session_state.h"

namespace {

using platform::WParam;

// The order of the walk, for the exchange list and for the personal download. Block deals must
// stay last: NextDownloadStep leaves that kind after a single segment, and SendFirstExchangeStep
// uses it to mean the end of the list.
constexpr int32_t kKindOrder[] = {kStepOrders, kStepTrades, kStepStopLoss, kStepReturnedOrders, kStepReturnedStopLoss,
                                  kStepBlockDeals};
// The position in this list also indexes hftStatus, traderLimits, SegmentLoggedOn and the question
// texts of the limits handlers, so reordering it means reordering those too.
constexpr int32_t kSegments[] = {protocol::kSegmentEquity, protocol::kSegmentDerivative, protocol::kSegmentCurrency};

constexpr std::string_view kDownloadHaltText = "Downloading Failed\nHalting KDP";
constexpr std::string_view kLimitsHaltText = "Limits Download Failed\nHalting KDP";
constexpr std::string_view kGroupLimitsHaltText = "Can not download GroupWise limits.\nDownloading Failed. Halting KDP";

// A code outside the three exchange segments gives -1, which callers must test before they index
// with the result.
int SegmentIndex(int32_t segment) {
  for (int i = 0; i < 3; ++i) {
    if (kSegments[i] == segment) return i;
  }
  return -1;
}

int KindIndex(int32_t step) {
  for (int i = 0; i < 6; ++i) {
    if (kKindOrder[i] == step) return i;
  }
  return -1;
}

// ---- The step timer ---------------------------------------------------------------------
// Waiting for the host is bounded: a step armed here that is still waiting
// when the wait has passed halts with the text its own failure would show.
void StartStepWait() {
  // The traffic counter is noted when the wait begins; DownloadStepTimedOut compares it later to
  // tell a silent host from a slow one. Generation and halt texts are left alone, so the same wait
  // can be prolonged through here.
  SessionState& s = Session();
  s.hostTrafficAtArm = HostLink().collector.taken.load();
  if (!s.logonDetails) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(DownloadStepWait()).count();
  // A configured wait of zero or less becomes 1 ms.
  platform::SetTimer(s.logonDetails, kChainStepTimer, static_cast<uint32_t>(ms > 0 ? ms : 1), nullptr);
}

// Begins a new wait. The raised generation makes a timeout that still carries an earlier number
// void, and the texts are copied because they are needed only when the wait runs out, after this
// call has returned.
void ArmStepTimer(std::string_view haltText, std::string_view caption) {
  SessionState& s = Session();
  ++s.chainGeneration;
  s.pendingHaltText = std::string(haltText);
  s.pendingHaltCaption = std::string(caption);
  StartStepWait();
}

// Raising the generation matters as much as killing the timer: a timeout already on its way with
// the old number is then ignored by DownloadStepTimedOut.
void DisarmStepTimer() {
  SessionState& s = Session();
  ++s.chainGeneration;
  if (s.logonDetails) platform::KillTimer(s.logonDetails, kChainStepTimer);
}

// A box the trader answers while the chain waits: the step timer does not run meanwhile.
int AskTrader(std::string_view text, std::string_view caption, uint32_t type) {
  DisarmStepTimer();
  return HostLinkBox(text, caption, type, SessionMainWindow());
}

// Sends one kind for one segment and makes it the step that answers are matched against. The state
// is set before the request goes out, and both flags are cleared, so nothing left from the
// previous pair can complete this one.
void SendPair(int32_t step, int32_t segment) {
  SessionState& s = Session();
  const DownloadKind* kind = FindDownloadKind(step);
  if (!kind) return;
  s.currentStep = step;
  s.currentSegment = segment;
  s.stepAnswered = false;
  s.stepEnded = false;
  // The running total starts again only when the kind changes. Trades for equity followed by
  // trades for derivatives share one total, and a resent pair keeps it as well.
  if (s.runningKindStep != step) {
    s.runningKindStep = step;
    s.runningTotal = 0;
  }
  ShowDownloadStep(step);
  SetPersonalDownloadKind(step);
  const protocol::DownloadRequest request = BuildDownloadRequest(kind->code, segment);
  if (SendHostRequest(&request, static_cast<int>(sizeof request), step, SessionMainWindow()) < 0) {
    // All five slots busy: the step could never be answered, so the chain
    // stops here with its own text instead of waiting for ever.
    DisarmStepTimer();
    HaltWithMessage(kDownloadHaltText, "!Error!", platform::MB_ICONSTOP);
    return;
  }
  ArmStepTimer(kDownloadHaltText, "!Error!");
}

void ResendCurrentPair() {
  SessionState& s = Session();
  SendPair(s.currentStep, s.currentSegment);
}

// Leaves the exchange and odd-lot downloads: no later 1520 belongs to a step.
void EndDownloadSteps() {
  // Step 0 stands for no download in progress, and both flags go with it so that a later step
  // starts clean.
  SessionState& s = Session();
  s.currentStep = 0;
  s.stepAnswered = false;
  s.stepEnded = false;
  SetPersonalDownloadKind(0);
}

// 1 on Abort (halted), 2 Retry (sent again), 3 Ignore.
int AbortRetryIgnore(const std::string& text) {
  // Retry is the default button. Any answer other than Retry or Ignore halts. AskTrader has
  // stopped the step timer: Retry arms it again through SendPair, while after Ignore the caller
  // has to advance the chain or arm a wait itself.
  const int answer = AskTrader(text, "!DOWNLOAD ERROR!",
                               platform::MB_ABORTRETRYIGNORE | platform::MB_DEFBUTTON2 | platform::MB_SYSTEMMODAL);
  if (answer == platform::IDRETRY) {
    ResendCurrentPair();
    return 2;
  }
  if (answer == platform::IDIGNORE) return 3;
  HaltWorkstation();
  return 1;
}

// Segment 0 means start from the beginning, and an unknown code ends the walk with 0. With equity
// and currency logged on, equity is index 0, derivative at 1 is passed over and the currency code
// is returned; after currency the result is 0.
int32_t NextLoggedOnSegmentAfter(int32_t segment) {
  const int from = segment == 0 ? -1 : SegmentIndex(segment);
  if (from < 0 && segment != 0) return 0;
  for (int i = from + 1; i < 3; ++i) {
    if (SegmentLoggedOn(i)) return kSegments[i];
  }
  return 0;
}

// Used when the trader goes on without a segment's limits. Zero is deliberately not the -1 that
// AfterLastTraderLimits stores for unrestricted quantities, and the received mark is left as it
// was.
void ZeroSegmentLimits(TraderSegmentLimits& limits) {
  limits.grossBuyLimit = limits.grossSellLimit = 0;
  limits.grossBuyValue = limits.grossSellValue = 0.0;
  limits.netValueLimit = 0;
  limits.netBuyQuantityLimit = limits.netSellQuantityLimit = 0;
}

// Unlike SendTraderLimitsRequest this halts by itself when the request cannot be queued, so on
// false a caller has only to stop.
bool SendGroupLimitsStep(int32_t segment) {
  SessionState& s = Session();
  // The answer handler walks on from the segment asked for, so it has to be noted before the
  // request is sent.
  s.limitsSegment = segment;
  bool queued = false;
  if (s.hooks.sendGroupLimitDownloadQuery.Available()) {
    queued = s.hooks.sendGroupLimitDownloadQuery(segment);
  } else {
    // The trader's group-wise limits request until the limits subsystem brings its own.
    uint8_t request[12] = {};
    // Three little-endian 32-bit words: the request code, the segment at offset 4 and the trader
    // at offset 8.
    protocol::StoreLe32(request, 22012);
    protocol::StoreLe32(request + 4, static_cast<uint32_t>(segment));
    protocol::StoreLe32(request + 8, static_cast<uint32_t>(HostLink().traderId));
    queued = SendHostRequest(request, sizeof request, 22012, s.logonDetails) >= 0;
  }
  if (!queued) {
    DisarmStepTimer();
    HaltWithMessage(kGroupLimitsHaltText, "ERROR");
    return false;
  }
  ArmStepTimer(kGroupLimitsHaltText, "ERROR");
  return true;
}

// Size is the longest value in characters; the buffer has one more byte for the terminator, so 14
// gives 15 bytes. The string is then cut at the terminator, since its length would otherwise
// include the padding.
std::string ReadSettingsKey(const std::string& path, const char* key, int size) {
  std::string value(static_cast<size_t>(size) + 1, '\0');
  // A missing settings file reads as empty keys.
  if (ReadIniValue("OE Settings", key, "", value.data(), size + 1, path.c_str()) == 0) return {};
  value.resize(std::strlen(value.c_str()));
  return value;
}

// The order-entry reminders of a trader, from "OE Settings" of the trader's settings file.
void ReadOrderEntryWarnings() {
  // Reads four keys in turn. An empty order value or quantity shows a reminder box and leaves the
  // session's present setting untouched.
  SessionState& s = Session();
  HostLinkState& link = HostLink();
  char name[64];
  // Member 12 and trader 5 give PROFILE\KDPPRO0012005.ini; the numbers are padded with zeros to
  // four and three digits.
  std::snprintf(name, sizeof name, "PROFILE\\KDPPRO%04d%03d.ini", static_cast<int>(link.memberId),
                static_cast<int>(link.traderId));
  const std::string path = SessionPath(name);
  OrderEntryWarnings& w = s.orderEntryWarnings;
  const std::string value = ReadSettingsKey(path, "Warn Value", 14);
  if (value.empty()) {
    HostLinkBox("You have not set your Single Order Value. Click on\norder entry settings(Shortcut key:F8) to change "
                "settings",
                "! Warning !", platform::MB_ICONINFORMATION, SessionMainWindow());
  } else {
    const double v = std::atof(value.c_str());
    // A stored -1 means the reminder is switched off and its value is held as 0. "50000" switches
    // it on with 50000.
    w.singleOrderValueOn = v != -1;
    w.singleOrderValue = v == -1 ? 0.0 : v;
  }
  const std::string quantity = ReadSettingsKey(path, "Warn Qty", 14);
  if (quantity.empty()) {
    HostLinkBox("You have not set your Single Order Qty. Click on\n order entry settings(Shortcut key:F8) to change "
                "settings",
                "! Warning !", platform::MB_ICONINFORMATION, SessionMainWindow());
  } else {
    const long q = std::atol(quantity.c_str());
    w.singleOrderQuantityOn = q != -1;
    w.singleOrderQuantity = q == -1 ? 0 : static_cast<int32_t>(q);
  }
  const std::string clWarning = ReadSettingsKey(path, "CLWarning", 1);
  if (clWarning.empty()) {
    // With no key yet, the setting comes from the hook and is written back, so the next read finds
    // it in the trader's file.
    w.shortClientWarning = CallHook(s.hooks.loadClientWarningSetting, "LoadClientWarningSetting");
    if (!path.empty()) UpdateIniValue("OE Settings", "CLWarning", std::to_string(w.shortClientWarning).c_str(), path.c_str());
  } else {
    w.shortClientWarning = std::atoi(clWarning.c_str());
  }
  const std::string notAllowed = ReadSettingsKey(path, "CLIENT NOT ALLOWED", 1);
  // The box appears when neither check is chosen: the key is missing, or it is "N" while the
  // warning is 0 as well. "N" with a warning of 1 passes without a box, which is why the warning
  // is read first.
  if (notAllowed.empty() || (notAllowed == "N" && w.shortClientWarning == 0)) {
    HostLinkBox("You have not set check for short client(Warning or Not Allowed check).\nClick on order entry "
                "settings(Shortcut key:F8) to change settings",
                "! Warning !", platform::MB_ICONINFORMATION, SessionMainWindow());
  }
  w.shortClientRefused = !notAllowed.empty() && notAllowed[0] == 'Y';
}

// Closes the trader limits stage and opens the group-wise one. The -1 quantities are put in place
// before the default scrip-wise limits hook runs. The order-entry reminders are skipped for
// administrators and when the group request has already halted the workstation.
void AfterLastTraderLimits() {
  SessionState& s = Session();
  if (s.unrestrictedQuantity) {
    for (TraderSegmentLimits& limits : s.traderLimits) {
      limits.netBuyQuantityLimit = -1;
      limits.netSellQuantityLimit = -1;
    }
  }
  CallHook(s.hooks.applyDefaultScripLimits, "default scrip-wise limits");
  if (!SendGroupLimitsStep(GetFirstSegmentCode())) return;
  if (!IsSessionAdministrator()) ReadOrderEntryWarnings();
}

// ---- Personal download (answers 1195, notices 1197) --------------------------------------------
int32_t NextPersonalStep(int32_t step) {
  // Step 0 asks for the first kind, and 0 comes back after the last one or for a step that is not
  // in the list.
  if (step == 0) return kKindOrder[0];
  const int index = KindIndex(step);
  if (index < 0 || index + 1 >= 6) return 0;
  return kKindOrder[index + 1];
}

// The personal download moves by kind only, with no segment walk. After the last kind it clears
// its own mark and joins the common chain at the trader limits.
void AdvancePersonalDownload() {
  SessionState& s = Session();
  const int32_t next = NextPersonalStep(s.currentStep);
  if (next != 0) {
    SendDownloadRequest(next);
    return;
  }
  EndDownloadSteps();
  s.personalDownload = false;
  s.chainRunning = true;
  if (!SendTraderLimitsRequest(GetFirstSegmentCode())) HaltWithMessage(kLimitsHaltText, "!Error!", platform::MB_ICONSTOP);
}

}  // namespace

// ---- The list of the day's pairs ------------------------------------------------------------------

int16_t HftDownloadMode(int32_t segment) {
  // An unknown segment gives 0, the same value as a segment whose notice has not come yet.
  const int index = SegmentIndex(segment);
  if (index < 0) return 0;
  return HostLink().hftStatus[static_cast<size_t>(index)];
}

// Orders need mode 2, trades need only a logged-on segment, and the other kinds are dropped for
// mode 1. A logged-on equity segment still at mode 0 therefore gets trades, both stop loss kinds,
// returned orders and block deals, but no orders.
bool DownloadPairQualifies(int32_t step, int32_t segment) {
  const int index = SegmentIndex(segment);
  if (index < 0 || !SegmentLoggedOn(index)) return false;
  const int16_t mode = HftDownloadMode(segment);
  switch (step) {
    case kStepOrders: return mode == 2;
    case kStepTrades: return true;
    case kStepStopLoss:
    case kStepReturnedOrders:
    case kStepReturnedStopLoss: return mode != 1;
    case kStepBlockDeals: return segment == protocol::kSegmentEquity && mode != 1;
    default: return false;
  }
}

// The walk takes each kind through the three segments before the next kind: orders for derivative
// is followed by orders for currency, then by trades for equity. Block deals exist for equity
// alone, so they end the list with 0.
int32_t NextDownloadStep(int32_t step, int32_t segment) {
  const int kind = KindIndex(step);
  const int seg = SegmentIndex(segment);
  if (kind < 0 || seg < 0) return 0;
  if (seg + 1 < 3 && step != kStepBlockDeals) return step;
  return kind + 1 < 6 ? kKindOrder[kind + 1] : 0;
}

// The companion of NextDownloadStep; both must be given the same old pair, and both return 0 at
// the end of the list.
int32_t NextDownloadSegment(int32_t step, int32_t segment) {
  const int kind = KindIndex(step);
  const int seg = SegmentIndex(segment);
  if (kind < 0 || seg < 0) return 0;
  if (seg + 1 < 3 && step != kStepBlockDeals) return kSegments[seg + 1];
  return kind + 1 < 6 ? kSegments[0] : 0;
}

// Sends the first qualifying pair at or after the given one. The result is 1 once a pair was
// tried, even if SendPair had to halt because the request was not queued, so callers must not send
// anything more. It is 0 when the list is used up.
int SendDownloadStep(int32_t step, int32_t segment) {
  SessionState& s = Session();
  s.currentStep = step;
  int32_t pairStep = step;
  int32_t pairSegment = segment;
  // At most the whole list: 6 kinds of 3 segments.
  for (int guard = 0; guard < 18 && pairStep != 0; ++guard) {
    if (DownloadPairQualifies(pairStep, pairSegment)) {
      SendPair(pairStep, pairSegment);
      return 1;
    }
    // The next kind is held aside because the segment must still be worked out from the old one.
    // From returned stop loss for currency the next pair is block deals for equity; with the kind
    // already replaced, NextDownloadSegment would see the last kind and return 0, and block deals
    // would be lost.
    const int32_t nextStep = NextDownloadStep(pairStep, pairSegment);
    pairSegment = NextDownloadSegment(pairStep, pairSegment);
    pairStep = nextStep;
  }
  s.currentStep = 0;
  return 0;
}

// The odd-lot segment has just these three kinds and is not put through DownloadPairQualifies.
// Another step gives 0 and sends nothing.
int SendOddLotDownloadStep(int32_t step) {
  Session().currentStep = step;
  if (step != kStepOrders && step != kStepTrades && step != kStepReturnedOrders) return 0;
  SendPair(step, protocol::kSegmentOddLot);
  return 1;
}

bool RequestGroupLimits(int32_t segment) { return SendGroupLimitsStep(segment); }

// Returns 0 when no exchange segment is logged on; the chain uses that to go straight to the
// odd-lot downloads.
int32_t GetFirstSegmentCode() {
  for (int i = 0; i < 3; ++i) {
    if (SegmentLoggedOn(i)) return kSegments[i];
  }
  return 0;
}

// Returns 0 without halting when the request cannot be queued, and leaves the halt to the caller.
// The segment is noted first because the walk over the answers continues from it.
int SendTraderLimitsRequest(int32_t segment) {
  SessionState& s = Session();
  const protocol::TraderLimitsRequest request{22002, segment};
  s.limitsSegment = segment;
  if (SendHostRequest(&request, static_cast<int>(sizeof request), 22002, s.logonDetails) < 0) return 0;
  SetLogonDetailsStatus("Downloading Trade Limits. Please wait ...");
  ArmStepTimer(kLimitsHaltText, "!Error!");
  return 1;
}

namespace {

constexpr uint32_t kHftNoticeLookMs = 20;

// True when every logged-on exchange segment has had its HFT notice.
bool HftModesKnown() {
  // Mode 0 means no notice yet. With no segment logged on there is nothing to wait for and the
  // result is true.
  for (int i = 0; i < 3; ++i) {
    if (SegmentLoggedOn(i) && HostLink().hftStatus[static_cast<size_t>(i)] == 0) return false;
  }
  return true;
}

// With an exchange segment the walk starts at its orders; without one the odd-lot kinds start at
// once when that market is on.
void SendFirstExchangeStep() {
  SessionState& s = Session();
  const int32_t first = GetFirstSegmentCode();
  if (first != 0) {
    if (SendDownloadStep(kStepOrders, first)) return;
  } else if (s.OddLotMarketOff == 0) {
    SendOddLotDownloadStep(kStepOrders);
    return;
  }
  // Nothing of the exchange qualifies today: go on as the chain does after its last pair.
  AdvanceDownloadChain(kStepBlockDeals, protocol::kSegmentEquity);
}

// The basket orders go ahead of everything else. Their end returns through the first branch of
// AdvanceDownloadChain, which then calls SendFirstExchangeStep.
void SendFirstDownloadStep() {
  if (Session().OddLotMarketOff == 0) {
    SendPair(kStepBasketOrders, protocol::kSegmentOddLot);
    return;
  }
  SendFirstExchangeStep();
}

}  // namespace

platform::Duration HftNoticeWait() { return platform::ConfiguredWait("HFT_NOTICE", std::chrono::seconds(3)); }

// Resets the totals and the halted mark, then sends the first request or waits for the HFT
// notices. Starting before the notices would let DownloadPairQualifies see mode 0 and drop the
// orders of those segments. The wait needs the details window for its timer; without that window
// the chain starts at once.
void StartDownloadChain() {
  SessionState& s = Session();
  s.chainRunning = true;
  s.halted = false;
  s.ordersTotal = s.tradesTotal = s.returnedOrdersTotal = 0;
  s.runningTotal = 0;
  s.runningKindStep = 0;
  s.awaitingHftModes = false;
  if (!HftModesKnown() && s.logonDetails) {
    s.awaitingHftModes = true;
    s.hftWaitEnd = platform::Now() + HftNoticeWait();
    platform::SetTimer(s.logonDetails, kHftNoticeTimer, kHftNoticeLookMs, nullptr);
    return;
  }
  SendFirstDownloadStep();
}

// Runs on each tick and starts the chain as soon as the modes are known or the wait has ended. The
// waiting mark is cleared before the first request, so a tick that arrives late only kills the
// timer and cannot start the chain a second time.
void HftNoticeWaitTick() {
  SessionState& s = Session();
  if (!s.awaitingHftModes) {
    if (s.logonDetails) platform::KillTimer(s.logonDetails, kHftNoticeTimer);
    return;
  }
  const bool known = HftModesKnown();
  if (!known && platform::Now() < s.hftWaitEnd) return;
  s.awaitingHftModes = false;
  if (s.logonDetails) platform::KillTimer(s.logonDetails, kHftNoticeTimer);
  if (s.halted) return;
  if (!known) SessionLog("download chain: no HFT notice for a logged-on segment within the wait; no orders download for it");
  SendFirstDownloadStep();
}

// The one place where a finished step is turned into the next request. The step and segment given
// are the ones just completed, and the old wait is ended before anything new is sent.
void AdvanceDownloadChain(int32_t step, int32_t segment) {
  SessionState& s = Session();
  if (s.halted) return;
  DisarmStepTimer();
  // This test has to precede the odd-lot one: basket orders are sent with the odd-lot segment and
  // would otherwise be taken for an odd-lot kind, whose successor here is 0.
  if (step == kStepBasketOrders) {
    SendFirstExchangeStep();
    return;
  }
  if (segment == protocol::kSegmentOddLot) {
    // Orders, then trades, then returned orders; 0 ends the odd-lot part and leads to the limits.
    const int32_t next = step == kStepOrders ? kStepTrades : step == kStepTrades ? kStepReturnedOrders : 0;
    if (next != 0) {
      SendOddLotDownloadStep(next);
      return;
    }
    EndDownloadSteps();
    if (s.OddLotMarketOff == 0) {
      if (!SendTraderLimitsRequest(GetFirstSegmentCode())) {
        HaltWithMessage(kLimitsHaltText, "!Error!", platform::MB_ICONSTOP);
      }
    } else {
      HaltWithMessage("Unable to download Limits.\nDownloading Failed. Halting KDP", "Error report");
    }
    return;
  }
  // The exchange list goes on until no later pair qualifies. Then the odd-lot kinds follow if that
  // market is on, and otherwise the limits.
  if (SendDownloadStep(NextDownloadStep(step, segment), NextDownloadSegment(step, segment))) return;
  if (s.OddLotMarketOff == 0) {
    SendOddLotDownloadStep(kStepOrders);
    return;
  }
  EndDownloadSteps();
  if (!SendTraderLimitsRequest(GetFirstSegmentCode())) HaltWithMessage(kLimitsHaltText, "!Error!", platform::MB_ICONSTOP);
}

// Takes the answer to a download request. It completes the step only if the end notice is already
// there; otherwise it sets the answered flag and HandleDownloadEnd moves the chain on.
void HandleDownloadReply(uint32_t handedAs, int32_t code, const uint8_t* reply) {
  SessionState& s = Session();
  if (!reply) return;
  // A refused personal download request comes back under its own code.
  const bool personalRefusal = s.personalDownload && handedAs == ipc::AM_REQUEST_FAILED && FindDownloadKindByCode(code);
  if (code == 1195 || personalRefusal) {
    if (IsSessionAdministrator()) return;
    s.personalDownload = true;
    const bool refused = handedAs == ipc::AM_REQUEST_FAILED;
    // A refusal or a non-zero status at offset 8 does not stop a personal download; it goes on
    // with the next kind. A good answer advances only when the end notice came first.
    if (refused || ReplyI16(reply, 8) != 0 || s.stepEnded) {
      AdvancePersonalDownload();
    } else {
      s.stepAnswered = true;
    }
    return;
  }
  const DownloadKind* current = FindDownloadKind(s.currentStep);
  // Answer 1172 is accepted as belonging to the kind registered under 1170.
  const DownloadKind* answered = FindDownloadKindByCode(code == 1172 ? 1170 : code);
  // The test for a missing current step is needed beside the comparison: with no step waiting and
  // an unknown code, both lookups would be null and would count as equal.
  if (s.halted || !current || current != answered) {
    SessionLog("download chain: answer " + std::to_string(code) + " while step " + std::to_string(s.currentStep) +
               " waits: not the chain's");
    return;
  }
  if (s.stepAnswered) {
    // A second answer to one request must not take the chain on twice.
    SessionLog("download chain: second answer " + std::to_string(code) + " to step " + std::to_string(s.currentStep) +
               ": ignored");
    return;
  }
  const bool basketStep = s.currentStep == kStepBasketOrders;
  if (handedAs == ipc::AM_REQUEST_FAILED) {
    if (basketStep) {
      SessionLog("download chain: the basket order download was refused; the day goes on without it");
      AdvanceDownloadChain(s.currentStep, s.currentSegment);
      return;
    }
    DisarmStepTimer();
    HaltWithMessage(kDownloadHaltText, "!Error!", platform::MB_ICONSTOP);
    return;
  }
  std::string text;
  // Result 1 goes on, 2 lets the trader choose and 0 is fatal. For basket orders anything but 1
  // just skips the step.
  const int result = CheckDownloadReply(reply, text);
  if (basketStep && result != 1 && !s.halted) {
    SessionLog("download chain: the basket order download failed (status " + std::to_string(ReplyI16(reply, 4)) +
               "); the day goes on without it");
    AdvanceDownloadChain(s.currentStep, s.currentSegment);
    return;
  }
  s.completedSegment = ReplyI32(reply, 6);
  // A different segment is only logged. The chain advances by the segment it asked for, so the
  // host's value cannot shift the walk.
  if (s.completedSegment != s.currentSegment) {
    SessionLog("download chain: answer names segment " + std::to_string(s.completedSegment) + ", step asked for " +
               std::to_string(s.currentSegment));
  }
  if (result == 2) {
    s.stepAnswered = false;
    // Only Ignore is left to handle here: Abort has already halted and Retry has already sent the
    // pair again.
    if (AbortRetryIgnore(text) == 3) AdvanceDownloadChain(s.currentStep, s.currentSegment);
    return;
  }
  if (result == 0) {
    DisarmStepTimer();
    // Every fatal status is said, not only those that have a box of their own.
    HaltWithMessage(kDownloadHaltText, "!Error!", platform::MB_ICONSTOP);
    return;
  }
  // The step timer keeps running when the end notice is still outstanding, so that part of the
  // wait is bounded too.
  s.stepAnswered = true;
  if (s.stepEnded) AdvanceDownloadChain(s.currentStep, s.currentSegment);
}

// Takes the notice that a download has ended: 1197 for the personal download, 1520 for the chain.
// A 1520 with no known step in progress is dropped.
void HandleDownloadEnd(int32_t code, const uint8_t* message) {
  SessionState& s = Session();
  if (!message) return;
  if (code == 1197) {
    if (IsSessionAdministrator()) return;
    s.stepEnded = true;
    if (s.stepAnswered) AdvancePersonalDownload();
    return;
  }
  if (code != 1520 || s.halted || !FindDownloadKind(s.currentStep)) return;
  s.stepEnded = true;
  int32_t count = ReplyI32(message, 4);
  s.completedSegment = ReplyI32(message, 8);
  if (count == -1 || count == -2 || count == -3) {
    const char* question = count == -1   ? "Personal Download Failed from Currency Derivative\nDo you want to continue?"
                           : count == -2 ? "Personal Download Failed from Equity Derivative\nDo you want to continue?"
                                         : "Personal Download Failed from Equity \nDo you want to continue?";
    if (AskTrader(question, "! Warning !", platform::MB_YESNO | platform::MB_ICONINFORMATION) != platform::IDYES) {
      HaltWorkstation();
      return;
    }
    // The negative count was a failure code, not a number of records, so the trader's Yes replaces
    // it with ReceivedCount before the check below. The question stopped the step timer, hence the
    // new wait.
    count = ReceivedCount(s.currentStep);
    ArmStepTimer(kDownloadHaltText, "!Error!");
  }
  std::string text;
  if (!CheckDownloadCount(s.currentStep, count, text, s.currentSegment)) {
    // The box lets other messages through while it is open. With the ended flag cleared, an answer
    // arriving meanwhile is only noted and does not advance the chain behind the question.
    s.stepEnded = false;
    const int choice = AbortRetryIgnore(text);
    if (choice != 3) return;
    s.stepEnded = true;
    // On Ignore the step counts as ended, but its answer may still be missing. AskTrader stopped
    // the timer, so without a new wait here a missing answer would hold the chain for good.
    if (!s.stepAnswered) ArmStepTimer(kDownloadHaltText, "!Error!");
  }
  if (s.stepAnswered) AdvanceDownloadChain(s.currentStep, s.currentSegment);
}

// Connects the host link's dispatch to this chain. The group limits hook takes no segment and
// starts from the first logged-on one.
void InstallDownloadChainHooks() {
  HostLinkHooks& hooks = HostLink().hooks;
  hooks.downloadReply = [](uint32_t handedAs, int32_t code, const uint8_t* reply) {
    HandleDownloadReply(handedAs, code, reply);
  };
  hooks.completeDownloadStep = [](int32_t code, const uint8_t* message) { HandleDownloadEnd(code, message); };
  hooks.sendGroupLimitDownloadQuery = [] { return SendGroupLimitsStep(GetFirstSegmentCode()); };
  hooks.applyCircuitFilterRecords = [](const uint8_t* message) { ApplyCircuitFilterRecords(message); };
}

// ---- Limits answers ----------------------------------------------------------------------------

void HandleTraderLimitsAnswer(WParam handedAs, const uint8_t* reply) {
  SessionState& s = Session();
  if (s.halted) return;
  DisarmStepTimer();
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply) {
    HaltWithMessage(kLimitsHaltText, "!Error!", platform::MB_ICONSTOP);
    return;
  }
  ForwardReplyToMessageScreen(1655, reply, static_cast<int>(sizeof(protocol::TraderLimitsDownloadReply)));
  protocol::TraderLimitsDownloadReply answer{};
  // Copied rather than cast, because a plain byte pointer promises no alignment for the
  // structure's wider fields.
  std::memcpy(&answer, reply, sizeof answer);
  const int32_t segment = answer.segment;
  const int index = SegmentIndex(segment);
  if (index >= 0) {
    TraderSegmentLimits& limits = s.traderLimits[static_cast<size_t>(index)];
    if (answer.status == 0) {
      limits.grossBuyLimit = answer.grossBuyLimit;
      limits.grossSellLimit = answer.grossSellLimit;
      // The gross limits arrive in units of 100000: a limit of 25 becomes 2500000.0. The factor is
      // a double, so the product is not formed in 32-bit integers, where 30000 would already
      // overflow.
      limits.grossBuyValue = answer.grossBuyLimit * 100000.0;
      limits.grossSellValue = answer.grossSellLimit * 100000.0;
      limits.netValueLimit = answer.netValueLimit;
      limits.netBuyQuantityLimit = answer.netBuyQuantityLimit;
      limits.netSellQuantityLimit = answer.netSellQuantityLimit;
      limits.received = true;
      // These values are shared by the segments, so each successful answer overwrites them and the
      // last one stands.
      s.sharedLimits.rights = answer.rights;
      s.sharedLimits.secondLimitWord = answer.secondLimitWord;
      s.sharedLimits.singleOrderQuantityLimit = answer.singleOrderQuantityLimit;
      // Taken over without the factor of 100000 used for the gross limits; -1 stays -1.
      s.sharedLimits.singleOrderValueLimit =
          answer.singleOrderValueLimit == -1 ? -1.0 : static_cast<double>(answer.singleOrderValueLimit);
    } else {
      SetLogonDetailsStatus(protocol::FixedText(answer.statusText));
      static constexpr const char* kQuestions[] = {
          "Equity Limits Download Failed, not able to trade in Equity.\n Do you want to continue?",
          "Derivative Limits Download Failed, not able to trade in Derivative.\n Do you want to continue?",
          "Currency Limits Download Failed, not able to trade in Currency.\n Do you want to continue?"};
      if (AskTrader(kQuestions[index], "!Error!", platform::MB_YESNO | platform::MB_ICONSTOP) != platform::IDYES) {
        HaltWorkstation();
        return;
      }
      ZeroSegmentLimits(limits);
    }
    // Both hooks run for a failed segment too, after its limits were set to zero, so the stored
    // copy does not keep older figures.
    CallHook(s.hooks.storeTraderLimits, "store trader limits", limits, segment);
    CallHook(s.hooks.decodeTraderRights, "DecodeTraderRights", segment);
    // The walk goes by the segment asked for, so a host that names the same
    // segment again cannot keep the chain asking for ever.
    const int32_t asked = SegmentIndex(s.limitsSegment) >= 0 ? s.limitsSegment : segment;
    const int32_t next = NextLoggedOnSegmentAfter(asked);
    if (next != 0) {
      if (!SendTraderLimitsRequest(next)) HaltWithMessage(kLimitsHaltText, "!Error!", platform::MB_ICONSTOP);
      return;
    }
  }
  // Reached after the last logged-on segment, and directly when the answer names a segment outside
  // the three.
  AfterLastTraderLimits();
}

// Applies one segment's group-wise limits to the rows already in the session, then asks for the
// next segment. After the last one the utilisation is recalculated and the location id step
// follows.
void HandleGroupLimitsAnswer(WParam handedAs, const uint8_t* reply) {
  SessionState& s = Session();
  if (s.halted) return;
  DisarmStepTimer();
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply) {
    HostLinkState& link = HostLink();
    for (int i = 0; i < 3; ++i) {
      if (link.services.beep) link.services.beep();
    }
    HaltWithMessage(kGroupLimitsHaltText, "ERROR");
    return;
  }
  constexpr size_t kLength = sizeof(protocol::GroupLimitsDownloadReply);
  ForwardReplyToMessageScreen(1667, reply, static_cast<int>(kLength));
  const auto status = ReplyI16(reply, 4);
  const int32_t segment = ReplyI32(reply, 6);
  const int index = SegmentIndex(segment);
  if (status != 0 && index >= 0) {
    static constexpr const char* kQuestions[] = {
        "Cannot download GroupWise limits for Equity.\nDownloading Failed do you want to continue?",
        "Cannot download GroupWise limits for Derivatives.\nDownloading Failed do you want to continue?",
        "Cannot download GroupWise limits for Currency.\nDownloading Failed do you want to continue?"};
    if (AskTrader(kQuestions[index], "ERROR", platform::MB_YESNO) != platform::IDYES) {
      HaltWorkstation();
      return;
    }
  }
  const int32_t trader = HostLink().traderId;
  for (GroupLimitRow& row : s.groupLimits) {
    // Outer spaces are cut so that the names can match those in the answer. For "  ABC " first is
    // 2 and last is 4, which keeps 3 characters; a name of spaces alone becomes empty.
    const size_t first = row.name.find_first_not_of(' ');
    const size_t last = row.name.find_last_not_of(' ');
    row.name = first == std::string::npos ? std::string() : row.name.substr(first, last - first + 1);
    row.traderId = trader;
  }
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(reply), kLength);
  // The entry count comes from the host, so it is checked against the answer's length before
  // entries are read. If it does not fit, no entry is applied, but the walk over the segments
  // still goes on.
  const std::optional<size_t> count = protocol::GroupLimitsEntryCount(bytes);
  if (!count) {
    SessionLog("group-wise limits: entry count " + std::to_string(ReplyI32(reply, 50)) + " does not fit the answer: none applied");
  }
  for (size_t i = 0; count && i < *count; ++i) {
    protocol::GroupLimitEntry entry{};
    std::memcpy(&entry, reply + offsetof(protocol::GroupLimitsDownloadReply, entries) + i * sizeof entry, sizeof entry);
    const std::string name(protocol::FixedText(entry.name));
    // Only the first row of that name is filled, and an entry without a row is skipped. Rows carry
    // no segment here, so a later segment's answer overwrites the values of an earlier one.
    for (GroupLimitRow& row : s.groupLimits) {
      if (row.name != name) continue;
      row.traderId = trader;
      row.buyValueLimit = static_cast<double>(entry.buyValueLimit);
      row.sellValueLimit = static_cast<double>(entry.sellValueLimit);
      break;
    }
  }
  const int32_t asked = SegmentIndex(s.limitsSegment) >= 0 ? s.limitsSegment : segment;
  const int32_t next = NextLoggedOnSegmentAfter(asked);
  // The index test stops a restart: NextLoggedOnSegmentAfter(0) returns the first segment, so a
  // request and an answer that both carry 0 would otherwise begin the walk again.
  if (SegmentIndex(asked) >= 0 && next != 0) {
    SendGroupLimitsStep(next);
    return;
  }
  CallHook(s.hooks.recalculateGroupLimitUtilisation, "RecalculateGroupLimitUtilisation");
  RunLocationIdStep();
}

// ---- Location id ------------------------------------------------------------------------------------

void RunLocationIdStep() {
  SessionState& s = Session();
  DisarmStepTimer();
  const std::string stored = ReadStoredLocationId();
  if (IsUsableLocationId(stored)) {
    // The conversion throws on text that is not a number, so it must stay behind the usability
    // test.
    s.locationId = std::stoll(stored);
    WriteStoredLocationId(stored);
  } else if (RunLocationIdBox(SessionMainWindow()) == 1) {
    HaltWorkstation();
    return;
  }
  s.chainRunning = false;
  FinishLogonDownloads();
}

// Offsets in the answer: status at 4, a 40-byte text at 12 and the 8-byte id at 52, directly after
// the text. On every path the box is shown, and its result 1 halts before the logon downloads are
// finished.
void HandleLocationIdAnswer(WParam handedAs, const uint8_t* reply) {
  SessionState& s = Session();
  DisarmStepTimer();
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply) {
    if (RunLocationIdBox(SessionMainWindow()) == 1) {
      HaltWorkstation();
      return;
    }
    FinishLogonDownloads();
    return;
  }
  const std::string text(protocol::FixedText(reinterpret_cast<const char*>(reply + 12), 40));
  SetLogonDetailsStatus(text);
  if (ReplyI16(reply, 4) == 0) {
    // The id is placed in the session before the box opens, and what the session holds afterwards
    // is what gets written to the store.
    s.locationId = static_cast<int64_t>(protocol::LoadLe64(reply + 52));
    if (RunLocationIdBox(SessionMainWindow()) == 1) {
      HaltWorkstation();
      return;
    }
    WriteStoredLocationId(FormatLocationId(s.locationId));
  } else {
    HostLinkBox("Error in downloading LocationID!\nRelogin or provide your LocationID to continue...", "ERROR", 0,
                SessionMainWindow());
    if (RunLocationIdBox(SessionMainWindow()) == 1) {
      HaltWorkstation();
      return;
    }
  }
  FinishLogonDownloads();
}

// The logon downloads are finished before the answer is examined, so a missing financial year
// costs only a message box and a year of 0, not the session.
void HandleEndOfLogonAnswer(WParam handedAs, const uint8_t* reply) {
  SessionState& s = Session();
  FinishLogonDownloads();
  if (!IsSessionAdminTerminal()) EnableToolbar(9307, true);
  if (handedAs != ipc::AM_REQUEST_FAILED && reply && ReplyI16(reply, 4) == 0) {
    s.financialYearFromHost = ReplyI32(reply, 12);
    s.marketWatchWord = ReplyI32(reply, 16);
  } else {
    s.financialYearFromHost = 0;
    HostLinkBox("Can not download Financial Year!", "ERROR", 0, SessionMainWindow());
  }
}

// Without the error codes the workstation halts. Otherwise the table is filled before the news
// headlines are requested; if that request does not start, the main window is sent its message
// directly.
void HandleErrorCodesAnswer(WParam handedAs, const uint8_t* reply) {
  DisarmStepTimer();
  if (handedAs == ipc::AM_REQUEST_FAILED || !reply || ReplyI16(reply, 4) != 0) {
    HaltWithMessage("Error in downloading of Error Codes!", "ERROR");
    return;
  }
  ForwardReplyToMessageScreen(2091, reply, static_cast<int>(sizeof(protocol::ErrorCodesDownloadReply)));
  FillErrorCodeTable(reply, sizeof(protocol::ErrorCodesDownloadReply));
  if (!RequestNewsHeadlines()) {
    if (HostLink().services.sendMessage) HostLink().services.sendMessage(SessionMainWindow(), ipc::kMainSessionStartCategory5, 0, 0);
  }
}

// Shares the chain's one timer and generation, so arming here replaces a wait already running.
void ArmChainWait(std::string_view haltText, std::string_view caption) { ArmStepTimer(haltText, caption); }
void DisarmChainWait() { DisarmStepTimer(); }

platform::Duration DownloadStepWait() { return platform::ConfiguredWait("DOWNLOAD_STEP", std::chrono::seconds(120)); }

// Decides what an expired wait means. It is ignored after a halt, when its generation is out of
// date, or when no halt text was ever set.
void DownloadStepTimedOut(uint64_t generation) {
  SessionState& s = Session();
  if (s.halted || generation != s.chainGeneration || s.pendingHaltText.empty()) return;
  // A long download (tens of thousands of trades, paced by the gateway) is
  // not a silent host: while its pages keep coming the wait starts again.
  if (HostLink().collector.taken.load() != s.hostTrafficAtArm && s.logonDetails) {
    StartStepWait();
    return;
  }
  if (s.currentStep == kStepBasketOrders) {
    SessionLog("download chain: the basket order download did not end within the wait; the day goes on without it");
    AdvanceDownloadChain(s.currentStep, s.currentSegment);
    return;
  }
  SessionLog("download chain: no answer within the wait; halting");
  HaltWithMessage(s.pendingHaltText, s.pendingHaltCaption, platform::MB_ICONSTOP);
}
