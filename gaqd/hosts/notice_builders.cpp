/*
 * Builds the frames that tell a workstation about limits, market pictures, risk notices,
 * suspensions and cancellations. Some builders read the raw host message at fixed offsets through
 * a bounded reader, so a short message yields zeros instead of a read past its end; others take
 * values already decoded by the caller. Each fills a frame writer sized in advance, with the byte
 * count less the 8-byte header at offset 4 and the message code at 8. Nothing is sent or kept
 * here, so the builders can be called in any order. Prices and scrip codes depend on conversion
 * functions the caller passes in, with fallbacks where one is not set.
 */
#include "gaqd/hosts/notice_builders.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gaqd/hosts/frame_writer.h"
#include "protocol/byte_reader.h"

namespace {

// Bounded reads of the host message: a field past its end reads as 0 / "".
struct Host {
  explicit Host(std::span<const uint8_t> bytes) : r(bytes.data(), bytes.size()), size(bytes.size()) {}
  int64_t I64(size_t at) const { return r.At<int64_t>(at).value_or(0); }
  int32_t I32(size_t at) const { return r.At<int32_t>(at).value_or(0); }
  int16_t I16(size_t at) const { return r.At<int16_t>(at).value_or(0); }
  uint8_t U8(size_t at) const { return r.At<uint8_t>(at).value_or(0); }
  // At most `most` characters from `at`, to the first zero.
  std::string Text(size_t at, size_t most) const {
    std::string text;
    for (size_t i = 0; i < most && at + i < size; ++i) {
      const uint8_t c = U8(at + i);
      if (c == 0) break;
      text += char(c);
    }
    return text;
  }
  // A text whose length the host gives in an i16 field.
  std::string Counted(size_t lengthAt, size_t at, size_t most) const {
    // A negative length counts as 0 and gives an empty text; a length above the limit is cut to
    // it.
    const int16_t length = I16(lengthAt);
    return Text(at, std::min<size_t>(most, size_t(std::max<int16_t>(0, length))));
  }
  protocol::ByteReader r;
  size_t size;
};

// The id follows the 4-byte length word. A message under 6 bytes gives 0, which matches none of
// the ids compared below.
uint16_t TemplateOf(std::span<const uint8_t> host) {
  return host.size() >= 6 ? protocol::LoadLe16(host.data() + 4) : 0;
}

ExchangeDateTime TimeAt(const Host& h, size_t at, int32_t offset) { return HostTimeAtExchange(h.I64(at), offset); }

// The 48-byte limits block of a trader limits message.
void LimitsBlock(FrameWriter& w, size_t at, const Host& h) {
  const char first = char(h.U8(84)), second = char(h.U8(85));
  // The low 18 bits are set in every case. The two letters add bit 29 for Y/N, bit 30 for N/Y and
  // neither for N/N; anything else, such as Y/Y or blank letters, adds both. Y/N thus gives 262143
  // + 536870912 = 537133055.
  int32_t flags = 262143;
  if (first == 'Y' && second == 'N') flags |= 1 << 29;
  else if (first == 'N' && second == 'Y') flags |= 1 << 30;
  else if (!(first == 'N' && second == 'N')) flags |= (1 << 29) | (1 << 30);
  w.I32(at + 12, flags);
  w.I32(at + 20, HostLimitAmount(h.I64(40)));
  w.I32(at + 24, HostLimitAmount(h.I64(48)));
  w.I32(at + 28, HostLimitAmount(h.I64(56)));
  w.I32(at + 32, h.I32(72));
  w.I32(at + 36, h.I32(76));
  w.I32(at + 40, -1);
  w.I32(at + 44, -1);
}

// Segments are numbered from 1 here, and any number other than 1 or 2 gets the currency text.
const char* SegmentText(int segment, const char* equity, const char* derivative, const char* currency) {
  return segment == 1 ? equity : segment == 2 ? derivative : currency;
}

}  // namespace

