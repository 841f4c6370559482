/*
 * Keeps the state behind an administrator's pending-order list: it asks the host for the orders of
 * the chosen traders one at a time, stores the pages that come back, and filters, sorts, exports
 * and annotates the rows. A successful SendAdminPendingOrderQuery moves nextTrader on; the pages
 * of that trader go to TakeAdminPendingOrderPage, and EndAdminPendingOrderDownload checks the
 * count and starts the next query. The functions share one AdminPendingOrdersState, in which
 * `listed` maps list positions to rows and each row's listPosition points back. Host, boxes, file
 * choice and log are reached through the hooks in `services`, which must be set again after a
 * reset.
 */
#include "workstation/admin/deletionlog/admin_pending_orders.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/csv_field.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/market/client_types.h"

namespace {

// One less than the 40 bytes of a row's message, so a terminating zero always remains.
constexpr size_t kMessageLength = 39;
// The count is the four bytes at +4, so a shorter message cannot be read.
constexpr size_t kDownloadEndLength = 8;

AdminPendingOrderServices DefaultPendingOrderServices() {
  AdminPendingOrderServices v;
  v.sendRequest = [](const void*, int, platform::Hwnd) { return -1; };
  v.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return platform::IDOK; };
  v.subTraderId = [] { return uint16_t(0); };
  v.setPersonalDownloadKind = [](int32_t) {};
  v.receivedCount = [] { return int32_t(0); };
  v.chooseSaveFile = [](platform::Hwnd) { return std::string(); };
  v.log = [](const std::string&) {};
  return v;
}

// The state is built on first use. Callers get the pointer itself by reference, so that a reset
// can replace the whole object; a reference from AdminPendingOrders() that was taken before a
// reset is dangling afterwards.
std::unique_ptr<AdminPendingOrdersState>& PendingOrdersPointer() {
  static auto state = [] {
    auto s = std::make_unique<AdminPendingOrdersState>();
    s->services = DefaultPendingOrderServices();
    return s;
  }();
  return state;
}

// The width bounds the search for a zero, so a field filled to its last byte is still read
// correctly.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// The filter's number, or nullopt for "--ALL--" or a text that is not one.
bool Matches(std::string_view filter, int64_t value) {
  if (filter == kAdminOrderFilterAll) return true;
  // strtoll needs a terminating zero, which a string_view does not promise.
  const std::string text(filter);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise make a good number fail.
  errno = 0;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number: "45" matches 45, while "45x" stops at the x and an empty text
  // consumes nothing, so neither matches any row.
  return errno == 0 && end != text.c_str() && *end == '\0' && number == value;
}

// Compares instead of subtracting, since the difference of two large values of opposite sign could
// overflow.
template <class T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

AdminPendingOrdersState& AdminPendingOrders() { return *PendingOrdersPointer(); }

// Rows, list, query progress and hooks all go together. The new state is complete before it
// replaces the old one.
void ResetAdminPendingOrders() {
  auto fresh = std::make_unique<AdminPendingOrdersState>();
  fresh->services = DefaultPendingOrderServices();
  PendingOrdersPointer() = std::move(fresh);
}

void SetAdminPendingOrderMessage(std::string_view text, size_t row) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  if (row >= s.rows.size()) return;
  // The reference keeps the array type, so sizeof gives 40 and not the size of a pointer.
  char(&message)[40] = s.rows[row].message;
  // Clearing first removes the tail of a longer earlier message and supplies the terminating zero.
  std::memset(message, 0, sizeof message);
  // The shortest limit wins: the text's size, 39, or the place of a zero inside the text. A text
  // of 55 characters is cut to its first 39.
  const size_t n = std::min({text.size(), kMessageLength, size_t(strnlen(text.data(), text.size()))});
  std::memcpy(message, text.data(), n);
}

void AddAdminPendingOrderRow(size_t row) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  if (row >= s.rows.size()) return;
  // The size before the push is the position the row is about to take, which keeps
  // listed[listPosition] == row.
  s.rows[row].listPosition = int32_t(s.listed.size());
  s.listed.push_back(int32_t(row));
}

