/*
 * Receives two multicast feeds, converts their datagrams into relay messages, and passes these on
 * to a UDP destination and the dump files. Start runs Loop on one thread per feed; Loop hands each
 * datagram to ConvertNarv or ConvertNarvPlus and then counts, sends and dumps the result. Session
 * and time messages also update the session events, host time text and clock offset on the way.
 * That state is guarded by mutex_, and other threads fetch it through HostTimeText and the Take
 * methods. Stop raises a flag that the loops check between waits, then joins them.
 */
#include "gaqd/app/broadcast_relay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "common/exchange_clock.h"
#include "gaqd/app/broadcast_dumps.h"
#include "gaqd/hosts/converter.h"
#include "gaqd/messages/contract_masters.h"
#include "gaqd/messages/definitions.h"
#include "gaqd/messages/relay_records.h"
#include "ipc/broadcast_records.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"
#include "platform/net/udp.h"
#include "protocol/byte_reader.h"
#include "protocol/link_frame.h"

namespace {

// Both the receive buffer's size and the largest datagram the converters accept.
constexpr size_t kDatagramLimit = 10000;
// Also bounds how long an idle thread takes to notice Stop.
constexpr int kWaitMs = 100;

std::string Value(const GaqIniValues& values, const char* key) {
  const std::vector<GaqIniKey>& keys = GaqIniKeys();
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (std::strcmp(keys[i].key, key) == 0) return values[i] == "<none>" ? std::string() : values[i];
  }
  return {};
}

// 0 stands for no usable port: "", "5000x" and "70000" all give 0. Loop refuses to receive on it
// and does not send to it.
uint16_t Port(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && n > 0 && n <= 65535 ? static_cast<uint16_t>(n) : 0;
}

// Reads big-endian numbers from a datagram, never past its end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> d) : d_(d) {}
  bool ok() const { return ok_; }
  int16_t I16() {
    if (!Need(2)) return 0;
    const auto v = static_cast<int16_t>(protocol::LoadBe16(d_.data() + at_));
    at_ += 2;
    return v;
  }
  int32_t I32() {
    if (!Need(4)) return 0;
    const auto v = static_cast<int32_t>(protocol::LoadBe32(d_.data() + at_));
    at_ += 4;
    return v;
  }
  int64_t I64() {
    if (!Need(8)) return 0;
    const auto v = static_cast<int64_t>(protocol::LoadBe64(d_.data() + at_));
    at_ += 8;
    return v;
  }
  // When too few bytes are left, `into` stays untouched, so the caller should set it beforehand.
  void Bytes(void* into, size_t n) {
    if (!Need(n)) return;
    std::memcpy(into, d_.data() + at_, n);
    at_ += n;
  }
  void Skip(size_t n) {
    if (Need(n)) at_ += n;
  }
  // A 16-bit difference from `base`; 32767 announces the full 32-bit value.
  int32_t D16(int32_t base) { return Delta(base, I16()); }
  // Takes a difference already read: base 12000 and raw -50 give 11950, while raw 32767 drops the
  // base and reads the next four bytes as the value. The sum is made in 64 bits so that it cannot
  // overflow.
  int32_t Delta(int32_t base, int16_t raw) {
    if (raw == 32767) return I32();
    return static_cast<int32_t>(static_cast<int64_t>(base) + raw);
  }

 private:
  // The first shortage is final: later reads return 0 and do not advance. Callers can thus read a
  // whole run of fields and test ok() once at the end.
  bool Need(size_t n) {
    if (!ok_ || at_ + n > d_.size()) ok_ = false;
    return ok_;
  }
  std::span<const uint8_t> d_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Differs from 32767, which announces a full value, so the two markers cannot be confused in a
// level's first field.
constexpr int16_t kBuyEnd = 32766;
constexpr int16_t kSellEnd = -32766;

// One depth side: at most five levels, ended early by its terminator.
template <class Level>
void ReadSide(Reader& r, int16_t terminator, Level level) {
  // With five levels present the loop ends by itself and reads no terminator.
  for (int l = 0; l < 5 && r.ok(); ++l) {
    // This number is either the terminator or the level's first field, so it is handed on raw and
    // `level` must not read it again.
    const int16_t first = r.I16();
    if (!r.ok() || first == terminator) return;
    level(l, first);
  }
}

