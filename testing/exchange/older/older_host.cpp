/*
 * Plays the host end of the ZUB link. OlderHost runs one thread that accepts loopback connections,
 * cuts the received bytes into packets and gives each packet to that link's OlderHostSession,
 * which unscrambles it, turns its numbers little-endian, answers by code or through a service, and
 * builds the numbered, scrambled replies. Commands and pushes from other threads change the shared
 * script and queues under one mutex, then wake the thread through a pipe; sending is done on the
 * thread alone. Packet numbers and the session byte advance as a packet is built, so packets must
 * leave a link in the order they were made.
 */
#include "testing/exchange/older/older_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_definitions.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "protocol/logon.h"
#include "testing/exchange/traders/trader_store.h"

namespace testexchange {

namespace {

uint32_t Be32(const uint8_t* p) { return protocol::LoadBe32(p); }

// Turns the numeric fields (types L, S and I) end for end where they lie and leaves other types
// alone. Reversing twice restores the bytes, so the same pass serves both directions.
void SwapFields(int32_t code, bool reply, std::span<uint8_t> m) {
  for (const ZubLayoutField& f : ZubLayout(code, reply)) {
    const size_t end = size_t(f.offset) + size_t(f.width);
    // A message shorter than its layout is swapped up to the first field that does not fit;
    // nothing past its end is touched.
    if (end > m.size()) break;
    uint8_t* p = m.data() + f.offset;
    if (f.type == 'L' || f.type == 'S' || f.type == 'I') std::reverse(p, p + f.width);
  }
}

// Reads a fixed-width text field up to its first zero byte, or the whole width when there is none,
// so an unterminated field is never read past.
std::string Text(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Copies at most `width` bytes and writes no terminator, so the zeros after the text come from the
// caller's zero-filled buffer. The caller must also make `m` long enough for `at` plus the copied
// bytes.
void Put(std::vector<uint8_t>& m, size_t at, const std::string& text, size_t width) {
  std::memcpy(m.data() + at, text.data(), std::min(text.size(), width));
}

// Unsolicited messages whose code is also a request's (the odd-lot book
// pages) have a layout of their own.
void SwapNoticeFields(int32_t code, std::span<uint8_t> m) {
  for (const ZubLayoutField& f : ZubNoticeLayout(code)) {
    const size_t end = size_t(f.offset) + size_t(f.width);
    if (end > m.size()) break;
    uint8_t* p = m.data() + f.offset;
    if (f.type == 'L' || f.type == 'S' || f.type == 'I') std::reverse(p, p + f.width);
  }
}

// The answer texts start at byte 10 and take at most 39 bytes, so they end by byte 48 and byte 49
// stays zero.
constexpr size_t kOddLotReplyLength = 50;
// A 20-byte head and 50 entries of 16 bytes: 20 + 50 * 16 = 820. Changing the entry count means
// changing this length with it.
constexpr size_t kOddLotPageLength = 820;
constexpr size_t kOddLotPageEntries = 50;

}  // namespace

OlderHostOddLotBook SampleOddLotBook() {
  return {{{10000101, 30, 1050}, {10000102, 40, 1050}, {10000103, 5, 1075}},
          {{10000201, 7, 1100}, {10000202, 12, 1125}}};
}

// Both directions run the same swap; the two names tell the reader which byte order the message is
// in afterwards.
void ToHostLayout(int32_t code, bool reply, std::span<uint8_t> message) { SwapFields(code, reply, message); }
void FromHostLayout(int32_t code, bool reply, std::span<uint8_t> message) { SwapFields(code, reply, message); }

// ---- One session ----

bool OlderHostSession::CutPacket(std::vector<uint8_t>& stream, std::vector<uint8_t>& packet, bool& broken) {
  // Cleared on each call, so after a false return `broken` separates an impossible length from a
  // packet that has not fully arrived.
  broken = false;
  if (stream.size() < kZubSendHeader) return false;
  const uint32_t lengthWord = Be32(stream.data() + 4);
  // Checked before any waiting or arithmetic: a huge length would otherwise keep the link waiting
  // for bytes that never come. The stream is left as it is, since no later packet start can be
  // found in it.
  if (lengthWord < 4 || lengthWord > kZubBufferSize) {
    broken = true;
    return false;
  }
  // The length word leaves out the packet number and itself, 4 bytes each. The smallest allowed
  // value, 4, therefore makes a 12-byte packet.
  const size_t total = size_t(lengthWord) + 8;
  if (stream.size() < total) return false;
  packet.assign(stream.begin(), stream.begin() + long(total));
  stream.erase(stream.begin(), stream.begin() + long(total));
  return true;
}

void OlderHostSession::Journal(const std::string& line) const {
  // A session may be built without a journal, and calling an empty std::function would throw.
  if (journal_) journal_(line);
}

// Every outgoing packet passes through here, which keeps the numbers and the scrambling in step.
// `message` must already be in the host's byte order. The one-shot script flags are used up by
// whichever packet is built next, be it a reply, a refusal or an unsolicited message.
std::vector<uint8_t> OlderHostSession::Packet(int32_t key, std::span<const uint8_t> message, OlderHostScript& script,
                                              OlderHostCounters& counters) {
  if (script.gapNext) {
    script.gapNext = false;
    // Uses up one number without a packet: after packet 4 the next one out is 6.
    ++sent_;
  }
  const uint32_t number = ++sent_;
  std::vector<uint8_t> p(kZubReceiveHeader + 4 + message.size(), 0);
  protocol::StoreBe32(p.data() + 4, number);
  // The length counts the key word and the message, so a 50-byte message gives 54.
  protocol::StoreBe32(p.data() + 8, uint32_t(p.size() - kZubReceiveHeader));
  protocol::StoreBe32(p.data() + 12, uint32_t(key));
  std::memcpy(p.data() + kZubMessageOffset, message.data(), message.size());
  // The code is read for the journal before scrambling makes it unreadable; a message under 4
  // bytes is journalled as code 0.
  const int32_t code = message.size() >= 4 ? int32_t(Be32(message.data())) : 0;
  std::ostringstream line;
  line << "out " << number << " key " << key << " code " << code << " length " << p.size() - kZubReceiveHeader;
  Journal(line.str());
  if (number == 1) {
    // Zero means no half is drawn yet, so the clock's remainder of 0 to 254 is moved up to 1 to
    // 255. A half from `drawHalf` is taken as it comes.
    if (hostHalf_ == 0) hostHalf_ = drawHalf ? drawHalf() : uint8_t(1 + std::chrono::steady_clock::now().time_since_epoch().count() % 255);
    // The half has a fixed place in packet 1, so a short message is padded to reach it, and the
    // length word is written again to count the padding.
    if (p.size() <= kZubHostHalfOffset) p.resize(kZubHostHalfOffset + 4, 0);
    p[kZubHostHalfOffset] = hostHalf_;
    protocol::StoreBe32(p.data() + 8, uint32_t(p.size() - kZubReceiveHeader));
    // Packet 1 is scrambled with the host's half, not the session byte, because the other side
    // needs this half before it can work out the session byte.
    ZubScramble(p, kZubReceiveHeader, number, uint32_t(p.size() - kZubReceiveHeader), hostHalf_, kZubHostHalfOffset, 1);
    // The session byte is the exclusive or of both halves: 0x5A and 0x0F give 0x55. It serves
    // every later packet in both directions, until a new packet 1 arrives.
    session_ = uint8_t(hostHalf_ ^ gatewayHalf_);
  } else {
    ZubScramble(p, kZubReceiveHeader, number, uint32_t(p.size() - kZubReceiveHeader), session_);
  }
  if (script.badLengthNext) {
    script.badLengthNext = false;
    // Overwritten after scrambling, which was given the true length, so the header's length word
    // is the one thing spoiled in this packet.
    protocol::StoreBe32(p.data() + 8, 0x7FFFFFF0u);
    Journal("out " + std::to_string(number) + " length made impossible");
  }
  // Counted when built, so a held packet is in the count before it is released.
  ++counters.packetsOut;
  return p;
}

// The body carries the refused request's key at byte 4, because the packet itself goes out under
// the log-on key. Its numbers are stored big-endian directly, so it must not go through
// ToHostLayout. Callers put it straight into the output, so `hold` does not keep refusals back.
std::vector<uint8_t> OlderHostSession::Refusal(int32_t code, int32_t refusedKey, const std::string& text,
                                               OlderHostScript& script, OlderHostCounters& counters) {
  std::vector<uint8_t> m(4 + 8 + kZubErrorTextWidth, 0);
  protocol::StoreBe32(m.data(), uint32_t(code));
  protocol::StoreBe32(m.data() + 4, uint32_t(refusedKey));
  Put(m, 12, text, kZubErrorTextWidth);
  ++counters.refused;
  return Packet(kZubKeyLogon, m, script, counters);
}

std::vector<std::vector<uint8_t>> OlderHostSession::OnPacket(std::vector<uint8_t> p, OlderHostScript& script,
                                                             OlderHostCounters& counters) {
  std::vector<std::vector<uint8_t>> out;
  // The code is read without further checks below, so a packet that cannot hold one is dropped
  // before it is counted or journalled.
  if (p.size() < kZubSendHeader + 4) return out;
  ++counters.packetsIn;
  const uint32_t number = Be32(p.data());
  const uint32_t lengthWord = Be32(p.data() + 4);
  const int32_t key = int32_t(Be32(p.data() + 8));
  // A gap is counted but the packet is still handled. Taking over the received number makes one
  // skip count once: 5, 7, 8 adds a single gap.
  if (number != received_ + 1) ++counters.gapsSeen;
  received_ = number;
  if (number == 1) {
    // A new session: the gateway's half is the last byte, after the marker.
    if (p.size() < kZubSendHeader + 6 || p[p.size() - 2] != kZubHalfMarker) {
      ++counters.badScramble;
      Journal("in 1 without the gateway's half");
      return out;
    }
    gatewayHalf_ = p.back();
    // Packet 1 starts the numbering and the halves again on the same link. The odd-lot books and
    // any held packets stay with the session object.
    sent_ = 0;
    hostHalf_ = 0;
    loggedOn_ = false;
    // The marker and the half are handed to the scrambler as a range of their own, then cut off so
    // that they do not count as part of the message.
    ZubScramble(p, kZubSendScrambleBase, number, lengthWord, gatewayHalf_, p.size() - 2, 2);
    p.resize(p.size() - 2);
  } else {
    ZubScramble(p, kZubSendScrambleBase, number, lengthWord, session_);
  }
  std::span<uint8_t> message(p.data() + kZubSendHeader, p.size() - kZubSendHeader);
  // Read while the message is still big-endian; the field swap further down needs this code to
  // choose its layout.
  const int32_t code = int32_t(Be32(message.data()));
  {
    std::ostringstream line;
    line << "in " << number << " key " << key << " code " << code << " length " << lengthWord;
    Journal(line.str());
  }
  // Every body given to this must be in the little-endian workstation layout, as it is swapped
  // here. The key chooses the layout: unsolicited messages use the notice form, others the reply
  // form.
  auto reply = [&](int32_t replyKey, std::vector<uint8_t> body, int32_t replyCode) {
    // An unsolicited message takes its code's notice layout (a download's pages).
    if (replyKey == kZubKeyUnsolicited) SwapNoticeFields(replyCode, body);
    else ToHostLayout(replyCode, true, body);
    std::vector<uint8_t> packet = Packet(replyKey, body, script, counters);
    // The packet already has its number and scrambling when it is put aside, so releasing it later
    // changes nothing in it.
    if (script.hold) {
      held_.push_back(std::move(packet));
    } else {
      out.push_back(std::move(packet));
    }
  };
  // Handled before the scripted refusal, so a keep-alive neither gets an answer nor uses up
  // `refuseNext`.
  if (code == 13) {
    ++counters.keepAlives;
    return out;
  }
  if (number == 1 && (code == 0 || code == 7)) {
    // Registration: the session opens with the host's packet 1.
    ++counters.registrations;
    // The fields have not been swapped yet, so the member is read big-endian here, unlike the
    // reads through `request` below.
    memberId_ = message.size() >= 8 ? int32_t(Be32(message.data() + 4)) : 0;
    std::vector<uint8_t> m(4 + 8 + kZubErrorTextWidth, 0);
    protocol::StoreBe32(m.data(), uint32_t(kZubSessionOpened));
    // Sent past `reply`: the body is already big-endian, and `hold` must not keep back the packet
    // that carries the host's half.
    out.push_back(Packet(kZubKeyLogon, m, script, counters));
    return out;
  }
  // One-shot: the code is cleared before the refusal is built, so the request after this one is
  // handled normally.
  if (script.refuseNext != 0) {
    const int32_t refusal = script.refuseNext;
    script.refuseNext = 0;
    out.push_back(Refusal(refusal, key, "Request refused by NARV", script, counters));
    return out;
  }
  // From here the message is little-endian in place, and both `request` and the services read this
  // swapped buffer.
  FromHostLayout(code, false, message);
  const protocol::ByteReader request(message.data(), message.size());
  // The first service that answers the code answers it.
  auto askServices = [&]() {
    for (const std::unique_ptr<OlderHostService>& service : services_) {
      if (!service->Answers(code)) continue;
      const OlderHostRequest asked{code, key, memberId_, traderId_, loggedOn_, message};
      const OlderHostAnswer answer{reply, [&](int32_t refusal, const std::string& text) {
                                     out.push_back(Refusal(refusal, key, text, script, counters));
                                   }};
      service->Answer(asked, answer);
      // Taken after Answer returns, so a service's own lines stand in the journal behind the "out"
      // lines of the packets it sent.
      for (const std::string& line : service->TakeJournalLines()) Journal(line);
      return true;
    }
    return false;
  };
  switch (code) {
    case 1131: {
      ++counters.logons;
      std::vector<uint8_t> m(sizeof(protocol::TraderLogonReply), 0);
      // The password takes 11 bytes from byte 4, hence the least length of 15; a shorter message
      // gives an empty password.
      const std::string password = message.size() >= 15 ? Text(message.data() + 4, 11) : "";
      const int32_t trader = request.At<int32_t>(16).value_or(0);
      int16_t status = script.logonStatus;
      std::optional<int16_t> kept;
      for (const std::unique_ptr<OlderHostService>& service : services_) {
        // The first service with an opinion decides and later ones are not asked.
        if (!kept) kept = service->LogonStatus(memberId_, trader, password);
      }
      if (kept) {
        // A service's refusal replaces a scripted status only when the script has none or the
        // service says 16. With 218 scripted, a service's 16 wins, while any other service status
        // leaves 218.
        if (*kept != 0 && (status == 0 || *kept == 16)) status = *kept;
      } else if (password != kOlderHostPassword || memberId_ != 1001 || (trader != 101 && trader != 200)) {
        status = 16;
      }
      const ExchangeDateTime now = ExchangeNow();
      protocol::StoreLe32(m.data(), 1131);
      protocol::StoreLe16(m.data() + 4, uint16_t(status));
      protocol::StoreLe32(m.data() + 8, 3);
      // 218 and 712 count as log-ons here and below, so they get the success text along with 0.
      Put(m, 16,
          status == 0 || status == 218 || status == 712 ? "NARV Login Successful"
          : status == kLogonSuspended                   ? kSuspendedText
                                                        : "Invalid User or Password",
          40);
      Put(m, 56, "Welcome to NARV", 400);
      m[456] = 20;
      m[457] = uint8_t(now.year - 1900), m[458] = uint8_t(now.month), m[459] = uint8_t(now.day);
      m[460] = uint8_t(now.hour), m[461] = uint8_t(now.minute), m[462] = uint8_t(now.second);
      m[469] = 'D';
      Put(m, 473, "MORVAL", 7);
      Put(m, 520, "0.0.0.0", 16);
      if (status == 712) {
        Put(m, 488, "127.0.0.1", 16);
        Put(m, 504, "127.0.0.1", 16);
        protocol::StoreLe16(m.data() + 536, 5121);
        protocol::StoreLe16(m.data() + 538, 5121);
      }
      // The odd-lot market is connected; an expired password is told in the same word.
      protocol::StoreLe16(m.data() + 540, uint16_t(status == 218 ? 218 : 0));
      if (script.clearingMember) protocol::StoreLe16(m.data() + 484, 1);
      for (const std::unique_ptr<OlderHostService>& service : services_) {
        // The first service that knows the user's category sets it; if none does, the field stays
        // zero. The rights below follow the same rule.
        if (const std::optional<int16_t> category = service->UserCategory(memberId_, trader)) {
          protocol::StoreLe16(m.data() + 486, uint16_t(*category));
          break;
        }
      }
      for (const std::unique_ptr<OlderHostService>& service : services_) {
        if (const std::optional<uint32_t> rights = service->Rights(memberId_, trader)) {
          protocol::StoreLe32(m.data() + 12, *rights);
          break;
        }
      }
      // The order rate (the window limit) travels as it lies, big-endian.
      protocol::StoreBe16(m.data() + 544, uint16_t(script.window));
      reply(kZubKeyLogon, std::move(m), 1131);
      // Set after the reply is queued and before AfterLogon runs, so what the services send on
      // their own comes behind the log-on reply.
      loggedOn_ = status == 0 || status == 218 || status == 712;
      traderId_ = loggedOn_ ? trader : 0;
      if (loggedOn_) {
        // There is no request behind these messages, so the refusal callback does nothing.
        const OlderHostAnswer unasked{reply, [](int32_t, const std::string&) {}};
        for (const std::unique_ptr<OlderHostService>& service : services_) service->AfterLogon(unasked);
      }
      break;
    }
    case 1132: {
      ++counters.logoffs;
      std::vector<uint8_t> m(56, 0);
      protocol::StoreLe32(m.data(), 1132);
      Put(m, 12, "NARV Trader Logged off", 40);
      // The member and trader numbers stay, but Addressed looks at this flag first, so notices
      // stop at once.
      loggedOn_ = false;
      reply(kZubKeyLogon, std::move(m), 1132);
      break;
    }
    case 1133:
    case 1134: {
      // The change is acknowledged without comparing or storing a password; later log-ons are
      // judged as before.
      ++counters.passwordChanges;
      std::vector<uint8_t> m(50, 0);
      protocol::StoreLe32(m.data(), uint32_t(code));
      Put(m, 6, "NARV Password Changed", 40);
      reply(key, std::move(m), code);
      break;
    }
    case 1135: {
      ++counters.resets;
      // Without a service for this code, the plain acknowledgement below is sent instead.
      if (askServices()) break;  // the service that keeps the traders checks the reset
      std::vector<uint8_t> m(52, 0);
      protocol::StoreLe32(m.data(), 1135);
      Put(m, 8, "NARV Password Reset", 40);
      reply(key, std::move(m), 1135);
      break;
    }
    case 99999: {
      ++counters.latency;
      // Echoes the first 8 bytes, the code included, and pads a shorter request with zeros to that
      // length.
      std::vector<uint8_t> m(message.begin(), message.begin() + long(std::min<size_t>(8, message.size())));
      m.resize(8, 0);
      reply(key, std::move(m), 99999);
      break;
    }
    case 1092:
    case 1095:
    case 1170: {
      ++counters.downloads;
      // A request too short to hold a segment is taken as segment 604. The answer carries the
      // segment at byte 6, the end notice at byte 8.
      const int32_t segment = request.At<int32_t>(8).value_or(604);
      std::vector<uint8_t> answer(10, 0);
      protocol::StoreLe32(answer.data(), uint32_t(code));
      protocol::StoreLe32(answer.data() + 6, uint32_t(segment));
      reply(key, std::move(answer), code);
      // The sample trader has no odd-lot orders, trades or returned orders today.
      std::vector<uint8_t> over(12, 0);
      protocol::StoreLe32(over.data(), 1520);
      protocol::StoreLe32(over.data() + 8, uint32_t(segment));
      reply(kZubKeyUnsolicited, std::move(over), 1520);
      break;
    }
    case 20010: {
      ++counters.oddLotRefreshes;
      // One flag serves refreshes and grabs: whichever comes first uses it up.
      if (script.oddLotSilentNext) {
        script.oddLotSilentNext = false;
        Journal("odd-lot refresh left unanswered");
        break;
      }
      const int32_t scrip = request.At<int32_t>(4).value_or(0);
      // Unlike the one-shot flags, this status stays in force for every refresh until another
      // command changes it. A refused refresh gets its answer and no pages.
      const int16_t status = script.oddLotRefreshStatus;
      std::vector<uint8_t> answer(kOddLotReplyLength, 0);
      protocol::StoreLe32(answer.data(), 20010);
      protocol::StoreLe16(answer.data() + 4, uint16_t(status));
      Put(answer, 10, status == 0 ? "Odd Lot Refresh Accepted" : "Odd Lot Refresh Rejected by NARV", 39);
      reply(key, std::move(answer), 20010);
      if (status != 0) break;
      // A scrip's book is made from the sample the first time it is asked for and kept in this
      // session, so grabs on one link do not change what another link sees.
      const OlderHostOddLotBook& book = oddLots_.try_emplace(scrip, SampleOddLotBook()).first->second;
      int32_t sent = 0;
      for (const auto& [side, lots] : {std::pair{'B', &book.buy}, std::pair{'S', &book.sell}}) {
        // An empty side gets no page at all, so the receiver has to rely on the end record to know
        // the book is complete.
        if (lots->empty()) continue;
        std::vector<uint8_t> page(kOddLotPageLength, 0);
        protocol::StoreLe32(page.data(), 20010);
        protocol::StoreLe32(page.data() + 4, uint32_t(scrip));
        page[8] = uint8_t(side);
        // One page per side, so at most the first 50 lots are sent, and `sent` counts those
        // listed, not those in the book.
        const size_t n = std::min(lots->size(), kOddLotPageEntries);
        protocol::StoreLe32(page.data() + 12, uint32_t(n));
        for (size_t i = 0; i < n; ++i) {
          uint8_t* e = page.data() + 20 + 16 * i;
          protocol::StoreLe64(e, uint64_t((*lots)[i].orderId));
          protocol::StoreLe32(e + 8, uint32_t((*lots)[i].quantity));
          protocol::StoreLe32(e + 12, uint32_t((*lots)[i].rate));
        }
        sent += int32_t(n);
        SwapNoticeFields(20010, page);
        std::vector<uint8_t> packet = Packet(kZubKeyUnsolicited, page, script, counters);
        if (script.hold) held_.push_back(std::move(packet));
        else out.push_back(std::move(packet));
      }
      std::vector<uint8_t> end(12, 0);
      protocol::StoreLe32(end.data(), 20500);
      // The untouched sample book has 3 buys and 2 sells, so the end record says 5; a skew of 2
      // makes it 7.
      protocol::StoreLe32(end.data() + 4, uint32_t(sent + script.oddLotEndSkew));
      reply(kZubKeyUnsolicited, std::move(end), 20500);
      break;
    }
    case 20015:
    case 20016: {
      ++counters.grabs;
      if (script.oddLotSilentNext) {
        script.oddLotSilentNext = false;
        Journal("odd-lot grab left unanswered");
        break;
      }
      const int32_t scrip = request.At<int32_t>(4).value_or(0);
      // The count comes from the request, so it is held to 0 to 25 before it drives the loop. The
      // last identifier then starts at byte 40 + 16 * 24 = 424.
      const int16_t count = std::clamp<int16_t>(request.At<int16_t>(12).value_or(0), 0, 25);
      const int16_t status = script.grabStatus;
      if (status == 0) {
        // The grabbed odd lots are taken: the next refresh no longer lists them.
        OlderHostOddLotBook& book = oddLots_.try_emplace(scrip, SampleOddLotBook()).first->second;
        // 20015 takes from the buy side and 20016 from the sell side. An order number not in the
        // book removes nothing and the grab is still accepted.
        std::vector<OlderHostOddLot>& lots = code == 20015 ? book.buy : book.sell;
        for (int16_t i = 0; i < count; ++i) {
          const int64_t id = request.At<int64_t>(40 + 16 * size_t(i)).value_or(0);
          std::erase_if(lots, [id](const OlderHostOddLot& lot) { return lot.orderId == id; });
        }
      }
      std::vector<uint8_t> answer(kOddLotReplyLength, 0);
      protocol::StoreLe32(answer.data(), uint32_t(code));
      // The status sits at byte 8 in a grab answer but at byte 4 in a refresh answer.
      protocol::StoreLe16(answer.data() + 8, uint16_t(status));
      Put(answer, 10, status == 0 ? "Odd Lot Grab Accepted" : "Odd Lot Grab Rejected by NARV", 39);
      reply(key, std::move(answer), code);
      break;
    }
    default: {
      // Codes the session does not know go to the services first; the refusal is for those no
      // service claims.
      if (askServices()) return out;
      out.push_back(Refusal(100, key, "Invalid Message Type", script, counters));
      break;
    }
  }
  return out;
}

// Takes its own copy of the message because the swap works in place, and one message may go to
// several links. The packet is returned for sending at once, whatever `hold` says.
std::vector<uint8_t> OlderHostSession::Unsolicited(int32_t code, std::vector<uint8_t> message,
                                                   OlderHostScript& script, OlderHostCounters& counters) {
  SwapNoticeFields(code, message);
  return Packet(kZubKeyUnsolicited, message, script, counters);
}

bool OlderHostSession::Addressed(const OlderHostNotice& notice) const {
  // The log-on check comes first because member and trader numbers can outlast a log-off.
  if (!loggedOn_ || notice.memberId != memberId_) return false;
  return std::find(notice.traderIds.begin(), notice.traderIds.end(), traderId_) != notice.traderIds.end();
}

// Held packets keep the numbers they were given when built. Anything unsolicited sent in the
// meantime has a higher number than packets still waiting here.
std::vector<std::vector<uint8_t>> OlderHostSession::Release() {
  std::vector<std::vector<uint8_t>> out = std::move(held_);
  held_.clear();
  return out;
}

// ---- The server ----

OlderHost::OlderHost(OlderHostOptions options) : options_(std::move(options)), services_(MakeOlderHostServices()) {
  script_.clearingMember = options_.clearingMember;
}

// Sessions keep a span over this vector, taken when their link is accepted. Adding a service after
// that could move the storage and leave their spans dangling.
void OlderHost::AddService(std::unique_ptr<OlderHostService> service) {
  std::lock_guard<std::mutex> lock(mutex_);
  services_.push_back(std::move(service));
}

void OlderHost::Push(int32_t code, std::vector<uint8_t> message, platform::Duration after) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A delayed push needs no wake-up: the loop looks at the due times at least every 200 ms, so
    // it leaves up to about that long after it falls due.
    if (after > platform::Duration{}) {
      delayed_.push_back({platform::Now() + after, code, std::move(message)});
      return;
    }
    pushes_.emplace_back(code, std::move(message));
  }
  const char c = 'p';
  // The byte carries no meaning beyond ending the poll. If the pipe is full the write may fail, as
  // unread bytes already wake the loop. The `!` quiets the unused-result warning that a plain void
  // cast leaves in GCC.
  if (wake_[1] >= 0) (void)!::write(wake_[1], &c, 1);
}

