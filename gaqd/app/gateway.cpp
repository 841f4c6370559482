/*
 * Runs the gateway's shared housekeeping: it passes on events and boxes, copies trader slots into
 * dashboard rows, does the work of the periodic tick, and closes slots, listener and logs on exit.
 * OnDashboardTick is the centre: it settles the day's steps, reports what the relay's threads
 * queued, sends heartbeats, then rebuilds the rows before signalling dashboardChanged. The scans
 * start at slot 1 and leave slot 0 out. showBox and dashboardChanged are optional hooks, tested
 * before they are called.
 */
#include "gaqd/app/gateway.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/kernel/diagnostics.h"

Gateway::Gateway() : Gateway(Options{}) {}

// hosts gets an UnconnectedHostLinks at once, so the tick has an object to call through from the
// start. Slot 0 is attached like the others, although the scans pass over it.
Gateway::Gateway(Options options) : logs(std::move(options.logs)), hosts(std::make_unique<UnconnectedHostLinks>()) {
  for (int i = 0; i < kSlotCount; ++i) slots[size_t(i)].Attach(this, i);
  ClearRows();
}

Gateway::~Gateway() = default;

void Gateway::ShowBox(const std::string& caption, const std::string& text) {
  if (showBox) {
    showBox(caption, text);
  } else {
    platform::Diagnostic("%s: %s", caption.c_str(), text.c_str());
  }
}

void Gateway::AddEvent(int32_t traderId, int type, const std::string& description) {
  events.Add(traderId, type, description, logs.Times().clockText);
  if (dashboardChanged) dashboardChanged();
}

std::string Gateway::TimeOnDate(int32_t sequence) const {
  const ExchangeDateTime now = logs.Now();
  char text[96];
  std::snprintf(text, sizeof text, "Time: %s on %d/%d/%d", logs.Times(sequence).longText.c_str(), now.day, now.month,
                now.year);
  return text;
}

// Searches downwards and returns 0 when slots 1 and up are all free, which makes a loop from 1 to
// the result do nothing.
int Gateway::HighestSlotInUse() const {
  for (int i = kSlotCount - 1; i >= 1; --i) {
    if (slots[size_t(i)].InUse()) return i;
  }
  return 0;
}

void Gateway::ClearRows() {
  for (DashboardRow& row : rows) row = DashboardRow{};
}

void Gateway::RefreshRows() {
  ClearRows();
  // Rows are filled without gaps: slots 2, 5 and 9 in use become rows 0, 1 and 2. Once the rows
  // are full, further slots are not shown.
  size_t filled = 0;
  const int highest = HighestSlotInUse();
  for (int i = 1; i <= highest && filled < rows.size(); ++i) {
    const TraderSlot& s = slots[size_t(i)];
    if (!s.InUse()) continue;
    DashboardRow& r = rows[filled++];
    r.orderRequests = s.OrderReq;
    r.orderReplies = s.OrderRep;
    r.queryRequests = s.QueryReq;
    r.queryReplies = s.QueryRep;
    r.totalRequests = s.TotalReq;
    r.totalReplies = s.TotalRep;
    r.unsolicited = s.UMS;
    r.queriesWaiting = static_cast<int32_t>(s.queryQueue.size());
    r.traderId = s.traderId;
    r.errorReplies = s.DozErrRep;
    r.requestsInError = s.DozErrReq;
    r.logonState = s.Logged;
    r.ordersWaiting = static_cast<int32_t>(s.orderQueue.size());
    r.networkErrors = s.SockErr;
  }
  // Only the filled rows are sorted; the blank ones carry id -2 and would otherwise move to the
  // top. Equal ids stay in slot order.
  std::stable_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(filled),
                   [](const DashboardRow& a, const DashboardRow& b) { return a.traderId < b.traderId; });
}

