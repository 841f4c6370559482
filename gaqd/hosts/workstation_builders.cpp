/*
 * Lays out workstation messages field by field at fixed byte offsets, after small helpers that
 * convert host times, prices and order rates. Each frame has a channel word at 0, written only
 * where the caller gives a channel, then at 4 the frame size less the 8 header bytes, and the
 * message code at 8. A change of size therefore has to be made both in the FrameWriter size and in
 * the word at 4. The functions keep no state between calls; BuildOrderNotConnected reuses
 * BuildOrderResponse, and the two stop-loss messages share one entry writer.
 */
#include "gaqd/hosts/workstation_builders.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "gaqd/hosts/frame_writer.h"
#include "protocol/byte_reader.h"

ExchangeDateTime HostTimeAtExchange(int64_t nanoseconds, int32_t utcOffsetSeconds) {
  // The cast is needed because system_clock may tick more coarsely than a nanosecond; what does
  // not fit a tick is dropped.
  const std::chrono::system_clock::time_point utc{
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanoseconds))};
  return ExchangeTimeFromUtc(utc, utcOffsetSeconds);
}

bool IsNoPrice(int64_t price) {
  return price == std::numeric_limits<int64_t>::min() || price == std::numeric_limits<int64_t>::min() + 1 ||
         price == std::numeric_limits<int64_t>::max();
}

int32_t HostPriceToWorkstation(int64_t price, bool currency) {
  // Tested before the division, because a no-price value divided by a million still does not fit
  // 32 bits and would come out as a meaningless price.
  if (IsNoPrice(price)) return 0;
  // The division cuts toward zero: 123456789 gives 123, or 12345 for currency.
  return static_cast<int32_t>(price / (currency ? 10000 : 1000000));
}

WorkstationFrame BuildLogonResponse(const LogonResponseInputs& in) {
  // The extended form puts 72 more bytes in between the common fields, so `at` carries the running
  // offset and each skipped or written field must advance it by its exact width. The final tag
  // then lands on the last four bytes, at 556 of 560 or 484 of 488.
  const bool x = in.extended;
  FrameWriter w(x ? 560 : 488);
  w.I32(0, in.channel);
  w.I32(4, x ? 552 : 480);
  w.I32(8, 1131);
  // A failure sends 1 whatever status the caller filled in.
  w.I16(12, in.success ? in.status : 1);
  size_t at = 14;
  if (x) at += 2;  // the i16 0
  w.I32(at, 3);
  at += 4;
  if (x) {
    w.I32(at, 3);
    at += 4;
  }
  const std::string text = in.success ? "NARVPlus Login Successful"
                                      : (in.text.empty() ? "Unable to connect to NARVPlus" : in.text);
  w.Text(at, 40, text);
  at += 40;
  w.Text(at, 400, "Welcome to NARVPlus");
  at += 400;
  w.U8(at, 20);
  w.StampYmd(at + 1, in.hostTime);
  // One byte for the 20 and six for the stamp.
  at += 7;
  for (int i = 0; i < 3; ++i, at += 2) w.I16(at, 257);
  if (x) {
    w.I16(at, 68);
    at += 2;
  }
  w.I16(at, 257);
  at += 2;
  w.Text(at, 7, "MORVAL");
  at += 7;
  if (x) {
    at += 8;  // two zero words
    for (int i = 0; i < 3; ++i, at += 16) w.Text(at, 16, "0.0.0.0");
    at += 4;  // a zero word
    w.I16(at, in.olderHostValue);
    at += 4;  // and a zero u16
  }
  at += 4;  // a zero word
  w.I32(at, in.messageTag);
  return w.Done();
}

WorkstationFrame BuildOrderRate(int32_t rate, int32_t secondValue, int16_t sessionMode, int16_t segmentMask) {
  FrameWriter w(28);
  w.I32(4, 20);
  w.I32(8, 9051);
  w.I32(12, rate);
  w.I32(16, 48);
  w.I32(20, secondValue);
  w.I16(24, sessionMode);
  w.I16(26, segmentMask);
  return w.Done();
}

