// Add, update and delete of a scrip-wise limit (22006, reply 1663), the
// group-wise apply (22013, reply 1670), their log contexts, and what the
// action log reads of the window.
#include <cstdio>
#include <cstring>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/windows/scrip_limit_checks.h"
#include "workstation/limits/windows/scrip_wise_limits_internal.h"
#include "workstation/shell/hostlink/host_link_state.h"

using namespace platform;

namespace scrip_limits {
namespace {

// Carries limit changes from the window's boxes to the host and, once accepted, into the tables. A
// scrip command checks the boxes, SendScripChange keeps the request and its action letter in S(),
// and OnScripSetReply reads the code and quantities back from that kept request. The group path
// does the same with the context in S().group. No limit in the tables changes before the host
// answers with status 0, and request, action and context must stay untouched until then. The log
// sources installed at the end read this same state, so the order of storing and logging matters.
constexpr std::string_view kHostApplyFailed = "Host Error. Apply Failed";

// Whatever is neither 'A' nor 'U' counts as a delete, so a new action letter needs its own case
// here.
int16_t ActionCode(char action) {
  return action == 'A' ? kAdminScripLimitAdded : action == 'U' ? kAdminScripLimitUpdated : kAdminScripLimitDeleted;
}

// Undoes the two disables of SendScripChange. Every way out of OnScripSetReply must pass through
// it, or the close button and the list stay disabled.
void EnableAfterChange() {
  EnableId(kScripCloseButton, true);
  EnableId(kScripLimitsList, true);
}

// A failed text check: its beeps and its text.
bool Refused(const LimitTextCheck& c) {
  if (c.ok) return false;
  Beeps(c.beeps);
  Status(c.error);
  return true;
}

// The offset counts bytes from the start of the kept request, and the four bytes from it must lie
// inside. The copy avoids any demand on alignment.
int32_t RequestWord(size_t at) {
  int32_t v = 0;
  std::memcpy(&v, S().request.data() + at, 4);
  return v;
}

// Builds, logs and sends the change; false when no slot was free.
bool SendScripChange(int32_t code, int32_t buy, int32_t sell, char action) {
  ScripWiseLimitsState& s = S();
  SetScripLimitBatchFlag(false);
  s.request = BuildScripLimitsSetRequest(s.currentTrader, code, buy, sell, action, V().subTraderId());
  // Reads the values out of the request built just above, so it cannot move before that line. It
  // runs before the send so that the context is ready when a reply comes.
  SetScripLimitLogContext(action);
  Status(kPleaseWait);
  // A negative result means nothing was queued: no reply will come to enable the controls again,
  // so they are disabled only after this test.
  if (V().sendRequest(s.request.data(), int(s.request.size()), s.window) < 0) return false;
  s.pendingAction = action;
  EnableId(kScripCloseButton, false);
  EnableId(kScripLimitsList, false);
  return true;
}

// The scrip of the boxes, when the two agree.
const ScripMasterRecord* SelectedScrip() {
  if (!CheckScripSelection()) return nullptr;
  return Scrip(BoxScrip(kScripIdBox));
}

// The row of the scrip among the list's items, -1 when the list lacks it.
int32_t ListedRow(int32_t code) {
  // A table row alone is not enough. During a download the rows are in the table before
  // OnScripDownloadEnd lists them, and until then update and delete are refused.
  const int32_t row = S().table.Find(code);
  return row >= 0 && ListItemOfRow(row) >= 0 ? row : -1;
}

// Logs with the just-applied index, which makes the log read S().logContext instead of a table
// row; a refused add has no row to name.
void LogScripFailure(std::string_view text) {
  LogAdminAction(kAdminLogJustApplied, ActionCode(S().pendingAction), std::string(text).c_str());
}

}  // namespace

void AddScripLimit() {
  const ScripMasterRecord* scrip = SelectedScrip();
  // Stands before the null test, so the batch flag goes off even when the selection is refused.
  SetScripLimitBatchFlag(false);
  if (!scrip) return;
  // Looks in the table, not the list. A deleted row has code 0, so its scrip is no longer found
  // and can be added again, as a new row.
  if (S().table.Find(scrip->ScripCode) >= 0) {
    Status("Scrip Already Exists");
    return;
  }
  const LimitTextCheck buy = CheckScripLimitText(Text(kScripBuyEdit), LimitSide::kBuy, ScripLimitCommand::kAdd);
  if (Refused(buy)) return;
  const LimitTextCheck sell = CheckScripLimitText(Text(kScripSellEdit), LimitSide::kSell, ScripLimitCommand::kAdd);
  if (Refused(sell)) return;
  SendScripChange(scrip->ScripCode, int32_t(buy.value), int32_t(sell.value), 'A');
}

void UpdateScripLimit() {
  const ScripMasterRecord* scrip = SelectedScrip();
  if (!scrip) return;
  const LimitTextCheck buy = CheckScripLimitText(Text(kScripBuyEdit), LimitSide::kBuy, ScripLimitCommand::kUpdate);
  if (Refused(buy)) return;
  const LimitTextCheck sell =
      CheckScripLimitText(Text(kScripSellEdit), LimitSide::kSell, ScripLimitCommand::kUpdate);
  if (Refused(sell)) return;
  // The reverse of the add's test: an update needs the scrip to be there already, in the table and
  // in the list.
  if (ListedRow(scrip->ScripCode) < 0) {
    Status("This Scrip not present in List Box");
    return;
  }
  SendScripChange(scrip->ScripCode, int32_t(buy.value), int32_t(sell.value), 'U');
}

void DeleteScripLimit() {
  const ScripMasterRecord* scrip = SelectedScrip();
  if (!scrip) return;
  const int32_t row = ListedRow(scrip->ScripCode);
  if (row < 0) {
    Status("This Scrip not present in List Box");
    return;
  }
  if (V().showBox(S().window, "Confirm Deletion of Scripwise Limit", "NARV Warning", MB_YESNO) != IDYES) return;
  // Copied before the send because a delete request carries 0 and 0, and SendScripChange fills the
  // log context from the request. With limits 500 and 300 the context first says 0 and 0, then
  // gets 500 and 300 back below, while the request keeps its zeros.
  const ScripWiseLimitRecord deleted = *S().table.Row(row);
  if (!SendScripChange(scrip->ScripCode, 0, 0, 'D')) return;
  // The log of a delete keeps the limits that were deleted.
  S().logContext.buy = deleted.buyLimitQty;
  S().logContext.sell = deleted.sellLimitQty;
}

// The reply gives only a status and a text; what was changed comes from the kept request and
// pendingAction. Failures are logged from the context, accepted changes by their table row.
void OnScripSetReply(WParam wParam, const uint8_t* reply) {
  ScripWiseLimitsState& s = S();
  if (wParam == kReplyFailed || !reply) {
    Beeps(3);
    Status(kHostApplyFailed);
    EnableAfterChange();
    Focus(kScripCloseButton);
    LogScripFailure(kHostApplyFailed);
    return;
  }
  V().forwardToMessageScreen(kScripLimitsSetCode, reply, int(kLimitsSetReplyBytes));
  const LimitsStatusReply r = ReadLimitsStatusReply(reply, kLimitsSetReplyBytes, kLimitsSetReplyTextAt);
  Status(r.text);
  if (r.status != 0) {
    Beeps(3);
    EnableAfterChange();
    Focus(kScripCloseButton);
    LogScripFailure(r.text);
    return;
  }
  // The same three words that SetScripLimitLogContext takes: code, buy and sell.
  const int32_t code = RequestWord(12), buy = RequestWord(16), sell = RequestWord(20);
  const int16_t action = ActionCode(s.pendingAction);
  if (s.pendingAction == 'A') {
    // A row stores its master index, so a code the master lacks gets a message box instead of a
    // row.
    const int32_t index = FindScrip(code);
    if (index < 0) {
      V().showBox(s.window, "Error in Scripwise limit setting", "Error", MB_OK);
    } else {
      const int32_t row = s.table.Append(MakeScripLimitRow(code, buy, sell, index, ScripIdOf(index).c_str()));
      AddListRow(row);
      LogAdminAction(row, action, r.text.c_str());
    }
  } else if (s.pendingAction == 'D') {
    const int32_t row = s.table.Find(code);
    if (ScripWiseLimitRecord* limits = s.table.Row(row)) {
      // Logged while the row still holds the deleted limits, since the log finds them by row
      // index; after the clearing below it would read zeros.
      LogAdminAction(row, action, r.text.c_str());
      const int item = ListItemOfRow(row);
      // The row is emptied in place, not removed, because list items hold row numbers. If row 3
      // were taken out, the item for row 4 would show what had been row 5.
      limits->scripCode = limits->buyLimitQty = limits->sellLimitQty = 0;
      limits->masterIndex = -1;
      if (item >= 0) SendDlgItemMessage(s.window, kScripLimitsList, LB_DELETESTRING, WParam(item), 0);
    }
  } else if (s.pendingAction == 'U') {
    const int32_t row = s.table.Find(code);
    if (ScripWiseLimitRecord* limits = s.table.Row(row)) {
      limits->buyLimitQty = buy;
      limits->sellLimitQty = sell;
      RefreshScripLimitRow(row);
      // Here the log comes after the new limits are stored, so that the row it reads shows them.
      LogAdminAction(row, action, r.text.c_str());
    }
  }
  EnableAfterChange();
  Focus(kScripCloseButton);
}

void ShowGroup(int32_t groupRow) {
  const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
  if (groupRow < 0 || size_t(groupRow) >= groups.size()) return;
  // Remembered for ApplyGroupLimits, which takes the group to change from this row.
  S().shownGroup = groupRow;
  const GroupLimitRecord& g = groups[size_t(groupRow)];
  // A negative limit shows as -1; others lose their fraction, so 12.7 shows as 12.
  auto whole = [](double lakhs) { return lakhs < 0 ? std::string("-1") : std::to_string(int64_t(lakhs)); };
  // The limit decides, not the value: with limit -1 the remainder shows as -1 whatever it is.
  // Otherwise the value is rounded, so 1234567.8 shows as 1234568.
  auto remaining = [](double limit, double value) {
    if (limit < 0) return std::string("-1");
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return std::string(text);
  };
  SetText(kGroupBuyEdit, whole(g.buyLimitLakhs));
  SetText(kGroupRemainBuy, remaining(g.buyLimitLakhs, g.availBuyValue));
  SetText(kGroupSellEdit, whole(g.sellLimitLakhs));
  SetText(kGroupRemainSell, remaining(g.sellLimitLakhs, g.availSellValue));
}

void ApplyGroupLimits() {
  ScripWiseLimitsState& s = S();
  // Starts with an empty group and zero limits, so a refused text leaves nothing of an earlier
  // apply in the context.
  s.group = GroupLimitContext{s.currentTrader, {}, 0.0, 0.0};
  auto refuse = [](std::string_view text) {
    Status(text);
    EnableAfterChange();
  };
  const LimitTextCheck buy = CheckGroupValueText(Text(kGroupBuyEdit), LimitSide::kBuy);
  if (!buy.ok) return refuse(buy.error);
  const LimitTextCheck sell = CheckGroupValueText(Text(kGroupSellEdit), LimitSide::kSell);
  if (!sell.ok) return refuse(sell.error);
  const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
  if (s.shownGroup < 0 || size_t(s.shownGroup) >= groups.size()) return refuse("GroupWise limits apply failed!");
  const GroupLimitRecord& g = groups[size_t(s.shownGroup)];
  // The name sits in a fixed-size field that may be full without a NUL, hence the bounded length.
  s.group.group.assign(g.groupName, strnlen(g.groupName, sizeof g.groupName));
  s.group.buyLakhs = double(buy.value);
  s.group.sellLakhs = double(sell.value);
  if (!SendGroupLimitSetRequest()) refuse("GroupWise limits apply failed!");
}

void OnGroupSetReply(WParam wParam, const uint8_t* reply) {
  ScripWiseLimitsState& s = S();
  if (wParam == kReplyFailed || !reply) {
    Beeps(3);
    Status("Host Error, Apply Failed");
    EnableId(kScripCloseButton, true);
    Focus(kScripCloseButton);
    LogAdminAction(kAdminLogJustApplied, kAdminGroupLimitsApplied, std::string(kHostApplyFailed).c_str());
    return;
  }
  V().forwardToMessageScreen(kGroupLimitsSetCode, reply, int(kLimitsSetReplyBytes));
  const LimitsStatusReply r = ReadLimitsStatusReply(reply, kLimitsSetReplyBytes, kLimitsSetReplyTextAt);
  const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
  // Matches by the trader and group that were sent, not by shownGroup: only the close button is
  // disabled meanwhile, so another group may be shown by now.
  auto ofContext = [&s](const GroupLimitRecord& g) {
    return g.traderId == s.group.trader && s.group.group == g.groupName;
  };
  if (r.status != 0) {
    Status(r.text);
    for (const GroupLimitRecord& g : groups)
      if (ofContext(g)) LogAdminAction(kAdminLogJustApplied, kAdminGroupLimitsApplied, r.text.c_str());
    EnableId(kScripCloseButton, true);
    return;
  }
  Status("Apply Successful");
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!ofContext(groups[i])) continue;
    // Any negative limit is stored as exactly -1. The log call below names the row, so it has to
    // follow this.
    Limits().SetGroupLimit(s.group.group, s.group.trader, s.group.buyLakhs < 0 ? -1.0 : s.group.buyLakhs,
                           s.group.sellLakhs < 0 ? -1.0 : s.group.sellLakhs);
    LogAdminAction(int32_t(i), kAdminGroupLimitsApplied, "Apply Successful");
    break;
  }
  EnableId(kScripCloseButton, true);
}

}  // namespace scrip_limits