void FilterAdminPendingOrders(std::string_view scrip, std::string_view client, std::string_view trader) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  s.listed.clear();
  // Rows that fail the filter are not visited again below, so their old positions must be cleared
  // here.
  for (AdminPendingOrderRow& r : s.rows) r.listPosition = -1;
  const bool all = scrip == kAdminOrderFilterAll && client == kAdminOrderFilterAll && trader == kAdminOrderFilterAll;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const protocol::AdminPendingOrderEntry& o = s.rows[i].order;
    if (!Matches(trader, o.traderId) || !Matches(scrip, o.scripCode)) continue;
    // The client is compared as exact text, unlike trader and scrip, which are compared as
    // numbers.
    if (client != kAdminOrderFilterAll && Text(o.clientId, sizeof o.clientId) != client) continue;
    AddAdminPendingOrderRow(i);
  }
  // With no filter, each row is listed in store order and position equals row index.
  // AdminOrderListMessage relies on this when filterOn is false.
  s.filterOn = !all;
}

// Returns -1, 0 or 1 for use as a sort comparison. A column outside 1 to 8 leaves c at 0 and so
// orders by scrip code alone.
int CompareAdminPendingOrders(const AdminPendingOrderRow& a, const AdminPendingOrderRow& b, int column, int flag,
                              const std::function<bool(int32_t, std::string&)>& scripId) {
  const protocol::AdminPendingOrderEntry &x = a.order, &y = b.order;
  if (column == 8) {
    // The client id column: 0 sorts descending, 1 ascending; no tie-break.
    const int c = Text(x.clientId, sizeof x.clientId).compare(Text(y.clientId, sizeof y.clientId));
    const int sign = c < 0 ? -1 : c > 0 ? 1 : 0;
    return flag == 0 ? -sign : sign;
  }
  int c = 0;
  switch (column) {
    case 1: c = Order(x.traderId, y.traderId); break;
    case 2: c = Order(x.quantity, y.quantity); break;
    case 3: c = Order(x.revealedQuantity, y.revealedQuantity); break;
    case 4: c = Order(x.scripCode, y.scripCode); break;
    case 5: {
      std::string idA, idB;
      if (scripId && scripId(x.scripCode, idA) && scripId(y.scripCode, idB)) {
        const int t = idA.compare(idB);
        c = t < 0 ? -1 : t > 0 ? 1 : 0;
      }
      break;
    }
    case 6: c = Order(x.rate, y.rate); break;
    case 7: c = Order(x.triggerRate, y.triggerRate); break;
    default: break;
  }
  // The sign turns before the tie-break, so equal keys stay in ascending scrip code order in both
  // directions.
  if (flag != 0) c = -c;
  return c != 0 ? c : Order(x.scripCode, y.scripCode);
}

std::string AdminPendingOrdersCsv(const std::function<bool(int32_t, std::string&)>& scripId) {
  const AdminPendingOrdersState& s = AdminPendingOrders();
  std::string out = "Trader Id,BuyOrSell,Qty,Revl.Qty,Scrip Code,Scrip Id,Rate,Trigger Rate,Client Id,Time,Order Id,"
                    "Client Type,Location Id\n";
  for (const int32_t row : s.listed) {
    // `listed` holds plain indexes, so one that no longer fits the rows is passed over.
    if (row < 0 || size_t(row) >= s.rows.size()) continue;
    const protocol::AdminPendingOrderEntry& o = s.rows[size_t(row)].order;
    std::string scrip;
    if (scripId) scripId(o.scripCode, scrip);
    char line[320];
    // A zero side or type becomes a space, because a zero byte would end the line early when it is
    // appended. Order id and type share one field: 1000000000046 and 'L' give 1000000000046L. The
    // temporary strings behind the c_str() calls live until the whole call has finished.
    std::snprintf(line, sizeof line, "%d,%c,%d,%d,%d,%s,%d,%d,%s,%02d:%02d:%02d,%" PRId64 "%c,%s,%" PRId64 "\n",
                  int(o.traderId), o.side ? o.side : ' ', int(o.quantity), int(o.revealedQuantity), int(o.scripCode),
                  CsvField(scrip).c_str(), int(o.rate), int(o.triggerRate),
                  CsvField(Text(o.clientId, sizeof o.clientId)).c_str(), o.hour, o.minute, o.second,
                  int64_t(o.orderId), o.type ? o.type : ' ', std::string(GetClientTypeName(int16_t(o.clientType))).c_str(),
                  int64_t(o.locationId));
    out += line;
  }
  return out;
}