int32_t RelayScripOf(const ContractMasters* contracts, int64_t key) {
  // The low 32 bits and the signed high 32 bits identify the instrument: 8589934597 splits into
  // low 5 and high 2. Derivatives are searched before currency, and a key found in neither, or a
  // missing contract table, yields the low half as the code.
  const auto low = static_cast<uint32_t>(key);
  const auto high = static_cast<int32_t>(key >> 32);
  if (!contracts) return static_cast<int32_t>(low);
  for (const SegmentContracts* s : {&contracts->derivative, &contracts->currency}) {
    if (FindContractById(*s, low, high) >= 0) return ScripCodeOfInstrument(*s, low, high);
  }
  return static_cast<int32_t>(low);
}

// 2020 (scrip codes) and 2021 (instrument keys) into the 2020 picture record.
std::optional<std::vector<uint8_t>> DecodePicture(std::span<const uint8_t> d, bool keyed,
                                                  const ContractMasters* contracts) {
  // Zeroed at the start, because the full record is sent whatever its count; unused entries and
  // depth levels go out as zeros.
  ipc::PcasPictureRecord rec{};
  Reader s(d);
  // Steps over the incoming code. Both variants leave with kRelayPictureCode, so receivers see one
  // record type.
  s.I32();
  rec.code = kRelayPictureCode;
  rec.word4 = s.I32();
  rec.word8 = s.I32();
  s.Skip(2);
  for (size_t k = 0; k < 6; ++k) rec.words14[k] = s.I16();
  // The loop below indexes `entries` with this count, so it must stay within kCapacity.
  rec.count = static_cast<int16_t>(ipc::CapCount(s.I16(), rec.kCapacity));
  for (size_t i = 0; i < size_t(rec.count) && s.ok(); ++i) {
    ipc::PcasPictureEntry& e = rec.entries[i];
    // The identifier is eight bytes in the keyed variant and four in the other; the fields after
    // it are read alike.
    e.scripCode = keyed ? RelayScripOf(contracts, s.I64()) : s.I32();
    e.numberOfTrades = s.I32();
    e.volume = s.I32();
    e.tradedValue = s.I32();
    char flags[4] = {};
    s.Bytes(flags, 4);
    e.valueUnit = flags[0], e.feedFlagA = flags[1], e.char18 = flags[2], e.feedFlagB = flags[3];
    e.pictureKind = s.I16();
    e.pictureSession = s.I16();
    s.Skip(20);
    e.sessionClose = s.I32();
    // Last quantity and last price come in full and must be read before the fields below, which
    // are differences from them.
    const int32_t ltq = e.lastTradedQuantity = s.I32();
    const int32_t ltp = e.lastTradedPrice = s.I32();
    // The comma operators fix the order from left to right, which has to match the order in the
    // datagram. Prices build on `ltp` and quantities on `ltq`: with ltp 10000, a raw 25 means
    // 10025.
    e.open = s.D16(ltp), e.close = s.D16(ltp), e.high = s.D16(ltp), e.low = s.D16(ltp);
    e.price72 = s.D16(ltp), e.indicativePrice = s.D16(ltp);
    e.indicativeQuantity = s.D16(ltq), e.totalBuyQuantity = s.D16(ltq), e.totalSellQuantity = s.D16(ltq);
    e.lowerCircuit = s.D16(ltp), e.upperCircuit = s.D16(ltp), e.weightedAveragePrice = s.D16(ltp);
    // The first level is relative to the last trade, each later one to the level before it: ltp
    // 10000 with raw rates -5 and -5 gives 9995 and 9990.
    ReadSide(s, kBuyEnd, [&](int l, int16_t first) {
      ipc::PcasDepthLevel& x = e.depth[l];
      const ipc::PcasDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      // Delta rather than D16, since ReadSide has already taken the 16-bit number.
      x.buyRate = s.Delta(p ? p->buyRate : ltp, first);
      x.buyQuantity = s.D16(p ? p->buyQuantity : ltq);
      x.buyWord8 = s.D16(p ? p->buyWord8 : ltq);
      x.buyWord12 = s.D16(p ? p->buyWord12 : ltq);
    });
    // Follows the buy side in the datagram and fills the sell half of the same depth levels.
    ReadSide(s, kSellEnd, [&](int l, int16_t first) {
      ipc::PcasDepthLevel& x = e.depth[l];
      const ipc::PcasDepthLevel* p = l ? &e.depth[l - 1] : nullptr;
      x.sellRate = s.Delta(p ? p->sellRate : ltp, first);
      x.sellQuantity = s.D16(p ? p->sellQuantity : ltq);
      x.sellWord24 = s.D16(p ? p->sellWord24 : ltq);
      x.sellWord28 = s.D16(p ? p->sellWord28 : ltq);
    });
  }
  // One short read rejects the whole picture, including entries that were complete.
  if (!s.ok()) return std::nullopt;
  // The record is copied as it lies in memory, so the struct's layout and byte order are what the
  // receiver gets.
  const auto* b = reinterpret_cast<const uint8_t*>(&rec);
  return std::vector<uint8_t>(b, b + sizeof rec);
}

}  // namespace