WorkstationFrame BuildMarketPictureReply(int32_t channel, int32_t orderWord, int16_t status,
                                         std::span<const uint8_t> hostBytes, const HostValueRules& rules) {
  const Host h(hostBytes);
  const int64_t instrument = h.I64(32);
  // Price conversion needs the instrument as well as the value. Without a converter the price is
  // 0, whereas the scrip code falls back to the instrument number cut to 32 bits.
  auto price = [&](size_t at) { return rules.price ? rules.price(instrument, h.I64(at)) : 0; };
  auto raw = [&](size_t at) { return rules.rawPrice ? rules.rawPrice(instrument, h.I64(at)) : 0; };
  FrameWriter w(284);
  w.I32(0, channel);
  w.I32(4, 276);
  w.I32(8, 2111);
  w.I32(12, orderWord);
  w.I16(16, status);
  w.I16(18, 1);
  w.I32(20, rules.scrip ? rules.scrip(instrument) : int32_t(instrument));
  // The lists hold host offsets in the order the workstation expects, which isn't the host's
  // order: 88 goes to 24, 72 to 28, 104 to 32 and 112 to 36.
  const size_t prices[] = {88, 72, 104, 112};
  for (size_t i = 0; i < 4; ++i) w.I32(24 + 4 * i, price(prices[i]));
  const size_t words[] = {56, 60, 64, 152};
  for (size_t i = 0; i < 4; ++i) w.I32(40 + 4 * i, h.I32(words[i]));
  w.I32(56, price(80));
  w.I32(60, price(96));
  w.I32(68, price(120));
  const size_t more[] = {156, 48, 52, 160, 164};
  for (size_t i = 0; i < 5; ++i) w.I32(72 + 4 * i, h.I32(more[i]));
  w.U8(92, h.U8(173));
  w.U8(93, h.U8(174));
  w.U8(94, h.U8(172));
  w.I32(96, raw(128));
  w.I32(100, raw(136));
  w.I32(104, raw(144));
  w.I16(108, h.I16(168));
  w.I16(110, h.I16(170));
  const ExchangeDateTime t = TimeAt(h, 40, rules.utcOffsetSeconds);
  w.U8(112, t.hour);
  w.U8(113, t.minute);
  w.U8(114, t.second);
  char ms[8];
  // The clamp guarantees exactly three digits for the loop below: 7 becomes "007". The terminating
  // zero isn't copied.
  std::snprintf(ms, sizeof ms, "%03d", std::clamp(t.millisecond, 0, 999));
  for (size_t i = 0; i < 3; ++i) w.U8(115 + i, ms[i]);
  w.I16(122, h.U8(175));
  // Ten rows of 16 bytes on both sides. The last reads from 320 and starts at 268, so its third
  // word ends at 280, inside the 284-byte frame.
  for (size_t row = 0; row < 10; ++row) {
    const size_t from = 176 + 16 * row, to = 124 + 16 * row;
    w.I32(to, price(from));
    w.I32(to + 4, h.I32(from + 8));
    w.I32(to + 8, h.I32(from + 12));
  }
  return w.Done();
}

// Drops the host's eight decimal places and truncates toward zero: 250000000 becomes 2 and
// -250000000 becomes -2.
int32_t HostLimitAmount(int64_t amount) { return int32_t(amount / 100000000); }

// Gives one of three sizes. An unsolicited notice has 64 bytes and ignores status, text, channel
// and trader id; a good reply has 110, which is 62 plus the 48-byte limits block; a failed one
// stops at 62.
WorkstationFrame BuildTraderLimitsReply(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                        int32_t traderId, std::span<const uint8_t> hostBytes, bool unsolicited) {
  const Host h(hostBytes);
  if (unsolicited) {
    FrameWriter w(64);
    w.I32(4, 56);
    w.I32(8, 22001);
    w.I32(12, parameter);
    LimitsBlock(w, 16, h);
    return w.Done();
  }
  const size_t size = status == 0 ? 110 : 62;
  FrameWriter w(size);
  w.I32(0, channel);
  w.I32(4, int32_t(size) - 8);
  w.I32(8, 22002);
  w.I16(12, status);
  w.I32(14, parameter);
  w.Text(18, 40, text);
  w.I32(58, traderId);
  if (status == 0) LimitsBlock(w, 62, h);
  return w.Done();
}

