/*
 * Picks the record size of a trade or broker query file, decodes its records into one common form
 * and derives the transaction numbers printed for them. The size functions come first: their
 * result selects the layout in DecodeTrade or DecodeBrokerQuery, and it is needed again by the
 * number functions, because some order types count differently in the larger records. The decoders
 * copy the bytes into a packed struct with Load and then move the fields over, so the results own
 * their texts and do not depend on the input buffer.
 */
#include "dorvik/records/trade_records.h"

#include <cstring>

#include "dorvik/records/record_values.h"

namespace dorvik {
namespace {

template <typename T>
T Load(std::span<const uint8_t> bytes) {
  // Unlike CopyRecordValue, a short span is not copied in part: the value stays zero, so a decoder
  // never mixes real fields with missing ones.
  T value{};
  if (bytes.size() >= sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// Only the exact text is shortened; other names pass through unchanged.
std::string ClientTypeText(std::string text) { return text == "CLIENT_SD" ? std::string("CL_SD") : text; }

}  // namespace

std::string BoundedText(const char* field, size_t width) {
  // The search stops at width, so a field filled to its end without a NUL is read no further than
  // its own bytes.
  const void* end = std::memchr(field, 0, width);
  return std::string(field, end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width);
}

// The lending flag matters for type 'N' only. The 0 for an unknown type matches no layout in
// DecodeTrade, which then returns an empty Trade.
int TradeRecordSize(char fileType, bool lendingFile) {
  switch (fileType) {
    case 'N': return lendingFile ? 144 : 132;
    case 'V': return 144;
    case 'B': return 142;
    default: return 0;
  }
}

int BrokerQueryRecordSize(char fileType, bool lendingFile) {
  switch (fileType) {
    case 'V': return 160;
    case 'N': return lendingFile ? 160 : 132;
    case 'B': return 142;
    default: return 0;
  }
}

bool IsOddLotKind(char orderType) { return orderType == 'O' || orderType == 'D' || orderType == 'X'; }

namespace {

// The fields dorvik's own trade layouts (132 and 142 bytes) share by name.
template <class Record>
void TakeSharedTradeFields(const Record& r, Trade& t) {
  // The order number is 64 bits wide in the 132-byte layout and 32 bits in the 142-byte one; both
  // widen into the 64-bit field of Trade.
  t.scripCode = r.scripCode;
  t.scripId = BoundedText(r.scripId);
  t.tradeId = r.tradeId;
  t.rate = r.rate;
  t.quantity = r.quantity;
  t.counterBrokerId = r.counterBrokerId;
  t.counterTraderId = r.counterTraderId;
  t.tradeTime = BoundedText(r.tradeTime);
  t.tradeDate = BoundedText(r.tradeDate);
  t.clientId = BoundedText(r.clientId);
  t.side = r.side;
  t.orderType = r.orderType;
  t.orderNumber = r.orderNumber;
}

// The fields dorvik's own broker query layouts (132 and 142 bytes) share by name.
template <class Record, class Entry>
void TakeSharedBrokerQueryFields(const Record& r, Entry& e) {
  // The trade date is left out of this shared set; of these two layouts, only the 142-byte branch
  // of DecodeBrokerQuery fills it.
  e.entryWord0 = r.entryWord0;
  e.traderId = r.traderId;
  e.scripCode = r.scripCode;
  e.scripId = BoundedText(r.scripId);
  e.rate = r.rate;
  e.quantity = r.quantity;
  e.tradeTime = BoundedText(r.tradeTime);
  e.clientId = BoundedText(r.clientId);
  e.side = r.side;
  e.tradeId = r.tradeId;
}

}  // namespace

// The layout follows recordSize, not the length of the span. A span shorter than the layout gives
// zeros and empty texts, and so does a size that has no branch here.
Trade DecodeTrade(std::span<const uint8_t> record, int recordSize, bool lendingFile) {
  Trade t;
  if (recordSize == 132) {
    const auto r = Load<TradeFileRecordN>(record);
    TakeSharedTradeFields(r, t);
    t.instId = ClientTypeText(BoundedText(r.instId));
  } else if (recordSize == 144) {
    const auto r = Load<protocol::TradeFile>(record);
    t.scripCode = r.scripCode;
    t.scripId = BoundedText(r.scripId);
    t.tradeId = r.tradeNumber;
    t.rate = r.rate;
    t.quantity = r.quantity;
    // kdp writes the trade's confirmation words at +28 and +32.
    t.counterBrokerId = r.confirmationWord;
    t.counterTraderId = r.secondWord;
    t.tradeTime = BoundedText(r.tradeTime);
    t.tradeDate = BoundedText(r.tradeDate);
    t.orderTimeStamp = BoundedText(r.orderTime);
    t.clientId = BoundedText(r.clientId);
    t.side = (lendingFile && r.side == 'L') ? 'S' : r.side;
    t.orderType = r.kind;
    t.orderNumber = r.orderId;
    t.instId = ClientTypeText(BoundedText(r.clientTypeName));
    t.scripGroup = BoundedText(r.group);
    // The names shift by one here: the record's settlementNumber becomes settlementType, and its
    // financialYear becomes settlementNumber.
    t.settlementType = r.settlementNumber;
    t.settlementNumber = r.financialYear;
  } else if (recordSize == 142) {
    const auto r = Load<TradeFileRecordB>(record);
    TakeSharedTradeFields(r, t);
    t.lendingDays = r.lendingDays;
    t.settlementFyear = BoundedText(r.settlementFyear);
  }
  return t;
}

std::string OrderTimeText(std::string_view stamp) {
  // substr throws when it starts past the end, so short stamps leave early. A stamp of 19
  // characters gives its last eight, one of 14 its last three.
  if (stamp.size() <= 11) return {};
  return std::string(stamp.substr(11, 8));
}

bool IsOtherOrderGroup(char orderType, int recordSize) {
  switch (orderType) {
    case 'H': case 'M': case 'T': case 'Q': case 'P': case 'B': case 'K':
      return true;
    case 'G': case 'C':
      return recordSize == 144;
    default:
      return false;
  }
}

// With trader 7, an 'O' order 1234567890123 keeps 567890123 and gives 567890123007. For the L
// group with member 3, order 300000000000042 becomes 42 and gives 42007. As 10^14 is a multiple of
// 10^9, the subtraction alters the remainder only when the difference changes sign or wraps: order
// 42 with member 3 leaves -999999958.
int64_t ReducedOrderNumber(const Trade& trade, int32_t memberId, int32_t traderId, int recordSize) {
  constexpr int64_t kBillion = 1000000000;
  int64_t base = trade.orderNumber;
  if (trade.orderType != 'O' && !IsOtherOrderGroup(trade.orderType, recordSize))
    base = WrapSub(base, WrapMul(memberId, 100000000000000LL));
  return WrapAdd(WrapMul(base % kBillion, 1000), traderId);
}

bool IsOtherLendingOrderGroup(char orderType) {
  switch (orderType) {
    case 'H': case 'M': case 'T': case 'Q': case 'B': case 'K':
      return true;
    default:
      return false;
  }
}

// For member 12, order 1204321 less 1200000 gives 4321, while order 4321 gives -1195679 and so
// -5679. The subtraction runs in unsigned 32 bits because signed overflow would be undefined. 'O'
// and 'P' are not in the other group here, so they are reduced as well, unlike in
// ReducedOrderNumber.
int32_t ReducedLendingOrderNumber(const Trade& trade, int32_t memberId) {
  if (IsOtherLendingOrderGroup(trade.orderType)) return static_cast<int32_t>(trade.orderNumber);
  const auto number = static_cast<uint32_t>(static_cast<int32_t>(trade.orderNumber));
  const auto difference = static_cast<int32_t>(number - static_cast<uint32_t>(memberId) * 100000u);
  return difference % 10000;
}

BrokerQueryEntry DecodeBrokerQuery(std::span<const uint8_t> record, int recordSize) {
  BrokerQueryEntry e;
  if (recordSize == 160) {
    const auto r = Load<protocol::BrokerQueryFileRecord>(record);
    e.traderId = static_cast<int32_t>(r.secondWord);  // kdp's second word is the trader id
    e.scripCode = r.scripCode;
    e.scripId = BoundedText(r.scripId);
    e.rate = r.rate;
    e.quantity = r.quantity;
    e.tradeTime = BoundedText(r.time);
    e.tradeDate = BoundedText(r.date);
    e.orderTimeStamp = BoundedText(r.orderTime);
    e.clientId = BoundedText(r.clientId);
    e.orderNumber = r.orderNumber;
    e.orderType = r.kind;
    e.side = r.side;
    e.tradeId = r.tradeNumber;
    e.instId = ClientTypeText(BoundedText(r.clientTypeName));
    e.scripGroup = BoundedText(r.group);
    // The same shift of names as in the 144-byte branch of DecodeTrade.
    e.settlementType = r.settlementNumber;
    e.settlementNumber = r.financialYear;
  } else if (recordSize == 132) {
    const auto r = Load<BrokerQueryRecordN>(record);
    TakeSharedBrokerQueryFields(r, e);
    e.orderNumber = r.orderNumber;
    e.orderType = r.orderType;
    e.instId = ClientTypeText(BoundedText(r.instId));
  } else if (recordSize == 142) {
    const auto r = Load<BrokerQueryRecordB>(record);
    TakeSharedBrokerQueryFields(r, e);
    e.counterBrokerId = r.counterBrokerId;
    e.counterTraderId = r.counterTraderId;
    e.tradeDate = BoundedText(r.tradeDate);
    e.lendingDays = r.lendingDays;
    e.settlementFyear = BoundedText(r.settlementFyear);
  }
  return e;
}

bool IsListedBrokerQueryOrderType(char orderType, int recordSize) {
  switch (orderType) {
    case 'L': case 'H': case 'M': case 'T': case 'Q': case 'P': case 'B': case 'K':
      return true;
    case 'G': case 'C':
      return recordSize == 160;
    default:
      return false;
  }
}

// With member 3 and trader 7, an 'L' order 300000000000042 prints unchanged in a current 160-byte
// file and as 42007 otherwise. An unlisted type skips both the subtraction and the remainder, so
// its order 42 also gives 42007. A trader id above 999 runs into the order's digits: order 42 with
// trader 1234 gives 43234.
int64_t BrokerQueryTransactionNumber(const BrokerQueryEntry& entry, int32_t memberId, int recordSize,
                                     bool currentFile) {
  constexpr int64_t kBillion = 1000000000;
  if (!IsListedBrokerQueryOrderType(entry.orderType, recordSize))
    return WrapAdd(WrapMul(entry.orderNumber, 1000), entry.traderId);
  if (recordSize == 160 && currentFile) return entry.orderNumber;
  const int64_t base = WrapSub(entry.orderNumber, WrapMul(memberId, 100000000000000LL));
  return WrapAdd(WrapMul(base % kBillion, 1000), entry.traderId);
}

}  // namespace dorvik
