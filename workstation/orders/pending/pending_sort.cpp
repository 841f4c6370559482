/*
 * Orders and filters the rows of the order lists without changing any record. The comparisons
 * answer negative, zero or positive and fall through to further keys on a tie, ending for several
 * columns at the exchange order id, so that equal rows keep a definite order. The filter joins its
 * scrip, client and side tests, and an empty test lets the order pass.
 */
#include "workstation/orders/pending/pending_sort.h"

#include <cstring>

#include "workstation/market/client_types.h"

namespace {

// Uses only the less-than operator, so it serves numbers and texts alike and cannot overflow as a
// subtraction could.
template <typename T>
int Cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The time of day as one number: 10:15:30 gives 36000 + 900 + 30 = 36930.
int Seconds(const OrderRecord& o) { return o.OrderStamp[0] * 3600 + o.OrderStamp[1] * 60 + o.OrderStamp[2]; }
// A view into the record itself, valid only while the record lives; a client id that fills the
// field needs no terminator.
std::string_view Client(const OrderRecord& o) { return {o.ClientId, strnlen(o.ClientId, sizeof o.ClientId)}; }

bool DigitsAndPercent(std::string_view t) {
  return !t.empty() && t.find_first_not_of("0123456789%") == std::string_view::npos;
}

// A prefix filter when the text ends in "%": the characters before its first "%".
bool TextMatches(std::string_view value, std::string_view filter, size_t width) {
  // "AB%" matches values that begin with AB, and "%" alone has an empty prefix and matches every
  // value. Without a final "%" both texts must be equal within their first width characters.
  if (!filter.empty() && filter.back() == '%') {
    const std::string_view prefix = filter.substr(0, filter.find('%'));
    return value.substr(0, prefix.size()) == prefix;
  }
  return value.substr(0, width) == filter.substr(0, width);
}

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace

int CompareOrdersByTime(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b, const PendingCellScrip& sb) {
  if (int c = Cmp(Seconds(a), Seconds(b))) return c;
  if (int c = Cmp(sa.id, sb.id)) return c;
  return Cmp(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
}
int CompareOrdersByScrip(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b, const PendingCellScrip& sb) {
  if (int c = Cmp(sa.id, sb.id)) return c;
  return Cmp(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
}
int CompareOrdersByClient(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b, const PendingCellScrip& sb) {
  if (int c = Cmp(Client(a), Client(b))) return c;
  return CompareOrdersByScrip(a, sa, b, sb);
}

// Answers for the clicked column, with sign turning the result for a descending sort. Ids and
// codes of the scrips come from the caller, as the order record is not asked for them.
int ComparePendingOrders(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b,
                         const PendingCellScrip& sb, int column, bool descending) {
  const int sign = descending ? -1 : 1;
  // A key in the column's direction, ties by scrip code in the same direction.
  auto keyThenCode = [&](int key) { return sign * (key != 0 ? key : Cmp(sa.code, sb.code)); };
  switch (column) {
    case kPendingSide: return keyThenCode(Cmp(a.Side, b.Side));
    case kPendingTotalQty: return keyThenCode(Cmp(int32_t(a.PendingQty), int32_t(b.PendingQty)));
    case kPendingRevealedQty: return keyThenCode(Cmp(int32_t(a.RevealedQty), int32_t(b.RevealedQty)));
    case kPendingScripCode: {
      // Only the code follows the direction; orders of the same code stay in ascending time even
      // in a descending sort. The order id column treats its ties the same way.
      const int key = Cmp(sa.code, sb.code);
      return key != 0 ? sign * key : CompareOrdersByTime(a, sa, b, sb);
    }
    case kPendingScripId: return sign * CompareOrdersByScrip(a, sa, b, sb);
    case kPendingRate: return keyThenCode(Cmp(int32_t(a.Rate), int32_t(b.Rate)));
    case kPendingClientId: return sign * CompareOrdersByClient(a, sa, b, sb);
    // Here the whole chain is reversed: time, then scrip code, then scrip id and exchange order
    // id.
    case kPendingTime: {
      int key = Cmp(Seconds(a), Seconds(b));
      if (key == 0) key = Cmp(sa.code, sb.code);
      if (key == 0) key = CompareOrdersByTime(a, sa, b, sb);
      return sign * key;
    }
    case kPendingOrderId: {
      const int key = Cmp(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
      return key != 0 ? sign * key : CompareOrdersByTime(a, sa, b, sb);
    }
    case kPendingClientType:
      return keyThenCode(Cmp(GetClientTypeName(int16_t(a.ClientType)), GetClientTypeName(int16_t(b.ClientType))));
    case kPendingRetainTill: return keyThenCode(Cmp(uint16_t(a.Retention), uint16_t(b.Retention)));
    // A column without a rule makes all rows equal.
    default: return 0;
  }
}

// Newest first: the three parts of the stamp are compared from hours down, and within the same
// second the higher exchange order id comes first.
int CompareExecutedOrders(const OrderRecord& a, const OrderRecord& b) {
  for (int i = 0; i < 3; ++i) {
    if (a.OrderStamp[i] != b.OrderStamp[i]) return a.OrderStamp[i] > b.OrderStamp[i] ? -1 : 1;
  }
  return -Cmp(int64_t(a.ExchangeOrderId), int64_t(b.ExchangeOrderId));
}

// A side text that starts with neither 'B' nor 'S' counts as no filter, just as
// PendingFilterMatches ignores it.
bool PendingFilterEmpty(const PendingFilter& f) {
  const bool side = !f.side.empty() && (f.side[0] == 'B' || f.side[0] == 'S');
  return f.scrip.empty() && f.client.empty() && !side;
}

// Only orders in state 1 can match, even with an empty filter. A scrip text of digits and "%" is
// tested against the code, other text against the id without its trailing blanks.
bool PendingFilterMatches(const PendingFilter& f, const OrderRecord& o, const PendingCellScrip& s) {
  if (o.State != 1) return false;
  if (!f.scrip.empty()) {
    if (DigitsAndPercent(f.scrip)) {
      std::string code = f.scrip;
      // With fiveLakh a short code is completed: 12345 becomes 512345, while 100000 and above stay
      // as typed. A text ending in "%" is a prefix and is left alone.
      if (f.fiveLakh && code.back() != '%') {
        const long value = std::strtol(code.c_str(), nullptr, 10);
        if (value < 100000) code = std::to_string(value + 500000);
      }
      if (!TextMatches(std::to_string(s.code), code, 8)) return false;
    } else if (!TextMatches(TrimBlanks(s.id), f.scrip, 40)) {
      return false;
    }
  }
  if (!f.client.empty() && !TextMatches(Client(o), f.client, 12)) return false;
  if (!f.side.empty() && (f.side[0] == 'B' || f.side[0] == 'S') && o.Side != f.side[0]) return false;
  return true;
}