int32_t PacingDelayForRate(int32_t rate, int32_t current) {
  // Holds back a tenth of the rate, rounded up, and spreads 1000 over the rest: a rate of 40
  // leaves 36 and gives 27, a rate of 10 leaves 9 and gives 111. The result is cut to a whole
  // number, so once more than 1000 are allowed the delay is 0.
  const int32_t allowed = rate - static_cast<int32_t>(std::ceil(rate / 10.0));
  // Rates 0 and 1 both leave nothing after the tenth is taken, and would divide by zero below.
  if (allowed == 0) return current;
  const double delay = 1000.0 / allowed;
  // A negative rate gives no sensible pause: the delay stays as it was.
  if (delay < 0) return current;
  return static_cast<int32_t>(delay);
}

WorkstationFrame BuildQueryReply(int32_t channel, int32_t code, int16_t status, int32_t orderWord) {
  FrameWriter w(18);
  w.I32(0, channel);
  w.I32(4, 10);
  w.I32(8, code);
  w.I16(12, status);
  w.I32(14, orderWord);
  return w.Done();
}

WorkstationFrame BuildDownloadOver(int32_t code, int32_t count, int32_t lastWord) {
  FrameWriter w(20);
  w.I32(4, 12);
  w.I32(8, code);
  w.I32(12, count);
  w.I32(16, lastWord);
  return w.Done();
}

WorkstationFrame BuildPasswordChangeReply(int32_t channel, int32_t code, int16_t status, const std::string& hostText,
                                          int32_t orderWord) {
  FrameWriter w(58);
  w.I32(0, channel);
  w.I32(4, 50);
  w.I32(8, code);
  w.I16(12, status);
  // The host's text is used only for a non-zero status; on success it is ignored.
  w.Text(14, 40, status == 0 ? " NARVPlus Password Updated Successfuly" : hostText);
  w.I32(54, orderWord);
  return w.Done();
}

WorkstationFrame BuildOrderResponse(const OrderResponseInputs& in) {
  FrameWriter w(144);
  w.I32(0, in.channel);
  w.I32(4, 136);
  w.I32(8, 1025);
  w.I32(12, in.orderWord);
  w.I16(16, in.status);
  w.I32(20, in.secondWord);
  w.I64(24, in.hostOrderId);
  w.StampDmy(32, in.time);
  char ms[4];
  // Clamped so that three digits and the terminator fill the four bytes exactly: 7 becomes "007",
  // while an unclamped 1234 would be cut to "123".
  std::snprintf(ms, sizeof ms, "%03d", std::max(0, std::min(999, in.time.millisecond)));
  w.Text(38, 4, ms);
  w.U8(42, in.actionLetter);
  w.U8(43, in.sideLetter);
  w.U8(44, in.kindLetter);
  w.Text(48, 84, in.text);
  w.I32(132, in.hostWord);
  return w.Done();
}

WorkstationFrame BuildOrderNotConnected(int32_t channel, int32_t orderWord, int segment) {
  OrderResponseInputs in;
  in.channel = channel;
  in.orderWord = orderWord;
  in.status = 1;
  // A segment other than 1 or 2 is reported as equity.
  in.text = segment == 1 ? "Not connected to Equity Derivative"
                         : segment == 2 ? "Not connected to Currency Derivative" : "Not connected to Equity";
  // BuildOrderResponse writes a stamp even from a default time, so the six stamp bytes and four
  // millisecond bytes, 32 to 41, are cleared afterwards. If those fields move in that function,
  // this range has to move with them.
  WorkstationFrame f = BuildOrderResponse(in);
  // The refusal carries no time stamp.
  std::memset(f.data() + 32, 0, 10);
  return f;
}

WorkstationFrame BuildMarketPictureNotConnected(int32_t channel, int32_t requestWord) {
  FrameWriter w(284);
  w.I32(0, channel);
  w.I32(4, 276);
  w.I32(8, 2111);
  w.I32(12, requestWord);
  w.I16(16, 1);
  w.I16(18, 1);
  return w.Done();
}

