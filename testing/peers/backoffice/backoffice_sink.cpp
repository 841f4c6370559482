/*
 * Plays the receiving end of the trade feed: it accepts connections on loopback, cuts their bytes
 * into fixed-size packets, checks each one and writes what it saw to a journal. Start opens the
 * journal and the listener, then hands a shared State to a host thread whose callbacks do the
 * socket work. Bytes go from Read into a buffer per connection, and TakePackets consumes them,
 * raising the counters shared with the sink object. Stop ends the thread before it closes the
 * journal.
 */
#include "testing/peers/backoffice/backoffice_sink.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "testing/exchange/socket_host.h"

namespace backoffice {

namespace {

// The listener, the accepted sockets and the host loop are all given this same number, so change
// it only here.
constexpr uint32_t kSocketNotice = 0x8000 + 7878;
constexpr size_t kPacketBytes = sizeof(protocol::TradeFeedPacket);
constexpr size_t kRecordBytes = sizeof(protocol::TradeFeedRecord);

// A field that fills its array has no terminating zero, so the length is bounded by N.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

// Returns the first fault found, or an empty string for a good packet. The count is limited before
// it is used to work out where the unused tail begins; with a count of 0, everything from byte 8
// on must be zero.
std::string CheckTradeFeedPacket(std::span<const uint8_t, kPacketBytes> packet) {
  uint32_t length = 0, count = 0;
  std::memcpy(&length, packet.data(), 4);
  std::memcpy(&count, packet.data() + 4, 4);
  if (length != protocol::kTradeFeedPacketLength) return "length word " + std::to_string(length) + ", not 892";
  if (count > protocol::kTradeFeedRecordsPerPacket) return "count " + std::to_string(count) + ", more than 6";
  for (size_t at = 8 + count * kRecordBytes; at < kPacketBytes; ++at)
    if (packet[at] != 0) return "byte " + std::to_string(at) + " after the " + std::to_string(count) + " records is not 0";
  return {};
}

std::string TradeFeedJournalLine(const protocol::TradeFeedRecord& r) {
  char line[320];
  std::snprintf(line, sizeof line,
                "record trader=%d scrip=%d id=%s trade=%d side=%c qty=%d rate=%d time=%s date=%s client=%s pending=%d "
                "deal=%d",
                int(r.traderId), int(r.scripCode), Text(r.scripId).c_str(), int(r.tradeId), r.side ? r.side : '?',
                int(r.quantity), int(r.rate), Text(r.tradeTime).c_str(), Text(r.tradeDate).c_str(),
                Text(r.clientId).c_str(), int(r.pendingQuantity), int(r.dealCode));
  return line;
}

// Held by both the sink and the thread's lambda, so it outlives whichever lets go first. Each
// connection's value is its bytes not yet taken as packets.
struct BackOfficeSink::State : testexchange::HostConnections<std::vector<uint8_t>> {
  SinkOptions options;
  std::FILE* journal = nullptr;
  std::shared_ptr<std::atomic<int>> packets, records, faults;
  bool reading = true;

  void Journal(const std::string& line) {
    if (!journal) return;
    // Flushed line by line, so the journal can be followed while the sink runs.
    std::fputs((line + "\n").c_str(), journal);
    std::fflush(journal);
  }

  // Takes the whole packets of a connection's bytes; false once it is to close.
  bool TakePackets(platform::Socket s, std::vector<uint8_t>& bytes) {
    // Marks how much has been consumed. With two and a half packets buffered, the loop takes two
    // and the half stays for the next Read.
    size_t at = 0;
    while (bytes.size() - at >= kPacketBytes && reading) {
      const std::span<const uint8_t, kPacketBytes> packet(bytes.data() + at, kPacketBytes);
      at += kPacketBytes;
      // The counter spans all connections, so the numbers and both limits below do too.
      const int number = ++*packets;
      const std::string fault = CheckTradeFeedPacket(packet);
      protocol::TradeFeedPacket p;
      std::memcpy(&p, packet.data(), sizeof p);
      const uint32_t count = p.count;
      Journal("packet " + std::to_string(number) + " count " + std::to_string(count) + " socket " + std::to_string(s));
      // A fault is counted and none of its records are journalled, which also keeps a bad count
      // from indexing past p.records. The connection stays open, as the fixed packet size still
      // gives the next boundary.
      if (!fault.empty()) {
        ++*faults;
        Journal("fault packet " + std::to_string(number) + ": " + fault);
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          ++*records;
          Journal(TradeFeedJournalLine(p.records[i]));
        }
      }
      // With closeAfter 3, packet 3 closes its connection, and a later connection is closed at its
      // first whole packet, number 4.
      if (options.closeAfter > 0 && number >= options.closeAfter) {
        Journal("closing after packet " + std::to_string(number));
        return false;
      }
      if (options.stopReadingAfter > 0 && number >= options.stopReadingAfter) {
        Journal("reading stopped after packet " + std::to_string(number));
        // Stops reading on every connection while leaving them open, so a peer that keeps sending
        // eventually finds its TCP window full.
        reading = false;
      }
    }
    bytes.erase(bytes.begin(), bytes.begin() + long(at));
    return true;
  }