bool SaveAdminPendingOrders(const std::function<bool(int32_t, std::string&)>& scripId) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  const std::string path = s.services.chooseSaveFile(s.window);
  // An empty path means the choice was cancelled, so no box is shown.
  if (path.empty()) return false;
  const std::string csv = AdminPendingOrdersCsv(scripId);
  // This mode empties an existing file, so an earlier export under the same name is replaced.
  FILE* file = std::fopen(path.c_str(), "w+");
  bool ok = file && std::fwrite(csv.data(), 1, csv.size(), file) == csv.size();
  // Buffered data may reach the disk only at the close, so a failing close counts as a failed save
  // even after a full fwrite.
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok) {
    s.services.showBox(s.window, "File Creation Error", "Error", platform::MB_OK);
    return false;
  }
  char text[600];
  // The fixed text takes 29 characters, leaving 570 for the path; a longer path is cut in the box,
  // not in the file name used.
  std::snprintf(text, sizeof text, "Pending Orders Saved in File %s", path.c_str());
  s.services.showBox(s.window, text, "MESSAGE", platform::MB_OK);
  if (s.window) platform::SetFocus(platform::GetDlgItem(s.window, kAdminOrderList));
  return true;
}

std::optional<std::string> AdminOrderListMessage(const std::vector<int32_t>& selectedPositions) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  if (selectedPositions.size() > 1) {
    s.services.showBox(s.window, "Message for only one \nitem can be shown", "! Error !", platform::MB_OK);
    return std::nullopt;
  }
  if (selectedPositions.empty()) return std::nullopt;
  const int32_t position = selectedPositions.front();
  // While a filter is in force the list's positions go through the table.
  const int32_t row = s.filterOn ? (position >= 0 && size_t(position) < s.listed.size() ? s.listed[size_t(position)] : -1)
                                 : position;
  // Catches the -1 from a position outside the list as well as an unfiltered position past the
  // rows.
  if (row < 0 || size_t(row) >= s.rows.size()) return std::nullopt;
  // A row without a message gives an empty string, which callers can tell from nullopt, the answer
  // when no single valid row is selected.
  return Text(s.rows[size_t(row)].message, sizeof s.rows[size_t(row)].message);
}

int TakeAdminPendingOrderPage(const uint8_t* page, size_t length) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  // The count at +4 is read next, so the fixed part of the page must be present first.
  if (!page || length < protocol::kAdminPendingOrderEntriesAt) return -1;
  const int32_t count = int32_t(protocol::LoadLe32(page + 4));
  const size_t entry = sizeof(protocol::AdminPendingOrderEntry);
  // The order of the tests matters: a negative count is refused before its cast to size_t, and the
  // page limit keeps the product small. Two entries need 12 + 2 * 84 = 180 bytes, so a page of 96
  // bytes with count 2 is refused whole.
  if (count < 0 || size_t(count) > protocol::kAdminPendingOrderEntriesPerPage ||
      protocol::kAdminPendingOrderEntriesAt + size_t(count) * entry > length) {
    s.services.log("pending orders: a page of " + std::to_string(count) + " entries in " + std::to_string(length) +
                   " bytes: not read");
    return -1;
  }
  for (int32_t i = 0; i < count; ++i) {
    AdminPendingOrderRow row{};
    // Copied bytewise, because an entry in the page need not be aligned for its type.
    std::memcpy(&row.order, page + protocol::kAdminPendingOrderEntriesAt + size_t(i) * entry, entry);
    // The field comes from the wire, so its last byte is forced to zero for readers that treat it
    // as a C string.
    row.order.clientId[sizeof row.order.clientId - 1] = '\0';
    row.listPosition = -1;
    s.rows.push_back(row);
  }
  return count;
}