using namespace scrip_limits;

int SendGroupLimitSetRequest() {
  ScripWiseLimitsState& s = S();
  const auto request =
      BuildGroupLimitsSetRequest(s.group.trader, s.group.group, s.group.buyLakhs, s.group.sellLakhs, V().subTraderId());
  Status(kPleaseWait);
  if (V().sendRequest(request.data(), int(request.size()), s.window) < 0) return 0;
  EnableId(kScripCloseButton, false);
  return 1;
}


void SetScripLimitLogContext(char action) {
  ScripWiseLimitsState& s = S();
  int32_t words[5] = {};
  // The copy starts at byte 4, so words[2] is at 4 + 2 * 4 = 12, words[3] at 16 and words[4] at
  // 20, as in OnScripSetReply.
  std::memcpy(words, s.request.data() + 4, sizeof words);
  SetBatchLogContext(s.currentTrader, words[2], words[3], words[4], action);
}

void SetBatchLogContext(int32_t trader, int32_t scripCode, int32_t buy, int32_t sell, char action) {
  ScripLimitLogContext& c = S().logContext;
  const int32_t index = FindScrip(scripCode);
  const ScripMasterRecord* scrip = Scrip(index);
  c = ScripLimitLogContext{trader, scripCode, buy, sell, ScripIdOf(index), scrip ? scrip->Segment : '\0',
                           action};
}