WorkstationFrame BuildGroupLimitsReply(int32_t channel, int16_t status, int32_t parameter, const std::string& text,
                                       std::span<const uint8_t> hostBytes, bool unsolicited) {
  const Host h(hostBytes);
  // The count is limited three times: to the table's maximum, to 0 for a failed reply, and to the
  // entries that really fit. A 100-byte message holds (100 - 48) / 24 = 2 groups, whatever its
  // count field says.
  int groups = std::clamp(h.I32(40), 0, kMostLimitGroups);
  if (status != 0) groups = 0;
  // Only the groups the message holds.
  groups = std::min<int>(groups, int(h.size > 48 ? (h.size - 48) / 24 : 0));
  // The group count occupies the last four bytes of the head, at 16 or 58, so the entries follow
  // it directly in both forms.
  const size_t head = unsolicited ? 20 : 62;
  FrameWriter w(head + 20 * size_t(groups));
  w.I32(0, unsolicited ? 0 : channel);
  w.I32(4, int32_t(head + 20 * size_t(groups)) - 8);
  w.I32(8, unsolicited ? 22016 : 22012);
  if (unsolicited) {
    w.I32(12, parameter);
  } else {
    w.I16(12, status);
    w.I32(14, parameter);
    w.Text(18, 40, text);
  }
  w.I32(head - 4, groups);
  for (int n = 0; n < groups; ++n) {
    const size_t from = 48 + 24 * size_t(n), to = head + 20 * size_t(n);
    w.U8(to, h.U8(from));
    w.U8(to + 1, h.U8(from + 1));
    // The amounts are reduced to 32-bit whole units but stored in 64-bit fields, packing a 24-byte
    // host entry into 20 bytes.
    w.I64(to + 4, HostLimitAmount(h.I64(from + 8)));
    w.I64(to + 12, HostLimitAmount(h.I64(from + 16)));
  }
  return w.Done();
}

std::vector<WorkstationFrame> BuildScripLimitsPages(int32_t parameter, std::span<const uint8_t> hostBytes,
                                                    int entries, bool unsolicited) {
  const Host h(hostBytes);
  std::vector<WorkstationFrame> pages;
  auto page = [&](int first, int count) {
    FrameWriter w(20 + 12 * size_t(count));
    // The frame's 20 + 12 * count bytes less the 8-byte header: three entries make a 56-byte frame
    // with length 48.
    w.I32(4, 12 + 12 * count);
    w.I32(8, unsolicited ? 22006 : 22005);
    w.I32(12, parameter);
    w.I32(16, count);
    for (int i = 0; i < count; ++i) {
      const size_t from = 48 + 16 * size_t(first + i), to = 20 + 12 * size_t(i);
      w.I32(to, h.I32(from));
      w.I32(to + 4, h.I32(from + 4));
      w.I32(to + 8, h.I32(from + 8));
    }
    pages.push_back(w.Done());
  };
  // A negative count becomes 0. At least one page is returned, even an empty one with count 0, so
  // the caller has something to send. Entries beyond kScripLimitsFirstPage go together on a second
  // page, however many there are.
  entries = std::max(0, entries);
  const int first = std::min(entries, kScripLimitsFirstPage);
  page(0, first);
  if (entries > first) page(first, entries - first);
  return pages;
}

// Translates a host status into the workstation's reason code; statuses not listed give 1000.
int32_t Reason3233(int s) {
  switch (s) {
    case 199:
    case 231: return 20;
    case 232: return 420;
    case 233: return 422;
    case 234: return 150;
    case 236: return 19;
    case 237: return 31;
    case 240:
    case 241:
    case 242: return 21;
    case 243: return 18;
    case 244: return 151;
    default: return 1000;
  }
}

WorkstationFrame BuildNotice3233(const Notice3233Inputs& in) {
  FrameWriter w(80);
  w.I32(4, 72);
  w.I32(8, 3233);
  w.I32(12, 1);
  w.I32(16, in.scripCode);
  w.I32(20, in.firstWord);
  w.I32(24, in.secondWord);
  w.I32(28, Reason3233(in.hostStatus));
  w.I64(48, in.hostValue);
  w.StampYmd(56, in.time);
  return w.Done();
}

// Status 235 selects code 1856 and every other status 1853. From offset 14 on the fields are
// unaligned, because a 16-bit word at 12 precedes them.
WorkstationFrame BuildReturnOrderNotice(int hostStatus, const ReturnOrderInputs& in) {
  FrameWriter w(48);
  w.I32(4, 40);
  w.I32(8, hostStatus == 235 ? 1856 : 1853);
  w.I16(12, 1);
  w.I32(14, in.scripCode);
  w.I64(18, in.orderId);
  w.I32(26, in.firstWord);
  w.I32(30, in.secondWord);
  w.I32(38, in.thirdWord);
  w.I16(46, in.hostByte);
  return w.Done();
}