RelaySettings RelaySettingsFromGaqIni(const GaqIniValues& values) {
  RelaySettings s;
  // The key names mislead here: UDPHOST holds a port, while UDPQELHOST below holds a multicast
  // group.
  s.narv.receivePort = Port(Value(values, "UDPHOST"));
  s.narv.group = Value(values, "MCASTGRP");
  s.narv.interfaceIp = Value(values, "INTERFACEIP");
  s.narv.destination = Value(values, "UDPADDR");
  s.narv.destinationPort = Port(Value(values, "UDPPORT"));
  s.narvPlus.receivePort = Port(Value(values, "UDPINPORT"));
  s.narvPlus.group = Value(values, "UDPQELHOST");
  // There is one interface setting, and both feeds use it.
  s.narvPlus.interfaceIp = s.narv.interfaceIp;
  s.narvPlus.destination = Value(values, "UDPQELADDR");
  s.narvPlus.destinationPort = Port(Value(values, "UDPOUTPORT"));
  return s;
}

std::string RelaySessionName(int n, bool pcas) {
  // PCAS sessions have their own numbering from 0 to 2, so the same number means another session
  // here. An unknown number gives an empty name, for which SessionChange posts no event.
  if (pcas) {
    switch (n) {
      case 0: return "PCAS Logon Session[Sess No:00]";
      case 1: return "PCAS OrderEntry Session[Sess No:01]";
      case 2: return "PCAS Matching Session[Sess No:02]";
      default: return {};
    }
  }
  static const std::map<int, const char*> names = {
      {0, "Logon Session[Sess No:00]"},
      {1, "NormalCallAuction & SPOS OrderEntry Session[Sess No:01]"},
      {2, "NormalCallAuction Matching Session[Sess No:02]"},
      {3, "Continous Session[Sess No:03]"},
      {4, "Closing Session[Sess No:4]"},
      {5, "Post Closing Session[Sess No:05]"},
      {6, "End of Day Session[Sess No:06]"},
      {7, "Member Query Session[Sess No:07]"},
      {10, "SPOS Logon Session[Sess No:10]"},
      {12, "SPOS Matching Session[Sess No:12]"},
      {13, "SPOS Continuous Session[Sess No:13]"},
      {41, "Auction Session[Sess No:41]"},
      {42, "Offer Entry Session[Sess No:42]"},
      {43, "Auction Matching Session[Sess No:43]"},
      {44, "Report Download Session[Sess No:44]"},
      {45, "End of Auction Session[Sess No:45]"},
  };
  const auto it = names.find(n);
  return it == names.end() ? std::string() : it->second;
}

// Works in rounds of 80 calls: the first ten store a difference, the eleventh evaluates them and
// returns the offset, and the other 69 just count.
std::optional<int32_t> RelayTimeOffset::Add(int32_t hostMs, int32_t localMs) {
  std::optional<int32_t> result;
  if (counter_ < 10) {
    samples_[counter_] = hostMs - localMs;
  } else if (counter_ == 10) {
    int32_t sorted[10];
    std::copy(std::begin(samples_), std::end(samples_), sorted);
    std::sort(std::begin(sorted), std::end(sorted));
    int64_t sum = 0;
    // Averages the six smallest of the ten differences. If they add up to 78 the average is 13: a
    // current offset of 10 stays, being less than 5 away, while an offset of 5 becomes 13.
    for (int i = 0; i < 6; ++i) sum += sorted[i];
    const auto average = static_cast<int32_t>(sum / 6);
    if (std::abs(average - offset_) >= 5) offset_ = average;
    // Returned whether or not it changed, so a caller gets one result per round.
    result = offset_;
  }
  if (++counter_ >= 80) counter_ = 0;
  return result;
}

