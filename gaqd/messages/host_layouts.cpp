/*
 * Builds the table of binary layouts for the messages exchanged with the host: per template id a
 * length, named fields with offset, type and width, and for some a repeating group behind the
 * fixed part. Small helpers make the fields, header functions give the shared openings, and With,
 * Fixed and Grouped join them into entries. The table is made on the first call of NarvPlusLayouts
 * and stays constant, so the lookups can hand out plain pointers into it. Offsets are written out,
 * not summed up, so widening a field means moving the later offsets and the length by hand.
 */
#include "gaqd/messages/host_layouts.h"

namespace {

using T = HostFieldType;

// The number helpers set the width that goes with the type, so type and width cannot drift apart.
// An offset counts from the start of the message, or from the start of one element inside a
// repeating group. I32("HeartBtInt", 24) covers bytes 24 to 27, and the next field starts at 28.
HostField I8(std::string_view n, int16_t o) { return {n, o, T::kI8, 1}; }
HostField I16(std::string_view n, int16_t o) { return {n, o, T::kI16, 2}; }
HostField I32(std::string_view n, int16_t o) { return {n, o, T::kI32, 4}; }
HostField I64(std::string_view n, int16_t o) { return {n, o, T::kI64, 8}; }
// Text needs its width from the caller, since the type does not imply one. It also serves for
// one-character codes and for most padding. Padding is listed like any other field, so the fields
// of a layout cover its bytes without a gap and a wrong offset shows up as a hole or an overlap.
HostField Text(std::string_view n, int16_t o, int16_t w) { return {n, o, T::kText, w}; }

// What every request begins with: length, template id, the network message id
// (unused, zero), the context number the reply echoes, the sender's sub-id.
std::vector<HostField> RequestHeader() {
  // Ends at byte 24, where the fields of each request begin. A request with nothing to add, such
  // as SessionLogout, is therefore exactly 24 bytes long.
  return {I32("BodyLen", 0), I16("TemplateID", 4), Text("NetworkMsgID", 6, 8), Text("Pad2", 14, 2),
          I32("MsgSeqNum", 16), I32("SenderSubID", 20)};
}
// Replies to session requests echo the context number at 24.
std::vector<HostField> SessionReplyHeader() {
  // Ends at byte 32. The names Pad2 and Pad4 are taken here, which is why layouts built on this
  // header call their own padding Pad2b or Pad4b: lookup by name returns the first match, so a
  // repeated name would hide the later field.
  return {I32("BodyLen", 0), I16("TemplateID", 4), Text("Pad2", 6, 2), I64("RequestTime", 8),
          I64("SendingTime", 16), I32("MsgSeqNum", 24), Text("Pad4", 28, 4)};
}
// Replies to order requests carry the matching engine's times first and the
// context number at 40.
std::vector<HostField> OrderReplyHeader() {
  // Ends at byte 48. TemplateID lies at 4 in this header as in the others, so it can be read
  // before the layout is known. MsgSeqNum cannot: it has to be looked up in the layout the
  // template id selects.
  return {I32("BodyLen", 0), I16("TemplateID", 4), Text("Pad2", 6, 2), I64("RequestTime", 8),
          I64("TrdRegTSTimeIn", 16), I64("TrdRegTSTimeOut", 24), I64("ResponseIn", 32), I32("MsgSeqNum", 40),
          I16("PartitionID", 44), Text("Pad2b", 46, 2)};
}
// Broadcasts (unsolicited and download pages): the application sequence at
// 16 and the resend flag at 30 (1 when the message is part of a download).
std::vector<HostField> BroadcastHeader() {
  // Ends at byte 40. There is no MsgSeqNum here, because a broadcast answers no request; looking
  // that name up in a broadcast layout gives null.
  return {I32("BodyLen", 0),      I16("TemplateID", 4),     Text("Pad2", 6, 2),  I64("SendingTime", 8),
          I64("ApplSeqNum", 16),  I32("ApplSubID", 24),     I16("PartitionID", 28), I8("ApplResendFlag", 30),
          I8("ApplID", 31),       I8("LastFragment", 32),   Text("Pad7", 33, 7)};
}

// Takes the header by value, so the caller's fields are appended to a private list that is then
// handed on. Header fields come first, followed by the rest in the order given. Offsets and names
// are taken as they are, so the caller must start right after the header and avoid its names.
std::vector<HostField> With(std::vector<HostField> head, std::initializer_list<HostField> rest) {
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

// Length and fields come separately and have to agree: the last field's offset plus its width is
// the length. For Heartbeat, Sender at 6 with 10 bytes ends at 16, the length given.
HostMessageLayout Fixed(uint16_t id, std::string_view name, int16_t length, std::vector<HostField> fields) {
  HostMessageLayout layout;
  layout.templateId = id;
  layout.name = name;
  layout.fixedLength = length;
  layout.fields = std::move(fields);
  return layout;
}

// The group begins where the fixed part ends, so the group's start offset repeats the length
// passed here. Its first text names the fixed field that holds the element count, and that name
// must match a field of the layout exactly.
HostMessageLayout Grouped(uint16_t id, std::string_view name, int16_t length, std::vector<HostField> fields,
                          HostRepeatGroup group) {
  HostMessageLayout layout = Fixed(id, name, length, std::move(fields));
  layout.hasGroup = true;
  layout.group = std::move(group);
  return layout;
}

// The order fields of the order requests after the header.
std::vector<HostField> OrderRequestFields(bool modify) {
  // The common part ends with MessageTag at byte 124; only the tail differs between a new order
  // and a modification. A field inserted here shifts both tails and changes the lengths of four
  // layouts, 10100, 10113, 10106 and 10114.
  std::vector<HostField> f = With(RequestHeader(), {I64("Price", 24), I64("StopPx", 32), I64("SecurityID", 40),
                                                    I64("MaxPricePercentage", 48), I64("SenderLocationID", 56),
                                                    I64("ClOrdID", 64), I32("OrderQty", 72),
                                                    I32("DisplayQty", 76), I32("MarketSegmentID", 80),
                                                    I32("RegulatoryID", 84), I8("Side", 88), I8("OrdType", 89),
                                                    I8("TimeInForce", 90), I8("ApplSeqIndicator", 91),
                                                    Text("Account", 92, 2), Text("PositionEffect", 94, 1),
                                                    Text("CustOrderHandlingInst", 95, 1),
                                                    Text("PartyIDClientID", 96, 12), Text("FreeText1", 108, 12),
                                                    I32("MessageTag", 120)});
  if (modify) {
    // OrderID at 124 and OrigClOrdID at 132 are 64-bit values at offsets that are not multiples of
    // 8. Code that reaches them has to copy the bytes, not read through a cast pointer. The tail
    // ends at 148 + 12 = 160.
    f.push_back(I64("OrderID", 124));
    f.push_back(I64("OrigClOrdID", 132));
    f.push_back(I32("OrigOrderQty", 140));
    f.push_back(I32("ModifyCount", 144));
    f.push_back(Text("PadEnd", 148, 12));
  } else {
    // Fills the new order up to 124 + 20 = 144, the length its two layouts give.
    f.push_back(Text("PadEnd", 124, 20));
  }
  return f;
}

// The answers to add, modify and cancel: the order id and status fields.
std::vector<HostField> OrderAnswerFields() {
  // Used by NewOrderResponse alone. OrderQty stands before CxlQty here, at 104 and 108, while the
  // short answers have them the other way round. OrdStatus and ExecType are one-character texts,
  // whereas Side, OrdType and TimeInForce next to them are 8-bit numbers.
  return With(OrderReplyHeader(), {I64("TrdRegTSEntryTime", 48), I64("PriorityTS", 56), I64("OrderID", 64),
                                   I64("ClOrdID", 72), I64("SecurityID", 80), I64("Price", 88),
                                   I32("LeavesQty", 96), I32("CumQty", 100), I32("OrderQty", 104),
                                   I32("CxlQty", 108), I32("DisplayQty", 112), I32("MessageTag", 116),
                                   Text("OrdStatus", 120, 1), Text("ExecType", 121, 1), I16("TransactionStatus", 122),
                                   I8("Side", 124), I8("OrdType", 125), I8("TimeInForce", 126), Text("Pad1", 127, 1)});
}

// Short answers (no matching-engine detail): the order id at 48.
std::vector<HostField> ShortAnswerFields() {
  // Without PriorityTS, SecurityID, Price, DisplayQty and MessageTag this form ends at 96 instead
  // of 128. A reader that wants one of those must expect null from the lookup and tie the answer
  // to its order by ClOrdID or the context number in the header.
  return With(OrderReplyHeader(), {I64("OrderID", 48), I64("ClOrdID", 56), I64("TrdRegTSEntryTime", 64),
                                   I32("LeavesQty", 72), I32("CumQty", 76), I32("CxlQty", 80),
                                   I32("OrderQty", 84), Text("OrdStatus", 88, 1), Text("ExecType", 89, 1),
                                   I16("TransactionStatus", 90), I8("Side", 92), I8("OrdType", 93),
                                   I8("TimeInForce", 94), Text("Pad1", 95, 1)});
}

std::vector<HostMessageLayout> BuildHostLayouts() {
  // Entries are grouped by purpose and are not sorted by template id: 10005 follows 10025, and
  // 10999 comes before 10998. The lookup scans and does not mind, but a binary search over this
  // list would miss entries. Each template id may appear once, because the scan stops at the
  // first.
  std::vector<HostMessageLayout> all;
  // ---- Session ----
  all.push_back(Fixed(10000, "SessionLogon", 272,
                      With(RequestHeader(), {I32("HeartBtInt", 24), I32("PartyIDSessionID", 28),
                                             Text("DefaultCstmApplVerID", 32, 30), Text("Password", 62, 32),
                                             Text("ApplUsageOrders", 94, 1), Text("ApplUsageQuotes", 95, 1),
                                             Text("OrderRoutingIndicator", 96, 1), Text("FIXEngineName", 97, 30),
                                             Text("FIXEngineVersion", 127, 30), Text("FIXEngineVendor", 157, 30),
                                             Text("ApplicationSystemName", 187, 30),
                                             Text("ApplicationSystemVersion", 217, 30),
                                             Text("ApplicationSystemVendor", 247, 25)})));
  // TradSesMode is at 48 and SessionMode at 49 here, while ConnectionGatewayResponse has
  // SessionMode first. Reading both replies through their layouts keeps the two apart.
  all.push_back(Fixed(10001, "SessionLogonResponse", 96,
                      With(SessionReplyHeader(), {I32("HeartBtInt", 32), I32("SessionInstanceID", 36),
                                                  I32("ThrottleNoMsgs", 40), I32("ThrottleDisconnectLimit", 44),
                                                  I8("TradSesMode", 48), I8("SessionMode", 49),
                                                  Text("DefaultCstmApplVerID", 50, 30), I64("LastLoginTime", 80),
                                                  I32("LastLoginIP", 88), Text("PadEnd", 92, 4)})));
  all.push_back(Fixed(10002, "SessionLogout", 24, RequestHeader()));
  all.push_back(Fixed(10003, "SessionLogoutResponse", 32, SessionReplyHeader()));
  // VarTextLen at 36 goes with the 256-byte area VarText at 40, which is part of the fixed length,
  // so the message is laid out as 296 bytes whatever the text's own length.
  // ForcedLogoutNotification keeps both fields at the same places.
  all.push_back(Fixed(10010, "Reject", 296,
                      With(SessionReplyHeader(), {I32("SessionRejectReason", 32), I16("VarTextLen", 36),
                                                  I8("SessionStatus", 38), Text("Pad1", 39, 1),
                                                  Text("VarText", 40, 256)})));
  all.push_back(Fixed(10011, "Heartbeat", 16, {I32("BodyLen", 0), I16("TemplateID", 4), Text("Sender", 6, 10)}));
  all.push_back(Fixed(10012, "ForcedLogoutNotification", 296,
                      With(SessionReplyHeader(), {I32("Reason", 32), I16("VarTextLen", 36), Text("Pad2b", 38, 2),
                                                  Text("VarText", 40, 256)})));
  // The password area is 24 bytes here, but 32 in SessionLogon and UserPasswordChange. Take the
  // width from the field when filling it; a shared constant would overrun one message or cut the
  // other short.
  all.push_back(Fixed(10018, "UserLogin", 56,
                      With(RequestHeader(), {I32("Username", 24), Text("Pad4", 28, 4), Text("Password", 32, 24)})));
  all.push_back(Fixed(10019, "UserLoginResponse", 48,
                      With(SessionReplyHeader(), {I64("LastLoginTime", 32), I32("DaysLeftInPwdPeriod", 40),
                                                  I8("PwdChangeRequired", 44), Text("Pad3", 45, 3)})));
  // DefaultCstmApplVerID has 28 bytes here and 30 in the logon messages, which brings this request
  // to 28 + 28 = 56.
  all.push_back(Fixed(10020, "ConnectionGatewayRequest", 56,
                      With(RequestHeader(), {I32("PartyIDSessionID", 24), Text("DefaultCstmApplVerID", 28, 28)})));
  all.push_back(Fixed(10021, "ConnectionGatewayResponse", 56,
                      With(SessionReplyHeader(), {I32("GatewayID", 32), I32("GatewaySubID", 36),
                                                  I32("SecondaryGatewayID", 40), I32("SecondaryGatewaySubID", 44),
                                                  I8("SessionMode", 48), I8("TradSesMode", 49),
                                                  Text("Pad6", 50, 6)})));
  all.push_back(Fixed(10023, "HeartbeatNotification", 16,
                      {I32("BodyLen", 0), I16("TemplateID", 4), Text("Pad2", 6, 2), I64("SendingTime", 8)}));
  // Same pair of VarTextLen at 36 and VarText at 40 as in Reject, but with only 8 bytes of text
  // area. A reader has to bound the copy by the field's width, not by a size known from the other
  // message.
  all.push_back(Fixed(10024, "ForcedUserLogoutNotification", 48,
                      With(SessionReplyHeader(), {I32("Username", 32), I16("VarTextLen", 36), Text("Pad2b", 38, 2),
                                                  Text("VarText", 40, 8)})));
  all.push_back(Fixed(10025, "Subscribe", 32,
                      With(RequestHeader(), {I32("SubscriptionScope", 24), I8("RefApplID", 28), Text("Pad3", 29, 3)})));
  // Pad4b, not Pad4, since the reply header already holds a field called Pad4.
  all.push_back(Fixed(10005, "SubscribeResponse", 40,
                      With(SessionReplyHeader(), {I32("ApplSubID", 32), Text("Pad4b", 36, 4)})));
  all.push_back(Fixed(10035, "SessionListInquiry", 24, RequestHeader()));
  // Elements of 8 bytes follow the 40-byte fixed part. Offsets inside the group restart at 0, so
  // the SessionID of the third element is at 40 + 2 * 8 = 56 and its SessionSubMode at 60.
  all.push_back(Grouped(10036, "SessionListInquiryResponse", 40,
                        With(SessionReplyHeader(), {I16("NoSessions", 32), Text("Pad6", 34, 6)}),
                        HostRepeatGroup{"NoSessions", 40, 8, 1000, {I32("SessionID", 0), I8("SessionSubMode", 4),
                                                                    Text("PadS", 5, 3)}}));
  all.push_back(Fixed(10044, "UserPasswordChange", 96,
                      With(RequestHeader(), {I32("Username", 24), I32("TargetUsername", 28), Text("Password", 32, 32),
                                             Text("NewPassword", 64, 32)})));
  all.push_back(Fixed(10045, "UserPasswordChangeResponse", 32, SessionReplyHeader()));
  // ---- Downloads ----
  all.push_back(Fixed(10008, "RetransmitRequest", 48,
                      With(RequestHeader(), {I64("ApplBegSeqNum", 24), I64("ApplEndSeqNum", 32),
                                             I32("SubscriptionScope", 40), I16("PartitionID", 44),
                                             I8("RefApplID", 46), Text("Pad1", 47, 1)})));
  all.push_back(Fixed(10009, "RetransmitResponse", 56,
                      With(SessionReplyHeader(), {I64("ApplEndSeqNum", 32), I64("ApplTotalMessageCount", 40),
                                                  I16("ApplPageCount", 48), Text("Pad6", 50, 6)})));
  // This request uses the ordinary 24-byte request header, but its answer 10998 below is built on
  // the order reply header, so the echoed context number is found at 40 and not at 24.
  all.push_back(Fixed(10999, "OrderDownloadRequest", 40,
                      With(RequestHeader(), {I32("MarketSegmentID", 24), I16("SessionID", 28), I8("OrderKind", 30),
                                             Text("Pad1", 31, 1), I64("LastEntityProcessed", 32)})));
  // NoOrders is a single byte at 52 and counts elements of 64 bytes from 56 on. Two orders occupy
  // bytes 56 to 183. Price and Side exist only inside the group, so searching the layout's own
  // fields for them gives null.
  all.push_back(Grouped(10998, "OrderDownloadResponse", 56,
                        With(OrderReplyHeader(), {I16("PadD", 48), I16("DownloadKind", 50), I8("NoOrders", 52),
                                                  I8("LastFragment", 53), Text("Pad2c", 54, 2)}),
                        HostRepeatGroup{"NoOrders", 56, 64, 12,
                                        {I64("OrderID", 0), I64("Price", 8), I64("SecurityID", 16),
                                         I64("TransactTime", 24), I32("OrderQty", 32), I32("LeavesQty", 36),
                                         I32("DisplayQty", 40), I8("Side", 44), I8("OrdType", 45),
                                         I8("TimeInForce", 46), Text("PadO", 47, 1), Text("PartyIDClientID", 48, 12),
                                         I32("MessageTag", 60)}}));
  // ---- Orders ----
  all.push_back(Fixed(10100, "NewOrderSingle", 144, OrderRequestFields(false)));
  all.push_back(Fixed(10113, "NewOrderSingleSpread", 144, OrderRequestFields(false)));
  all.push_back(Fixed(10106, "ModifyOrderSingle", 160, OrderRequestFields(true)));
  all.push_back(Fixed(10114, "ModifyOrderSingleSpread", 160, OrderRequestFields(true)));
  // PartyIDClientID has 8 bytes in the two delete requests, against 12 in the order requests. A
  // client text longer than 8 does not fit, so fill it by the width of the layout in use.
  for (uint16_t id : {uint16_t{10109}, uint16_t{10123}}) {
    all.push_back(Fixed(id, id == 10109 ? "DeleteOrderSingle" : "DeleteOrderSingleSpread", 64,
                        With(RequestHeader(), {I64("OrderID", 24), I64("ClOrdID", 32), I64("SecurityID", 40),
                                               I32("MarketSegmentID", 48), I32("MessageTag", 52),
                                               Text("PartyIDClientID", 56, 8)})));
  }
  all.push_back(Fixed(10101, "NewOrderResponse", 128, OrderAnswerFields()));
  all.push_back(Fixed(10102, "NewOrderNRResponse", 96, ShortAnswerFields()));
  // Equal to NewOrderResponse up to byte 119. From 120 on the two differ: ModifyQty stands where
  // the other has OrdStatus, and Side is at 132 instead of 124. There is no OrdStatus in this
  // answer, so code serving both must handle a null lookup.
  all.push_back(Fixed(10107, "ModifyOrderResponse", 136,
                      With(OrderReplyHeader(),
                           {I64("TrdRegTSEntryTime", 48), I64("PriorityTS", 56), I64("OrderID", 64),
                            I64("ClOrdID", 72), I64("SecurityID", 80), I64("Price", 88), I32("LeavesQty", 96),
                            I32("CumQty", 100), I32("OrderQty", 104), I32("CxlQty", 108), I32("DisplayQty", 112),
                            I32("MessageTag", 116), I32("ModifyQty", 120), I8("OrdType", 124), I8("TimeInForce", 125),
                            Text("Pad2c", 126, 2), I32("ModifyLeavesQty", 128), I8("Side", 132),
                            Text("ExecType", 133, 1), I16("TransactionStatus", 134)})));
  // Follows the short answer to a new order up to byte 87; then DisplayQty begins at 88 where that
  // one has OrdStatus. The modify-specific values ModifyQty and ModifyLeavesQty are at 96 and 104,
  // against 120 and 128 in the full answer.
  all.push_back(Fixed(10108, "ModifyOrderNRResponse", 112,
                      With(OrderReplyHeader(),
                           {I64("OrderID", 48), I64("ClOrdID", 56), I64("TrdRegTSEntryTime", 64), I32("LeavesQty", 72),
                            I32("CumQty", 76), I32("CxlQty", 80), I32("OrderQty", 84), I32("DisplayQty", 88),
                            I32("MessageTag", 92), I32("ModifyQty", 96), I8("OrdType", 100), I8("TimeInForce", 101),
                            Text("Pad2c", 102, 2), I32("ModifyLeavesQty", 104), I8("Side", 108),
                            Text("ExecType", 109, 1), I16("TransactionStatus", 110)})));
  // TrdRegTSEntryTime comes before OrderID here, which puts OrderID at 56; the short form below
  // has OrderID at 48 and the time at 64. Reading one with the other's offsets would take a time
  // for an order id.
  all.push_back(Fixed(10110, "DeleteOrderResponse", 120,
                      With(OrderReplyHeader(), {I64("TrdRegTSEntryTime", 48), I64("OrderID", 56), I64("ClOrdID", 64),
                                                I64("SecurityID", 72), I32("LeavesQty", 80), I32("CumQty", 84),
                                                I32("CxlQty", 88), I32("OrderQty", 92), Text("OrdStatus", 96, 1),
                                                Text("ExecType", 97, 1), I16("TransactionStatus", 98),
                                                I8("Side", 100), I8("OrdType", 101), Text("Pad2c", 102, 2),
                                                I32("MessageTag", 104), I32("PendingFlag", 108),
                                                Text("PadEnd", 112, 8)})));
  // Carries no SecurityID, LeavesQty or CumQty, unlike the full answer, so remaining and executed
  // quantities cannot be taken from this one.
  all.push_back(Fixed(10111, "DeleteOrderNRResponse", 104,
                      With(OrderReplyHeader(), {I64("OrderID", 48), I64("ClOrdID", 56), I64("TrdRegTSEntryTime", 64),
                                                I32("CxlQty", 72), I32("OrderQty", 76), Text("OrdStatus", 80, 1),
                                                Text("ExecType", 81, 1), I16("TransactionStatus", 82),
                                                I8("Side", 84), I8("OrdType", 85), Text("Pad2c", 86, 2),
                                                I32("MessageTag", 88), I32("PendingFlag", 92),
                                                Text("PadEnd", 96, 8)})));
  // An order reply that also has ApplResendFlag and LastFragment, at 61 and 63 and not at the
  // broadcasts' 30 and 32. ExecType is an 8-bit number here, though a one-character text in the
  // answers above, so a comparison has to go by the field's type. The fills start at 152: with
  // NoFills 3 they end at 152 + 3 * 24 = 224.
  all.push_back(Grouped(10103, "OrderExecResponse", 152,
                        With(OrderReplyHeader(),
                             {I64("SecurityID", 48), I32("ApplMsgID", 56), I8("ApplID", 60), I8("ApplResendFlag", 61),
                              Text("Pad1", 62, 1), I8("LastFragment", 63), I64("OrderID", 64), I64("ClOrdID", 72),
                              I64("TrdRegTSEntryTime", 80), I64("TransactTime", 88), I32("LeavesQty", 96),
                              I32("CumQty", 100), I32("CxlQty", 104), I32("OrderQty", 108), I32("MessageTag", 112),
                              I32("DisplayQty", 116), I32("RegulatoryID", 120), I32("MarketToLimitPx", 124),
                              Text("Pad8", 128, 8), I8("Pad1b", 136), I8("OrdType", 137),
                              I16("TransactionStatus", 138), I8("ExecType", 140), I8("TimeInForce", 141),
                              I8("Side", 142), I8("Triggered", 143), I8("NoFills", 144), Text("Pad7", 145, 7)}),
                        HostRepeatGroup{"NoFills", 152, 24, 100,
                                        {I64("FillPx", 0), I32("FillQty", 8), I32("FillMatchID", 12),
                                         I32("FillExecID", 16), I8("FillLiquidityInd", 20), Text("PadF", 21, 3)}}));
  // ---- Broadcasts ----
  all.push_back(Fixed(10500, "TradeBroadcast", 264,
                      With(BroadcastHeader(),
                           {I64("SecurityID", 40), I64("RelatedSecurityID", 48), I64("Pad8", 56), I64("LastPx", 64),
                            I64("ClearingTradePrice", 72), I64("TransactTime", 80), I64("OrderID", 88),
                            I64("ClOrdID", 96), I64("Pad8b", 104), I32("TrdMatchID", 112), I32("LastQty", 116),
                            Text("Pad12", 120, 12), I32("TradeID", 132), Text("Pad8c", 136, 8), I32("LeavesQty", 144),
                            Text("Pad8d", 148, 8), I32("CumQty", 156), Text("Pad4", 160, 4), I32("SideTradeID", 164),
                            Text("Pad16", 168, 16), I8("AccountType", 184), Text("Pad19", 185, 19),
                            I8("TimeInForce", 204), Text("Pad3", 205, 3), I8("Side", 208), I8("ProductComplex", 209),
                            Text("Pad4b", 210, 4), Text("PartyIDClientID", 214, 12), Text("Pad25", 226, 25),
                            I8("OrdType", 251), Text("Pad12b", 252, 12)})));
  // The fill elements are the same 24 bytes as in OrderExecResponse, so one routine can read both
  // if it takes start and count from the layout: the group begins at 176 here and at 152 there,
  // and NoFills is at 133 instead of 144.
  all.push_back(Grouped(10104, "OrderExecNotification", 176,
                        With(BroadcastHeader(),
                             {I64("SecurityID", 40), Text("ExecInst", 48, 1), Text("Pad7b", 49, 7), I64("OrderID", 56),
                              I64("ClOrdID", 64), I64("TrdRegTSEntryTime", 72), I64("TransactTime", 80),
                              I32("LeavesQty", 88), I32("CumQty", 92), I32("CxlQty", 96), I32("OrderQty", 100),
                              I32("MessageTag", 104), Text("Pad4", 108, 4), I64("Price", 112), Text("Pad6", 120, 6),
                              I16("TransactionStatus", 126), I8("OrdType", 128), I8("ExecType", 129), I8("Side", 130),
                              I8("TimeInForce", 131), I8("Triggered", 132), I8("NoFills", 133),
                              Text("PartyIDClientID", 134, 12), Text("Pad30", 146, 30)}),
                        HostRepeatGroup{"NoFills", 176, 24, 100,
                                        {I64("FillPx", 0), I32("FillQty", 8), I32("FillMatchID", 12),
                                         I32("FillExecID", 16), I8("FillLiquidityInd", 20), Text("PadF", 21, 3)}}));
  // Price is at 80 and StopPx at 88. OrderDownloadRecord has the same length of 216 but puts
  // StopPx at 88 and Price at 96, so length alone does not tell the two apart; the template id
  // does.
  all.push_back(Fixed(10112, "DeleteOrderBroadcast", 216,
                      With(BroadcastHeader(),
                           {I64("SecurityID", 40), Text("Pad8", 48, 8), I64("OrderID", 56), I64("ClOrdID", 64),
                            I64("TransactTime", 72), I64("Price", 80), I64("StopPx", 88), I32("LeavesQty", 96),
                            I32("CumQty", 100), I32("CxlQty", 104), I32("OrderQty", 108), I16("TransactionStatus", 112),
                            I8("Side", 114), I8("OrdType", 115), I8("TimeInForce", 116), Text("Pad3", 117, 3),
                            I32("MessageTag", 120), Text("Pad4", 124, 4), Text("PartyIDClientID", 128, 12),
                            Text("Pad76", 140, 76)})));
  // Begins with OrderID at 40, where most broadcasts here have SecurityID; the security follows at
  // 56. The reason is called ReturnReason, and there is no TransactionStatus to look up in this
  // record.
  all.push_back(Fixed(10116, "OrderDownloadRecord", 216,
                      With(BroadcastHeader(),
                           {I64("OrderID", 40), I64("ClOrdID", 48), I64("SecurityID", 56), I64("TrdRegTSEntryTime", 64),
                            I64("TransactTime", 72), Text("Pad8", 80, 8), I64("StopPx", 88), I64("Price", 96),
                            I64("TriggerPx", 104), I32("MessageTag", 112), Text("Pad8b", 116, 8), I32("OrderQty", 124),
                            I32("LeavesQty", 128), Text("Pad4", 132, 4), I16("ReturnReason", 136), I8("Side", 138),
                            I8("OrdType", 139), I8("TimeInForce", 140), I8("OrderFlag", 141), Text("Pad4b", 142, 4),
                            Text("PartyIDClientID", 146, 12), Text("Pad58", 158, 58)})));
  // Large paddings keep the named fields in place: Pad70 runs from 124 to 193, just before
  // TransactionStatus at 194, and Pad144 from 336 to the end at 480. Turning part of a padding
  // into a named field means splitting it so that the pieces still add up to its width.
  all.push_back(Fixed(10117, "OrderExecReportBroadcast", 480,
                      With(BroadcastHeader(),
                           {I64("SecurityID", 40), Text("Pad8", 48, 8), I64("OrderID", 56), I64("ClOrdID", 64),
                            I64("TrdRegTSEntryTime", 72), I64("Price", 80), I64("StopPx", 88), I64("TransactTime", 96),
                            I32("LeavesQty", 104), I32("CumQty", 108), I32("CxlQty", 112), I32("OrderQty", 116),
                            I32("MessageTag", 120), Text("Pad70", 124, 70), I16("TransactionStatus", 194),
                            I8("OrdType", 196), I8("Side", 197), I8("TimeInForce", 198), Text("Pad1", 199, 1),
                            Text("PartyIDClientID", 200, 12), Text("Pad74", 212, 74), I8("Triggered", 286),
                            Text("Pad9", 287, 9), I64("Value37", 296), I64("Value38", 304), I64("Value39", 312),
                            Text("Pad8b", 320, 8), I64("Value41", 328), Text("Pad144", 336, 144)})));
  // NoNotAffectedOrders counts elements of two 64-bit ids, 16 bytes each, from 96 on. With 2 of
  // them the message ends at 128; with 0 it ends at the fixed 96.
  all.push_back(Grouped(10122, "OrderMassCancellation", 96,
                        With(BroadcastHeader(),
                             {Text("Pad8", 40, 8), I8("MassActionType", 48), Text("Pad7b", 49, 7),
                              I64("TransactTime", 56), I64("SecurityID", 64), I32("MarketSegmentID", 72),
                              Text("Pad12", 76, 12), I16("NoNotAffectedOrders", 88), Text("Pad1", 90, 1),
                              Text("MassActionReason", 91, 1), Text("Pad4", 92, 4)}),
                        HostRepeatGroup{"NoNotAffectedOrders", 96, 16, 500,
                                        {I64("NotAffectedOrderID", 0), I64("NotAffOrigClOrdID", 8)}}));
  // Has the same fields as OrderMassCancellation up to byte 75, but no group, and MassActionReason
  // is at 76 instead of 91.
  all.push_back(Fixed(10308, "MassCancellationEvent", 80,
                      With(BroadcastHeader(),
                           {Text("Pad8", 40, 8), I8("MassActionType", 48), Text("Pad7b", 49, 7),
                            I64("TransactTime", 56), I64("SecurityID", 64), I32("MarketSegmentID", 72),
                            Text("MassActionReason", 76, 1), Text("Pad3", 77, 3)})));
  // ClientText is 9 bytes wide here and 12 in the capital utilisation messages, so it needs its
  // own bound when copied.
  all.push_back(Fixed(10033, "RiskNotification", 80,
                      With(BroadcastHeader(),
                           {I64("TransactTime", 40), Text("Pad12", 48, 12), I32("PositionLimit", 60),
                            I16("RiskNotificationKind", 64), I8("ListUpdateAction", 66), Text("Pad3", 67, 3),
                            Text("SuspensionFlag", 70, 1), Text("ClientText", 71, 9)})));
  all.push_back(Fixed(10048, "CapitalUtilisationAdmin", 312,
                      With(BroadcastHeader(),
                           {Text("Pad24", 40, 24), I64("TransactTime", 64), I32("Value72", 72), I32("Value76", 76),
                            Text("Pad2b", 80, 2), I16("VarTextLen", 82), I8("Flag84", 84), Text("Pad1", 85, 1),
                            I8("Direction", 86), Text("Pad1b", 87, 1), Text("ClientText", 88, 12),
                            Text("Pad12", 100, 12), Text("VarText", 112, 200)})));
  // The same sequence as the admin form without the 24 bytes of padding at 40, so the fields from
  // TransactTime on lie 24 bytes earlier: VarTextLen moves from 82 to 58, VarText from 112 to 88,
  // and the length from 312 to 288. Flag84 there corresponds in place to Flag60 here.
  all.push_back(Fixed(10049, "CapitalUtilisationTrader", 288,
                      With(BroadcastHeader(),
                           {I64("TransactTime", 40), I32("Value48", 48), I32("Value52", 52), Text("Pad2b", 56, 2),
                            I16("VarTextLen", 58), I8("Flag60", 60), Text("Pad1", 61, 1), I8("Direction", 62),
                            Text("Pad1b", 63, 1), Text("ClientText", 64, 12), Text("Pad12", 76, 12),
                            Text("VarText", 88, 200)})));
  all.push_back(Fixed(10050, "TraderLimits", 88,
                      With(BroadcastHeader(),
                           {I64("Limit1", 40), I64("Limit2", 48), I64("Limit3", 56), Text("Pad8", 64, 8),
                            I32("Word72", 72), I32("Word76", 76), Text("Pad4", 80, 4), Text("Flag84", 84, 1),
                            Text("Flag85", 85, 1), Text("Pad2b", 86, 2)})));
  // The count is a 32-bit number here and in ScripLimits, while NoSessions has 16 bits and NoFills
  // 8. A reader has to fetch the count by the type of its field; a fixed width would pull in
  // neighbouring bytes.
  all.push_back(Grouped(10051, "GroupLimits", 48,
                        With(BroadcastHeader(), {I32("NoGroups", 40), Text("Pad4", 44, 4)}),
                        HostRepeatGroup{"NoGroups", 48, 24, 100,
                                        {Text("GroupName", 0, 2), Text("PadG", 2, 6), I64("Limit1", 8),
                                         I64("Limit2", 16)}}));
  // Elements of 16 bytes from 48 on, of which the last 4 are padding: the tenth entry starts at 48
  // + 9 * 16 = 192.
  all.push_back(Grouped(10052, "ScripLimits", 48,
                        With(BroadcastHeader(), {I32("NoEntries", 40), Text("Pad4", 44, 4)}),
                        HostRepeatGroup{"NoEntries", 48, 16, 1000,
                                        {I32("Word0", 0), I32("Word1", 4), I32("Word2", 8), Text("PadS", 12, 4)}}));
  all.push_back(Fixed(10046, "MarketPictureRequest", 40,
                      With(RequestHeader(), {I64("SecurityID", 24), I32("MarketSegmentID", 32), Text("Pad4", 36, 4)})));
  {
    // The market picture answer: its figures, then ten depth rows of
    // {64-bit price, 32-bit quantity, 32-bit order count} from 176.
    static const char* const kRowNames[10][3] = {
        {"DepthPx0", "DepthQty0", "DepthOrders0"}, {"DepthPx1", "DepthQty1", "DepthOrders1"},
        {"DepthPx2", "DepthQty2", "DepthOrders2"}, {"DepthPx3", "DepthQty3", "DepthOrders3"},
        {"DepthPx4", "DepthQty4", "DepthOrders4"}, {"DepthPx5", "DepthQty5", "DepthOrders5"},
        {"DepthPx6", "DepthQty6", "DepthOrders6"}, {"DepthPx7", "DepthQty7", "DepthOrders7"},
        {"DepthPx8", "DepthQty8", "DepthOrders8"}, {"DepthPx9", "DepthQty9", "DepthOrders9"}};
    // The figures end with Byte175 at 175, so the depth rows can start at 176. The rows are plain
    // fields with numbered names, not a repeating group, because their number is fixed at ten and
    // no count field goes with them.
    std::vector<HostField> f = With(
        SessionReplyHeader(),
        {I64("SecurityID", 32), I64("TransactTime", 40), I32("Word48", 48), I32("Word52", 52), I32("Word56", 56),
         I32("Word60", 60), I32("Word64", 64), Text("Pad4b", 68, 4), I64("Price72", 72), I64("Price80", 80),
         I64("Price88", 88), I64("Price96", 96), I64("Price104", 104), I64("Price112", 112), I64("Price120", 120),
         I64("Price128", 128), I64("Price136", 136), I64("Price144", 144), I32("Word152", 152), I32("Word156", 156),
         I32("Word160", 160), I32("Word164", 164), I16("Half168", 168), I16("Half170", 170), I8("Byte172", 172),
         I8("Byte173", 173), I8("Byte174", 174), I8("Byte175", 175)});
    for (int row = 0; row < 10; ++row) {
      // Each row takes 8 + 4 + 4 = 16 bytes. Row 0 has its price at 176, quantity at 184 and
      // orders at 188; row 9 starts at 176 + 144 = 320 and ends at 336, the length given below.
      // The sums are computed as int and cast back, which loses nothing at this size.
      const auto at = static_cast<int16_t>(176 + 16 * row);
      f.push_back(I64(kRowNames[row][0], at));
      f.push_back(I32(kRowNames[row][1], static_cast<int16_t>(at + 8)));
      f.push_back(I32(kRowNames[row][2], static_cast<int16_t>(at + 12)));
    }
    all.push_back(Fixed(10047, "MarketPictureResponse", 336, std::move(f)));
  }
  return all;
}

}  // namespace

// Returns the first field with this exact name, or null. The pointer leads into the caller's
// vector, so it is valid only while that vector lives and is not changed; do not pass a temporary
// list and keep the result.
const HostField* FindHostField(const std::vector<HostField>& fields, std::string_view name) {
  for (const HostField& f : fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Searches the fixed part only. FillPx of OrderExecResponse, for example, gives null here; an
// element's fields are found by passing the group's own list to FindHostField, and the offset then
// counts from the element's start.
const HostField* HostMessageLayout::Field(std::string_view fieldName) const { return FindHostField(fields, fieldName); }

const std::vector<HostMessageLayout>& NarvPlusLayouts() {
  // A function-local static is initialised once, on the first call, even when several threads
  // arrive together. Nothing changes the list afterwards, so references and pointers into it can
  // be kept and read from different threads without a lock.
  static const std::vector<HostMessageLayout> layouts = BuildHostLayouts();
  return layouts;
}

// Null means the template id is not in the table, which is to be expected for ids read from
// incoming bytes, so check before use. The scan compares some fifty ids at worst; code that
// handles many messages of one kind can keep the pointer, as the table lasts until the program
// ends.
const HostMessageLayout* FindHostLayout(uint16_t templateId) {
  for (const HostMessageLayout& layout : NarvPlusLayouts()) {
    if (layout.templateId == templateId) return &layout;
  }
  return nullptr;
}