// The date here is written day first, unlike the other notices that use StampYmd, and must fit the
// six bytes before the client id at 48.
WorkstationFrame BuildStopLossTrigger(const StopLossTriggerInputs& in) {
  FrameWriter w(76);
  w.I32(4, 68);
  w.I32(8, 2507);
  w.I32(12, in.scripCode);
  w.I64(16, in.orderId);
  w.I32(24, in.price);
  w.I32(28, in.quantity);
  w.I32(32, in.secondQuantity);
  w.I32(36, in.orderWord);
  w.U8(40, in.kindLetter);
  w.U8(41, in.sideLetter);
  w.StampDmy(42, in.time);
  w.Text(48, 12, in.clientId);
  w.I32(60, 1);
  w.I16(64, in.word);
  w.I16(66, in.retention);
  w.I64(68, in.hostValue);
  return w.Done();
}

WorkstationFrame BuildRrmNotice(const RrmNoticeInputs& in) {
  FrameWriter w(176);
  w.I32(4, 168);
  w.I32(8, 1920);
  w.I32(12, 1);
  w.I32(16, in.scripCode);
  w.I32(20, in.price);
  w.I32(24, in.quantity);
  w.I32(28, in.firstWord);
  w.I32(32, in.secondWord);
  w.I32(40, in.segmentCode);
  // The status is spread over two fields: 217 gives 2 and 'U', 218 gives 0 and 'U', 219 gives 1
  // and 'A', and any other gives 0 and 'A'.
  w.I16(48, in.hostStatus == 217 ? 2 : in.hostStatus == 219 ? 1 : 0);
  w.I16(52, in.retention);
  w.I64(56, in.orderId);
  w.StampYmd(96, in.time);
  w.U8(102, in.hostStatus == 217 || in.hostStatus == 218 ? 'U' : 'A');
  w.U8(106, in.kindLetter);
  w.U8(108, ' ');
  w.U8(148, ' ');
  w.Text(164, 12, in.clientId);
  return w.Done();
}

// Three host layouts meet here. Kinds other than 5 share one; kind 5 has two, in which message
// 10048 holds the same fields 24 bytes further on, such as the time at 64 instead of 40. An offset
// changed for one layout must be checked in the others.
WorkstationFrame BuildPositionLimitNotice(int kind, std::span<const uint8_t> hostBytes, int segment, int32_t utcOffset) {
  const Host h(hostBytes);
  const uint16_t id = TemplateOf(hostBytes);
  const bool admin = kind == 5 && id == 10048;
  const bool capital = kind == 5;
  FrameWriter w(176);
  w.I32(4, 168);
  w.I32(8, 1921);
  w.I32(12, 1);
  w.I32(16, h.I32(capital ? (admin ? 76 : 52) : 60));
  w.I32(20, kind);
  w.I32(24, capital ? h.I32(admin ? 72 : 48) : 0);
  w.I32(40, segment == 1 ? 1 : segment == 2 ? 2 : 3);
  // For kind 3 the letter at 70 decides both this word and the text: 'Y' gives 3 and the suspended
  // text, anything else 4 and the reactivated one.
  if (kind == 3) w.I16(50, h.U8(70) == 'Y' ? 3 : 4);
  else w.I16(50, h.U8(capital ? (admin ? 84 : 60) : 66));
  w.StampYmd(96, TimeAt(h, admin ? 64 : 40, utcOffset));
  if (capital) w.Text(102, 2, h.U8(admin ? 86 : 62) == 1 ? ">" : "<");
  std::string text;
  switch (kind) {
    case 1: text = "Member in RRM: MWPL for TM"; break;
    case 2: text = "Member in RRM: MWPL for Client"; break;
    case 3: text = h.U8(70) == 'Y' ? "Member Suspended: Regulatory" : "Member Reactivated: Regulatory"; break;
    case 4: text = "Member in RRM: Regulatory"; break;
    // Reached by kind 5, whose text comes from the host with its length in a separate field, cut
    // to 39 characters for the 40-byte field.
    default: text = admin ? h.Counted(82, 112, 39) : h.Counted(58, 88, 39); break;
  }
  w.Text(108, 40, text);
  w.Text(164, 12, h.Text(capital ? (admin ? 88 : 64) : 71, 12));
  return w.Done();
}

WorkstationFrame BuildBrokerSuspension(int segment, const ExchangeDateTime& time) {
  FrameWriter w(104);
  w.I32(4, 96);
  w.I32(8, 24004);
  w.StampDmy(16, time);
  w.Text(22, 2, SegmentText(segment, "C", "F", "A"));
  w.Text(24, 80, SegmentText(segment, "Equity Trading Facility Unavailable", "F&O Trading Facility Unavailable",
                             "Risk Notification for Currency"));
  return w.Done();
}

