/*
 * Works out selections, request entries and texts from trades passed in, touching no window and
 * keeping no state between calls. Rows are positions in the list, and each holds an index into the
 * store, so a row is resolved through both before a trade is read, and an index past the store's
 * end is skipped. Preparation stops at the first failed check and reports it in the returned
 * structure, leaving the caller to show it. The order id text made here serves both the associated
 * count and the saved file's lines.
 */
#include "workstation/admin/trades/rectification_panel_rules.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workstation/market/client_types.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The array may be filled to its last byte with no terminator, so the length is bounded by its
// size.
std::string_view ClientIdOf(const AdminTradeRecord& t) { return {t.clientId, strnlen(t.clientId, sizeof t.clientId)}; }

// The leading number of the text (an order id's suffix letter aside);
// nullopt when it does not start with one.
std::optional<int64_t> Number(std::string_view text) {
  // strtoll needs a terminated string, which a view does not promise, hence the copy.
  const std::string t(Trimmed(text));
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || !end || end == t.c_str()) return std::nullopt;
  return int64_t(value);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool NumberMatches(std::string_view filter, int64_t value) {
  if (filter.empty()) return true;
  // "123L" is read as 123, so an order id copied with its suffix still matches; "L123" or blanks
  // alone match no trade.
  const std::optional<int64_t> n = Number(filter);
  return n && *n == value;
}

bool IsSpreadOrderTrade(const AdminTradeRecord& t) { return (uint32_t(t.tradeFlags) & kSpreadOrderFlags) != 0; }
bool IsSpreadLeg(const AdminTradeRecord& t) { return (uint32_t(t.tradeFlags) & kSpreadLegFlags) != 0; }

// Values go straight to snprintf, so they must be plain C types that fit the format. Text beyond
// 159 characters is cut.
std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

bool MatchesPanelFilters(const AdminTradeRecord& t, const PanelFilters& f) {
  if (!NumberMatches(f.traderId, int32_t(t.traderId))) return false;
  if (!NumberMatches(f.scripCode, int32_t(t.scripCode))) return false;
  if (!NumberMatches(f.orderId, int64_t(t.exchangeOrderId))) return false;
  // A filter of blanks alone is not empty here: it trims to nothing and matches only trades
  // without a client id.
  return f.clientId.empty() || SameIgnoringCase(Trimmed(f.clientId), Trimmed(ClientIdOf(t)));
}

std::vector<int> RowsSelectedByFilters(const std::vector<AdminTradeRecord>& store, const std::vector<size_t>& rows,
                                       const PanelFilters& filters) {
  std::vector<bool> selected(rows.size(), false);
  for (size_t r = 0; r < rows.size(); ++r)
    selected[r] = rows[r] < store.size() && MatchesPanelFilters(store[rows[r]], filters);
  if (!filters.scripCode.empty()) {
    // SelectAssociatedTrades: the legs of each selected spread order's trade.
    const std::vector<bool> matched = selected;
    for (size_t r = 0; r < rows.size(); ++r) {
      // A matched row has already passed the store bounds check, so it can be indexed directly.
      // Reading the copy keeps legs added in this pass from being starting points themselves.
      if (!matched[r] || !IsSpreadOrderTrade(store[rows[r]])) continue;
      const int64_t order = store[rows[r]].exchangeOrderId;
      for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] >= store.size()) continue;
        const AdminTradeRecord& leg = store[rows[k]];
        // Legs are taken by order id alone, even when they fail the scrip or client filter.
        if (IsSpreadLeg(leg) && int64_t(leg.exchangeOrderId) == order) selected[k] = true;
      }
    }
  }
  std::vector<int> out;
  for (size_t r = 0; r < rows.size(); ++r)
    if (selected[r]) out.push_back(int(r));
  return out;
}

PanelInputs RectificationInputsFor(const std::vector<const AdminTradeRecord*>& selected) {
  PanelInputs in;
  // Inputs are only ever closed, so the order of trades does not matter: types 30 and 20 together
  // close both. With no trades both stay open.
  for (const AdminTradeRecord* t : selected) {
    const uint16_t type = t->clientTypeCode;
    if (type == kOwnClientType) {
      in.clientIdEnabled = in.clientTypeEnabled = false;
      in.reset = true;
    } else if (type == kClientClientType || type == kSplcliClientType) {
      in.clientTypeEnabled = false;
      in.reset = true;
    }
  }
  return in;
}

std::string PanelOrderIdText(const AdminTradeRecord& t) {
  // A zero suffix becomes a blank, because a zero byte would end the string early: order 123 gives
  // "123L" or "123 ".
  return Format("%" PRId64 "%c", int64_t(t.exchangeOrderId), t.kind ? t.kind : ' ');
}

