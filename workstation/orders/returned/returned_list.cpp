/*
 * Turns an order record and its scrip master record into the cell text, sort order, reason
 * category, text colour and client fields of a returned order. Scrips are found through
 * ScripAtIndex, and a missing one leads to a blank, a tie or a default rather than an error. The
 * comparison and the filter work on indices into the order table, so the row list holds positions,
 * not copies. With a nonzero mode the filter compares each order's ReturnedOrderCategory with the
 * chosen reason. Nothing here changes an order.
 */
#include "workstation/orders/returned/returned_list.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "workstation/market/client_types.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/short_client_list.h"
#include "workstation/orders/returned/return_reasons.h"

// The sign is tested before the cast to size_t, since a negative index would turn into a huge one.
// Callers must handle nullptr.
const ScripMasterRecord* ScripAtIndex(int32_t scripIndex) {
  const auto& master = ScripMaster().scripMaster;
  return scripIndex >= 0 && size_t(scripIndex) < master.size() ? &master[size_t(scripIndex)] : nullptr;
}

// An order whose scrip is not found is read in hundredths. Rate 12345 gives 1.2345 for segment 'X'
// and 123.45 otherwise.
double OrderPriceInRupees(const OrderRecord& o) {
  const ScripMasterRecord* scrip = ScripAtIndex(o.ScripIndex);
  return scrip && scrip->Segment == 'X' ? o.Rate / 10000.0 : o.Rate / 100.0;
}