// A counter the caller does not supply is replaced by the relay's own, so Loop can count without a
// null test. The pointers are taken from inputs_, which must therefore be declared before them.
BroadcastRelay::BroadcastRelay(Inputs inputs)
    : inputs_(std::move(inputs)),
      narvCount_(inputs_.narvCount ? inputs_.narvCount : &ownNarv_),
      narvPlusCount_(inputs_.narvPlusCount ? inputs_.narvPlusCount : &ownNarvPlus_) {}

void BroadcastRelay::Log(const std::string& line) {
  if (inputs_.log) inputs_.log(line);
}

std::string BroadcastRelay::HostTimeText() {
  std::lock_guard lock(mutex_);
  return hostTimeText_;
}

std::vector<std::string> BroadcastRelay::TakeSessionEvents() {
  std::lock_guard lock(mutex_);
  // Hands the list over and empties it in one step under the lock, so an event is delivered once.
  return std::exchange(sessionEvents_, {});
}

std::vector<std::string> BroadcastRelay::TakeBoxes() {
  std::lock_guard lock(mutex_);
  return std::exchange(boxes_, {});
}

void BroadcastRelay::SessionChange(int16_t session, bool pcas) {
  std::lock_guard lock(mutex_);
  // Repeated broadcasts of the current session add no event.
  if (session == lastSession_) return;
  lastSession_ = session;
  const std::string name = RelaySessionName(session, pcas);
  if (!name.empty()) sessionEvents_.push_back(name);
}

void BroadcastRelay::TimeBroadcast(int32_t hostMs) {
  const ExchangeDateTime now = ExchangeNow();
  // Milliseconds since midnight, the same scale as hostMs: 09:15:30.250 is 33330250.
  const int32_t localMs = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  std::lock_guard lock(mutex_);
  char host[16];
  // 33330250 gives "09:15"; the remainders limit each part to two digits.
  std::snprintf(host, sizeof host, "%02d:%02d", hostMs / 3600000 % 100, hostMs / 60000 % 60);
  hostTimeText_ = host;
  // Read before Add, which may replace the offset.
  const int32_t previous = timeOffset_.Offset();
  if (const std::optional<int32_t> offset = timeOffset_.Add(hostMs, localMs)) {
    hostOffset_ = *offset;
    // The parts are printed without a sign; the sign shows in "Curr Offset".
    const int32_t o = std::abs(*offset);
    char line[160];
    std::snprintf(line, sizeof line, "Prev Offset:%d, Curr Offset: %d, Offset %2d:%2d:%2d:%3d, #%d\n", previous,
                  *offset, o / 3600000, o / 60000 % 60, o / 1000 % 60, o % 1000, 10);
    // mutex_ is held here, so the log callback must not call back into methods that lock it.
    Log(line);
  }
}