void Gateway::OnDashboardTick(const ExchangeDateTime& now) {
  char date[32];
  std::snprintf(date, sizeof date, "%d/%d/%d", now.day, now.month, now.year);
  dateText = date;
  const int64_t seconds =
      std::chrono::duration_cast<std::chrono::seconds>(UtcFromExchangeTime(now, 0).time_since_epoch()).count();
  // Each of the day's two steps runs once per calendar day of the exchange
  // clock, from the first tick of its minute: a gateway started before its
  // first 23:50 reopens the dump files once at 00:05, not on every tick.
  const int64_t day = std::chrono::sys_days(std::chrono::year_month_day(
                                                std::chrono::year(now.year), std::chrono::month(unsigned(now.month)),
                                                std::chrono::day(unsigned(now.day))))
                          .time_since_epoch()
                          .count();
  bool dayRoll = false, reopen = false;
  // The test is for the exact minute: if no tick falls within 23:50, that day gets no roll, as
  // later ticks do not catch up.
  if (now.hour == 23 && now.minute == 50 && rollDay != day) {
    lastRollTime = seconds;
    rollDay = day;
    events.Clear();
    dayRoll = true;
  }
  // The day is marked as done only when dumpFiles is set, so files that appear later within the
  // same minute still get their reopen.
  if (now.hour == 0 && now.minute == 5 && dumpFiles && reopenDay != day) {
    reopenDay = day;
    reopen = true;
  }
  DumpFilesTick(*this, now, dayRoll, reopen);
  // Comes after events.Clear(), so session events taken on the tick of the day roll stay in the
  // new list.
  if (relay) {
    // What the relay's threads have to say is said here, on the window thread.
    for (const std::string& session : relay->TakeSessionEvents()) AddEvent(0, kEventSessionInfo, session);
    for (const std::string& box : relay->TakeBoxes()) ShowBox(box, box);
  }
  bool heartbeatRound = false;
  // Counting from 0, 50 ticks pass and the 51st starts a round, so rounds are 51 ticks apart.
  if (++heartbeatTicks > 50) {
    heartbeatTicks = 0;
    heartbeatRound = true;
  }
  const int highest = HighestSlotInUse();
  for (int i = 1; i <= highest; ++i) {
    TraderSlot& slot = slots[size_t(i)];
    // Reset before the in-use test, so a free slot below the highest one also goes back to zero.
    slot.ecastQueryCount = 0;
    if (!slot.InUse()) continue;
    if (heartbeatRound && slot.Logged == 2) {
      hosts->SendHeartbeats(slot);
      if (slot.auctionPollFlag) slot.SendAuctionPoll();
    }
  }
  // Follows the heartbeats, so the rows show the slots as this tick left them.
  RefreshRows();
  if (dashboardChanged) dashboardChanged();
}

void Gateway::ApplyGatewayState(const std::string& state) {
  startState = state;
  // The mode is the second character, so "x2" selects '2'. A shorter state gives a null character
  // and takes the default branch, which sets the text and leaves both flags as they were.
  const char mode = state.size() >= 2 ? state[1] : '\0';
  switch (mode) {
    case '1':
      CHKQELFLAG = 1;
      CHKZUBFLAG = 0;
      modeText = "Interactive NARVPlus";
      break;
    case '2':
      CHKQELFLAG = 0;
      CHKZUBFLAG = 1;
      modeText = "Interactive NARV";
      break;
    case '3':
      CHKQELFLAG = 1;
      CHKZUBFLAG = 1;
      modeText = "Interactive BOTH";
      break;
    default:
      modeText = "Interactive BOTH";
      break;
  }
}

void Gateway::ExitInstance() {
  acceptDeferred = false;
  const ExchangeDateTime now = logs.Now();
  for (int i = 1; i < kSlotCount; ++i) {
    TraderSlot& slot = slots[size_t(i)];
    if (!slot.InUse()) continue;
    char line[512];
    std::snprintf(line, sizeof line, "Time: %s on %d/%d/%d  GAQ Closed without closing Trader %d \n",
                  logs.Times().longText.c_str(), now.day, now.month, now.year, slot.traderId);
    logs.Text(line);
    // The casts match %ld, since a queue's size() is not a long. The last two counts do not come
    // from the slot.
    std::snprintf(line, sizeof line,
                  "Logged : %ld, OrderReq : %ld, OrderRep : %ld, QueryReq : %ld, QueryRep : %ld,TotalReq : %ld, "
                  "TotalRep : %ld,UMS : %ld, DozErrReq : %ld, DozErrRep : %ld, SockErr : %ld, OrdQ : %ld, QryQ : %ld, "
                  "Bcast : %ld Bcast Missing Count : %ld\n",
                  long(slot.Logged), long(slot.OrderReq), long(slot.OrderRep), long(slot.QueryReq), long(slot.QueryRep),
                  long(slot.TotalReq), long(slot.TotalRep), long(slot.UMS), long(slot.DozErrReq), long(slot.DozErrRep),
                  long(slot.SockErr), long(slot.orderQueue.size()), long(slot.queryQueue.size()),
                  long(narvBroadcastCount), long(broadcastMissingCount));
    logs.Text(line);
    // Closed only after both lines are written, since they read the slot's counters and queue
    // lengths.
    slot.CloseSlot();
  }
  listener.Close();
  // The log files close last, because the loop above still writes to them.
  logs.CloseLogFiles();
}
