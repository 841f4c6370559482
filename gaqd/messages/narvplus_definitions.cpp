/*
 * Describes how workstation requests become NARVPlus host messages (list two) and how host
 * messages become workstation replies (list one), and attaches these lists to the catalog's
 * messages. The builders name host fields, and ListTwo and ListOne look them up in the host
 * layouts for width or offset. AttachNarvPlusLists chooses the builder from a message's code and
 * host id, then has CheckListTwoAgainstLayout confirm that the request rows cover the host message
 * without gap or overlap. Row order is part of the description, because rows don't state their
 * target position. A contradiction ends the program through Broken.
 */
#include "gaqd/messages/narvplus_definitions.h"

#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include "gaqd/messages/host_layouts.h"
#include "platform/kernel/diagnostics.h"

namespace {

// A list-two row: the host field it fills (its name and width come from the
// layout), and how (marker, kind, workstation offset or selector, extra, source).
struct To {
  // Must be spelled as in the layout of the template the row is used with; ListTwo stops the
  // program on a name it can't find.
  const char* hostField;
  char marker;
  char kind;
  int16_t offset;
  // Zero in every row but the block deals' Side and OrdType. Those have offset 0 and carry their
  // number here: 1 or 2 for the side, 7 for the order type.
  int16_t extra;
  char source;
};
// A pending-entry item of list two: kind 'M', the width is the entry field's selector.
struct Keep {
  // Tells which item of the pending entry is filled. Reply rows of kind 'M' name such an item in
  // their offset instead: Keep{2, 8} stores the word at workstation offset 8 as item 2, and the
  // replies' "orderword" row asks for 2.
  int16_t selector;
  int16_t offset;
};

// Holds either a To or a Keep, and `keep` says which one counts; the other stays zero. The
// constructors are implicit so that one braced list can mix both kinds in the order they are to be
// processed.
struct Row {
  bool keep = false;
  To to{};
  Keep k{};
  Row(To t) : to(t) {}           // NOLINT: rows read as a table
  Row(Keep kk) : keep(true), k(kk) {}  // NOLINT
};

// Must not return: callers use the layout or field pointer right after the null check that leads
// here, with no other branch to protect them.
[[noreturn]] void Broken(const std::string& what) {
  platform::Diagnostic("the NARVPlus description is inconsistent: %s", what.c_str());
  std::abort();
}

// Keeps the rows in the order given and takes each width from the layout, so a changed host width
// needs no edit in the rows. The offset stored is the workstation's, not the host's; a row's host
// position follows only from the widths before it.
std::vector<CatalogField> ListTwo(uint16_t templateId, std::initializer_list<Row> rows) {
  const HostMessageLayout* layout = FindHostLayout(templateId);
  if (!layout) Broken("no host layout " + std::to_string(templateId));
  std::vector<CatalogField> list;
  for (const Row& r : rows) {
    CatalogField f;
    if (r.keep) {
      f.marker = 'L';
      // For a kept item the width holds a selector and not a byte count. Keep{12, 20} becomes
      // width 12, offset 20, name "keep12", and adds nothing to the host message.
      f.width = r.k.selector;
      f.kind = 'M';
      f.offset = r.k.offset;
      f.sourceType = 'N';
      f.name = "keep" + std::to_string(r.k.selector);
    } else {
      const HostField* h = layout->Field(r.to.hostField);
      if (!h) Broken(std::string(layout->name) + " has no field " + r.to.hostField);
      f.marker = r.to.marker;
      f.width = h->width;
      f.kind = r.to.kind;
      f.offset = r.to.offset;
      f.extra = r.to.extra;
      f.sourceType = r.to.source;
      f.name = std::string(h->name);
    }
    list.push_back(std::move(f));
  }
  return list;
}

// A list-one row: the workstation field (marker, width) and where it comes
// from: a host field by name (its offset), or a number (selector or offset).
struct From {
  char marker;
  // The width on the workstation's side, written by hand. It is 0 for the "match" row and for the
  // rows that name a time field, which take no room in the reply.
  int16_t width;
  char kind;
  const char* hostField;  // null: `offset` as it stands
  // Replaced by the host field's offset when hostField is given, so in those rows the number
  // written here has no effect.
  int16_t offset;
  int16_t extra;
  char source;
  const char* name;
};

// The counterpart of ListTwo: here the layout supplies the offset to read from, while the width
// stays the row's own. The reply's fields follow one another by these widths and nothing in this
// file adds them up, so whoever changes a width has to adjust the padding rows by hand.
std::vector<CatalogField> ListOne(uint16_t templateId, std::initializer_list<From> rows) {
  const HostMessageLayout* layout = FindHostLayout(templateId);
  if (!layout) Broken("no host layout " + std::to_string(templateId));
  std::vector<CatalogField> list;
  for (const From& r : rows) {
    CatalogField f;
    f.marker = r.marker;
    f.width = r.width;
    f.kind = r.kind;
    f.offset = r.offset;
    if (r.hostField) {
      const HostField* h = layout->Field(r.hostField);
      if (!h) Broken(std::string(layout->name) + " has no field " + r.hostField);
      f.offset = h->offset;
    }
    f.extra = r.extra;
    f.sourceType = r.source;
    f.name = r.name;
    list.push_back(std::move(f));
  }
  return list;
}

// ---- Requests ----

// Request header rows: the network id and padding zero, the context number,
// the sender's sub-id.
Row kNetworkId = To{"NetworkMsgID", 'C', 'N', 0, 0, 'C'};
// The shared rows are objects set up with this file's other globals. The catalog must therefore
// first be built after that has happened, not from the initialiser of a global in another file.
Row kPad2 = To{"Pad2", 'C', 'N', 0, 0, 'C'};
Row kContext = To{"MsgSeqNum", 'L', 'C', 21, 0, 'N'};
// Two forms of the same host field: zero, or selector 24. The order requests use neither and write
// their own row with selector 22, the one the logon uses for PartyIDSessionID.
Row kSenderNone = To{"SenderSubID", 'L', 'N', 0, 0, 'N'};
Row kSenderUser = To{"SenderSubID", 'L', 'C', 24, 0, 'N'};
// Every request is registered: key, workstation code, channel.
Row kKeepKey = Keep{0, 0};
// The block deals depend on this item: their answers send back the code of the request (selector
// 1), since six codes share the builders and no constant would fit.
Row kKeepCode = Keep{1, 0};
Row kKeepChannel = Keep{8, 0};

// The rows follow the byte order of layout 10000. The 'C' rows of kind 'D' choose a text by
// number, and numbers are shared: 10 serves the name and vendor of both the engine and the
// application system, so a change to that text reaches four fields.
std::vector<CatalogField> SessionLogon() {
  return ListTwo(10000, {kNetworkId, kPad2, kContext, kSenderNone,
                         To{"HeartBtInt", 'L', 'D', 1000, 0, 'N'},
                         To{"PartyIDSessionID", 'L', 'C', 22, 0, 'N'},
                         To{"DefaultCstmApplVerID", 'C', 'D', 1, 0, 'N'},
                         To{"Password", 'C', 'C', 23, 0, 'N'},
                         To{"ApplUsageOrders", 'C', 'D', 2, 0, 'N'},
                         To{"ApplUsageQuotes", 'C', 'D', 3, 0, 'N'},
                         To{"OrderRoutingIndicator", 'C', 'D', 3, 0, 'N'},
                         To{"FIXEngineName", 'C', 'D', 10, 0, 'N'},
                         To{"FIXEngineVersion", 'C', 'D', 4, 0, 'N'},
                         To{"FIXEngineVendor", 'C', 'D', 10, 0, 'N'},
                         To{"ApplicationSystemName", 'C', 'D', 10, 0, 'N'},
                         To{"ApplicationSystemVersion", 'C', 'D', 9, 0, 'N'},
                         To{"ApplicationSystemVendor", 'C', 'D', 10, 0, 'N'},
                         kKeepKey, kKeepCode, kKeepChannel});
}

// Serves adds (10100, 10113) and modifications (10106, 10114). The list is put together from three
// parts: the rows both have in common, the tail that differs, and the items kept for the reply.
// Each part is looked up in the layout of the given template, so the spread forms get their own
// widths.
std::vector<CatalogField> OrderRequest(uint16_t templateId, bool modify) {
  std::vector<CatalogField> list = ListTwo(
      templateId, {kNetworkId, kPad2, kContext, To{"SenderSubID", 'L', 'C', 22, 0, 'N'},
                   To{"Price", 'P', 'T', 20, 0, 'L'},
                   To{"StopPx", 'P', 'T', 24, 0, 'L'},
                   To{"SecurityID", 'Z', 'D', 4, 0, 'L'},
                   To{"MaxPricePercentage", 'I', 'T', 122, 0, 'S'},
                   To{"SenderLocationID", 'I', 'T', 56, 0, 'I'},
                   To{"ClOrdID", 'I', 'N', 0, 0, 'N'},
                   To{"OrderQty", 'L', 'T', 12, 0, 'L'},
                   To{"DisplayQty", 'L', 'T', 16, 0, 'L'},
                   To{"MarketSegmentID", 'L', 'N', 0, 0, 'N'},
                   To{"RegulatoryID", 'L', 'N', 0, 0, 'N'},
                   To{"Side", 'S', 'U', 117, 0, 'C'},
                   To{"OrdType", 'S', 'U', 118, 0, 'C'},
                   To{"TimeInForce", 'S', 'U', 124, 0, 'S'},
                   To{"ApplSeqIndicator", 'Y', 'D', 0, 0, 'N'},
                   To{"Account", 'C', 'T', 120, 0, 'S'},
                   To{"PositionEffect", 'C', 'D', 6, 0, 'N'},
                   To{"CustOrderHandlingInst", 'C', 'D', 7, 0, 'N'},
                   To{"PartyIDClientID", 'C', 'T', 72, 0, 'C'},
                   To{"FreeText1", 'C', 'T', 97, 0, 'C'},
                   To{"MessageTag", 'L', 'T', 8, 0, 'L'}});
  // An add has only the end padding left after MessageTag. A modification first names the order it
  // changes: the order id from offset 48 and the earlier quantity from offset 36. PadEnd has to
  // stay last in both, as it closes the message.
  std::vector<CatalogField> tail =
      modify ? ListTwo(templateId, {To{"OrderID", 'I', 'T', 48, 0, 'I'}, To{"OrigClOrdID", 'I', 'N', 0, 0, 'N'},
                                    To{"OrigOrderQty", 'L', 'T', 36, 0, 'L'}, To{"ModifyCount", 'L', 'D', 0, 0, 'N'},
                                    To{"PadEnd", 'C', 'N', 0, 0, 'C'}})
             : ListTwo(templateId, {To{"PadEnd", 'C', 'N', 0, 0, 'C'}});
  list.insert(list.end(), tail.begin(), tail.end());
  // The order's own record, for the replies: the order letter is kept after
  // the order type is converted (a stop-loss order without prices goes as 'G').
  std::vector<CatalogField> keep =
      ListTwo(templateId, {kKeepKey, kKeepCode, Keep{2, 8}, Keep{3, 12}, Keep{4, 116}, Keep{5, 117}, Keep{6, 118},
                           Keep{12, 20}, Keep{7, 4}, kKeepChannel, Keep{9, 124}, Keep{10, 72}, Keep{11, 16},
                           Keep{13, 120}, Keep{14, 56}, Keep{15, 48}, Keep{16, 97}});
  // CheckListTwoAgainstLayout skips these rows, so it would not notice them being moved ahead of
  // the conversions; their place at the end has to be kept by hand.
  list.insert(list.end(), keep.begin(), keep.end());
  return list;
}

// Has no price, quantity or type to send, so it identifies the order by the id at offset 48. The
// kept items still include the order's letters: OrderReply reads selectors 2, 4, 5, 6 and 8, and a
// cancellation's reply would lack those values if their Keep rows were dropped.
std::vector<CatalogField> OrderCancel(uint16_t templateId) {
  return ListTwo(templateId, {kNetworkId, kPad2, kContext, To{"SenderSubID", 'L', 'C', 22, 0, 'N'},
                              To{"OrderID", 'I', 'T', 48, 0, 'I'},
                              To{"ClOrdID", 'I', 'N', 0, 0, 'N'},
                              To{"SecurityID", 'Z', 'D', 4, 0, 'L'},
                              To{"MarketSegmentID", 'L', 'N', 0, 0, 'N'},
                              To{"MessageTag", 'L', 'T', 8, 0, 'L'},
                              To{"PartyIDClientID", 'C', 'T', 72, 0, 'C'},
                              kKeepKey, kKeepCode, Keep{2, 8}, Keep{3, 12}, Keep{4, 116}, Keep{5, 117},
                              Keep{6, 118}, Keep{7, 4}, kKeepChannel, Keep{9, 124}, Keep{10, 72}, Keep{15, 48}});
}

// The block deals' own requests: the 64-byte order (scrip at 4, word at 8,
// quantity 12, revealed 16, rate 20, order id 24, client id 32, retention 44,
// client type 54, location 56) and the 20-byte cancellation (scrip at 4,
// word at 8, order id at 12). Their code says the side; the order type is
// the block deal's.
std::vector<CatalogField> BlockDealRequest(uint16_t templateId, bool modify, int16_t side) {
  // Same host fields in the same order as in OrderRequest, but fed from the shorter order. Where
  // that has no source, the row carries a fixed number: StopPx and MaxPricePercentage are 0, and
  // the side comes from the parameter. The client id at offset 32 goes into both PartyIDClientID
  // and FreeText1.
  std::vector<CatalogField> list = ListTwo(
      templateId, {kNetworkId, kPad2, kContext, To{"SenderSubID", 'L', 'C', 22, 0, 'N'},
                   To{"Price", 'P', 'T', 20, 0, 'L'},
                   To{"StopPx", 'L', 'D', 0, 0, 'N'},
                   To{"SecurityID", 'Z', 'D', 4, 0, 'L'},
                   To{"MaxPricePercentage", 'L', 'D', 0, 0, 'N'},
                   To{"SenderLocationID", 'I', 'T', 56, 0, 'I'},
                   To{"ClOrdID", 'I', 'N', 0, 0, 'N'},
                   To{"OrderQty", 'L', 'T', 12, 0, 'L'},
                   To{"DisplayQty", 'L', 'T', 16, 0, 'L'},
                   To{"MarketSegmentID", 'L', 'N', 0, 0, 'N'},
                   To{"RegulatoryID", 'L', 'N', 0, 0, 'N'},
                   To{"Side", 'S', 'U', 0, side, 'C'},
                   To{"OrdType", 'S', 'U', 0, 7, 'C'},
                   To{"TimeInForce", 'S', 'U', 44, 0, 'S'},
                   To{"ApplSeqIndicator", 'Y', 'D', 0, 0, 'N'},
                   To{"Account", 'C', 'T', 54, 0, 'S'},
                   To{"PositionEffect", 'C', 'D', 6, 0, 'N'},
                   To{"CustOrderHandlingInst", 'C', 'D', 7, 0, 'N'},
                   To{"PartyIDClientID", 'C', 'T', 32, 0, 'C'},
                   To{"FreeText1", 'C', 'T', 32, 0, 'C'},
                   To{"MessageTag", 'L', 'T', 8, 0, 'L'}});
  // The 64-byte order has one total quantity, so OrigOrderQty reads offset 12 just as OrderQty
  // does, where the 128-byte order has a separate field at 36.
  std::vector<CatalogField> tail =
      modify ? ListTwo(templateId, {To{"OrderID", 'I', 'T', 24, 0, 'I'}, To{"OrigClOrdID", 'I', 'N', 0, 0, 'N'},
                                    To{"OrigOrderQty", 'L', 'T', 12, 0, 'L'}, To{"ModifyCount", 'L', 'D', 0, 0, 'N'},
                                    To{"PadEnd", 'C', 'N', 0, 0, 'C'}})
             : ListTwo(templateId, {To{"PadEnd", 'C', 'N', 0, 0, 'C'}});
  list.insert(list.end(), tail.begin(), tail.end());
  // Selectors 4, 5 and 6 are missing because this order has no bytes for action, side and type.
  // The block deal replies don't ask for them; they use 1, 2 and 8 only.
  std::vector<CatalogField> keep =
      ListTwo(templateId, {kKeepKey, kKeepCode, Keep{2, 8}, Keep{3, 12}, Keep{12, 20}, Keep{7, 4}, kKeepChannel,
                           Keep{9, 44}, Keep{10, 32}, Keep{11, 16}, Keep{13, 54}, Keep{14, 56}, Keep{15, 24},
                           Keep{16, 32}});
  list.insert(list.end(), keep.begin(), keep.end());
  return list;
}

// The shorter cancellation has the order id at 12 and no client id, so PartyIDClientID is sent as
// zero. Its row can't be left out: the fields after it would move forward and the layout check
// would fail.
std::vector<CatalogField> BlockDealCancel() {
  return ListTwo(10109, {kNetworkId, kPad2, kContext, To{"SenderSubID", 'L', 'C', 22, 0, 'N'},
                         To{"OrderID", 'I', 'T', 12, 0, 'I'},
                         To{"ClOrdID", 'I', 'N', 0, 0, 'N'},
                         To{"SecurityID", 'Z', 'D', 4, 0, 'L'},
                         To{"MarketSegmentID", 'L', 'N', 0, 0, 'N'},
                         To{"MessageTag", 'L', 'T', 8, 0, 'L'},
                         To{"PartyIDClientID", 'C', 'N', 0, 0, 'C'},
                         kKeepKey, kKeepCode, Keep{2, 8}, Keep{7, 4}, kKeepChannel, Keep{15, 12}});
}

// The block deal request of a workstation code (1071 to 1076), or empty.
std::vector<CatalogField> BlockDeal(int32_t code, uint16_t& templateId) {
  // Within each pair the odd code is the buy (side 1) and the even one the sell (side 2): 1074
  // gives template 10106 with side 2. templateId is written only for these six codes, so the
  // caller sets it beforehand and goes by whether the list is empty.
  switch (code) {
    case 1071:
    case 1072: templateId = 10100; return BlockDealRequest(10100, false, code == 1071 ? 1 : 2);
    case 1073:
    case 1074: templateId = 10106; return BlockDealRequest(10106, true, code == 1073 ? 1 : 2);
    case 1075:
    // Both cancel codes share one list, as the cancellation has no Side row; the kept workstation
    // code still tells them apart in the reply.
    case 1076: templateId = 10109; return BlockDealCancel();
    default: return {};
  }
}

// ---- Replies: the workstation's order reply (code 1025, 136 bytes) ----

struct ReplyFields {
  const char* quantity;
  const char* orderId;
  const char* time;
  // The host field shown as the pending quantity. It is LeavesQty for every reply except 10111,
  // which puts CxlQty there.
  const char* pending;
  // Also separates the three kinds of answer: 1 for the replies to adds and for 10103, 2 for
  // modifications, 3 for cancellations. The refusals use 4 in rows of their own.
  int16_t text;  // 'D'/'C' selector
  // Left at 'L' except for 10103, which passes 'A' together with CxlQty because its quantity is a
  // sum and not one field.
  char quantitySource = 'L';
};

std::vector<CatalogField> OrderReply(uint16_t templateId, const ReplyFields& r) {
  // The 136 bytes start at the code; channel and length stand before them. Counted from there,
  // quantity is at 12, the order id at 16, the date at 24, the text at 40 and the pending quantity
  // at 124. Padding names carry their offset, so "pad89" must follow the 49-byte text at 40 + 49 =
  // 89. The 'V' rows name no host field and differ only in the extra number, so they must stay
  // behind the time row.
  return ListOne(templateId, {
      // The match comes first: the items after it read the matched request.
      {'L', 0, 'S', "MsgSeqNum", 0, 0, 'L', "match"},
      {'L', 4, 'M', nullptr, 8, 0, 'N', "channel"},
      {'L', 4, 'D', nullptr, 0, 0, 'N', "length"},
      {'L', 4, 'D', nullptr, 1025, 0, 'N', "code"},
      {'L', 4, 'M', nullptr, 2, 0, 'N', "orderword"},
      {'S', 2, 'D', nullptr, 0, 0, 'N', "status"},
      {'S', 2, 'N', nullptr, 0, 0, 'N', "reserved"},
      {'L', 4, 'T', r.quantity, 0, 0, r.quantitySource, "quantity"},
      {'I', 8, 'T', r.orderId, 0, 0, 'I', "orderid"},
      {'C', 0, 'T', r.time, 0, 0, 'U', "ordertime"},
      {'C', 1, 'T', nullptr, 0, 7, 'V', "day"},
      {'C', 1, 'T', nullptr, 0, 1, 'V', "month"},
      {'C', 1, 'T', nullptr, 0, 2, 'V', "year"},
      {'C', 1, 'T', nullptr, 0, 3, 'V', "hour"},
      {'C', 1, 'T', nullptr, 0, 4, 'V', "minute"},
      {'C', 1, 'T', nullptr, 0, 5, 'V', "second"},
      {'C', 3, 'T', nullptr, 0, 6, 'V', "millisecond"},
      {'C', 1, 'N', nullptr, 0, 0, 'N', "pad33"},
      {'C', 1, 'M', nullptr, 4, 0, 'N', "action"},
      {'C', 1, 'M', nullptr, 5, 0, 'N', "side"},
      {'C', 1, 'M', nullptr, 6, 0, 'N', "ordertype"},
      {'C', 3, 'N', nullptr, 0, 0, 'N', "pad37"},
      {'C', 49, 'D', nullptr, r.text, 0, 'N', "text"},
      {'C', 31, 'N', nullptr, 0, 0, 'N', "pad89"},
      {'L', 4, 'N', nullptr, 0, 0, 'N', "pad120"},
      {'L', 4, 'T', r.pending, 0, 0, 'L', "pendingqty"},
      {'C', 8, 'N', nullptr, 0, 0, 'N', "pad128"},
  });
}

// The block deals' answer (OrderReply64, 66 bytes): their own code and
// word back, the status, the host's order id, the date and time, the text.
std::vector<CatalogField> BlockDealReply(uint16_t templateId, const char* time, int16_t text) {
  // Counted from the code, the widths are 4 + 4 + 2 + 2 + 8 for the fields up to the order id, 6
  // for date and time and 40 for the text, 66 in all. There is no millisecond row here, unlike in
  // OrderReply.
  return ListOne(templateId, {
      {'L', 0, 'S', "MsgSeqNum", 0, 0, 'L', "match"},
      {'L', 4, 'M', nullptr, 8, 0, 'N', "channel"},
      {'L', 4, 'D', nullptr, 0, 0, 'N', "length"},
      {'L', 4, 'M', nullptr, 1, 0, 'N', "code"},
      {'L', 4, 'M', nullptr, 2, 0, 'N', "orderword"},
      {'S', 2, 'D', nullptr, 0, 0, 'N', "status"},
      {'S', 2, 'N', nullptr, 0, 0, 'N', "rateadjustment"},
      {'I', 8, 'T', "OrderID", 0, 0, 'I', "orderid"},
      {'C', 0, 'T', time, 0, 0, 'U', "ordertime"},
      {'C', 1, 'T', nullptr, 0, 7, 'V', "day"},
      {'C', 1, 'T', nullptr, 0, 1, 'V', "month"},
      {'C', 1, 'T', nullptr, 0, 2, 'V', "year"},
      {'C', 1, 'T', nullptr, 0, 3, 'V', "hour"},
      {'C', 1, 'T', nullptr, 0, 4, 'V', "minute"},
      {'C', 1, 'T', nullptr, 0, 5, 'V', "second"},
      {'C', 40, 'D', nullptr, text, 0, 'N', "text"},
  });
}

// The block deals' refusal (OrderReply64) from the host's reject: status 1
// and the host's text.
std::vector<CatalogField> BlockDealErrorReply() {
  // Row widths match BlockDealReply one by one, so a refusal has the same 66-byte form as an
  // answer. Only the sources differ: the status is 1 and the time is the reject's SendingTime, as
  // the reject is not about an entry time.
  return ListOne(10010, {
      {'L', 0, 'S', "MsgSeqNum", 0, 0, 'L', "match"},
      {'L', 4, 'M', nullptr, 8, 0, 'N', "channel"},
      {'L', 4, 'D', nullptr, 0, 0, 'N', "length"},
      {'L', 4, 'M', nullptr, 1, 0, 'N', "code"},
      {'L', 4, 'M', nullptr, 2, 0, 'N', "orderword"},
      {'S', 2, 'D', nullptr, 1, 0, 'N', "status"},
      {'S', 2, 'N', nullptr, 0, 0, 'N', "rateadjustment"},
      {'I', 8, 'M', nullptr, 11, 0, 'N', "orderid"},
      {'C', 0, 'T', "SendingTime", 0, 0, 'U', "replytime"},
      {'C', 1, 'T', nullptr, 0, 7, 'V', "day"},
      {'C', 1, 'T', nullptr, 0, 1, 'V', "month"},
      {'C', 1, 'T', nullptr, 0, 2, 'V', "year"},
      {'C', 1, 'T', nullptr, 0, 3, 'V', "hour"},
      {'C', 1, 'T', nullptr, 0, 4, 'V', "minute"},
      {'C', 1, 'T', nullptr, 0, 5, 'V', "second"},
      {'C', 40, 'D', nullptr, 4, 0, 'N', "text"},
  });
}

std::vector<CatalogField> BlockDealAnswer(uint16_t templateId) {
  // The text number follows the same grouping as in Reply. An id without a case, such as 10103,
  // gives an empty list, and so does a request id such as 10100, whose record 29100 also comes
  // through here.
  switch (templateId) {
    case 10101:
    case 10102: return BlockDealReply(templateId, "TrdRegTSEntryTime", 1);
    case 10107:
    case 10108: return BlockDealReply(templateId, "TrdRegTSEntryTime", 2);
    case 10110:
    case 10111: return BlockDealReply(templateId, "TrdRegTSEntryTime", 3);
    case 10010: return BlockDealErrorReply();
    default: return {};
  }
}

// The order error reply (definition -1111) from the host's reject: the
// host's text in the 50-byte text field, status 1 (the status word the
// throttle texts overwrite).
std::vector<CatalogField> OrderErrorReply() {
  // Keeps the 136-byte form of OrderReply while giving the text one byte more: 50 + 30 takes the
  // same 80 bytes as 49 + 31 there, so everything from "pad120" on stays in place. The order's
  // quantity and letters come from the matched request.
  return ListOne(10010, {
      // The match comes first: the items after it read the matched request.
      {'L', 0, 'S', "MsgSeqNum", 0, 0, 'L', "match"},
      {'L', 4, 'M', nullptr, 8, 0, 'N', "channel"},
      {'L', 4, 'D', nullptr, 0, 0, 'N', "length"},
      {'L', 4, 'D', nullptr, 1025, 0, 'N', "code"},
      {'L', 4, 'M', nullptr, 2, 0, 'N', "orderword"},
      {'S', 2, 'D', nullptr, 1, 0, 'N', "status"},
      {'S', 2, 'N', nullptr, 0, 0, 'N', "reserved"},
      {'L', 4, 'M', nullptr, 3, 0, 'N', "quantity"},
      {'I', 8, 'M', nullptr, 11, 0, 'N', "orderid"},
      {'C', 0, 'T', "SendingTime", 0, 0, 'U', "replytime"},
      {'C', 1, 'T', nullptr, 0, 7, 'V', "day"},
      {'C', 1, 'T', nullptr, 0, 1, 'V', "month"},
      {'C', 1, 'T', nullptr, 0, 2, 'V', "year"},
      {'C', 1, 'T', nullptr, 0, 3, 'V', "hour"},
      {'C', 1, 'T', nullptr, 0, 4, 'V', "minute"},
      {'C', 1, 'T', nullptr, 0, 5, 'V', "second"},
      {'C', 3, 'T', nullptr, 0, 6, 'V', "millisecond"},
      {'C', 1, 'N', nullptr, 0, 0, 'N', "pad33"},
      {'C', 1, 'M', nullptr, 4, 0, 'N', "action"},
      {'C', 1, 'M', nullptr, 5, 0, 'N', "side"},
      {'C', 1, 'M', nullptr, 6, 0, 'N', "ordertype"},
      {'C', 3, 'N', nullptr, 0, 0, 'N', "pad37"},
      {'C', 50, 'D', nullptr, 4, 0, 'N', "text"},
      {'C', 30, 'N', nullptr, 0, 0, 'N', "pad90"},
      {'L', 4, 'N', nullptr, 0, 0, 'N', "pad120"},
      {'L', 4, 'N', nullptr, 0, 0, 'N', "pendingqty"},
      {'C', 8, 'N', nullptr, 0, 0, 'N', "pad128"},
  });
}

// The trade confirmation (code 1521, one entry) from a trade broadcast.
std::vector<CatalogField> TradeConfirmation() {
  // A broadcast answers no request, so there is no match row and no row of kind 'M'; the channel
  // is the constant 0. After code and count (8 bytes) comes one entry of 82 bytes, and the names
  // "unused44" and "unused72" count from the entry's start. The rows "kind" and "side" give
  // offsets 251 and 208 as plain numbers, which don't follow a change of the host layout.
  return ListOne(10500, {
      {'L', 4, 'D', nullptr, 0, 0, 'N', "channel"},
      {'L', 4, 'D', nullptr, 0, 0, 'N', "length"},
      {'L', 4, 'D', nullptr, 1521, 0, 'N', "code"},
      {'L', 4, 'D', nullptr, 1, 0, 'N', "count"},
      {'Z', 4, 'D', "SecurityID", 0, 0, 'N', "scripcode"},
      {'L', 4, 'T', "TradeID", 0, 0, 'L', "tradenumber"},
      {'L', 4, 'T', "LastPx", 0, 0, 'P', "rate"},
      {'L', 4, 'T', "LastQty", 0, 0, 'L', "quantity"},
      {'L', 4, 'T', "TrdMatchID", 0, 0, 'L', "confirmationword"},
      {'L', 4, 'T', "SideTradeID", 0, 0, 'L', "dealcode"},
      {'C', 0, 'T', "TransactTime", 0, 0, 'U', "tradetime"},
      {'C', 1, 'T', nullptr, 0, 2, 'V', "year"},
      {'C', 1, 'T', nullptr, 0, 1, 'V', "month"},
      {'C', 1, 'T', nullptr, 0, 7, 'V', "day"},
      {'C', 1, 'T', nullptr, 0, 3, 'V', "hour"},
      {'C', 1, 'T', nullptr, 0, 4, 'V', "minute"},
      {'C', 1, 'T', nullptr, 0, 5, 'V', "second"},
      {'C', 12, 'T', "PartyIDClientID", 0, 0, 'C', "clientid"},
      {'C', 1, 'T', nullptr, 251, 0, 'B', "kind"},
      {'C', 1, 'T', nullptr, 208, 0, 'B', "side"},
      {'C', 20, 'N', nullptr, 0, 0, 'N', "unused44"},
      {'I', 8, 'T', "OrderID", 0, 0, 'I', "exchangeorderid"},
      {'L', 4, 'N', nullptr, 0, 0, 'N', "unused72"},
      {'L', 4, 'T', nullptr, 0, 0, 'B', "tradeflags"},
      {'S', 2, 'T', "AccountType", 0, 0, 'C', "clienttypecode"},
  });
}

// List-two definitions of the fixed session requests.
std::vector<CatalogField> Request(uint16_t templateId) {
  // An id that is not a request of this description gives an empty list, which the caller takes as
  // nothing to attach or check.
  switch (templateId) {
    case 10000: return SessionLogon();
    case 10002:
      return ListTwo(10002, {kNetworkId, kPad2, kContext, kSenderNone, kKeepKey, kKeepCode, kKeepChannel});
    case 10018:
      return ListTwo(10018, {kNetworkId, kPad2, kContext, kSenderUser, To{"Username", 'L', 'C', 24, 0, 'N'},
                             To{"Pad4", 'C', 'N', 0, 0, 'C'}, To{"Password", 'C', 'C', 25, 0, 'N'}, kKeepKey,
                             kKeepCode, kKeepChannel});
    case 10020:
      return ListTwo(10020, {kNetworkId, kPad2, kContext, kSenderNone,
                             To{"PartyIDSessionID", 'L', 'C', 22, 0, 'N'},
                             To{"DefaultCstmApplVerID", 'C', 'D', 1, 0, 'N'}, kKeepKey, kKeepCode, kKeepChannel});
    case 10025:
      return ListTwo(10025, {kNetworkId, kPad2, kContext, kSenderNone,
                             To{"SubscriptionScope", 'L', 'D', 0, 0, 'N'}, To{"RefApplID", 'B', 'D', 1, 0, 'N'},
                             To{"Pad3", 'C', 'N', 0, 0, 'C'}, kKeepKey, kKeepCode, kKeepChannel});
    // Like 10002, the host message has nothing beyond its header, so all other rows are kept
    // items.
    case 10035:
      return ListTwo(10035, {kNetworkId, kPad2, kContext, kSenderNone, kKeepKey, kKeepCode, kKeepChannel});
    case 10008:
      return ListTwo(10008, {kNetworkId, kPad2, kContext, kSenderUser, To{"ApplBegSeqNum", 'I', 'D', 99, 0, 'N'},
                             To{"ApplEndSeqNum", 'I', 'N', 0, 0, 'N'}, To{"SubscriptionScope", 'L', 'N', 0, 0, 'N'},
                             To{"PartitionID", 'S', 'D', 0, 0, 'N'}, To{"RefApplID", 'B', 'D', 1, 0, 'N'},
                             To{"Pad1", 'C', 'N', 0, 0, 'C'}, kKeepKey, kKeepCode, Keep{2, 8}, kKeepChannel});
    case 10999:
      return ListTwo(10999, {kNetworkId, kPad2, kContext, kSenderUser, To{"MarketSegmentID", 'L', 'N', 0, 0, 'N'},
                             To{"SessionID", 'S', 'D', 0, 0, 'N'}, To{"OrderKind", 'B', 'D', 0, 0, 'N'},
                             To{"Pad1", 'C', 'N', 0, 0, 'C'}, To{"LastEntityProcessed", 'I', 'N', 0, 0, 'N'},
                             kKeepKey, kKeepCode, Keep{2, 8}, kKeepChannel});
    // Username and TargetUsername use the same selector, 24, so the change is always for the user
    // who sends it. Both passwords are read from the workstation's message, unlike the logon's,
    // which comes from a selector.
    case 10044:
      // The workstation's change: code, old password at 4, new at 15 (11 each).
      return ListTwo(10044, {kNetworkId, kPad2, kContext, kSenderNone, To{"Username", 'L', 'C', 24, 0, 'N'},
                             To{"TargetUsername", 'L', 'C', 24, 0, 'N'}, To{"Password", 'C', 'T', 4, 0, 'C'},
                             To{"NewPassword", 'C', 'T', 15, 0, 'C'}, kKeepKey, kKeepCode, Keep{2, 4},
                             kKeepChannel});
    // Selector 7 follows the scrip code wherever the message has it: offset 12 here, offset 4 in
    // the orders.
    case 10046:
      // The workstation's market picture request: segment at 4, word at 8, scrip code at 12.
      return ListTwo(10046, {kNetworkId, kPad2, kContext, kSenderUser, To{"SecurityID", 'Z', 'D', 12, 0, 'L'},
                             To{"MarketSegmentID", 'L', 'T', 4, 0, 'L'}, To{"Pad4", 'C', 'N', 0, 0, 'C'}, kKeepKey,
                             kKeepCode, Keep{2, 8}, Keep{7, 12}, kKeepChannel});
    // The spread add shares the rows of the plain add. If the two layouts ever stop having the
    // same fields up to the end padding, the spread form needs a builder of its own, or building
    // the catalog ends the program.
    case 10100:
    case 10113: return OrderRequest(templateId, false);
    case 10106:
    case 10114: return OrderRequest(templateId, true);
    case 10109:
    case 10123: return OrderCancel(templateId);
    default: return {};
  }
}

// Binds each order answer to the host fields that fill the reply. The names are looked up in the
// layout of the same template id, so the id passed on must be the one of the case.
std::vector<CatalogField> Reply(uint16_t templateId) {
  switch (templateId) {
    case 10101: return OrderReply(10101, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "LeavesQty", 1});
    case 10102: return OrderReply(10102, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "LeavesQty", 1});
    case 10107: return OrderReply(10107, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "LeavesQty", 2});
    case 10108: return OrderReply(10108, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "LeavesQty", 2});
    case 10110: return OrderReply(10110, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "LeavesQty", 3});
    // The cancelled quantity takes the pending place here, where 10110 reports LeavesQty.
    case 10111: return OrderReply(10111, {"OrderQty", "OrderID", "TrdRegTSEntryTime", "CxlQty", 3});
    // The last fill of an order: its quantity is the cancelled part plus every fill.
    case 10103: return OrderReply(10103, {"CxlQty", "OrderID", "TransactTime", "LeavesQty", 1, 'A'});
    case 10500: return TradeConfirmation();
    default: return {};
  }
}

}  // namespace

