// The host's own order events, asked for by kdp-exchange's commands: an
// order returned (10112 or 10117), a risk-reduction-mode event (10117), a
// mass cancellation with its spared orders (10122) and the end-of-day
// return (10308).
#include <algorithm>
#include <unordered_set>

#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

namespace {

constexpr int16_t kStatusDeleted = 103;
constexpr int16_t kStatusRrmReturned = 219;

// `values` laid out as message `templateId`: the fields that layout has keep their values.
HostMessageValues Relaid(const HostMessageValues& values, uint16_t templateId) {
  HostMessageValues out;
  out.templateId = templateId;
  const HostMessageLayout* layout = FindHostLayout(templateId);
  // A template without a known layout yields a message with its id and no fields. Records are not
  // carried over in either case.
  if (!layout) return out;
  for (const HostField& field : layout->fields) {
    if (field.type == HostFieldType::kText) {
      // Fields the source lacks stay unset here, so they are not mistaken for empty text or zero.
      if (values.fields.Has(field.name)) out.fields.SetText(field.name, values.fields.Text(field.name));
    } else if (values.fields.Has(field.name)) {
      out.fields.Set(field.name, values.fields.Number(field.name));
    }
  }
  return out;
}

}  // namespace

bool HostEngine::ReturnOrder(HostSegment segment, int64_t orderId, int16_t status, Effects& effects) {
  // Only status 103 needs the other layout; the rest go out just as Refuse builds them.
  if (status != kStatusDeleted) return Refuse(segment, orderId, status, effects);
  // The delete broadcast carries what the order event would, in its own layout.
  Effects event;
  // Refuse writes into a local Effects so its messages can be decoded and laid out again before
  // sending. When it fails, the caller's effects stay untouched.
  if (!Refuse(segment, orderId, status, event)) return false;
  for (const Outgoing& out : event.send) {
    HostMessageValues values;
    std::string error;
    if (!HostMessageCodec::Decode(out.message, values, error)) continue;
    Send(out.connection, Relaid(values, 10112), effects);
  }
  return true;
}

bool HostEngine::RrmEvent(HostSegment segment, int64_t orderId, int16_t status, std::optional<int32_t> quantity,
                          std::optional<int64_t> price, Effects& effects) {
  // Status 219 goes the way of an order return. Other statuses keep to the path below, which
  // reports on a resting order and may change its quantity or price first.
  if (status == kStatusRrmReturned) return Refuse(segment, orderId, status, effects);
  OrderFacts* facts = orders_[Index(segment)].Find(orderId);
  const std::optional<RestingOrder> resting = books_[Index(segment)].Find(orderId);
  if (!facts || !resting) return false;
  RestingOrder now = *resting;
  if (quantity || price) {
    // The quantity is the order's total, not what remains: with 40 of 100 filled, 40 is refused
    // and 41 accepted.
    if (quantity && *quantity <= now.filled) return false;
    // A value not given keeps the order's present one, so price and quantity can be changed
    // separately.
    const ModifyResult changed = books_[Index(segment)].Modify(orderId, facts->owner, price.value_or(now.price),
                                                               quantity.value_or(now.original));
    if (changed.error != BookError::kNone) return false;
    // The event below must report the order as the change left it, not the copy taken before.
    now = changed.order;
    // A new price that meets the book trades as any change would.
    BroadcastTrades(segment, orderId, changed.executions, effects);
  }
  const std::optional<uint64_t> connection = SessionOf(segment, static_cast<int32_t>(facts->owner));
  // An owner without a session gets no event, yet the call succeeds and any change to the book
  // stands.
  if (connection) Send(*connection, OrderEventOf(segment, orderId, now, now.quantity, 0, status), effects);
  return true;
}