WorkstationFrame BuildTradeNotification(const TradeNotificationInputs& in) {
  FrameWriter w(100);
  w.I32(4, 92);
  w.I32(8, 1521);
  w.I32(12, 1);
  w.I32(16, in.scripCode);
  w.I32(20, in.tradeNumber);
  w.I32(24, in.price);
  w.I32(28, in.quantity);
  w.I32(32, in.figure);
  w.StampYmd(40, in.time);
  w.Text(46, 12, in.clientId);
  // A fill that matched no pending request goes out as 'L', whatever kind letter the caller set.
  w.U8(58, in.matched ? in.kindLetter : 'L');
  w.U8(59, in.sideLetter);
  w.I16(60, 32);
  w.I64(80, in.hostOrderId);
  w.I32(88, in.orderWord);
  // A matched fill of a spread contract gives 33, a plain unmatched one 0.
  w.I32(92, (in.spread ? 32 : 0) | (in.matched ? 1 : 0));
  w.I16(96, in.lastWord);
  return w.Done();
}

WorkstationFrame BuildLogoff1(int32_t channel, int32_t messageTag) {
  FrameWriter w(64);
  w.I32(0, channel);
  w.I32(4, 56);
  w.I32(8, 1132);
  w.Text(20, 40, "NARVplus Trader Logged off");
  w.I32(60, messageTag);
  return w.Done();
}

// Shares code 1132 with BuildLogoff1 but not its layout: there is no channel or tag, a status
// stands at 12, and the text starts at 18 instead of 20.
WorkstationFrame BuildLogoff2(int16_t status) {
  FrameWriter w(58);
  w.I32(4, 50);
  w.I32(8, 1132);
  w.I16(12, status);
  w.Text(18, 40, "Forced Logoff by NARVplus");
  return w.Done();
}

WorkstationFrame BuildAdminQueryReply(int32_t channel, int32_t code, int16_t status, int32_t subKind) {
  FrameWriter w(60);
  w.I32(0, channel);
  w.I32(4, 52);
  w.I32(8, code);
  w.I16(12, status);
  w.I32(16, subKind);
  w.Text(20, 40, status == 0 ? "Admin trade download initiated" : "Admin trade download failed");
  return w.Done();
}

int32_t RetentionOf(int timeInForce) { return timeInForce == 3 ? 0 : timeInForce == 7 ? 1 : 2; }

WorkstationFrame BuildPendingOrdersPage(int32_t code, const std::vector<OrderRecord>& entries, int32_t pageParameter) {
  const bool admin = code == 1311;
  const size_t entrySize = admin ? 84 : 74;
  const size_t head = admin ? 20 : 16;
  FrameWriter w(head + entrySize * entries.size());
  // Three entries of code 1092 make a frame of 16 + 3 * 74 = 238 bytes with 230 in this word. An
  // empty list gives just the head with a count of 0.
  w.I32(4, static_cast<int32_t>(head + entrySize * entries.size() - 8));
  w.I32(8, code);
  w.I32(12, static_cast<int32_t>(entries.size()));
  if (admin) w.I32(16, pageParameter);
  size_t at = head;
  for (const OrderRecord& r : entries) {
    // `p` walks the fields while `at` moves by whole entries, so the steps of `p`, skipped gaps
    // included, have to add up to entrySize. The administrator's form is 10 bytes longer: a gap of
    // 4 after the price, a gap of 2 after the host byte, and the closing word.
    size_t p = at;
    w.I32(p, r.scripCode), p += 4;
    w.I64(p, r.orderId), p += 8;
    w.I32(p, r.price), p += 4;
    if (admin) p += 4;
    w.I32(p, r.quantity), p += 4;
    w.I32(p, r.secondQuantity), p += 4;
    w.I32(p, r.retention), p += 4;
    w.I32(p, r.hostWord), p += 4;
    p += 4;
    // Every entry of a 1094 page is sent as 'K', and the record's own kind letter is not used.
    w.U8(p, code == 1094 ? 'K' : r.kindLetter), p += 1;
    w.U8(p, r.sideLetter), p += 1;
    w.StampYmd(p, r.time), p += 6;
    w.Text(p, 12, r.clientId), p += 12;
    p += 4;
    w.I16(p, r.hostByte), p += 2;
    if (admin) p += 2;
    p += 4;
    w.I64(p, r.hostValue), p += 8;
    if (admin) w.I32(p, -1);
    at += entrySize;
  }
  return w.Done();
}

