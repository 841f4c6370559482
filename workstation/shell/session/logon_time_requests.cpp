/*
 * Sends the news headline and error-code requests, turns the error-code answer into the session's
 * table, sizes the member reactivation store and refreshes the views once the log-on downloads
 * have ended. Results are kept in the one state behind Session(), while messages to windows go
 * through the host link's send service. The closing refresh announces the session start first and
 * only then rebuilds the trade-derived views under the trade mutex.
 */
#include "workstation/shell/session/logon_time_requests.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/downloads.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/session_state.h"

namespace {

constexpr int32_t kMemberReactivationStep = 90;

// The code goes into the request's body and is passed to SendHostRequest as well. A result of 0 or
// more counts as queued and gives 1; a negative one gives 0.
int SendSubTraderRequest(int32_t code) {
  const protocol::SubTraderRequest request{code, protocol::SubTraderWord(Logon().subTraderId)};
  return SendHostRequest(&request, static_cast<int>(sizeof request), code, Session().logonDetails) >= 0 ? 1 : 0;
}

// Gives 0 without sending when the handle is null or no send service is set, so a caller need not
// check either first.
platform::LResult SendToWindow(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  HostLinkState& link = HostLink();
  if (!hwnd || !link.services.sendMessage) return 0;
  return link.services.sendMessage(hwnd, message, wParam, lParam);
}

}  // namespace

int RequestNewsHeadlines() {
  // The count is cleared only once the request is queued; a failed send leaves the previous count
  // standing.
  if (!SendSubTraderRequest(1124)) return 0;
  Session().newsHeadlineCount = 0;
  return 1;
}

int RequestErrorCodes() { return SendSubTraderRequest(1192); }

int FillErrorCodeTable(const uint8_t* reply, size_t length) {
  SessionState& s = Session();
  // Cleared before the answer is checked, so an answer that is turned down leaves a count of 0
  // rather than the previous table's.
  s.errorCodeCount = 0;
  const auto bytes = std::span<const std::byte>(reinterpret_cast<const std::byte*>(reply), length);
  const std::optional<size_t> count = protocol::ErrorCodesEntryCount(bytes);
  if (!count) {
    SessionLog("error codes: count " + std::to_string(static_cast<int16_t>(protocol::LoadLe16(reply + 6))) +
               " does not fit the answer: no codes kept");
    return 0;
  }
  int rows = 0;
  for (size_t i = 0; i < *count; ++i) {
    protocol::ErrorCodeEntry entry{};
    // Copied out because an entry's place in the byte buffer need not be aligned for its type.
    std::memcpy(&entry, reply + offsetof(protocol::ErrorCodesDownloadReply, entries) + i * sizeof entry, sizeof entry);
    const std::string_view text = protocol::FixedText(entry.text);
    // The row index moves on only when an entry is kept, so the table has no gaps: if entry 1 of
    // four is left out, entry 2 goes into row 1 and the result is 3.
    ErrorCodeRow& row = s.errorCodes[static_cast<size_t>(rows)];
    // A row holds a two-digit code and a text of at most 20 characters: what
    // does not fit is left out and said, never cut.
    char code[8];
    std::snprintf(code, sizeof code, "%02hd", entry.code);
    // The comparisons leave room for the terminating zero. Code 7 becomes "07" and fits the
    // three-byte field, while 100 gives three digits and is left out; a text of 20 characters
    // fits, one of 21 does not.
    if (std::strlen(code) >= sizeof row.code || text.size() >= sizeof row.text) {
      SessionLog("error codes: entry " + std::to_string(i) + " (code " + std::to_string(entry.code) +
                 ") does not fit a row: left out");
      continue;
    }
    protocol::SetFixedText(row.code, code);
    protocol::SetFixedText(row.text, text);
    ++rows;
  }
  s.errorCodeCount = static_cast<int16_t>(rows);
  return rows;
}

int CompleteSeriesProductLoad() { return 1; }

int AllocMemberReactivationStore() {
  SessionState& s = Session();
  if (IsSessionAdminTerminal()) {
    s.memberReactivationRoom = kMemberReactivationStep;
    s.memberReactivationCapacity = kMemberReactivationStep;
  } else {
    // Only the administrator terminal keeps these entries; any other log-on
    // has a store without room and keeps nothing.
    s.memberReactivationRoom = 0;
  }
  // Filling and then clearing drops old entries and leaves the vector empty with its memory
  // already taken. The vector's size therefore counts stored entries, and memberReactivationRoom
  // says how many there is room for.
  s.memberReactivation.assign(static_cast<size_t>(s.memberReactivationRoom), protocol::TraderRightsEntry{});
  s.memberReactivation.clear();
  s.memberReactivation.reserve(static_cast<size_t>(s.memberReactivationRoom));
  return s.memberReactivationRoom > 0 ? 1 : 0;
}

// Grows the room by one step, for example from 90 to 180, and keeps the entries already stored.
// Off the administrator terminal it changes nothing and gives 0.
int ExpandMemberReactivationStore() {
  SessionState& s = Session();
  if (!IsSessionAdminTerminal()) return 0;
  s.memberReactivationRoom += kMemberReactivationStep;
  s.memberReactivationCapacity = s.memberReactivationRoom;
  s.memberReactivation.reserve(static_cast<size_t>(s.memberReactivationRoom));
  return 1;
}

void FinishLogonDownloads() {
  SessionState& s = Session();
  HostLinkState& link = HostLink();
  s.chainRunning = false;
  const platform::Hwnd main = s.mainWindow ? s.mainWindow : link.mainWindow;
  SendToWindow(main, ipc::kMainPersonalDownloadOver, 0, 0);
  if (s.userCategory != 15) EnableToolbar(1444, false);
  {
    // The guard lives until the end of this block, so the rebuild, the limit figures, the captions
    // and the position window's message all fall under one lock. The focus change and the index
    // refresh come after its release.
    platform::MutexGuard guard(link.g_TradePocessingMutex, "g_TradePocessingMutex",
                               [&](const platform::GuardFailure& failure) {
                                 HostLinkBox(failure.text, failure.caption, 0, main);
                               });
    // Without the lock the rebuild goes on: the trade thread may then apply a trade in the middle.
    CallHook(s.hooks.rebuildAfterLogonDownloads, "rebuild after the log-on downloads");
    CallHook(s.hooks.recalculateLimitUtilisation, "RecalculateLimitUtilisation");
    CallHook(s.hooks.updateLimitCaptions, "UpdateLimitCaptions");
    SendToWindow(ReceiverWindow("CPOSITION"), ipc::AM_CPOSITION_REBUILD, 0, 0);
    CallHook(s.hooks.resetIndexTrend, "ResetIndexTrend");
  }
  if (s.logonDetails) platform::SetFocus(platform::GetDlgItem(s.logonDetails, kLogonDetailsOk));
  CallHook(s.hooks.resetVarDownloadState, "the VaR download state");
  SendToWindow(ReceiverWindow(kAllIndexReceiver), ipc::kAllIndexRefresh, 0, 0);
}

void SeedLastPricesFromClose() { CallHook(Session().hooks.seedLastPricesFromClose, "SeedLastPricesFromClose"); }