std::optional<std::vector<uint8_t>> BroadcastRelay::ConvertNarv(std::span<const uint8_t> datagram) {
  // Four bytes are the least that hold the message code. Such rejects count as skipped, whereas a
  // code without a format does not.
  if (datagram.size() < 4 || datagram.size() > kDatagramLimit || !inputs_.definitions) {
    ++skipped_;
    return std::nullopt;
  }
  const auto code = static_cast<int32_t>(protocol::LoadBe32(datagram.data()));
  const int index = inputs_.definitions->FindUmsFormat(code);
  if (index < 0) return std::nullopt;  // no format: not relayed
  std::vector<uint8_t> source(datagram.begin(), datagram.end());
  // Room for the link header is left in front, so the decoder writes the message straight into its
  // final place.
  std::vector<uint8_t> frame(kConvertBufferSize + sizeof(protocol::LinkFrameHeader), 0);
  // A fresh state for each datagram, so nothing carries over from the one before.
  ConverterState state;
  state.directionMark = 'B';
  ConverterContext context;
  context.state = &state;
  const Conversion c = DecodeMessage(inputs_.definitions->formats[size_t(index)],
                                     std::span<uint8_t>(frame).subspan(sizeof(protocol::LinkFrameHeader), kConvertBufferSize),
                                     source, context, 'B');
  if (!c || c.length <= 0) {
    ++skipped_;
    return std::nullopt;
  }
  // The header holds zero and the length of the message without the header.
  protocol::StoreLe32(frame.data(), 0);
  protocol::StoreLe32(frame.data() + 4, static_cast<uint32_t>(c.length));
  frame.resize(sizeof(protocol::LinkFrameHeader) + size_t(c.length));
  const uint8_t* m = frame.data() + sizeof(protocol::LinkFrameHeader);
  // Reads the converted message, which is little-endian, not the datagram. The length tests cover
  // the last byte used: 4 + 2 = 6 for the session, 12 + 2 = 14 for the time.
  if ((code == 1905 || code == 10901) && c.length >= 6) {
    SessionChange(static_cast<int16_t>(protocol::LoadLe16(m + 4)), false);
  } else if (code == 1908 && c.length >= 14) {
    const auto at = [&](size_t o) { return static_cast<int16_t>(protocol::LoadLe16(m + o)); };
    TimeBroadcast(((at(6) * 60 + at(8)) * 60 + at(10)) * 1000 + at(12));
  }
  return frame;
}

// Unlike ConvertNarv, this returns the bare record without a link header.
std::optional<std::vector<uint8_t>> BroadcastRelay::ConvertNarvPlus(std::span<const uint8_t> datagram) {
  if (datagram.size() < 4 || datagram.size() > kDatagramLimit) {
    ++skipped_;
    return std::nullopt;
  }
  const auto code = static_cast<int32_t>(protocol::LoadBe32(datagram.data()));
  std::optional<std::vector<uint8_t>> record;
  switch (code) {
    case kRelayPictureCode:
    case kRelaySpreadPictureCode:
      record = DecodePicture(datagram, code == kRelaySpreadPictureCode, inputs_.contracts);
      break;
    case 2001:
    case 2002:
    case 2004:
    case 2014:
    case 2015:
    case 2022: {
      std::vector<uint8_t> out;
      // The layout is dereferenced unchecked, so a code added to these cases needs an entry in
      // RelayInPlaceLayout too.
      if (DecodeInPlace(*RelayInPlaceLayout(code), datagram, out)) record = std::move(out);
      break;
    }
    default:
      return std::nullopt;  // not a type the relay carries
  }
  if (!record) {
    ++skipped_;
    return std::nullopt;
  }
  const uint8_t* m = record->data();
  if (code == 2002) {
    SessionChange(static_cast<int16_t>(protocol::LoadLe16(m + offsetof(ipc::PcasSessionRecord, sessionCode))), true);
  } else if (code == 2001) {
    const auto at = [&](size_t o) { return static_cast<int16_t>(protocol::LoadLe16(m + o)); };
    // Hour, minute, second and millisecond lie at bytes 14 to 21 of this record.
    TimeBroadcast(((at(14) * 60 + at(16)) * 60 + at(18)) * 1000 + at(20));
  }
  return record;
}

void BroadcastRelay::Start(const RelaySettings& settings) {
  if (Running()) return;
  // Cleared before the threads exist, or they could see the old flag and leave at once.
  stop_ = false;
  // The settings are copied into the lambda, so the caller's object may be a temporary. Assigning
  // to a std::thread that is still joinable terminates the process, so earlier threads must be
  // joined through Stop first.
  narvThread_ = std::thread([this, s = settings.narv] { Loop(false, s); });
  narvPlusThread_ = std::thread([this, s = settings.narvPlus] { Loop(true, s); });
}

void BroadcastRelay::Stop() {
  stop_ = true;
  // The joinable tests allow Stop without a Start, or twice in a row.
  if (narvThread_.joinable()) narvThread_.join();
  if (narvPlusThread_.joinable()) narvPlusThread_.join();
}

