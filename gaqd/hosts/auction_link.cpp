/*
 * Carries a slot's auction traffic both ways: binary workstation requests leave as lines of '|'
 * separated text, and the host's text records come back as binary frames. ConnectToAuction and
 * OnConnect bring the link up and send the log-on saved in auctionBufs[0]. Received bytes pass
 * through ReceiveBytes, HandleUnit and HandleRecord to a builder for each kind of record. Request
 * and reply are paired by a sequence number kept in the pending table, which TakeChannel turns
 * back into the workstation's channel. Download records collect in a page that EndOfPage sends.
 */
#include "gaqd/hosts/auction_link.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/frame_writer.h"
#include "gaqd/hosts/host_socket.h"
#include "gaqd/slots/error_replies.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace {

constexpr int32_t kAuctionLogonCode = 10000;
// The log-on goes to the host as 10000, but its pending entry and the reply to the workstation use
// this code.
constexpr int32_t kAuctionConnect = 10018;
constexpr int16_t kConnectFailed = 997;
constexpr int kMaxConnectAttempts = 3;

// The page heads and records of the three downloads.
struct DownloadShape {
  int32_t code;
  // Counts the bytes after the 8-byte frame header, so a new page starts out as 8 + headSize
  // bytes.
  size_t headSize;
  size_t recordSize;
  size_t fields;   // fields a record needs (its key included)
  // Position of the sequence number the host returns, which is the last of the needed fields.
  size_t keyField;
  // Code of the closing frame built by EndRecord.
  int32_t endCode;
};
// The rows must stand in the order of the AuctionDownload values, because AuctionDownloadIndex
// turns those values into the index used here.
constexpr DownloadShape kShapes[3] = {
    {10011, 28, 60, 20, 19, 10012},
    {10008, 12, 40, 17, 16, 10500},
    {10020, 12, 64, 23, 22, 10505},
};

std::string Field(const AuctionRecord& r, size_t n) { return n < r.size() ? std::string(r[n]) : std::string(); }
// A missing field reads as zero here and as an empty text in Field, so optional fields need no
// length check of their own.
int32_t Number(const AuctionRecord& r, size_t n) { return n < r.size() ? AuctionNumber(r[n]) : 0; }

// The length word leaves out the 8-byte header. A scrip master page of 14 records has 8 + 28 + 14
// * 60 = 876 bytes, so 868 is stored. It can be set only when the page is complete.
void SetBodyLength(std::vector<uint8_t>& frame) {
  if (frame.size() >= 8) protocol::StoreLe32(frame.data() + 4, static_cast<uint32_t>(frame.size() - 8));
}

// A text of the request at a message offset: at most 11 characters, up to its terminator.
std::string RequestText(const TraderSlot& slot, size_t messageOffset) {
  std::string text;
  const size_t at = 8 + messageOffset;
  for (size_t i = 0; i < 11 && at + i < slot.dozRxBuf.size() && slot.dozRxBuf[at + i] != 0; ++i) {
    text += char(slot.dozRxBuf[at + i]);
  }
  return text;
}

// Message offsets count from behind the 8-byte header. A word that would reach past the receive
// buffer reads as zero.
int32_t RequestI32(const TraderSlot& slot, size_t messageOffset) {
  const size_t at = 8 + messageOffset;
  return at + 4 <= slot.dozRxBuf.size() ? static_cast<int32_t>(protocol::LoadLe32(slot.dozRxBuf.data() + at)) : 0;
}
int32_t RequestU16(const TraderSlot& slot, size_t messageOffset) {
  const size_t at = 8 + messageOffset;
  return at + 2 <= slot.dozRxBuf.size() ? int32_t(protocol::LoadLe16(slot.dozRxBuf.data() + at)) : 0;
}
bool RequestTextRefused(const TraderSlot& slot, size_t messageOffset) {
  const size_t at = 8 + messageOffset;
  if (at >= slot.dozRxBuf.size()) return false;
  return AuctionTextRefused(std::span<const uint8_t>(slot.dozRxBuf).subspan(at));
}

}  // namespace

// The result indexes kShapes and the per-download arrays of the slot; -1 tells callers that the
// code is not a download.
int AuctionDownloadIndex(int32_t code) {
  switch (code) {
    case 10011: return int(AuctionDownload::kScripMaster);
    case 10008: return int(AuctionDownload::kPendingOffers);
    case 10020: return int(AuctionDownload::kTrades);
    default: return -1;
  }
}