std::optional<int> HostEngine::MassCancel(const MassCancelRequest& request, Effects& effects, std::string& error) {
  const int32_t key = HostUserKey(request.member, request.trader);
  const std::optional<uint64_t> connection = SessionOf(request.segment, key);
  if (!connection) {
    error = std::to_string(request.member) + "/" + std::to_string(request.trader) + " has no session logged on in " +
            HostSegmentName(request.segment);
    return std::nullopt;
  }
  OrderBook& book = books_[Index(request.segment)];
  std::vector<RestingOrder> named;
  // The matching orders are copied out first, so the cancellations below do not disturb the list
  // being walked.
  for (const RestingOrder& o : book.OrdersOf(static_cast<uint64_t>(key))) {
    if (o.instrument == request.instrument) named.push_back(o);
  }
  const std::unordered_set<int64_t> spared(request.spared.begin(), request.spared.end());
  // Every spared id is checked before anything is cancelled, so one wrong id fails the request
  // with the book unchanged.
  for (const int64_t id : spared) {
    if (std::none_of(named.begin(), named.end(), [id](const RestingOrder& o) { return o.orderId == id; })) {
      error = "order " + std::to_string(id) + " is not a resting order of the user on instrument " +
              std::to_string(request.instrument);
      return std::nullopt;
    }
  }
  int cancelled = 0;
  for (const RestingOrder& o : named) {
    if (spared.contains(o.orderId)) continue;
    // Only cancellations the book accepted are counted.
    if (book.Cancel(o.orderId, o.owner).error == BookError::kNone) ++cancelled;
  }
  const HostMessageLayout* layout = FindHostLayout(10122);
  const size_t perPart = layout ? static_cast<size_t>(layout->group.maxCount) : 500;
  const size_t ids = request.spared.size();
  // The largest of three values: the parts asked for, the parts the ids need, and one. With 500
  // ids to a part, 1200 ids need (1200 + 499) / 500 = 3 parts even if one was asked for; with no
  // ids, one part still goes out.
  const size_t parts = std::max({size_t(std::max(request.parts, 1)), (ids + perPart - 1) / perPart, size_t(1)});
  const int64_t now = NowNs();
  for (size_t part = 0; part < parts; ++part) {
    HostMessageValues m;
    m.templateId = 10122;
    m.fields.Set("SendingTime", now);
    // Only the last part carries 1; those before it carry 0.
    m.fields.Set("MassActionType", part + 1 == parts ? 1 : 0);
    m.fields.Set("TransactTime", now);
    m.fields.Set("SecurityID", request.instrument);
    m.fields.Set("MarketSegmentID", INT32_MIN);  // not by product
    m.fields.SetText("MassActionReason", std::string(1, request.reason));
    // Each part ends where the next begins, so no id is lost or sent twice: 7 ids in 3 parts split
    // at 0, 2, 4 and 7. When more parts were asked for than there are ids, some parts go out
    // empty.
    for (size_t i = part * ids / parts; i < (part + 1) * ids / parts; ++i) {
      HostFieldValues r;
      r.Set("NotAffectedOrderID", request.spared[i]);
      m.records.push_back(r);
    }
    Send(*connection, m, effects);
  }
  return cancelled;
}

std::optional<int> HostEngine::EndOfDayReturn(HostSegment segment, int32_t member, int32_t trader,
                                              int64_t instrument, Effects& effects) {
  const int32_t key = HostUserKey(member, trader);
  const std::optional<uint64_t> connection = SessionOf(segment, key);
  // No session means nothing is cancelled, and the empty result sets this apart from a return that
  // found 0 orders.
  if (!connection) return std::nullopt;
  OrderBook& book = books_[Index(segment)];
  int taken = 0;
  for (const RestingOrder& o : book.OrdersOf(static_cast<uint64_t>(key))) {
    if (book.Cancel(o.orderId, o.owner).error == BookError::kNone) ++taken;
  }
  // The stop-loss orders waiting for their triggers go back too.
  taken += static_cast<int>(std::erase_if(held_, [&](const HeldOrder& h) {
    // Held orders without a stop price stay held.
    return h.segment == segment && h.stopPrice > 0 && h.order.owner == static_cast<uint64_t>(key);
  }));
  const int64_t now = NowNs();
  HostMessageValues m;
  m.templateId = 10308;
  m.fields.Set("SendingTime", now);
  m.fields.Set("MassActionType", 1);
  m.fields.Set("TransactTime", now);
  // Instrument 0 is sent as INT64_MIN. The number only fills this field; the orders above were
  // taken by owner and segment.
  m.fields.Set("SecurityID", instrument == 0 ? INT64_MIN : instrument);
  m.fields.Set("MarketSegmentID", INT32_MIN);
  m.fields.SetText("MassActionReason", "s");
  Send(*connection, m, effects);
  return taken;
}

}  // namespace testexchange
