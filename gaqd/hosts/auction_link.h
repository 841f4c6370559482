// The auction link (MAP) of a trader slot: the connection to the exchange's
// auction host, the text lines the workstation's auction requests become,
// and the host's delimited answers turned back into the workstation's
// binary auction messages.
//
// The host speaks ASCII. A unit ends with "~&" (end of the answer) or "~*"
// (end of a page); records are separated by '~', fields by '|', the first
// field is the record's type. Everything runs on the gateway's one thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gaqd/slots/trader_slot.h"

class Gateway;

// The downloads of the auction host, in the order of the slot's per-download
// fields (auctionDownloadSent, auctionPageCount, auctionRecordCount).
enum class AuctionDownload : int { kScripMaster = 0, kPendingOffers = 1, kTrades = 2 };
// -1 for a code that is no download.
int AuctionDownloadIndex(int32_t code);

// The host's answer as records of fields, split from one unit.
using AuctionRecord = std::vector<std::string_view>;
std::vector<AuctionRecord> SplitAuctionUnit(std::string_view unit);
// A field as the host's decimal text read as a 32-bit number (0 when it is no number).
int32_t AuctionNumber(std::string_view field);

// Text-field check: true when the first 11 characters (up to a terminator)
// hold '|' or '~', or any control character (a newline would end the line
// early and start a second request to the auction host). Only the bytes
// that came are read.
bool AuctionTextRefused(std::span<const uint8_t> text);

// What a slot keeps for the auction link beyond the TraderSlot's fields.
struct AuctionSlotState {
  std::string held;                         // received bytes not yet part of a whole unit
  std::vector<uint8_t> page;                // the page being built (a whole frame), empty when none
  int pageDownload = -1;                    // the download the page belongs to
  int activeDownload = -1;                  // the download whose records came since the last answer end
  std::vector<std::vector<uint8_t>> waiting;  // messages that go out at the next page or answer end
  std::array<int32_t, 3> lastPageWord{};    // f2 of each download's last page head
  int32_t downloadMessages = 0;             // pages, notices and end records sent
  int32_t droppedRecords = 0;               // records short of their fields
  int32_t droppedUnits = 0;                 // units that filled the buffer without an end
};

class AuctionLink {
 public:
  // The receive buffer of a slot's auction link; a unit longer than this is
  // dropped and reported.
  static constexpr size_t kReceiveBuffer = 10000;
  static constexpr size_t kReceiveChunk = 2000;

  // One connection attempt (three at most, then 997 to the workstation).
  void ConnectToAuction(TraderSlot& slot);
  // The connect notification of the slot's 'M' link.
  void OnConnect(TraderSlot& slot, int error);
  // A request of the workstation (in the slot's dozRxBuf, body length
  // `length`) as a text line to the host; code 10000 is the log-on line.
  void Request(TraderSlot& slot, int32_t code, int entry, int32_t length);
  // A read notification of the slot's 'M' link.
  void ReceiveFromAuction(TraderSlot& slot);
  // The units in `bytes` as if received (tests and the fuzz target).
  void ReceiveBytes(TraderSlot& slot, std::string_view bytes);

  // ---- Builders for the workstation ----
  // 10018 answer (channel not 0) or 10019 notice (channel 0).
  void SendLoginReply(TraderSlot& slot, int16_t status, const std::string& text, int32_t channel, int16_t second);
  void SendDownloadReply(TraderSlot& slot, int32_t code, int16_t status, int32_t word, std::string_view text,
                         int32_t key);
  // The refusal of an auction request: frees the pending entry of `key`.
  void SendErrorReply(TraderSlot& slot, int32_t code, int32_t word, int16_t error, int32_t secondWord,
                      const std::string& text, int32_t key);

  AuctionSlotState& StateOf(const TraderSlot& slot) { return states_[size_t(slot.Number())]; }

 private:
  void HandleUnit(TraderSlot& slot, std::string_view unit);
  // False when the rest of the unit is not to be looked at.
  bool HandleRecord(TraderSlot& slot, const AuctionRecord& r);
  void OfferReply(TraderSlot& slot, const AuctionRecord& r);
  void MarketPicture(TraderSlot& slot, const AuctionRecord& r);
  void DownloadRecord(TraderSlot& slot, const AuctionRecord& r, int download);
  void Notice(TraderSlot& slot, const AuctionRecord& r);
  void EndOfPage(TraderSlot& slot, bool answerEnd);
  std::vector<uint8_t> EndRecord(TraderSlot& slot, int download, int32_t recordsSent);
  void ToWorkstation(TraderSlot& slot, std::vector<uint8_t> frame, const char* failureText);
  int32_t TakeChannel(TraderSlot& slot, int32_t key, int32_t* code = nullptr);
  bool Short(TraderSlot& slot, const AuctionRecord& r, size_t fields);

  std::array<AuctionSlotState, 256> states_{};
};