namespace {

// The result is a view into the caller's storage, so that storage must outlive it. Zero bytes are
// dropped at the end but not at the front.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

std::string_view DisplayName(const ScripMasterRecord& s) {
  return Trimmed({s.DisplayName, strnlen(s.DisplayName, sizeof s.DisplayName)});
}

// strnlen stops at the field's size, so an id that fills the field without a terminator is still
// read within bounds.
std::string_view ClientIdOf(const OrderRecord& o) { return {o.ClientId, strnlen(o.ClientId, sizeof o.ClientId)}; }

std::string RateText(const OrderRecord& o, const ScripMasterRecord* scrip) {
  // A zero rate is left blank except for a scrip with SpreadFlag 1, where zero is a price to show.
  if (o.Rate == 0 && !(scrip && scrip->SpreadFlag == 1)) return {};
  char text[32];
  // The space flag puts a blank where a minus sign would stand, and Trimmed takes it off: 725000
  // becomes " 72.5000", then "72.5000".
  if (scrip && scrip->Segment == 'X') std::snprintf(text, sizeof text, "% 6.4f", o.Rate / 10000.0);
  else std::snprintf(text, sizeof text, "% 6.2f", o.Rate / 100.0);
  return std::string(Trimmed(text));
}

// The date plays no part: 09:15:30 gives 33330 on whatever day.
int SecondsOfDay(const OrderRecord& o) { return o.OrderStamp[0] * 3600 + o.OrderStamp[1] * 60 + o.OrderStamp[2]; }

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int ByText(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Seconds of the day, then display name, then order id.
int ByTime(const OrderRecord& a, const OrderRecord& b) {
  if (int c = Order(SecondsOfDay(a), SecondsOfDay(b))) return c;
  const ScripMasterRecord* sa = ScripAtIndex(a.ScripIndex);
  const ScripMasterRecord* sb = ScripAtIndex(b.ScripIndex);
  // Names are compared when both scrips are found; otherwise the order id settles the tie at once.
  if (sa && sb)
    if (int c = ByText(DisplayName(*sa), DisplayName(*sb))) return c;
  return Order(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
}

// A column without a case here, such as 10 or 11, gives 0, which leaves the whole decision to the
// caller's tie-break.
int PrimaryKey(const OrderRecord& a, const OrderRecord& b, int column) {
  switch (column) {
    case 0: return Order(a.Side, b.Side);
    case 1: return Order(int32_t(a.PendingQty), int32_t(b.PendingQty));
    case 2: return Order(int32_t(a.RevealedQty), int32_t(b.RevealedQty));
    case 3: return Order(int32_t(a.ScripCode), int32_t(b.ScripCode));
    case 4: {
      const ScripMasterRecord* sa = ScripAtIndex(a.ScripIndex);
      const ScripMasterRecord* sb = ScripAtIndex(b.ScripIndex);
      return sa && sb ? ByText(DisplayName(*sa), DisplayName(*sb)) : 0;
    }
    case 5: return Order(int32_t(a.Rate), int32_t(b.Rate));
    case 6: return ByText(ClientIdOf(a), ClientIdOf(b));
    case 8: return Order(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
    case 9: return ByText(GetClientTypeName(int16_t(a.ClientType)), GetClientTypeName(int16_t(b.ClientType)));
    default: return 0;
  }
}

// Reads digit pairs at positions 0, 3 and 6 without looking at the separators. A character that is
// not a digit counts as 0, and so does a pair beyond the end, so "09:30" gives 34200 and empty
// text gives 0.
bool ReadTime(std::string_view text, int& seconds) {
  auto two = [&](size_t at) {
    if (text.size() < at + 2) return 0;
    const char h = text[at], l = text[at + 1];
    return (h >= '0' && h <= '9' ? h - '0' : 0) * 10 + (l >= '0' && l <= '9' ? l - '0' : 0);
  };
  seconds = two(0) * 3600 + two(3) * 60 + two(6);
  return true;
}

}  // namespace

std::string ReturnedCellText(const OrderRecord& o, int column) {
  const ScripMasterRecord* scrip = ScripAtIndex(o.ScripIndex);
  char text[64];
  switch (column) {
    case 0: return o.Side == 'B' ? " B " : (o.Side == 'S' ? " S " : "");
    case 1: return std::to_string(o.PendingQty);
    case 2: return std::to_string(o.RevealedQty);
    case 3: return scrip ? std::to_string(scrip->ScripCode) : std::string();
    case 4: return scrip ? std::string(DisplayName(*scrip)) : std::string();
    case 5: return RateText(o, scrip);
    case 6: return std::string(ClientIdOf(o));
    case 7:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", o.OrderStamp[0], o.OrderStamp[1], o.OrderStamp[2]);
      return text;
    case 8: {
      int64_t id = o.ExchangeOrderId;
      // Type 'O' ids are shown without their 10,000,000 offset, followed by the type letter:
      // 10000123 becomes "123O".
      if (o.OrderType == 'O' && id >= 10'000'000) id -= 10'000'000;
      std::snprintf(text, sizeof text, "%lld%c", static_cast<long long>(id), o.OrderType);
      return text;
    }
    case 9: return std::string(GetClientTypeName(int16_t(o.ClientType)));
    case 10: {
      static constexpr std::string_view kRetain[] = {"IOC", "EOSESS", "EOTODY"};
      // The bound keeps the index within the three names; a larger retention value shows blank.
      return o.Retention < 3 ? std::string(kRetain[o.Retention]) : std::string();
    }
    case 11: return std::string(GetReturnReasonText(int32_t(o.ReturnReason), o.ReturnDetail).text);
    default: return {};
  }
}

int CompareReturnedOrders(int32_t ia, int32_t ib, int column, bool ascending) {
  const OrderRecord* a = OrderAt(ia);
  const OrderRecord* b = OrderAt(ib);
  // One returned order of the two is enough for a comparison; a missing record makes them equal.
  if (!a || !b || (a->State != kOrderReturned && b->State != kOrderReturned)) return 0;
  int c = 0;
  if (column == 7) {
    c = ByTime(*a, *b);
  } else {
    c = PrimaryKey(*a, *b, column);
    // Equal keys fall back to the scrip code, or to the client id when the scrip code was itself
    // the key.
    if (c == 0) c = column == 3 ? ByText(ClientIdOf(*a), ClientIdOf(*b)) : Order(int32_t(a->ScripCode), int32_t(b->ScripCode));
  }
  // Descending order negates the tie-break too, so it is the exact reverse of ascending.
  return ascending ? c : -c;
}

int ReturnedOrderCategory(const OrderRecord& o) {
  // For these codes the reason alone does not fix the category, so the scrip's instrument type
  // decides.
  const bool byScrip = o.ReturnDetail == 423 || o.ReturnReason == kReturnScripsCallAuction ||
                       (o.ReturnReason == kReturnNotice3233 && o.ReturnDetail == 19);
  if (!byScrip) return GetReturnReasonText(int32_t(o.ReturnReason), o.ReturnDetail).category;
  const ScripMasterRecord* scrip = ScripAtIndex(o.ScripIndex);
  // The code check catches an index that now points at a different scrip; such an order gets no
  // category rather than a wrong one.
  if (!scrip || scrip->ScripCode != o.ScripCode) return kReturnCategoryNone;
  if (scrip->InstrumentType == 3) return kReturnCategoryPcas;
  if (scrip->InstrumentType == 1 || scrip->InstrumentType == 2) return kReturnCategorySpos;
  return kReturnCategoryOther;
}

bool FilterReturnedOrders(const ReturnedFilter& f, int mode, std::vector<int32_t>& out) {
  // Clearing comes first, so a refused time range leaves an empty list and not the previous rows.
  out.clear();
  int from = 0, to = 0;
  ReadTime(f.fromText, from);
  ReadTime(f.toText, to);
  // This test applies even in mode 0 or with the time filter off, so callers must pass usable
  // times in those cases too.
  if (to < from) return false;
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    const OrderRecord& o = *OrderAt(i);
    if (o.State != kOrderReturned) continue;
    bool keep = true;
    if (mode != 0) {
      const int at = SecondsOfDay(o);
      const bool inTime = at >= from && at <= to;
      // Choice 2 keeps category 1; choice 0 matches orders whose category is -1.
      const bool inReason = f.reasonChoice == ReturnedOrderCategory(o) + 1;
      if (f.timeOn && f.reasonOn) keep = inTime && inReason;
      else if (f.timeOn) keep = inTime;
      else if (f.reasonOn) keep = inReason;
    }
    if (keep) out.push_back(i);
  }
  return true;
}

platform::ColorRef ReturnedRowTextColour(const OrderRecord& o, const ReturnedRowColours& c) {
  // Order type 'B' is tested before the side, so these rows take the spread colour whether bought
  // or sold.
  if (o.OrderType == 'B') return kReturnedSpreadColour;
  if (o.Side == 'B') return o.OrderType == 'P' ? c.stopLossBuy : c.buy;
  if (o.Side == 'S') return o.OrderType == 'P' ? c.stopLossSell : c.sell;
  return platform::RGB(0, 0, 0);
}

ResubmitClient ResolveResubmitClient(const ShortClientLists* lists, const OrderRecord& o) {
  ResubmitClient r;
  const std::string_view id = ClientIdOf(o);
  auto complete = [](const ShortClientRecord& row) {
    return std::string_view(row.ClientId, strnlen(row.ClientId, sizeof row.ClientId));
  };
  const ShortClientRecord* found = nullptr;
  if (lists) {
    for (const ShortClientRecord& row : lists->shortClients) {
      // Usable and active rows are matched by their own complete id, linked rows by the id of the
      // linked client they point to. The first match in list order wins.
      if ((row.State == kShortClientUsable || row.State == kShortClientActive) && complete(row) == id) {
        found = &row;
        break;
      }
      if (row.State == kShortClientLinked && row.Link >= 0 && size_t(row.Link) < lists->linkedClients.size() &&
          complete(lists->linkedClients[size_t(row.Link)]) == id) {
        found = &row;
        break;
      }
    }
  }
  if (found) {
    r.shortClient = std::string(found->ShortId, strnlen(found->ShortId, sizeof found->ShortId));
    r.client = std::string(id);
  } else {
    r.shortClient = std::string(id);
  }
  // This comes after the search because an OWN order overrides a match found there.
  if (o.ClientType == kClientTypeOwn) {
    r.client.clear();
    r.shortClient = std::string(id);
    r.shortEnabled = false;
  }
  return r;
}
