// The downloads of the shown trader's limits into the window: the
// scrip-wise reply, pages and end (1662, 1668, 1669), then the group-wise
// reply (1667), with the per-trader marks that log each kind once.
#include <cstring>
#include <string>

#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/windows/scrip_wise_limits_internal.h"

using namespace platform;

namespace scrip_limits {
namespace {

// Takes the shown trader's limits from the host into the window in two stages. The scrip-wise
// reply only reports whether the host accepted; the pages then fill the table, and the end checks
// the total, lists the rows and sends the group-wise query. The group reply finishes the sequence
// by resetting and refilling the trader's group limits. Marks kept per trader make each kind of
// row reach the action log on the first download only.
constexpr int32_t kScripDownloadCode = 22005, kScripDownloadEndCode = 22015, kGroupDownloadCode = 22012;

// Ends the sequence early: no pages or group reply will follow to enable the controls, so it is
// done here.
void EndFailedScripDownload(std::string_view logText) {
  S().view = ScripLimitsView::kNone;
  EnableId(kScripCloseButton, true);
  EnableId(kScripLimitsList, true);
  LogAdminAction(kAdminLogNoRow, kAdminScripRefreshFailed, std::string(logText).c_str());
  Focus(kScripCloseButton);
}

ScripLookup MasterLookup() {
  return {FindScrip, ScripIdOf};
}

}  // namespace

void OnScripDownloadReply(WParam wParam, const uint8_t* reply) {
  if (wParam == kReplyFailed || !reply) {
    Beeps(3);
    Status("Host Error.Scripwise Refresh  Failed");
    EndFailedScripDownload("Host Error Scripwise Refresh Failed");
    return;
  }
  V().forwardToMessageScreen(kScripDownloadCode, reply, int(kScripDownloadReplyBytes));
  const ScripLimitsDownloadReply r = ReadScripLimitsDownloadReply(reply);
  Status(r.text);
  // With status 0 no control is enabled here, because the pages, the end and the group reply are
  // still to come.
  if (r.status != 0) {
    Beeps(3);
    EndFailedScripDownload("Refresh Scripwise Limits Failed");
  }
}

void OnScripDownloadPage(const uint8_t* page) {
  if (!page) return;
  ScripWiseLimitsState& s = S();
  V().forwardToMessageScreen(kScripDownloadCode, page, int(kScripDownloadPageBytes));
  // Read by value before the page is stored. The mark is set only in OnScripDownloadEnd, so all
  // pages of a first download are logged, not just the first page.
  const bool logged = s.marks[s.currentTrader].scripWise;
  s.download.Page(
      s.table, page, kScripDownloadPageBytes, MasterLookup(),
      [](int32_t code) {
        V().showBox(S().window, "Scripwise Limit scrip (" + std::to_string(code) + ") absent in Scrip Master", "Error",
                    MB_OK);
      },
      [logged](int32_t row) {
        if (!logged) LogAdminAction(row, kAdminScripLimitsDownloaded, "SCRIPLIMIT DOWNLOAD");
      });
}

void OnScripDownloadEnd(const uint8_t* end) {
  if (!end) return;
  ScripWiseLimitsState& s = S();
  V().forwardToMessageScreen(kScripDownloadEndCode, end, int(kScripDownloadEndBytes));
  // On a mismatch End has already set the row count to 0, so nothing is listed and the group query
  // is not sent.
  if (!s.download.End(s.table, end, kScripDownloadEndBytes)) {
    V().showBox(s.window, "Mismatch in No Of downloaded Records", "ERROR!", MB_OK);
    return;
  }
  for (int32_t row = 0; row < s.table.Count(); ++row) AddListRow(row);
  // The groups of the trader shown, not of the administrator logged in.
  if (SendShownGroupLimitDownload(V().firstSegmentCode())) {
    // Set only once the group query is queued; if that fails, the next download logs its scrip
    // rows again.
    s.marks[s.currentTrader].scripWise = true;
  } else {
    V().showBox(s.window, "Unable To Send Query to Host", "NARV - ERROR", MB_OK);
    if (s.window && IsWindowVisible(s.window)) SendMessage(s.window, kScripLimitsShowHide, 0, 0);
  }
}

void OnGroupDownloadReply(WParam wParam, const uint8_t* reply) {
  ScripWiseLimitsState& s = S();
  if (wParam == kReplyFailed || !reply) {
    constexpr std::string_view text = "Host Error, unable to send GroupWise refresh query";
    Beeps(3);
    Status(text);
    EnableId(kScripCloseButton, true);
    LogAdminAction(kAdminLogNoRow, kAdminGroupRefreshFailed, std::string(text).c_str());
    Focus(kScripCloseButton);
    return;
  }
  V().forwardToMessageScreen(kGroupDownloadCode, reply, int(kGroupDownloadReplyBytes));
  const GroupLimitsReply r = ReadGroupLimitsReply(reply, kGroupDownloadReplyBytes);
  ScripDownloadMarks& marks = s.marks[s.currentTrader];
  if (r.head.status == 0) {
    LimitEngine& limits = Limits();
    // Every group is first set to -1 for this trader, so one the reply leaves out does not keep an
    // old limit. If the reply names only the first of two groups, the second ends at -1.
    for (const GroupLimitRecord& g : limits.GroupRows())
      limits.SetGroupLimit(std::string_view(g.groupName, strnlen(g.groupName, sizeof g.groupName)), s.currentTrader,
                           -1.0, -1.0);
    for (const GroupLimitEntry& e : r.entries) {
      const int32_t row = limits.FindGroupRow(e.group);
      // A group unknown to the engine is passed over, without a log entry.
      if (row < 0) continue;
      limits.ApplyGroupLimit(e.group, s.currentTrader, double(e.buyLakhs), double(e.sellLakhs));
      if (!marks.groupWise) LogAdminAction(row, kAdminGroupLimitsDownloaded, r.head.text.c_str());
    }
  } else {
    LogAdminAction(kAdminLogNoRow, kAdminGroupRefreshFailed, r.head.text.c_str());
  }
  Status(r.head.text);
  EnableId(kScripCloseButton, true);
  marks.groupWise = true;
  FillGroupBox();
}

}  // namespace scrip_limits

using namespace scrip_limits;

// Sends 12 bytes: the code at 0, the segment at 4 and the trader at 8, each little-endian, so
// trader 7 goes out as 07 00 00 00. Returns 0 when nothing was queued, and then leaves the close
// button as it was, since no reply would enable it.
int SendShownGroupLimitDownload(int32_t segment) {
  ScripWiseLimitsState& s = S();
  uint8_t request[12];
  protocol::StoreLe32(request, uint32_t(kGroupDownloadCode));
  protocol::StoreLe32(request + 4, uint32_t(segment));
  protocol::StoreLe32(request + 8, uint32_t(s.currentTrader));
  Status(kPleaseWait);
  if (V().sendRequest(request, int(sizeof request), s.window) < 0) return 0;
  EnableId(kScripCloseButton, false);
  return 1;
}