OlderCommandResult OlderHost::ServiceCommand(const std::string& line, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::unique_ptr<OlderHostService>& service : services_) {
    // Services are asked in turn, and the first that knows the line, whether done or bad, ends the
    // search.
    const OlderCommandResult result = service->Command(line, error);
    if (result == OlderCommandResult::Done) TakePushes(*service);
    if (result != OlderCommandResult::NotMine) return result;
  }
  return OlderCommandResult::NotMine;
}

// The loop can wake before this returns, but it waits for the mutex and so finds the pushes in the
// queue.
void OlderHost::TakePushes(OlderHostService& service) {
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> taken = service.TakePushes();
  if (taken.empty()) return;
  for (auto& push : taken) pushes_.push_back(std::move(push));
  const char c = 'p';
  if (wake_[1] >= 0) (void)!::write(wake_[1], &c, 1);
}

OlderHost::~OlderHost() { Stop(); }

bool OlderHost::Start(std::string& error) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    error = "older host: no socket";
    return false;
  }
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(options_.port);
  socklen_t n = sizeof a;
  // Port 0 lets the system choose one; getsockname then puts the real number into the same address
  // for `port_`.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    error = "older host: port " + std::to_string(options_.port) + " cannot be had: " + std::strerror(errno);
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  port_ = ntohs(a.sin_port);
  // Non-blocking on both ends: the loop reads until the pipe is empty, and a command must not
  // stall on a full one.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "older host: no pipe";
    return false;
  }
  // Reset so that the host can be started again after Stop.
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// May be called more than once or without a Start: the thread is joined only if it runs, and
// closed descriptors are set to -1.
void OlderHost::Stop() {
  if (thread_.joinable()) {
    // Set before the byte is written, so the woken loop sees it.
    stop_ = true;
    const char c = 's';
    (void)!::write(wake_[1], &c, 1);
    // The thread must end before the descriptors are closed, as it still polls them.
    thread_.join();
  }
  for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

std::string OlderHost::PortLine() const { return "ZUB " + std::to_string(port_) + "\n"; }

void OlderHost::Write(const std::string& line) {
  // Called on the host's thread with the lock held.
  journal_.push_back(line);
  // Keeps memory bounded: at 100001 lines the oldest 50000 go and 50001 stay. The file, when there
  // is one, keeps every line.
  if (journal_.size() > 100000) journal_.erase(journal_.begin(), journal_.begin() + 50000);
  if (!options_.journalPath.empty()) std::ofstream(options_.journalPath, std::ios::app) << line << "\n";
}

bool OlderHost::Command(const std::string& line, std::string& error) {
  std::istringstream in(line);
  std::string word, verb, value;
  in >> word >> verb;
  if (word != "zub") {
    error = "not an older-host command";
    return false;
  }
  in >> value;
  // Reads `value` as it stands at the time of the call. The whole word has to be a number in
  // range, so "12x" and an empty word both fail.
  auto number = [&](long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(value.c_str(), &end, 10);
    return !value.empty() && end && *end == '\0' && out >= low && out <= high;
  };
  long n = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // A known verb with a wrong operand matches none of these branches. It falls through to the
  // services and, if none takes it, to the usage text.
  if (verb == "refuse" && number(1, 99999, n)) {
    script_.refuseNext = int32_t(n);
  } else if (verb == "gap" && value.empty()) {
    script_.gapNext = true;
  } else if (verb == "hold" && value.empty()) {
    script_.hold = true;
  } else if (verb == "release" && value.empty()) {
    script_.hold = false;
    // The links belong to the loop's thread, so the command just raises a flag and the loop sends
    // the held packets.
    releaseNow_ = true;
  } else if (verb == "badlength" && value.empty()) {
    script_.badLengthNext = true;
  } else if (verb == "drop" && value.empty()) {
    dropNow_ = true;
  } else if (verb == "logon" && number(0, 32767, n)) {
    script_.logonStatus = int16_t(n);
  } else if (verb == "window" && number(0, 32767, n)) {
    script_.window = int16_t(n);
  } else if (verb == "oddlot" && value == "silent") {
    script_.oddLotSilentNext = true;
  } else if (verb == "oddlot" && (value == "refuse" || value == "mismatch")) {
    // Kept aside because the next word overwrites `value`. When there is no next word `value`
    // still holds "refuse" or "mismatch", which is no number, so the usage error follows.
    const std::string kind = value;
    in >> value;
    if (kind == "refuse" && number(0, 32767, n)) {
      script_.oddLotRefreshStatus = int16_t(n);
    } else if (kind == "mismatch" && number(-50, 50, n)) {
      script_.oddLotEndSkew = int32_t(n);
    } else {
      error = "usage: zub oddlot refuse STATUS | oddlot mismatch N";
      return false;
    }
  } else if (verb == "confirm" && !value.empty()) {
    // zub confirm CODE:ORDER:QTY:RATE:TRADE[:CLIENT[:SIDE]] ... : one trade
    // confirmation (1521) of up to ten entries, kind 'L', dated now.
    std::vector<uint8_t> m(828, 0);
    protocol::StoreLe32(m.data(), 1521);
    const ExchangeDateTime now = ExchangeNow();
    int32_t count = 0;
    // The clear is needed: at the end of the line a failed read leaves the string as it was, and
    // the last entry would be taken again.
    for (std::string entry = value; !entry.empty(); entry.clear(), in >> entry) {
      std::vector<std::string> parts;
      std::istringstream fields(entry);
      for (std::string part; std::getline(fields, part, ':');) parts.push_back(part);
      // The eleventh entry finds `count` at 10 and is turned down. The message is queued after the
      // loop, so one bad entry means nothing is sent.
      if (parts.size() < 5 || parts.size() > 7 || count == 10) {
        error = "usage: zub confirm CODE:ORDER:QTY:RATE:TRADE[:CLIENT[:SIDE]] ... (at most ten)";
        return false;
      }
      // Ten 82-byte entries behind an 8-byte head make the 828 bytes: the tenth starts at 8 + 9 *
      // 82 = 746.
      uint8_t* e = m.data() + 8 + size_t(count) * 82;
      // The record's order differs from the command's. For 1:2:3:4:5 the code 1 goes to byte 0,
      // trade 5 to byte 4, rate 4 to byte 8, quantity 3 to byte 12 and order 2 to byte 64.
      protocol::StoreLe32(e + 0, uint32_t(std::strtol(parts[0].c_str(), nullptr, 10)));
      protocol::StoreLe32(e + 4, uint32_t(std::strtoul(parts[4].c_str(), nullptr, 10)));
      protocol::StoreLe32(e + 8, uint32_t(std::strtol(parts[3].c_str(), nullptr, 10)));
      protocol::StoreLe32(e + 12, uint32_t(std::strtol(parts[2].c_str(), nullptr, 10)));
      protocol::StoreLe32(e + 16, uint32_t(-1));
      e[24] = uint8_t(now.year - 1900), e[25] = uint8_t(now.month), e[26] = uint8_t(now.day);
      e[27] = uint8_t(now.hour), e[28] = uint8_t(now.minute), e[29] = uint8_t(now.second);
      const std::string client = parts.size() > 5 ? parts[5] : "CL01";
      // At most 12 bytes, as the kind follows directly at byte 42; a 12-character client therefore
      // has no terminator.
      std::memcpy(e + 30, client.data(), std::min<size_t>(client.size(), 12));
      e[42] = 'L';
      e[43] = uint8_t(parts.size() > 6 && !parts[6].empty() ? parts[6][0] : 'B');
      protocol::StoreLe64(e + 64, uint64_t(std::strtoll(parts[1].c_str(), nullptr, 10)));
      protocol::StoreLe16(e + 80, 30);
      ++count;
    }
    protocol::StoreLe32(m.data() + 4, uint32_t(count));
    pushes_.emplace_back(1521, std::move(m));
  } else if (verb == "clearing-member" && (value == "on" || value == "off")) {
    script_.clearingMember = value == "on";
  } else if (verb == "grab" && value == "refuse") {
    in >> value;
    if (!number(0, 32767, n)) {
      error = "usage: zub grab refuse STATUS";
      return false;
    }
    script_.grabStatus = int16_t(n);
  } else {
    std::string rest = verb;
    std::string tail;
    std::getline(in, tail);
    // Puts the line back together without "zub". The tail still has its leading blank, so "zub x a
    // b" becomes "x a b".
    if (!value.empty()) rest += " " + value;
    rest += tail;
    for (const std::unique_ptr<OlderHostService>& service : services_) {
      const OlderCommandResult result = service->Command(rest, error);
      if (result == OlderCommandResult::Done) {
        TakePushes(*service);
        return true;
      }
      if (result == OlderCommandResult::Bad) return false;
    }
    error = "usage: zub refuse CODE | gap | hold | release | badlength | drop | logon STATUS | window N | "
            "oddlot refuse STATUS | oddlot mismatch N | oddlot silent | grab refuse STATUS | clearing-member on|off | "
            "confirm CODE:ORDER:QTY:RATE:TRADE[:CLIENT[:SIDE]] ...";
    return false;
  }
  // Wakes the loop so that flags and pushes take effect now instead of at the next 200 ms turn.
  const char c = 'c';
  (void)!::write(wake_[1], &c, 1);
  return true;
}

OlderHostCounters OlderHost::Counters() {
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}

std::vector<std::string> OlderHost::JournalLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return journal_;
}