// Sets both marks together; ScripLimitBatchFlag reads only the first, so they must not drift
// apart.
void SetScripLimitBatchFlag(bool on) {
  ReplyRoutingMarks& m = HostLink().marks;
  m.scripLimitLoad = on;
  m.scripLimitsAskedByLoader = on;
}

bool ScripLimitBatchFlag() { return HostLink().marks.scripLimitLoad; }

// The hooks capture nothing and read S() and the tables when the log calls them, so they report
// the state of that moment. The just-applied index selects the context of the last change; other
// indexes are table rows, and one outside the table returns false.
void InstallScripLimitLogSources() {
  AdminLogSources& src = AdminLogSourceHooks();
  src.scripRow = [](int32_t index, AdminLogScripValues& v) {
    if (index == kAdminLogJustApplied) {
      const ScripLimitLogContext& c = S().logContext;
      v = {c.trader, c.scripCode, c.buy, c.sell, c.scripId, c.instrumentKind};
      return true;
    }
    const ScripWiseLimitRecord* r = S().table.Row(index);
    if (!r) return false;
    const ScripMasterRecord* scrip = Scrip(r->masterIndex);
    v = {S().currentTrader, r->scripCode, r->buyLimitQty, r->sellLimitQty,
         std::string(r->scripId, strnlen(r->scripId, sizeof r->scripId)), scrip ? scrip->Segment : '\0'};
    return true;
  };
  src.groupRow = [](int32_t index, AdminLogGroupValues& v) {
    if (index == kAdminLogJustApplied) {
      const GroupLimitContext& g = S().group;
      v = {g.trader, g.buyLakhs, g.sellLakhs, g.group};
      return true;
    }
    const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
    if (index < 0 || size_t(index) >= groups.size()) return false;
    const GroupLimitRecord& g = groups[size_t(index)];
    v = {g.traderId, g.buyLimitLakhs, g.sellLimitLakhs, std::string(g.groupName, strnlen(g.groupName, 4))};
    return true;
  };
  src.scripRowCount = [] { return S().table.Count(); };
  src.groupRowCount = [] { return int32_t(Limits().GroupRows().size()); };
  src.windowTrader = [] { return S().currentTrader; };
}