int AssociatedRowCount(const std::vector<AdminTradeRecord>& store, const std::vector<size_t>& rows,
                       const AdminTradeRecord& focused) {
  // Comparing texts makes the suffix count: "123L" and "123 " are not associated, though an order
  // filter of 123 matches both.
  const std::string text = PanelOrderIdText(focused);
  int n = 0;
  for (size_t index : rows)
    if (index < store.size() && PanelOrderIdText(store[index]) == text) ++n;
  return n;
}

PanelPreparation PrepareAdminRectification(const std::vector<AdminTradeRecord>& store,
                                           const std::vector<SelectedTrade>& selected, const PanelRequest& request) {
  PanelPreparation p;
  if (!request.clientIdEnabled && !request.clientTypeEnabled) {
    p.box = "Rectification disallowed for OWN";
    return p;
  }
  std::string newId;
  if (!Trimmed(request.newClientId).empty()) {
    std::string_view typed = request.newClientId;
    while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
    // Leading blanks are already gone but trailing ones still count towards the 11.
    if (typed.size() > 11) {
      p.beep = true;
      p.status = "ClientId should not be more than 11 characters";
      return p;
    }
    const std::string_view id = Trimmed(typed);
    if (id.find_first_of(" \t") != std::string_view::npos) {
      p.beep = true;
      p.status = "Invalid ClientId";
      return p;
    }
    newId = std::string(id);
  }
  const bool typeChosen =
      request.clientTypeRow >= 0 && request.clientTypeRow < int(ClientTypeTable.size());
  const std::string_view typeName = typeChosen ? std::string_view(ClientTypeTable[size_t(request.clientTypeRow)].Name)
                                               : std::string_view();
  if (!newId.empty()) {
    std::string resolved;
    // A missing check counts as a refusal. Only the focus request is returned, with no status
    // text.
    if (!request.checkShortClient || request.checkShortClient(newId, resolved) != 0) {
      p.focusClientId = true;
      return p;
    }
    // The resolved id replaces the typed one, cut to the same 11 characters.
    if (!resolved.empty()) newId = resolved.substr(0, 11);
    p.clientIdShown = newId;
  }
  // Type OWN demands exactly "OWN", in capitals; an empty id is refused too, so this must come
  // before the test for nothing entered.
  if (typeName == "OWN" && newId != "OWN") {
    p.beep = true;
    p.clientIdShown = "OWN";
    p.disableClientId = true;
    p.status = "Invalid Client ID for Client Type OWN";
    return p;
  }
  if (newId.empty() && !typeChosen) {
    p.status = "Please enter New ClientID/ New Client Type for rectification";
    return p;
  }
  for (const SelectedTrade& s : selected) {
    if (s.storeIndex >= store.size()) continue;
    const AdminTradeRecord& t = store[s.storeIndex];
    TradeLogEntry e = BlankTradeLogEntry();
    e.traderId = t.traderId;
    e.tradeNumber = int32_t(t.tradeNumber);
    e.scripCode = t.scripCode;
    e.rate = t.rate;
    e.quantity = t.quantity;
    e.orderNumber = t.exchangeOrderId;
    e.side = t.side;
    e.listPosition = s.row;
    e.clientType = t.clientTypeCode;
    SetEntryText(e.clientId, ClientIdOf(t));
    // The code is looked up per trade because it depends on the side as well as the name.
    // Whichever of type and id was not given keeps the trade's present value, so each entry
    // carries a full old and new pair.
    e.newClientType = typeChosen ? uint16_t(GetClientTypeCode(typeName, t.side)) : uint16_t(t.clientTypeCode);
    SetEntryText(e.newClientId, newId.empty() ? ClientIdOf(t) : std::string_view(newId));
    p.entries.push_back(e);
  }
  // With no usable trade the result is not ok, yet status and box stay empty.
  p.ok = !p.entries.empty();
  return p;
}

std::string PanelSubmittedText(long selected, long submitted, bool rejected) {
  return Format(rejected ? "Selected : %ld Submitted : %ld(Pls right click on record to view error)"
                         : "Selected : %ld Submitted : %ld",
                selected, submitted);
}

std::string RectificationTradeFileHeader() {
  return Format("%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", "Trader Id", "Buy/Sell", "Quantity", " Scrip Code", "Rate",
                "Order ID", "Trade ID", "Client Id", "Client Type", "Deal Code");
}

std::string RectificationTradeFileLine(const AdminTradeRecord& t) {
  const std::string client(ClientIdOf(t));
  const std::string type(GetClientTypeName(int16_t(t.clientTypeCode)));
  // Columns must stay in the header's order. The order id goes in as text, being 64-bit with a
  // suffix.
  return Format("%ld,%c,%ld,%ld,%ld,%s,%ld,%s,%s,%ld\n", long(t.traderId), t.side ? t.side : ' ', long(t.quantity),
                long(t.scripCode), long(t.rate), PanelOrderIdText(t).c_str(), long(t.tradeNumber), client.c_str(),
                type.c_str(), long(t.dealCode));
}