void OlderHost::Loop() {
  struct Link {
    int fd;
    std::vector<uint8_t> in;
    std::unique_ptr<OlderHostSession> session;
  };
  std::vector<Link> links;
  // The sockets do not block, so a full send buffer is waited on for up to 100 ms at a time,
  // within 1000 rounds. MSG_NOSIGNAL keeps a closed peer from killing the process with SIGPIPE. A
  // failed send is not reported; the link's next read finds the closure.
  auto sendAll = [](int fd, const std::vector<uint8_t>& p) {
    size_t done = 0;
    for (int guard = 0; guard < 1000 && done < p.size(); ++guard) {
      const ssize_t r = ::send(fd, p.data() + done, p.size() - done, MSG_NOSIGNAL);
      if (r > 0) {
        done += size_t(r);
      } else if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd w{fd, POLLOUT, 0};
        ::poll(&w, 1, 100);
      } else {
        return;
      }
    }
  };
  while (!stop_) {
    // Rebuilt on each turn because links come and go. Slots 0 and 1 are the listener and the pipe,
    // and the links start at 2.
    std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const Link& l : links) fds.push_back({l.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
    if (stop_) break;
    // Held for the rest of the turn, since the script, counters, queues, journal and services are
    // shared with the calling threads.
    std::unique_lock<std::mutex> lock(mutex_);
    if (fds[1].revents & POLLIN) {
      char sink[64];
      // Emptied completely, otherwise the next poll would return at once for bytes already dealt
      // with.
      while (::read(wake_[0], sink, sizeof sink) > 0) {
      }
    }
    if (dropNow_) {
      dropNow_ = false;
      for (Link& l : links) ::close(l.fd), Write("drop");
      links.clear();
      // The poll results describe links that are now closed, so the turn starts over; a waiting
      // connection is picked up next time.
      continue;
    }
    // Done before any push is built, so the held packets with their lower numbers go out first.
    if (releaseNow_) {
      releaseNow_ = false;
      for (Link& l : links) {
        for (const std::vector<uint8_t>& p : l.session->Release()) sendAll(l.fd, p);
      }
    }
    const platform::TimePoint now = platform::Now();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
      if (it->due > now) {
        ++it;
        continue;
      }
      // Due messages join the ordinary queue and leave in this same turn.
      pushes_.emplace_back(it->code, std::move(it->message));
      it = delayed_.erase(it);
    }
    for (auto& [code, message] : pushes_) {
      // Each link has its own numbering and session byte, so the message is packed anew for each
      // one. With nobody logged on, the push is journalled and dropped.
      for (Link& l : links)
        if (l.session->LoggedOn()) sendAll(l.fd, l.session->Unsolicited(code, message, script_, counters_));
      Write("pushed code " + std::to_string(code));
    }
    pushes_.clear();
    if (fds[0].revents & POLLIN) {
      // One connection a turn is enough: poll reports the listener again while others wait.
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++counters_.connections;
        Write("connect");
        links.push_back({fd, {}, std::make_unique<OlderHostSession>([this](const std::string& line) { Write(line); }, services_)});
      }
    }
    for (size_t i = 0; i < links.size();) {
      const pollfd* pf = nullptr;
      // Looked up by descriptor, not by position, because erasing a link shifts the later ones. A
      // link accepted in this turn has no slot and waits for the next poll.
      for (size_t k = 2; k < fds.size(); ++k) {
        if (fds[k].fd == links[i].fd) pf = &fds[k];
      }
      bool closed = false;
      // Hang-ups and errors also go to recv, whose result then closes the link.
      if (pf && (pf->revents & (POLLIN | POLLHUP | POLLERR))) {
        uint8_t buffer[16384];
        const ssize_t r = ::recv(links[i].fd, buffer, sizeof buffer, 0);
        if (r <= 0) {
          closed = !(r < 0 && (errno == EAGAIN || errno == EINTR));
        } else {
          links[i].in.insert(links[i].in.end(), buffer, buffer + r);
          std::vector<uint8_t> packet;
          bool broken = false;
          // One read may hold several packets or part of one. Whole packets are answered in order,
          // and a remainder stays in `in` for the next read.
          while (OlderHostSession::CutPacket(links[i].in, packet, broken)) {
            for (const std::vector<uint8_t>& p : links[i].session->OnPacket(packet, script_, counters_)) {
              sendAll(links[i].fd, p);
            }
          }
          // Packets ahead of the impossible length have been answered by now; the bytes behind it
          // cannot be framed, so the link has to go.
          if (broken) {
            Write("impossible length: link closed");
            closed = true;
          }
          // What the answers gave rise to follows them, on the sessions it names.
          for (const std::unique_ptr<OlderHostService>& service : services_) {
            // Any logged-on link can be addressed, including the one just answered. The journal
            // line is written even if no session matches.
            for (const OlderHostNotice& notice : service->TakeNotices()) {
              for (Link& l : links)
                if (l.session->Addressed(notice))
                  sendAll(l.fd, l.session->Unsolicited(notice.code, notice.message, script_, counters_));
              Write("notice code " + std::to_string(notice.code) + " to member " + std::to_string(notice.memberId));
            }
          }
        }
      }
      if (closed) {
        Write("close");
        ::close(links[i].fd);
        // The next link moves into place i, so the index advances only when nothing was erased.
        links.erase(links.begin() + long(i));
      } else {
        ++i;
      }
    }
  }
  // Reached on a stop or a failed poll. The listener and the pipe are left for Stop to close after
  // the join.
  for (Link& l : links) ::close(l.fd);
}

}  // namespace testexchange
