// One input of the older host receiver's fuzz target: the bytes are what the
// host sent on a slot's link after the gateway's registration went out, fed
// through the link as the socket notices would. Whatever they hold, the
// link must not read or write out of its buffers, and must end its work.
// Shared by the libFuzzer target (zub_receive_fuzz.cpp) and the replay of
// the committed corpus (gaqd/tests/zub_receive_corpus_test.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/messages/message_catalog.h"

namespace zubfuzz {

inline constexpr uint8_t kGatewayHalf = 0x5A;

struct Rig {
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  std::vector<uint8_t> input;
  size_t read = 0;

  Rig() {
    DefinitionFileTexts texts;
    std::string error;
    WriteDefinitionTexts(BuiltInMessageCatalog(), texts, error);
    const IntegrityValues& sums = BuiltInIntegrity();
    DefinitionFailure failure;
    ReadMessageList(texts.gaqMsg, sums.gaqMsg, g.definitions.table, failure);
    ReadDefinitionFile(texts.gaqDat, 'I', sums.gaqDat, g.definitions, failure);
    ReadDefinitionFile(texts.umsDat, 'U', sums.umsDat, g.definitions, failure);
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
    links->Zub().drawHalf = [] { return kGatewayHalf; };
    links->Zub().exitProcess = [](int) {};
    g.showBox = [](const std::string&, const std::string&) {};
  }
};

inline Rig& TheRig() {
  static Rig rig;
  return rig;
}

inline int ReceiveOneInput(const uint8_t* data, size_t size) {
  Rig& r = TheRig();
  Gateway& g = r.g;
  TraderSlot& slot = g.slots[1];
  if (slot.InUse()) slot.CloseSlot();
  slot.workstationAccepted = false;
  slot.slotIndex = 1;
  slot.traderId = 101;
  g.CHKZUBFLAG = 1;
  g.CHKQELFLAG = g.CHKQELDERFLAG = g.CHKQELCURFLAG = 0;
  slot.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  if (!slot.AcceptIntoSlot()) return 0;
  r.links->Zub().StateOf(slot) = ZubSlotState{};
  slot.zubLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  r.input.assign(data, data + size);
  r.read = 0;
  slot.zubLink.receiveHook = [&r](void* into, int n) {
    const int k = std::min<int>(n, int(r.input.size() - r.read));
    if (k <= 0) return 0;
    std::memcpy(into, r.input.data() + r.read, size_t(k));
    r.read += size_t(k);
    return k;
  };
  // The registration, so the host's packet 1 finds the gateway's half.
  uint8_t frame[24] = {};
  const int32_t header[2] = {-1, 16};
  std::memcpy(frame, header, sizeof header);
  frame[16] = 0xE9, frame[17] = 0x03;  // member 1001
  std::memcpy(slot.dozRxBuf.data(), frame, sizeof frame);
  g.currentChannel = -1;
  r.links->SendToZUB(slot, 16);
  // Each notice reads a header or a payload: twice the packets the input can hold, and a few more.
  for (size_t i = 0; i < size / 6 + 8 && r.read < r.input.size() && slot.InUse(); ++i) {
    r.links->OnReceive(slot, slot.zubLink);
    r.links->Queue().RunDue();
  }
  r.links->Queue().Clear();
  return 0;
}

}  // namespace zubfuzz