namespace {

// One 70-byte stop-loss entry (1097 pages and 1173) at `at`: scrip, order
// id, trigger, limit, the two quantities, retention, host word, kind, side,
// the year-first stamp, client id, protection word, host byte, host value.
void WriteStopLossEntry(FrameWriter& w, size_t at, const OrderRecord& r) {
  w.I32(at, r.scripCode);
  w.I64(at + 4, r.orderId);
  // The trigger price goes ahead of the limit price, the reverse of the order of the members in
  // OrderRecord.
  w.I32(at + 12, r.secondPrice);
  w.I32(at + 16, r.price);
  w.I32(at + 20, r.quantity);
  w.I32(at + 24, r.secondQuantity);
  w.I32(at + 28, r.retention);
  w.I32(at + 32, r.hostWord);
  w.U8(at + 36, r.kindLetter);
  w.U8(at + 37, r.sideLetter);
  w.StampYmd(at + 38, r.time);
  w.Text(at + 44, 12, r.clientId);
  w.I32(at + 56, r.thirdPrice);
  w.I16(at + 60, r.hostByte);
  w.I64(at + 62, r.hostValue);
}

// The host value, eight bytes at 62, ends the entry at 70. A field added to WriteStopLossEntry
// changes this size and also the fixed 86 and 78 in BuildReturnedOrder.
constexpr size_t kStopLossEntrySize = 70;

}  // namespace

WorkstationFrame BuildStopLossDownloadPage(const std::vector<OrderRecord>& entries) {
  // The page limit is not enforced here, so the caller has to split longer lists. Two entries
  // start at 16 and 86 and make a frame of 156 bytes.
  FrameWriter w(16 + kStopLossEntrySize * entries.size());
  w.I32(4, static_cast<int32_t>(8 + kStopLossEntrySize * entries.size()));
  w.I32(8, 1097);
  w.I32(12, static_cast<int32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) WriteStopLossEntry(w, 16 + kStopLossEntrySize * i, entries[i]);
  return w.Done();
}

WorkstationFrame BuildReturnedOrder(int32_t code, const OrderRecord& r) {
  // Any code other than 1173 takes the 90-byte form.
  const bool stopLoss = code == 1173;
  FrameWriter w(stopLoss ? 86 : 90);
  w.I32(4, stopLoss ? 78 : 82);
  w.I32(8, code);
  w.I16(12, 1);
  if (stopLoss) {
    WriteStopLossEntry(w, 16, r);
    return w.Done();
  }
  // From here the fields sit as in the 74-byte entry of BuildPendingOrdersPage, moved to offset
  // 16: the kind letter at 36 there is at 52 here, the host value at 66 is at 82. A change to one
  // layout most likely concerns the other.
  w.I32(16, r.scripCode);
  w.I64(20, r.orderId);
  size_t p = 28;
  w.I32(p, r.price), p += 4;
  w.I32(p, r.quantity), p += 4;
  w.I32(p, r.secondQuantity), p += 4;
  w.I32(p, r.retention), p += 4;
  w.I32(p, r.hostWord), p += 4;
  w.U8(52, r.kindLetter);
  w.U8(53, r.sideLetter);
  w.StampYmd(54, r.time);
  w.Text(60, 12, r.clientId);
  w.I32(72, 0);
  w.I16(76, r.hostByte);
  w.I64(82, r.hostValue);
  return w.Done();
}

