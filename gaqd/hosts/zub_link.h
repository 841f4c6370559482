// The older host link (ZUB) of a trader slot: the connection to the primary
// and then the disaster-recovery host, the requests (converted by the
// definition files, scrambled, numbered, sent with keys 1 to the window limit
// for orders and 49, 50 for queries, the rest queued two deep), the host's
// packets (framed, checked for gaps, unscrambled, converted back and sent to
// the workstation with the channel of the request that key answers), the
// special replies (log-on, log-off, password change and reset, refusals) and
// the keep-alive.
//
// The session byte that scrambles every packet is the XOR of two halves, one
// drawn here for packet 1 and one from the host's packet 1; neither, nor the
// session byte, nor a password is ever logged.
//
// Part of the NarvPlusHostLinks of the program (which hands its ZUB calls
// here), on the gateway's one thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "gaqd/slots/trader_slot.h"

class NarvPlusHostLinks;
struct MessageDefinition;

// A refusal of the older host as it lays it out: the error number at +16,
// the refused request's key at +20, an 80-byte text at +28; read only as far
// as the packet goes (a short one leaves the rest 0 and empty).
struct ZubRefusal {
  int32_t error = 0;
  int32_t refusedKey = 0;
  std::string text;
};
ZubRefusal ReadZubRefusal(std::span<const uint8_t> packet);

// What the older host link keeps per slot beyond the TraderSlot's fields.
struct ZubSlotState {
  std::deque<std::vector<uint8_t>> orders;   // kind-10 requests waiting for a key (frames)
  std::deque<std::vector<uint8_t>> queries;  // kind-20 requests waiting for key 49 or 50
  std::array<int32_t, kZubRequestKeys> keyKind{};  // the definition kind of the request sent with a key
  int16_t logonType = 0;    // 0 normal, 7 the second variant
  int32_t extraValue = 0;   // the second variant's value
  char savedPassword[11] = {};
  std::vector<uint8_t> keptReply;  // the converted log-on reply (a workstation frame)
  int16_t keptStatus = 0;
  bool replyKept = false;
  uint8_t ownHalf = 0;
  int32_t keepAlives = 0;
};

class ZubLink {
 public:
  explicit ZubLink(NarvPlusHostLinks& links) : links_(links) {}

  // A new workstation: the attempts start again from the primary host.
  void Connect(TraderSlot& slot);
  // One attempt (PR, then DR); past the last, the older host is given up
  // and the workstation accepted all the same.
  void NextAttempt(TraderSlot& slot);
  void OnConnect(TraderSlot& slot, int error);
  void Send(TraderSlot& slot, int32_t length);
  void ReceiveFromZUB(TraderSlot& slot);
  void SendZubKeepAlive(TraderSlot& slot);
  // The log-on result when the older host is in use: the kept log-on reply
  // goes to the workstation with `code`; a failure logs the trader off the
  // older host. False when no reply was kept (the NARVPlus reply is built).
  bool SendLogonResult(TraderSlot& slot, bool success, int16_t code);
  bool HasKeptReply(const TraderSlot& slot) const { return states_[size_t(slot.Number())].replyKept; }
  // "Version Mismatch! Download New GAQ software": the slot closed, the box, the end.
  void ShowVersionMismatch(TraderSlot& slot);

  ZubSlotState& StateOf(const TraderSlot& slot) { return states_[size_t(slot.Number())]; }

  // The gateway's half of packet 1: from the clock, 1 to 255 (tests set their own).
  DefaultingHook<uint8_t()> drawHalf;
  // Ends the process after the version box (tests replace it).
  DefaultingHook<void(int)> exitProcess;

 private:
  MessageDefinition* DefinitionOf(TraderSlot& slot, int32_t code);
  // Converts the frame in `source` for the host into the slot's send buffer
  // (from +12); 0 when it has no definition.
  int32_t Encode(TraderSlot& slot, std::span<uint8_t> source);
  // Numbers, frames, scrambles and sends what is in the send buffer.
  void SendPacket(TraderSlot& slot, int32_t payloadLength, int32_t key, int32_t kind,
                  std::span<const uint8_t> request, int32_t channel);
  bool TakeKey(TraderSlot& slot, int32_t key, int32_t channel, int32_t requestChannel, int32_t kind);
  int32_t FreeOrderKey(const TraderSlot& slot) const;
  int32_t FreeQueryKey(const TraderSlot& slot) const;
  void Refuse(TraderSlot& slot, int32_t channel, int32_t error, std::span<const uint8_t> request);
  void HandlePacket(TraderSlot& slot, int32_t payloadLength);
  // Key -1 with a code other than the log-on and log-off replies: the
  // host refused a request (error number, refused key and text).
  void HandleRefusal(TraderSlot& slot, int32_t number, std::span<const uint8_t> packet);
  void HandleLogonReply(TraderSlot& slot, std::span<uint8_t> reply, int32_t channel);
  void HandleLogoffReply(TraderSlot& slot, std::span<uint8_t> reply, int32_t channel);
  void Refill(TraderSlot& slot, int32_t key, bool query);
  void ToWorkstation(TraderSlot& slot, std::span<const uint8_t> frame, int32_t channel, const std::string& failure);
  void WriteHostAddresses(TraderSlot& slot, std::span<const uint8_t> reply);

  NarvPlusHostLinks& links_;
  std::array<ZubSlotState, 256> states_{};
};