WorkstationFrame BuildMemberReactivation(int segment, int32_t traderId) {
  FrameWriter w(104);
  w.I32(4, 96);
  w.I32(8, 1528);
  w.I32(12, 1);
  w.Text(16, 80, SegmentText(segment, "Cap utilize decreased: You have been moved back to Normal mode in equity",
                             "Cap utilize decreased: Moved back to Normal mode in equity derivatives",
                             "Cap utilize decreased: You have been moved back to Normal mode in currency"));
  w.I32(96, traderId);
  w.I32(100, -111);
  return w.Done();
}

WorkstationFrame BuildCapitalInfo(std::span<const uint8_t> hostBytes, int segment, int32_t utcOffset) {
  const Host h(hostBytes);
  const uint16_t id = TemplateOf(hostBytes);
  // Message 10048 holds the fields 24 bytes further on, the same two layouts that
  // BuildPositionLimitNotice reads for kind 5.
  const bool admin = id == 10048;
  FrameWriter w(168);
  w.I32(4, 160);
  w.I32(8, 1922);
  w.I32(16, 1);
  // The number the host writes as text in its five-character field.
  w.I32(24, std::atoi(h.Text(admin ? 88 : 64, 5).c_str()));
  w.I32(36, h.I32(admin ? 72 : 48));
  w.I16(72, 1);
  const uint8_t direction = h.U8(admin ? 86 : 62);
  // The direction is a signed value read as an unsigned byte, so 255 stands for -1; values other
  // than 1 and 255 become 0.
  w.I16(74, direction == 1 ? 1 : direction == 255 ? -1 : 0);
  const uint8_t flag = h.U8(admin ? 84 : 60);
  w.I16(76, flag);
  w.I32(78, 65536);
  w.U8(88, segment == 1 ? '1' : segment == 2 ? '2' : '4');
  // Flag 2 is written as the character '0', other flags as the raw byte; the word at 76 keeps the
  // host's value unchanged.
  w.U8(91, flag == 2 ? '0' : flag);
  w.StampYmd(93, TimeAt(h, admin ? 64 : 40, utcOffset));
  w.Text(100, 40, admin ? h.Counted(82, 112, 39) : h.Counted(58, 88, 39));
  return w.Done();
}

WorkstationFrame BuildMassCancellation(std::span<const uint8_t> hostBytes, int segment, int entries,
                                       const HostValueRules& rules) {
  const Host h(hostBytes);
  const uint16_t id = TemplateOf(hostBytes);
  const bool event = id == 10308;
  // Message 10308 has no list of entries, so the caller's count is ignored for it, and its reason
  // byte is at 76 instead of 91.
  const int count = event ? 0 : std::max(0, entries);
  const size_t size = 64 + 16 * size_t(count);
  FrameWriter w(size);
  w.I32(4, int32_t(size) - 8);
  w.I32(8, 1927);
  w.U8(12, h.U8(48));
  const uint8_t reason = h.U8(event ? 76 : 91);
  // Four letter reasons become the numbers 8 to 11; other values pass through as they came.
  w.U8(13, reason == 't' ? 8 : reason == 'u' ? 9 : reason == 'r' ? 10 : reason == 's' ? 11 : reason);
  const ExchangeDateTime t = TimeAt(h, 56, rules.utcOffsetSeconds);
  char when[24];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d:%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  w.Text(14, 20, when);
  const int64_t instrument = h.I64(64);
  // INT64_MIN marks an instrument that isn't set. It must be caught before the converter is asked,
  // and becomes scrip 0; the product below is treated the same way with its own marker.
  const int32_t scrip = instrument == INT64_MIN ? 0 : rules.scrip ? rules.scrip(instrument) : int32_t(instrument);
  w.I64(36, int64_t(scrip));
  const int32_t product = h.I32(72);
  w.I32(44, product == kHostNotSet32 ? 0 : product);
  w.I32(48, segment);
  w.I16(60, h.I16(28));
  w.I16(62, count);
  // Both sides use 16-byte entries, copied from 96 in the message to 64 in the frame. Two entries
  // make a 96-byte frame whose length word is 88. Entries past the end of the message read as
  // zeros.
  for (int i = 0; i < count; ++i) {
    const size_t from = 96 + 16 * size_t(i), to = 64 + 16 * size_t(i);
    w.I64(to, h.I64(from));
    w.I64(to + 8, h.I64(from + 8));
  }
  return w.Done();
}