void BroadcastRelay::Loop(bool narvPlus, RelayFeedSettings s) {
  std::atomic<int32_t>& count = narvPlus ? *narvPlusCount_ : *narvCount_;
  std::atomic<bool>& listening = narvPlus ? narvPlusListening_ : narvListening_;
  const std::optional<uint32_t> group = platform::ParseIpv4(s.group);
  // Unusable settings end this feed's thread alone. Its count becomes -1, which tells this case
  // from a feed that has received nothing.
  if (s.receivePort == 0 || s.group.empty() || s.group == "0" || !group) {
    const ExchangeDateTime now = ExchangeNow();
    char when[64];
    std::snprintf(when, sizeof when, "Time: %02d:%02d:%02d on %d/%d/%d", now.hour, now.minute, now.second, now.day,
                  now.month, now.year);
    Log(std::string(when) + (narvPlus ? "  Invalid UDPINPORT or UDPQELHOST value in gaq.ini \n"
                         : "  Invalid UDPHost or MCASTGRP value in gaq.ini \n"));
    count = -1;
    return;
  }
  // An empty or unreadable interface address falls back to the system's choice.
  const uint32_t interfaceIp = s.interfaceIp.empty() ? platform::kInaddrAny : platform::ParseIpv4(s.interfaceIp).value_or(platform::kInaddrAny);
  const platform::Socket in = platform::OpenUdpSocket();
  const platform::Socket out = platform::OpenUdpSocket();
  // Has to precede Bind to take effect; it lets other sockets that also set it share the port.
  platform::SetReuseAddress(in, true);
  platform::SetReceiveBufferSize(in, 1 << 20);  // room for a burst while one datagram is converted
  if (platform::Bind(in, {platform::kInaddrAny, s.receivePort}) != 0) {
    char line[96];
    // The error code is taken before the sockets are closed, as closing could change it.
    std::snprintf(line, sizeof line, "Broadcast socket Bind Failed.... Exiting thread ErrorCode[%d]\n",
                  platform::LastSocketError());
    Log(line);
    platform::CloseSocket(in);
    platform::CloseSocket(out);
    return;
  }
  if (platform::JoinMulticastGroup(in, *group, interfaceIp) != 0) {
    // The thread goes on (what is sent to its port still arrives); the box
    // is the window thread's to show.
    const char* const text = narvPlus ? "QEL Multicast Joining Error" : "Multicast Joining Error";
    Log(std::string(text) + "\n");
    std::lock_guard lock(mutex_);
    boxes_.push_back(text);
  }
  if (interfaceIp != platform::kInaddrAny) platform::SetMulticastInterface(out, interfaceIp);
  // An unreadable destination becomes address 0; a port of 0 turns sending off, while counting and
  // dumping continue.
  const platform::SocketAddress to{platform::ParseIpv4(s.destination).value_or(0), s.destinationPort};
  listening = true;
  std::vector<uint8_t> buffer(kDatagramLimit);
  while (!stop_) {
    // A timeout or an error leads back to the loop condition, where stop_ is checked.
    if (platform::WaitForDatagram(in, kWaitMs) != 1) continue;
    const int n = platform::ReceiveFrom(in, buffer.data(), static_cast<int>(buffer.size()), nullptr);
    if (n <= 0) {
      // A datagram too big for the buffer is counted as skipped.
      if (n < 0 && platform::LastSocketError() == platform::WSAEMSGSIZE) ++skipped_;
      continue;
    }
    const std::span<const uint8_t> datagram(buffer.data(), size_t(n));
    std::optional<std::vector<uint8_t>> message = narvPlus ? ConvertNarvPlus(datagram) : ConvertNarv(datagram);
    if (!message) continue;
    // Counts converted messages, whether or not they are then sent.
    ++count;
    if (to.port != 0) platform::SendTo(out, message->data(), static_cast<int>(message->size()), to);
    // The dump gets the same bytes as the destination. Both feed threads may call this at once,
    // since Append locks.
    if (inputs_.dumps) inputs_.dumps->Append(narvPlus ? DumpKind::kNarvPlus : DumpKind::kNarv, *message);
  }
  listening = false;
  platform::CloseSocket(in);
  platform::CloseSocket(out);
}