  void Read(platform::Socket s) {
    auto found = connections.find(s);
    if (found == connections.end() || !reading) return;
    testexchange::ReceiveRounds(s, 16, 4096, [&](std::span<const char> piece) {
      found->second.insert(found->second.end(), piece.begin(), piece.end());
    });
    if (!TakePackets(s, found->second)) Close(s);
  }
};

BackOfficeSink::BackOfficeSink(SinkOptions options) : options_(std::move(options)) {}

BackOfficeSink::~BackOfficeSink() { Stop(); }

bool BackOfficeSink::Start(std::string& error) {
  if (state_) {
    error = "the back-office sink is already started";
    return false;
  }
  auto state = std::make_shared<State>();
  state->options = options_;
  state->packets = packets_, state->records = records_, state->faults = faults_;
  if (!options_.journal.empty()) {
    // Append mode keeps the lines of earlier runs.
    state->journal = std::fopen(options_.journal.c_str(), "a");
    if (!state->journal) {
      error = "cannot open the journal " + options_.journal.string();
      return false;
    }
  }
  uint16_t bound = 0;
  const platform::Socket s = testexchange::ListenLoopback(options_.port, !options_.refuse, "the back-office sink", bound, error);
  if (s == platform::INVALID_SOCKET) {
    if (state->journal) std::fclose(state->journal);
    return false;
  }
  port_ = bound;
  state->listener = s;
  // Set only once the listener exists, so the failures above leave the sink ready for another
  // Start.
  state_ = state;
  thread_ = platform::Thread::Start("backoffice-sink", [state] {
    if (!state->options.refuse) platform::AsyncSelect(state->listener, 0, kSocketNotice, platform::FD_ACCEPT);
    testexchange::SocketHostCalls calls;
    calls.accept = [&](platform::Socket l) {
      if (l != state->listener) return;
      testexchange::AcceptWaiting(state->listener, kSocketNotice, true, nullptr, [&](platform::Socket c) {
        state->connections[c] = {};
        state->Journal("connected socket " + std::to_string(c));
      });
    };
    calls.read = [&](platform::Socket c) { state->Read(c); };
    calls.write = [](platform::Socket) {};
    calls.close = [&](platform::Socket c) {
      // Takes bytes that arrived ahead of the close. This may itself close the connection at the
      // closeAfter limit, hence the lookup before journalling a close by the feed.
      state->Read(c);
      if (state->connections.count(c)) {
        state->Journal("closed by the feed socket " + std::to_string(c));
        state->Close(c);
      }
    };
    testexchange::RunSocketHost(kSocketNotice, calls);
    state->CloseAll();
  });
  if (!thread_.IsStarted()) {
    error = "no thread for the back-office sink";
    // The lambda never ran, so the listener has to be closed here.
    state->CloseAll();
    if (state->journal) std::fclose(state->journal);
    state_.reset();
    return false;
  }
  return true;
}

void BackOfficeSink::Stop() {
  if (!state_) return;
  // The thread's callbacks write to the journal, so it must end before the file is closed. A
  // second Stop returns at the test above, which lets the destructor follow an explicit one.
  testexchange::StopHostThread(thread_);
  if (state_->journal) std::fclose(state_->journal);
  state_->journal = nullptr;
  state_.reset();
}

}  // namespace backoffice
