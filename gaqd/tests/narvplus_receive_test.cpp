// The NARVPlus receive path against bytes delivered in chosen pieces: one
// receive per readiness notice, every whole message of a read dispatched in
// order, a message cut anywhere finished by a later notice, and a length no
// message can have ending the link.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "gaqd/hosts/narvplus_links.h"
#include "gaqd_test_support.h"

namespace gaqdtest {
namespace {

using Bytes = std::vector<uint8_t>;

// A host message: total length, id, and filler.
Bytes HostMessage(uint16_t id, int32_t length) {
  Bytes m(size_t(length), 0x5A);
  protocol::StoreLe32(m.data(), uint32_t(length));
  protocol::StoreLe16(m.data() + 4, id);
  return m;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + long(from), b.begin() + long(to)); }

// The gateway with one slot whose equity link is a hook: each notice's read
// gets the next piece the test queued.
struct ReceiveRig {
  ReceiveRig() {
    StageInstallation(install);
    LoadBuiltIn(g.definitions);
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
    EXPECT_TRUE(g.logs.OpenFileHandles(g.contractTimes));
    g.CHKQELFLAG = 1;
    slot.slotIndex = 1;
    slot.traderId = 101;
    slot.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
    EXPECT_TRUE(slot.AcceptIntoSlot());
    Sock& link = slot.qelLink;
    link.kind = kLinkQel;
    link.owner = &slot;
    links->SetUpLink(slot, Segment::kEquity);
    link.sendHook = [](std::span<const uint8_t>) { return 0; };
    link.receiveHook = [this](void* into, int n) {
      ++receives;
      if (pieces.empty()) return 0;
      Bytes& piece = pieces.front();
      const int k = std::min<int>(n, int(piece.size()));
      std::memcpy(into, piece.data(), size_t(k));
      piece.erase(piece.begin(), piece.begin() + k);
      if (piece.empty()) pieces.pop_front();
      return k;
    };
  }

  // The ids of the host messages the NLOG holds, in order.
  std::vector<uint16_t> LoggedIds() {
    std::fflush(nullptr);
    const std::string nlog = install.Read(std::filesystem::relative(g.logs.NlogPath(), install.Root()).string());
    std::vector<uint16_t> ids;
    for (size_t at = 0; at + 33 <= nlog.size();) {
      const auto* record = reinterpret_cast<const uint8_t*>(nlog.data() + at);
      const uint32_t length = protocol::LoadLe32(record + 29);
      // The configuration record's message holds its own length after -2.
      const size_t n = record[1] == kRecordPlain ? protocol::LoadLe32(record + 33) + 8 : length;
      if (record[1] == kRecordHostResponse) ids.push_back(protocol::LoadLe16(record + 33));
      at += 29 + n + 4;
    }
    return ids;
  }

  TempInstallation install;
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  TraderSlot& slot = g.slots[1];
  std::deque<Bytes> pieces;
  int receives = 0;
};

TEST(GaqdNarvPlusReceive, OneReadPerNoticeFramesEveryWholeMessageInOrder) {
  const Bytes a = HostMessage(10999, 40), b = HostMessage(10998, 64), c = HostMessage(10997, 6);
  struct Case {
    const char* name;
    std::vector<Bytes> notices;  // what the socket has at each notice
    std::vector<uint16_t> logged;
  } cases[] = {
      {"three messages in one read", {Join({a, b, c})}, {10999, 10998, 10997}},
      {"a message in three pieces, the first shorter than its length", {Slice(a, 0, 2), Slice(a, 2, 9), Slice(a, 9, 40)}, {10999}},
      {"a message and the start of the next", {Join({a, Slice(b, 0, 5)}), Slice(b, 5, 64)}, {10999, 10998}},
      {"the rest of one, a whole one and the length of a third", {Slice(a, 0, 30), Join({Slice(a, 30, 40), b, Slice(c, 0, 4)}), Slice(c, 4, 6)}, {10999, 10998, 10997}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    ReceiveRig rig;
    for (const Bytes& n : t.notices) {
      rig.pieces.push_back(n);
      rig.links->OnReceive(rig.slot, rig.slot.qelLink);
    }
    EXPECT_EQ(rig.receives, int(t.notices.size()));
    EXPECT_TRUE(rig.pieces.empty());
    EXPECT_EQ(rig.LoggedIds(), t.logged);
    EXPECT_EQ(rig.slot.qelLink.bytesReceived, 0);
  }
}

TEST(GaqdNarvPlusReceive, ALengthNoMessageCanHaveEndsTheLinkAndDispatchesNothingAfterIt) {
  for (int32_t length : {5, int32_t(kSlotBufferSize) + 1, -1}) {
    SCOPED_TRACE(length);
    ReceiveRig rig;
    Bytes bad(8, 0);
    protocol::StoreLe32(bad.data(), uint32_t(length));
    rig.pieces.push_back(Join({HostMessage(10999, 12), bad, HostMessage(10998, 12)}));
    rig.links->OnReceive(rig.slot, rig.slot.qelLink);
    EXPECT_EQ(rig.LoggedIds(), std::vector<uint16_t>{10999});
    EXPECT_FALSE(rig.slot.qelLink.IsOpen());
    EXPECT_NE(rig.install.Read(std::filesystem::relative(rig.g.logs.TextLogPath(), rig.install.Root()).string())
                  .find("QEL Invalid Message Length " + std::to_string(length)),
              std::string::npos);
  }
}

}  // namespace
}  // namespace gaqdtest