// Sorts each message into at most one branch: the error reply, a block deal request, a block deal
// answer, or a relay record. Everything else is left as it was. The workstation row 1025 has host
// id 10100 but matches no branch; its conversion is attached to relay record 30100.
void AttachNarvPlusLists(MessageCatalog& catalog) {
  for (CatalogMessage& m : catalog.messages) {
    // Found by its code alone. With host id 0 and a code below 30000 it would fall through all the
    // later tests and get no list.
    if (m.code == -1111) {
      m.listOne = OrderErrorReply();
      continue;
    }
    // A block deal carries its own list two on its workstation record: its
    // request is the 64-byte (or 20-byte) order, not the 128-byte one the
    // host message's relay record converts.
    uint16_t blockTemplate = 0;
    // An empty list means the code is no block deal. This test can't be left to the numbering
    // rules below: 1071 has host id 10100, and neither 29100 nor 30100 equals 1071.
    if (std::vector<CatalogField> block = BlockDeal(m.code, blockTemplate); !block.empty()) {
      // The list has to be in the message before the check, which reads message.listTwo; `block`
      // is empty or unspecified after the move and isn't used again.
      m.listTwo = std::move(block);
      const std::string problem = CheckListTwoAgainstLayout(m, blockTemplate);
      if (!problem.empty()) Broken(problem);
      continue;
    }
    // The block deals' own answers (host id + 19000).
    if (m.hostMessageId != 0 && m.code == m.hostMessageId + 19000) {
      // For example 29010 is 10010 + 19000 and gets the 66-byte refusal. Only list one is set, so
      // no layout check follows.
      m.listOne = BlockDealAnswer(static_cast<uint16_t>(m.hostMessageId));
      continue;
    }
    // The NARVPlus relay numbering (host id + 20000) carries the others.
    if (m.code < 30000 || m.hostMessageId == 0 || m.code != m.hostMessageId + 20000) continue;
    const auto templateId = static_cast<uint16_t>(m.hostMessageId);
    // An id has a case in Request or in Reply, never in both, so at most one list is filled: 30100
    // gets list two, 30101 list one. 30010 gets neither, as the reject's conversion stands on
    // -1111.
    m.listTwo = Request(templateId);
    m.listOne = Reply(templateId);
    // A reply record has no rows here, and the check would report an empty list as ending at byte
    // 6, so it must be skipped.
    if (!m.listTwo.empty()) {
      const std::string problem = CheckListTwoAgainstLayout(m, templateId);
      if (!problem.empty()) Broken(problem);
    }
  }
}