bool SendAdminPendingOrderQuery() {
  AdminPendingOrdersState& s = AdminPendingOrders();
  // A cancel is used up by stopping one query; the call after it sends again if traders remain.
  if (s.cancelRequested) {
    s.cancelRequested = false;
    return false;
  }
  if (s.nextTrader >= s.chosenTraders.size()) return false;
  protocol::AdminPendingOrderQueryRequest request{};
  request.code = protocol::kAdminPendingOrderQueryCode;
  request.traderId = s.chosenTraders[s.nextTrader];
  // -1 asks for every scrip. It stays in place when the typed text is empty, not a whole number,
  // not positive or beyond INT32_MAX.
  request.scripCode = -1;
  if (!s.queryScrip.empty()) {
    char* end = nullptr;
    const long code = std::strtol(s.queryScrip.c_str(), &end, 10);
    if (end != s.queryScrip.c_str() && *end == '\0' && code > 0 && code <= INT32_MAX) request.scripCode = int32_t(code);
  }
  request.subTraderId = s.services.subTraderId();
  // A refused request returns before any progress is recorded, so nextTrader still points to the
  // same trader and a later call asks for it again.
  if (s.services.sendRequest(&request, int(sizeof request), s.window) < 0) {
    s.services.showBox(s.window, "Cannot send Query. All Slots Full!!", "ERR", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  s.queriedTrader = request.traderId;
  s.services.setPersonalDownloadKind(kAdminPendingOrderDownloadKind);
  if (s.window) platform::SetFocus(platform::GetDlgItem(s.window, kAdminOrderList));
  // The controls stay disabled while the download runs; EndAdminPendingOrderDownload enables them
  // again.
  EnableAdminOrderDeleteControls(false);
  s.queryRunning = true;
  ++s.nextTrader;
  return true;
}

// Ends one trader's download in one of four ways: an unreadable message or a miscount stops the
// sequence, while a zero count or a matching count goes on to the next trader.
void EndAdminPendingOrderDownload(const uint8_t* message, size_t length) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  // Cleared before anything else, since a following query sets it again.
  s.queryRunning = false;
  if (!message || length < kDownloadEndLength) {
    s.services.log("pending orders: a download end of " + std::to_string(length) + " bytes: not read");
    s.services.setPersonalDownloadKind(0);
    EnableAdminOrderDeleteControls(true);
    return;
  }
  const int32_t expected = int32_t(protocol::LoadLe32(message + 4));
  // The dispatcher's own count of records, held against the number the host announces to find lost
  // pages.
  const int32_t received = s.services.receivedCount();
  // When no further query goes out, the download kind must return to 0. That covers a pending
  // cancel, the end of the trader list, a full queue and an open error box.
  auto next = [&s] {
    if (s.downloadErrorOpen || !SendAdminPendingOrderQuery()) s.services.setPersonalDownloadKind(0);
  };
  if (expected != received) {
    s.services.log("pending orders of trader " + std::to_string(s.queriedTrader) + ": " + std::to_string(received) +
                   " received, " + std::to_string(expected) + " announced");
    // No further trader follows a miscounted one, and later downloads are not taken for this one's.
    s.services.setPersonalDownloadKind(0);
    // Raised while the box is open, so that another download end handled in the meantime sends no
    // query through `next`.
    s.downloadErrorOpen = true;
    s.services.showBox(s.window, "Mismatch in download,Try Again!", "!DOWNLOAD ERROR!", platform::MB_OK);
    s.downloadErrorOpen = false;
    EnableAdminOrderDeleteControls(true);
    return;
  }
  // Reached only when both counts are zero, so this is a trader without orders and not a lost
  // download.
  if (expected == 0) {
    if (s.allTradersChosen) {
      s.services.showBox(s.window, "Zero Record(s) present", "Error", platform::MB_OK);
    } else {
      char text[80];
      std::snprintf(text, sizeof text, "Zero Record(s) present for Trader Id: %ld", long(s.queriedTrader));
      s.services.showBox(s.window, text, "Error", platform::MB_OK);
    }
    next();
    EnableAdminOrderDeleteControls(true);
    return;
  }
  EnableAdminOrderDeleteControls(true);
  ResetAdminOrderDeleteFilters();
  next();
}

void EnableAdminOrderDeleteControls(bool on) {
  const platform::Hwnd w = AdminPendingOrders().window;
  // Without a window the state functions still work; there are simply no controls to switch.
  if (!w) return;
  for (int id : {kAdminOrderQueryButton, kAdminOrderDeleteButton, kAdminOrderSelectAllButton, kAdminOrderClientFilter,
                 kAdminOrderScripFilter, kAdminOrderTraderFilter, kAdminOrderFilterButton})
    platform::EnableWindow(platform::GetDlgItem(w, id), on);
  // Focus moves after the enabling, to the list, which is not among the controls switched here.
  if (on) platform::SetFocus(platform::GetDlgItem(w, kAdminOrderList));
}

// Puts selections and filter texts back to their start but leaves `listed` alone; a new listing
// takes a call to FilterAdminPendingOrders.
void ResetAdminOrderDeleteFilters() {
  AdminPendingOrdersState& s = AdminPendingOrders();
  s.filtersReset = true;
  if (s.window) {
    for (int id : {kAdminOrderTraderFilter, kAdminOrderClientFilter, kAdminOrderScripFilter})
      platform::SendDlgItemMessage(s.window, id, platform::CB_SETCURSEL, 0, 0);
  }
  s.clientFilter = std::string(kAdminOrderFilterAll);
  s.traderFilter = std::string(kAdminOrderFilterAll);
  // After a query for one scrip the filter starts at that scrip, otherwise at "--ALL--".
  s.scripFilter = s.queryScrip.empty() ? std::string(kAdminOrderFilterAll) : s.queryScrip;
}