WorkstationFrame BuildAdminTradeNotice(std::span<const uint8_t> hostBytes, int32_t scripCode, int32_t price,
                                       bool download, int32_t reference, const ExchangeDateTime& t) {
  const protocol::ByteReader host(hostBytes);
  // A field past the end of a short host message reads as 0, so such a message still yields a
  // complete frame.
  auto i32 = [&](size_t at) { return host.At<int32_t>(at).value_or(0); };
  auto u8 = [&](size_t at) { return host.At<uint8_t>(at).value_or(0); };
  FrameWriter w(140);
  w.I32(4, 132);
  w.I32(8, download ? 50004 : 50010);
  w.I32(12, 1);
  w.I32(16, download ? reference : 0);
  // Keeps the last five decimal digits: 1234567 becomes 34567.
  w.I32(24, i32(132) % 100000);
  w.I32(28, scripCode);
  w.I32(32, i32(164));
  w.I32(36, price);
  w.I32(40, i32(156));
  w.I32(44, i32(144));
  w.I32(48, i32(116));
  char when[24];
  // With a four-digit year this makes 19 characters, one less than the 20-byte field.
  std::snprintf(when, sizeof when, "%04d-%02d-%02d:%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  w.Text(52, 20, when);
  std::string client;
  // Takes at most 11 bytes, 214 to 224, and stops at the first zero, so an id that fills its host
  // field needs no terminator.
  for (size_t i = 214; i < 225; ++i) {
    const uint8_t c = u8(i);
    if (c == 0) break;
    client += char(c);
  }
  w.Text(92, 12, client);
  const int kind = u8(251);
  w.U8(104, kind == 1 || kind == 5 ? 'G' : kind == 2 ? 'L' : kind == 3 || kind == 4 ? 'P' : kind == 6 ? 'K' : 'E');
  const int side = u8(208);
  // An unknown side is sent as a zero byte, unlike an unknown kind, which becomes 'E'.
  w.U8(108, side == 1 ? 'B' : side == 2 ? 'S' : 0);
  w.I32(112, i32(88));
  w.I32(116, i32(92));
  w.I32(120, i32(112));
  // The flags add up because each has its own bit: byte 209 at 1, kind 3 and byte 184 at 2 give 1
  // + 2 + 8 = 11. The 2 goes with the same kinds that are sent as 'P'.
  w.I32(124, (u8(209) == 1 ? 1 : 0) + (kind == 3 || kind == 4 ? 2 : 0) + (u8(184) == 2 ? 8 : 0));
  w.I16(128, u8(204));
  w.I32(132, i32(96));
  w.I32(136, i32(100));
  return w.Done();
}

WorkstationFrame BuildIocCancelled(int32_t scripCode, int64_t orderId, int32_t secondWord, int32_t orderWord) {
  FrameWriter w(36);
  w.I32(4, 28);
  w.I32(8, 1531);
  w.I32(12, scripCode);
  w.I64(16, orderId);
  w.I32(24, secondWord);
  w.I32(32, orderWord);
  return w.Done();
}

WorkstationFrame BuildMarketToLimit(int32_t scripCode, int64_t orderId, int32_t orderWord, int32_t price) {
  FrameWriter w(32);
  w.I32(4, 24);
  w.I32(8, 1530);
  w.I32(12, scripCode);
  w.I64(16, orderId);
  // The order word is at 24 here, where BuildIocCancelled has its second word and keeps the order
  // word at 32.
  w.I32(24, orderWord);
  w.I32(28, price);
  return w.Done();
}

WorkstationFrame BuildTraderLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                         int32_t traderId) {
  FrameWriter w(62);
  w.I32(0, channel);
  w.I32(4, 54);
  w.I32(8, 22002);
  w.I16(12, status);
  w.I32(14, parameter);
  w.Text(18, 40, text);
  w.I32(58, traderId);
  return w.Done();
}

WorkstationFrame BuildGroupLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text) {
  // Has the size and offsets of BuildTraderLimitsStatus, except that the last four bytes, the
  // trader id there, are not written.
  FrameWriter w(62);
  w.I32(0, channel);
  w.I32(4, 54);
  w.I32(8, 22012);
  w.I16(12, status);
  w.I32(14, parameter);
  w.Text(18, 40, text);
  return w.Done();
}

WorkstationFrame BuildScripLimitsStatus(int32_t channel, int16_t status, int32_t parameter, const std::string& text) {
  FrameWriter w(58);
  w.I32(0, channel);
  w.I32(4, 50);
  w.I32(8, 22005);
  w.I16(12, status);
  w.I32(14, parameter);
  w.Text(18, 40, text);
  return w.Done();
}

WorkstationFrame BuildAdminScripLimitsStatus(int32_t channel, int16_t status, int32_t parameter,
                                             const std::string& text) {
  FrameWriter w(60);
  w.I32(0, channel);
  w.I32(4, 52);
  w.I32(8, 22003);
  w.I16(12, status);
  // The parameter is at 16 and the text at 20, two bytes later than in BuildScripLimitsStatus,
  // which accounts for the two extra bytes of the frame.
  w.I32(16, parameter);
  w.Text(20, 40, text);
  return w.Done();
}

WorkstationFrame BuildLimitsEnd(int32_t code, int32_t count, int32_t parameter) {
  // Byte for byte the layout of BuildDownloadOver, with the parameter as its last word.
  FrameWriter w(20);
  w.I32(4, 12);
  w.I32(8, code);
  w.I32(12, count);
  w.I32(16, parameter);
  return w.Done();
}
