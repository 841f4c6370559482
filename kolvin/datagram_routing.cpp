/*
 * Sorts received datagrams by their code. PrepareDatagram has to come first, because QueueForCode
 * and IsDisplacingCode look up the code with the feed's offset already added. IndexDetailRule then
 * keeps state between datagrams to choose between the plain and the 301x forms.
 */
#include "kolvin/datagram_routing.h"

#include <algorithm>

#include "ipc/private_messages.h"
#include "protocol/byte_reader.h"

namespace kolvin {
namespace {

constexpr int32_t kQueue1Codes[] = {1901, 1906, 1916, 2017, 2020, 4141, 52020, 52021, 62020, 62021};
constexpr int32_t kQueue2Codes[] = {1902, 1905, 1907, 1908, 1911, 1912, 1947, 1948, 2001, 2002,
                                    2003, 2004, 2011, 2012, 3011, 3012, 10901, 52002, 52022, 62002};
constexpr int32_t kQueue3Codes[] = {1903, 1904, 1949, 2013, 2014, 2015, 2016, 52014, 52015, 62014, 62015};
// Each of these codes is also in kQueue2Codes; a code added here has to be routed to queue 2 as
// well.
constexpr int32_t kDisplacingCodes[] = {1902, 1905, 2002, 2003, 2004, 10901, 52002, 62002};

template <std::size_t N>
bool Contains(const int32_t (&codes)[N], int32_t code) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

}  // namespace

const std::array<BroadcastFeed, 4> kBroadcastFeeds = {{
    {1, "EQTUDPPort", "EQTMultiCastAdd", "", ipc::AM_FEED_EQT_SOCKET, 0, "KOLVIN : socket() failed",
     "Error on WSAAsyncSelect()"},
    {2, "QELUDPPort", "QELMultiCastAdd", "WITHNARVP", ipc::AM_FEED_QEL_SOCKET, 50'000,
     "KOLVIN : QEL socket() failed", "Error on QEL WSAAsyncSelect()"},
    {3, "DERUDPPort", "DERMultiCastAdd", "WITHDERV", ipc::AM_FEED_DER_SOCKET, 60'000,
     "KOLVIN : QEL DERIVATIVE socket() failed", "Error on QEL DERIVATIVE WSAAsyncSelect()"},
    {4, "EQTUDPPort2", "EQTMultiCastAdd2", "WITHEQT", ipc::AM_FEED_EQT2_SOCKET, 0,
     "KOLVIN : QEL EQUITY socket() failed", "Error on QEL EQUITY WSAAsyncSelect()"},
}};

// No code stands in two lists, so the order of the tests does not matter. A 2002 from a feed with
// offset 50'000 is looked up as 52002 and goes to queue 2.
int QueueForCode(int32_t code) {
  if (Contains(kQueue1Codes, code)) return 1;
  if (Contains(kQueue2Codes, code)) return 2;
  if (Contains(kQueue3Codes, code)) return 3;
  return 0;
}

bool IsDisplacingCode(int32_t code) { return Contains(kDisplacingCodes, code); }

bool PrepareDatagram(std::span<uint8_t> datagram, int32_t codeOffset, int32_t& code) {
  if (datagram.size() < 4) return false;
  const auto received = static_cast<int32_t>(protocol::LoadBe32(datagram.data()));
  code = static_cast<int32_t>(static_cast<uint32_t>(received) + static_cast<uint32_t>(codeOffset));
  // Overwrites the received code in place, so a second call on the same datagram would misread it.
  protocol::StoreLe32(datagram.data(), static_cast<uint32_t>(code));
  return true;
}

IndexDetailRule::Outcome IndexDetailRule::Apply(int32_t code) {
  Outcome outcome;
  outcome.code = code;
  if (code == 3011 && !seen3011) {
    seen3011 = true;
    outcome.firstSeen = true;
  } else if (code == 3012 && !seen3012) {
    seen3012 = true;
    outcome.firstSeen = true;
  }
  // The flags were updated just above, so the first 3011 is itself queued as 2011. A 2011 before
  // it passes, one after it is discarded, and 2012 still passes until a 3012 arrives.
  if ((code == 2011 && seen3011) || (code == 2012 && seen3012)) {
    outcome.queue = false;
  } else if (code == 3011) {
    outcome.code = 2011;
  } else if (code == 3012) {
    outcome.code = 2012;
  }
  return outcome;
}

}  // namespace kolvin