// Replays the widths of list two and compares each running position with the layout. Returns the
// first disagreement as text, or an empty string when the rows fit. It stops at the first because
// one wrong width shifts all rows after it.
std::string CheckListTwoAgainstLayout(const CatalogMessage& message, uint16_t templateId) {
  const HostMessageLayout* layout = FindHostLayout(templateId);
  if (!layout) return "no host layout " + std::to_string(templateId);
  int position = 6;  // after the length and the template id, which the sender writes
  for (const CatalogField& f : message.listTwo) {
    // Their width is a selector: counting Keep{12, 20} would move every later position by 12
    // bytes.
    if (f.kind == 'M') continue;
    const HostField* h = layout->Field(f.name);
    if (!h) return std::string(layout->name) + ": row " + f.name + " names no host field";
    // Catches a row that is missing, doubled or out of order: with a 4-byte row left out before a
    // field at 40, the field falls at 36. The width can only differ when the list was built from
    // another layout than the one checked.
    if (h->offset != position || h->width != f.width) {
      return std::string(layout->name) + ": row " + f.name + " falls at " + std::to_string(position) + " width " +
             std::to_string(f.width) + ", the host field is at " + std::to_string(h->offset) + " width " +
             std::to_string(h->width);
    }
    position += f.width;
  }
  // Rows missing at the end are seen only here, as no later row would show the shift; a forgotten
  // PadEnd is such a case.
  if (position != layout->fixedLength) {
    return std::string(layout->name) + ": the rows end at " + std::to_string(position) + ", the message at " +
           std::to_string(layout->fixedLength);
  }
  return {};
}