// The fields are views into `unit`, which must outlive the records. "A|B~*~&" gives three records:
// A and B, then "*", then "&". Empty fields are kept, so positions stay fixed, and an empty text
// still gives one record with one empty field.
std::vector<AuctionRecord> SplitAuctionUnit(std::string_view unit) {
  std::vector<AuctionRecord> records;
  size_t start = 0;
  // Equality is allowed so that a text ending in '~' yields a last, empty record, which
  // HandleRecord skips.
  while (start <= unit.size()) {
    size_t end = unit.find('~', start);
    if (end == std::string_view::npos) end = unit.size();
    const std::string_view text = unit.substr(start, end - start);
    AuctionRecord fields;
    size_t f = 0;
    for (;;) {
      const size_t bar = text.find('|', f);
      fields.push_back(text.substr(f, bar == std::string_view::npos ? std::string_view::npos : bar - f));
      if (bar == std::string_view::npos) break;
      f = bar + 1;
    }
    records.push_back(std::move(fields));
    if (end == unit.size()) break;
    start = end + 1;
  }
  return records;
}

// A view has no terminator, so at most 23 characters are copied into a zeroed buffer for strtoll.
// Text without a leading number gives 0, and values beyond 32 bits stop at the limit: "5000000000"
// becomes 2147483647.
int32_t AuctionNumber(std::string_view field) {
  char text[24] = {};
  const size_t n = std::min(field.size(), sizeof text - 1);
  std::memcpy(text, field.data(), n);
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Client texts are placed between '|' marks in a line that ends with a newline, so a separator or
// control character inside one would shift the fields. The 11-character limit matches RequestText,
// so just the part that would be sent is examined.
bool AuctionTextRefused(std::span<const uint8_t> text) {
  for (size_t i = 0; i < 11 && i < text.size() && text[i] != 0; ++i) {
    const uint8_t c = text[i];
    if (c == '|' || c == '~' || c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// ---- The connection ----

void AuctionLink::ConnectToAuction(TraderSlot& slot) {
  Gateway& g = slot.gateway();
  const GatewaySiteSettings& s = g.settings;
  // A connect that fails at once goes round again here, while one that fails later comes back
  // through OnConnect. Both share connectAttemptsMap, so three attempts are made in total. The
  // loop allows four passes: three attempts and the one that sends the failure reply.
  for (int guard = 0; guard <= kMaxConnectAttempts; ++guard) {
    if (slot.connectAttemptsMap >= kMaxConnectAttempts) {
      // The saved log-on request becomes the one in hand again and is answered.
      const SlotBuffer& saved = slot.auctionBufs[0];
      if (!saved.empty()) slot.dozRxBuf = saved;
      const int32_t channel = saved.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(saved.data())) : 0;
      SendLoginReply(slot, kConnectFailed, "Auction Connection Failed", channel, 0);
      // Back to zero so that the next log-on gets its full number of attempts.
      slot.connectAttemptsMap = 0;
      slot.auctionConnecting = 0;
      slot.mapLink.Close();
      return;
    }
    // Only the first attempt clears the receive state, so bytes and pages left from an earlier
    // connection do not mix with the new one.
    if (slot.connectAttemptsMap == 0) StateOf(slot) = AuctionSlotState{};
    // Stays in place when no fresh socket can be had, so that case counts as a failed attempt too.
    int error = platform::WSAENOTSOCK;
    std::string host;
    int32_t port = 0;
    char text[160];
    if (s.auctionHostChoice == 3) {
      const bool primary = slot.primarySiteMark != 0;
      host = primary ? s.auctionPrimaryHost : s.auctionRecoveryHost;
      port = s.auctionSitePort;
      std::snprintf(text, sizeof text, primary ? "Connecting to PR %s on %d (Attempt %d)" : "Connecting to DR %s on %d (Attempt %d)",
                    host.c_str(), int(port), slot.connectAttemptsMap + 1);
    } else {
      host = s.auctionHost;
      port = s.auctionPort;
      std::snprintf(text, sizeof text, "Connecting to %s on %d (Attempt %d)", host.c_str(), int(port),
                    slot.connectAttemptsMap + 1);
    }
    // Counted before connecting, so the attempt is on record whichever way its failure is
    // reported. The texts above add 1 because they are built before this.
    ++slot.connectAttemptsMap;
    g.AddEvent(slot.traderId, kEventInfo, text);
    // Every attempt has a socket of its own.
    if (FreshHostSocket(slot, slot.mapLink, kLinkMap)) error = StartHostConnect(slot.mapLink, host, port);
    if (error == 0) return;  // the outcome comes as the connect notification
    g.AddEvent(slot.traderId, kEventInfo, "Auction Connection Failed");
  }
}

void AuctionLink::OnConnect(TraderSlot& slot, int error) {
  Gateway& g = slot.gateway();
  if (error != 0) {
    g.AddEvent(slot.traderId, kEventInfo, "Auction Connection Failed");
    // Starts the next attempt, or sends the failure reply once the attempts are used up.
    ConnectToAuction(slot);
    return;
  }
  // SetUpMapLink: no lingering, fresh buffers (the saved request is kept).
  if (slot.mapLink.handle != platform::INVALID_SOCKET) platform::SetLinger(slot.mapLink.handle, false, 0);
  slot.mapLink.owner = &slot;
  slot.mapLink.bytesReceived = 0;
  for (size_t i = 1; i < slot.auctionBufs.size(); ++i) slot.auctionBufs[i].assign(kSlotBufferSize, 0);
  g.AddEvent(slot.traderId, kEventInfo, "Auction Server Connected");
  const SlotBuffer& saved = slot.auctionBufs[0];
  // Request reads its fields from dozRxBuf, so the saved log-on has to be put back there before it
  // is called.
  if (!saved.empty()) slot.dozRxBuf = saved;
  const int32_t channel = saved.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(saved.data())) : 0;
  const int32_t length = saved.size() >= 8 ? static_cast<int32_t>(protocol::LoadLe32(saved.data() + 4)) : 0;
  slot.connectAttemptsMap = 0;
  slot.auctionConnecting = 0;
  const int entry = slot.FindFreePendingEntry(true);
  if (entry < 0) {
    slot.SendErrorReply(channel, kErrSlotNotFree);
    return;
  }
  // The new number is stored in the entry and sent as the last field of the line; the host's
  // answer brings it back and so finds this channel.
  ++slot.auctionSeq;
  slot.pendingAuction[size_t(entry)] = AuctionPendingEntry{slot.auctionSeq, channel, kAuctionConnect};
  Request(slot, kAuctionLogonCode, entry, length);
}

// ---- Requests ----

void AuctionLink::Request(TraderSlot& slot, int32_t code, int entry, int32_t length) {
  Gateway& g = slot.gateway();
  // The length comes from the frame itself, so it is held between zero and what the buffer really
  // contains before the span is logged.
  const size_t n = std::min(slot.dozRxBuf.size(), size_t(std::max(0, length)) + 8);
  slot.LogRequest(slot.auctionSeq, entry, std::span<const uint8_t>(slot.dozRxBuf.data(), n), 4);
  const int download = AuctionDownloadIndex(code);
  if (download >= 0) {
    // Lets the first answering record send the registration reply again; DownloadRecord checks
    // this flag.
    slot.auctionDownloadSent[size_t(download)] = 0;
    if (code == 10011) slot.auctionRecordCount[size_t(download)] = 0;
  }
  char msgNo[16];
  std::snprintf(msgNo, sizeof msgNo, "%08ld", long(slot.auctionMsgNo));
  // Each line is the code, the fields and the sequence number. Code 10011 with the word 5, message
  // number 7 and sequence 12 goes out as "10011|5|00000007|12" and a newline.
  std::string line = std::to_string(code);
  auto add = [&line](const std::string& field) { line += "|" + field; };
  auto i32 = [&slot](size_t at) { return std::to_string(RequestI32(slot, at)); };
  auto u16 = [&slot](size_t at) { return std::to_string(RequestU16(slot, at)); };
  const int32_t seq = slot.auctionSeq;
  switch (code) {
    case kAuctionLogonCode:
      // No message number is added here, because the host supplies it in its log-on answer.
      add(std::to_string(slot.traderId)), add(""), add(std::to_string(slot.memberId)), add("1.01");
      break;
    case 2222:
      add(u16(4)), add(u16(6)), add(i32(8)), add(i32(12)), add(msgNo);
      ++slot.QueryReq;
      break;
    case 10001:
    case 10002:
      // Code 10001 leaves this field empty where 10002 sends a word, so both lines have the same
      // number of fields.
      add(i32(4)), add(i32(8)), add(i32(12)), add(i32(16)), add(code == 10001 ? "" : i32(20));
      add(RequestText(slot, 24)), add(RequestText(slot, 36)), add("C"), add(msgNo);
      ++slot.OrderReq;
      // The refusal returns before the line is sent. Passing `seq` lets SendErrorReply release the
      // pending entry, and it counts a reply to match the request counted just above.
      if (RequestTextRefused(slot, 24)) {
        return SendErrorReply(slot, code, RequestI32(slot, 8), 889, code == 10001 ? 0 : RequestI32(slot, 20),
                              "Invalid character in Client ID", seq);
      }
      if (RequestTextRefused(slot, 36)) {
        return SendErrorReply(slot, code, RequestI32(slot, 8), 536, code == 10001 ? 0 : RequestI32(slot, 20),
                              "Invalid Notice Number", seq);
      }
      break;
    case 10003:
      add(i32(4)), add(i32(8)), add(i32(12)), add(RequestText(slot, 16)), add(msgNo);
      ++slot.OrderReq;
      if (RequestTextRefused(slot, 16)) {
        return SendErrorReply(slot, code, RequestI32(slot, 8), 536, RequestI32(slot, 12), "Invalid Notice Number", seq);
      }
      break;
    case 10008:
      add(i32(4)), add(u16(8)), add(RequestText(slot, 10)), add(msgNo);
      ++slot.QueryReq;
      // A refused download is answered in the download's own frame layout rather than as an order
      // error, and this also marks its reply as sent.
      if (RequestTextRefused(slot, 10)) return SendDownloadReply(slot, 10008, 536, RequestI32(slot, 4), "", seq);
      break;
    case 10011:
      add(i32(4)), add(msgNo);
      ++slot.QueryReq;
      break;
    case 10020:
      add(i32(4)), add(msgNo);
      break;
    default:
      break;
  }
  line += "|" + std::to_string(seq) + "\n";
  (void)slot.mapLink.Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  char head[96];
  std::snprintf(head, sizeof head, "\nRequest : Time: %s TraderId : %d      ", g.logs.Times().longText.c_str(),
                int(slot.traderId));
  g.logs.MapText(head + line);
}

// ---- Builders ----

void AuctionLink::ToWorkstation(TraderSlot& slot, std::vector<uint8_t> frame, const char* failureText) {
  // The frame is logged whether or not the send worked; a failure is reported first.
  const int error = slot.dozLink.Send(frame);
  if (error != 0) slot.ReportSendFailure(error, failureText);
  const int32_t channel = frame.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(frame.data())) : 0;
  slot.LogResponse(0, channel, frame, 4, LogLayout::kWorkstationFrame);
}

// Finds the waiting request by its sequence number, frees the entry and returns its channel. A
// second answer with the same key therefore gets channel 0. Key 0 is not looked up, since a zero
// number marks a free entry. On a miss `code` keeps the value the caller put in.
int32_t AuctionLink::TakeChannel(TraderSlot& slot, int32_t key, int32_t* code) {
  const int entry = key != 0 ? slot.FindPendingEntry(key, true) : -1;
  if (entry < 0) return 0;
  AuctionPendingEntry& e = slot.pendingAuction[size_t(entry)];
  if (code) *code = e.code;
  e.seq = 0;
  return e.requestSlot;
}

void AuctionLink::SendLoginReply(TraderSlot& slot, int16_t status, const std::string& text, int32_t channel,
                                 int16_t second) {
  FrameWriter w(60);
  w.I32(0, channel);
  w.I32(4, 52);
  // Channel 0 means no waiting request was matched, and the reply then goes out under 10019 with a
  // zero word instead of the one copied from the saved request.
  w.I32(8, channel == 0 ? 10019 : 10018);
  const SlotBuffer& saved = slot.auctionBufs[0];
  w.I32(12, channel == 0 || saved.size() < 16 ? 0 : static_cast<int32_t>(protocol::LoadLe32(saved.data() + 12)));
  w.I16(16, status);
  w.I16(18, second);
  w.Text(20, 40, text);
  ToWorkstation(slot, w.Done(), "DOZ Send Failed in SendAuctionLoginReply");
}

void AuctionLink::SendDownloadReply(TraderSlot& slot, int32_t code, int16_t status, int32_t word,
                                    std::string_view text, int32_t key) {
  int32_t entryCode = code;
  const int32_t channel = TakeChannel(slot, key, &entryCode);
  // A code of -1 asks for the code of the pending entry, so TakeChannel has to come first. If no
  // entry matches, the code stays -1 and ends in the event below.
  if (code == -1) code = entryCode;
  const int download = AuctionDownloadIndex(code);
  if (download < 0) {
    slot.gateway().AddEvent(slot.traderId, kEventInfo,
                            "Message (Msg Type - " + std::to_string(code) + ") not handled in SendAuctionDownloadReply");
    return;
  }
  ++slot.QueryRep;
  // From here on the records of this download are paged without another registration reply.
  slot.auctionDownloadSent[size_t(download)] = 1;
  const std::string t(text);
  std::vector<uint8_t> frame;
  // The three layouts differ in more than size: 10011 has the word before the status, the other
  // two have it after, and 10008 has no text. The length word is the frame size less 8 each time.
  if (code == 10008) {
    FrameWriter w(18);
    w.I32(0, channel), w.I32(4, 10), w.I32(8, code), w.I16(12, status), w.I32(14, word);
    frame = w.Done();
  } else if (code == 10011) {
    FrameWriter w(58);
    w.I32(0, channel), w.I32(4, 50), w.I32(8, code), w.I32(12, word), w.I16(16, status), w.Text(18, 40, t);
    frame = w.Done();
  } else {
    FrameWriter w(60);
    w.I32(0, channel), w.I32(4, 52), w.I32(8, code), w.I16(12, status), w.I16(14, 0), w.I32(16, word);
    w.Text(20, 40, t);
    frame = w.Done();
  }
  slot.auctionWritePos = 0;
  ToWorkstation(slot, std::move(frame), "DOZ Send Failed in SendAuctionDownloadReply");
}

void AuctionLink::SendErrorReply(TraderSlot& slot, int32_t code, int32_t word, int16_t error, int32_t secondWord,
                                 const std::string& text, int32_t key) {
  const int32_t channel = TakeChannel(slot, key);
  FrameWriter w(108);
  w.I32(0, channel);
  w.I32(4, 100);
  w.I32(8, code);
  w.I32(12, word);
  w.I16(16, error);
  w.I32(18, secondWord);
  // OfferReply fills this place from the host's fields; an error raised by the gateway has none,
  // so its own clock is used.
  w.StampDmy(22, slot.gateway().logs.Now());
  w.Text(28, 80, text);
  ++slot.OrderRep;
  ToWorkstation(slot, w.Done(), "DOZ Send Failed in SendAuctionErrorReply");
}

// ---- Receiving ----

void AuctionLink::ReceiveFromAuction(TraderSlot& slot) {
  AuctionSlotState& st = StateOf(slot);
  char chunk[kReceiveChunk];
  // The inner minimum keeps the unsigned subtraction from wrapping if more than a full buffer is
  // held.
  const size_t room = kReceiveBuffer - std::min(kReceiveBuffer, st.held.size());
  const int want = int(std::min(room, sizeof chunk));
  const int got = want > 0 ? slot.mapLink.Receive(chunk, want) : 0;
  if (got <= 0) {
    // Nothing to read yet is not a failure; the link stays as it is.
    if (got < 0 && platform::LastSocketError() == platform::WSAEWOULDBLOCK) return;
    // A result of zero means a lost connection only when bytes were asked for. With no room left
    // nothing was asked, and the empty call below lets ReceiveBytes work off what is held.
    if (want > 0) {
      slot.ReportReceiveFailure(got, "MAP Receive Failed");
      return;
    }
  }
  ReceiveBytes(slot, std::string_view(chunk, size_t(std::max(0, got))));
}

void AuctionLink::ReceiveBytes(TraderSlot& slot, std::string_view bytes) {
  Gateway& g = slot.gateway();
  AuctionSlotState& st = StateOf(slot);
  // An empty input still makes one pass over the held bytes. Otherwise every pass ends with less
  // than a full buffer held, so there is room for at least one more byte and the loop moves on.
  for (size_t at = 0; at < bytes.size() || (at == 0 && bytes.empty());) {
    const size_t room = kReceiveBuffer - std::min(kReceiveBuffer, st.held.size());
    const size_t take = std::min(room, bytes.size() - at);
    st.held.append(bytes.data() + at, take);
    at += take;
    char head[96];
    std::snprintf(head, sizeof head, "\nReply : Time: %s TraderId : %d      ", g.logs.Times().longText.c_str(),
                  int(slot.traderId));
    g.logs.MapText(head + st.held);
    for (;;) {
      // The unit ends at the last "~&", or else at the last "~*".
      size_t end = std::string::npos;
      // Searches backwards and passes over a '&' that is part of a text. In "x|1~*~&y|2" the unit
      // is the first seven characters and "y|2" waits for more bytes. A mark at position 0 has
      // nothing before it and cannot end a unit.
      for (size_t p = st.held.rfind('&'); p != std::string::npos && p > 0; p = p > 1 ? st.held.rfind('&', p - 1) : std::string::npos) {
        if (st.held[p - 1] == '~') {
          end = p;
          break;
        }
      }
      // Page ends count only when no answer end is held, so a finished answer is handled in one go
      // with its pages.
      if (end == std::string::npos) {
        for (size_t p = st.held.rfind('*'); p != std::string::npos && p > 0; p = p > 1 ? st.held.rfind('*', p - 1) : std::string::npos) {
          if (st.held[p - 1] == '~') {
            end = p;
            break;
          }
        }
      }
      if (end == std::string::npos) break;
      // Copied out because the records are views into the unit, and the erase below would move the
      // bytes under them.
      const std::string unit = st.held.substr(0, end + 1);
      st.held.erase(0, end + 1);
      HandleUnit(slot, unit);
    }
    if (st.held.size() >= kReceiveBuffer) {
      // A unit as long as the buffer with no end in it: dropped, not overrun.
      ++st.droppedUnits;
      const std::string text = "MAP unit of " + std::to_string(st.held.size()) + " bytes without an end dropped";
      g.AddEvent(slot.traderId, kEventDataError, text);
      g.logs.Text(text + ", " + g.TimeOnDate() + ", TraderID: " + std::to_string(slot.traderId) + "\n");
      st.held.clear();
    }
    if (bytes.empty()) break;
  }
}

void AuctionLink::HandleUnit(TraderSlot& slot, std::string_view unit) {
  for (const AuctionRecord& r : SplitAuctionUnit(unit)) {
    // A false result drops the remaining records of the unit; HandleRecord returns it after a
    // successful log-on.
    if (!HandleRecord(slot, r)) return;
  }
}

// True means the record was too short and has been counted, logged and dropped, so the caller must
// return. Code that reads a field as r[n] depends on this check having passed.
bool AuctionLink::Short(TraderSlot& slot, const AuctionRecord& r, size_t fields) {
  if (r.size() >= fields) return false;
  AuctionSlotState& st = StateOf(slot);
  ++st.droppedRecords;
  Gateway& g = slot.gateway();
  g.logs.Text("MAP record " + std::string(r.empty() ? std::string_view() : r[0]) + " with " +
              std::to_string(r.size()) + " fields of " + std::to_string(fields) + " dropped, " + g.TimeOnDate() +
              ", TraderID: " + std::to_string(slot.traderId) + "\n");
  return true;
}

bool AuctionLink::HandleRecord(TraderSlot& slot, const AuctionRecord& r) {
  Gateway& g = slot.gateway();
  if (r.empty() || r[0].empty() || r[0] == "#") return true;
  if (r[0] == "*") {
    // "*" sends the page gathered so far; "&" below does the same and also closes the download
    // with its end record.
    EndOfPage(slot, false);
    return true;
  }
  if (r[0] == "&") {
    EndOfPage(slot, true);
    return true;
  }
  const int32_t type = AuctionNumber(r[0]);
  switch (type) {
    case kAuctionLogonCode: {
      if (Short(slot, r, 6)) return true;
      const int32_t channel = TakeChannel(slot, Number(r, 5));
      if (Number(r, 1) == 0) {
        // Kept for the later requests, which send it as their eight-digit message number.
        slot.auctionMsgNo = Number(r, 3);
        slot.auctionConnected = 1;
        if (!slot.auctionBufs[0].empty()) slot.dozRxBuf = slot.auctionBufs[0];
        SendLoginReply(slot, 0, "Auction Login Successful", channel, static_cast<int16_t>(Number(r, 4)));
        g.AddEvent(slot.traderId, kEventInfo, "Auction Login Successful");
        return false;
      }
      g.AddEvent(slot.traderId, kEventInfo, Field(r, 2));
      SendLoginReply(slot, kConnectFailed, "Auction Login Failed", channel, 0);
      slot.auctionConnected = 0;
      return true;
    }
    case 10001:
    case 10002:
    case 10003:
      OfferReply(slot, r);
      return true;
    case 2222:
      MarketPicture(slot, r);
      return true;
    case 10011:
    case 10008:
    case 10020:
      DownloadRecord(slot, r, AuctionDownloadIndex(type));
      return true;
    case 10521:
    case 10522:
      Notice(slot, r);
      return true;
    case 11111:
      if (Short(slot, r, 5)) return true;
      slot.auctionDisconnectAnnounced = 1;
      g.AddEvent(slot.traderId, kEventInfo, Field(r, 4));
      // A 16 in field 3 takes the announcement back, so the flag stays set only for other values.
      if (Number(r, 3) == 16) slot.auctionDisconnectAnnounced = 0;
      return true;
    case 90000:
      if (Short(slot, r, 2)) return true;
      g.AddEvent(slot.traderId, kEventInfo, Field(r, 1));
      return true;
    case 90101:
      if (Short(slot, r, 6)) return true;
      // Here the host answers a request without data records. Its own code field may be -1, which
      // SendDownloadReply resolves from the pending entry.
      SendDownloadReply(slot, Number(r, 1), static_cast<int16_t>(Number(r, 3)), Number(r, 2), r[4], Number(r, 5));
      return true;
    default:
      return true;
  }
}

void AuctionLink::OfferReply(TraderSlot& slot, const AuctionRecord& r) {
  if (Short(slot, r, 12)) return;
  const int32_t channel = TakeChannel(slot, Number(r, 11));
  FrameWriter w(108);
  w.I32(0, channel);
  w.I32(4, 100);
  w.I32(8, Number(r, 0));
  w.I32(12, Number(r, 1));
  w.I16(16, Number(r, 2));
  w.I32(18, Number(r, 3));
  w.U8(22, Number(r, 4));
  w.U8(23, Number(r, 5));
  w.U8(24, Number(r, 6) - 108);
  w.U8(25, Number(r, 7));
  w.U8(26, Number(r, 8));
  w.U8(27, Number(r, 9));
  w.Text(28, 80, Field(r, 10));
  ++slot.OrderRep;
  ToWorkstation(slot, w.Done(), "DOZ Send Failed in SendAuctionOfferReply");
}

void AuctionLink::MarketPicture(TraderSlot& slot, const AuctionRecord& r) {
  if (Short(slot, r, 2)) return;
  const bool good = Number(r, 1) == 1;
  // The first check only makes field 1 readable. That field then decides the form: 28 fields with
  // the key in field 27, or 6 with the key in field 5.
  if (Short(slot, r, good ? 28 : 6)) return;
  const int32_t channel = TakeChannel(slot, Number(r, good ? 27 : 5));
  FrameWriter w(148);
  w.I32(0, channel);
  w.I32(4, 140);
  const size_t b = 8;
  w.I32(b + 0, Number(r, 0));
  w.I16(b + 4, good ? 0 : 1);
  w.I16(b + 6, good ? 1 : 0);
  w.Text(b + 8, 40, good ? Field(r, 3) : std::string("Query Failed"));
  if (good) {
    w.I32(b + 48, Number(r, 4));
    w.I16(b + 52, Number(r, 5));
    w.I16(b + 54, Number(r, 6));
    w.Text(b + 56, 12, Field(r, 7));
    // Fields 9 to 16 fill body bytes 68 to 99 and fields 17 to 26 fill 100 to 139, the end of the
    // 140-byte body. Field 8 is not passed on.
    for (size_t i = 0; i < 8; ++i) w.I32(b + 68 + 4 * i, Number(r, 9 + i));
    for (size_t i = 0; i < 10; ++i) w.I32(b + 100 + 4 * i, Number(r, 17 + i));
  }
  ++slot.QueryRep;
  ToWorkstation(slot, w.Done(), "DOZ Send Failed in SendAuctionMarketPicture");
}

std::vector<uint8_t> AuctionLink::EndRecord(TraderSlot& slot, int download, int32_t recordsSent) {
  const AuctionSlotState& st = StateOf(slot);
  const int32_t code = kShapes[download].endCode;
  // Remembered from the head of the last page, which may already have been sent and cleared.
  const int32_t lastWord = st.lastPageWord[size_t(download)];
  if (code == 10505) {
    FrameWriter w(20);
    w.I32(4, 12), w.I32(8, code), w.I32(12, recordsSent), w.I32(16, lastWord);
    return w.Done();
  }
  FrameWriter w(32);
  w.I32(4, 24), w.I32(8, code), w.I32(12, slot.memberId), w.I32(16, slot.traderId);
  w.I32(20, slot.terminalId), w.I32(24, recordsSent), w.I32(28, lastWord);
  return w.Done();
}

void AuctionLink::DownloadRecord(TraderSlot& slot, const AuctionRecord& r, int download) {
  AuctionSlotState& st = StateOf(slot);
  const DownloadShape& shape = kShapes[download];
  const size_t d = size_t(download);
  // A zero in field 1 means an answer without records. It has six fields, with the key in field 5
  // instead of the download's usual place.
  const bool none = Number(r, 1) == 0;
  if (Short(slot, r, none ? 6 : shape.fields)) return;
  // Only the first record after a request gets here. Its reply releases the pending entry, so the
  // same key on later records is not looked up again.
  if (!slot.auctionDownloadSent[d]) {
    if (none) {
      SendDownloadReply(slot, Number(r, 0), static_cast<int16_t>(Number(r, 3)), Number(r, 2), r[4], Number(r, 5));
    } else {
      const char* text = download == int(AuctionDownload::kPendingOffers) ? "" : "Query Registered Successfully";
      SendDownloadReply(slot, Number(r, 0), 0, Number(r, 2), text, Number(r, shape.keyField));
    }
  }
  if (none) {
    // An empty scrip master download ends with its reply alone. The other two also queue an end
    // record with a count of 0, which leaves at the next page end.
    if (download != int(AuctionDownload::kScripMaster)) st.waiting.push_back(EndRecord(slot, download, 0));
    return;
  }
  // A page holds records of one layout, so a page of another download is sent before this one
  // starts.
  if (!st.page.empty() && st.pageDownload != download) EndOfPage(slot, false);
  // The first record of a page also supplies its head, from fields 0 to 2 and, for the scrip
  // master, 3 to 6. The length word is left for EndOfPage.
  if (slot.auctionPageCount[d] == 0 || st.page.empty()) {
    FrameWriter h(8 + shape.headSize);
    h.I32(8, Number(r, 0)), h.I32(12, Number(r, 1)), h.I32(16, Number(r, 2));
    if (download == int(AuctionDownload::kScripMaster)) {
      h.I16(20, Number(r, 3)), h.I16(22, Number(r, 4)), h.Text(24, 11, Field(r, 5));
      h.U8(35, r[6].empty() ? 0 : r[6][0]);
    }
    st.page = h.Done();
    st.pageDownload = download;
    st.lastPageWord[d] = Number(r, 2);
    slot.auctionPageCount[d] = 0;
  }
  if (st.page.size() + shape.recordSize > kSlotBufferSize) {
    // No room left in the page: the record is dropped, never written past its end.
    ++st.droppedRecords;
    return;
  }
  FrameWriter w(shape.recordSize);
  // Write position within the record, moved on by both helpers below and by the cases.
  size_t at = 0;
  auto i32s = [&](size_t from, size_t to) {
    for (size_t f = from; f <= to; ++f, at += 4) w.I32(at, Number(r, f));
  };
  auto flags = [&](size_t first) {
    // u8, u8, the value minus 108, u8, u8, u8, and the constant word 67.
    w.U8(at++, Number(r, first));
    w.U8(at++, Number(r, first + 1));
    w.U8(at++, Number(r, first + 2) - 108);
    w.U8(at++, Number(r, first + 3));
    w.U8(at++, Number(r, first + 4));
    w.U8(at++, Number(r, first + 5));
    w.I16(at, 67);
    at += 2;
  };
  // The parts must add up to recordSize: 32 + 2 + 12 + 13 + 1 = 60 for the scrip master, 20 + 8 +
  // 12 = 40 for offers, 28 + 8 + 24 + 4 = 64 for trades. Fields 14 of offers and 16 and 19 of
  // trades are not copied.
  switch (static_cast<AuctionDownload>(download)) {
    case AuctionDownload::kScripMaster:
      i32s(7, 14);
      w.I16(at, Number(r, 15)), at += 2;
      w.Text(at, 12, Field(r, 16)), at += 12;
      w.Text(at, 13, Field(r, 17)), at += 13;
      w.U8(at, r[18].empty() ? 0 : r[18][0]);
      break;
    case AuctionDownload::kPendingOffers:
      i32s(3, 7);
      flags(8);
      w.Text(at, 12, Field(r, 15));
      break;
    case AuctionDownload::kTrades:
      i32s(3, 9);
      flags(10);
      w.Text(at, 12, Field(r, 17)), at += 12;
      w.Text(at, 12, Field(r, 18)), at += 12;
      w.I16(at, Number(r, 20)), at += 2;
      w.I16(at, Number(r, 21));
      break;
  }
  const std::vector<uint8_t> record = w.Done();
  st.page.insert(st.page.end(), record.begin(), record.end());
  ++slot.auctionPageCount[d];
  ++slot.auctionRecordCount[d];
  ++st.downloadMessages;
  // Tells EndOfPage which download the next "&" closes.
  st.activeDownload = download;
}

// Builds a fixed body of 4 + 4 + 32 + 8 + 24 + 4 = 76 bytes. It is queued rather than sent, so it
// leaves at the next page end, ahead of the page itself.
void AuctionLink::Notice(TraderSlot& slot, const AuctionRecord& r) {
  if (Short(slot, r, 21)) return;
  FrameWriter w(84);
  size_t at = 8;
  w.I32(4, 76);
  w.I32(at, Number(r, 0)), at += 4;
  w.I32(at, 1), at += 4;
  for (size_t f = 2; f <= 9; ++f, at += 4) w.I32(at, Number(r, f));
  w.U8(at++, Number(r, 10));
  w.U8(at++, Number(r, 11));
  w.U8(at++, Number(r, 12) - 108);
  w.U8(at++, Number(r, 13));
  w.U8(at++, Number(r, 14));
  w.U8(at++, Number(r, 15));
  w.I16(at, 67), at += 2;
  w.Text(at, 12, Field(r, 17)), at += 12;
  w.Text(at, 12, Field(r, 18)), at += 12;
  w.I16(at, Number(r, 20)), at += 2;
  w.I16(at, 0);
  AuctionSlotState& st = StateOf(slot);
  st.waiting.push_back(w.Done());
  ++st.downloadMessages;
}

void AuctionLink::EndOfPage(TraderSlot& slot, bool answerEnd) {
  AuctionSlotState& st = StateOf(slot);
  for (std::vector<uint8_t>& m : st.waiting) ToWorkstation(slot, std::move(m), "DOZ Send Failed in GM Invalid MsgType");
  st.waiting.clear();
  if (!st.page.empty()) {
    // The page has grown since its head was written, so its length has to be set before it is
    // handed over.
    SetBodyLength(st.page);
    const int d = st.pageDownload;
    ToWorkstation(slot, std::move(st.page), "DOZ Send Failed in GM Invalid MsgType");
    // A moved-from vector has no promised content. Clearing it makes the empty test in
    // DownloadRecord reliable, so the next record opens a new page.
    st.page.clear();
    if (d >= 0) slot.auctionPageCount[size_t(d)] = 0;
  }
  if (answerEnd) {
    const int d = st.activeDownload;
    if (d >= 0) {
      ++st.downloadMessages;
      // The end record goes out after the last page and carries the total, so the count is reset
      // only afterwards.
      ToWorkstation(slot, EndRecord(slot, d, slot.auctionRecordCount[size_t(d)]), "DOZ Send Failed in GM Invalid MsgType");
      slot.auctionRecordCount[size_t(d)] = 0;
      slot.auctionPageCount[size_t(d)] = 0;
    }
    // With no active download, another "&" sends no second end record.
    st.activeDownload = -1;
    st.pageDownload = -1;
    slot.auctionWritePos = 0;
  }
}
