// The market watch's reply handlers: the market picture (2111, window message
// 5025), the auction market picture (2222, 4024) and the two batched queries'
// replies (2201, 2141; 1101, 1147). wParam is 1130 for a reply and 1174 for a
// failed request; lParam the reply as the reply slot holds it, of the length
// the dispatcher was told (HostLinkState::CurrentReplyLength).
//
// The host's layouts are longer than what is sent and longer than a reply
// slot (the market picture layout has room for six entries, 1,596 bytes;
// the gateway sends one in 276): every handler reads inside what came only,
// the market picture and the auction picture exactly one entry, the batch
// replies at most 21 entries. A reply too short for its entry, or whose
// count names more entries than came, is logged and none of it is taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

// What is read of each reply and handed to the message screen.
inline constexpr size_t kMarketPictureEntryOffset = 12;
inline constexpr size_t kMarketPictureEntryLength = 264;
inline constexpr size_t kMarketPictureReadLength = kMarketPictureEntryOffset + kMarketPictureEntryLength;  // 276
inline constexpr size_t kAuctionPictureEntryOffset = 68;
inline constexpr size_t kAuctionPictureEntryLength = 72;
inline constexpr size_t kAuctionPictureReadLength = 140;
inline constexpr size_t kMarketWatchQueryEntryOffset = 20;
inline constexpr size_t kMarketWatchQueryEntryLength = 40;
inline constexpr size_t kMarketWatchQueryReplyLength = 860;
inline constexpr size_t kTouchlineQueryEntryOffset = 14;
inline constexpr size_t kTouchlineQueryEntryLength = 44;
inline constexpr size_t kTouchlineQueryReplyLength = 938;

// The touchline query's neighbours.
struct WatchReplyHooks {
  // The workstation's market session becomes the reply's.
  NamedHook<void(int16_t session)> setMarketSession{"WatchReplyHooks::setMarketSession"};
  // Per updated scrip: the administrator's net-position price band and the price alert.
  NamedHook<void(int32_t index)> afterTouchlineUpdate{"WatchReplyHooks::afterTouchlineUpdate"};
  // The main window caption as the broadcast intake builds it.
  NamedHook<void()> rebuildMainCaption{"WatchReplyHooks::rebuildMainCaption"};
};
WatchReplyHooks& WatchReplies();

void OnMarketPictureReply(platform::WParam wParam, platform::LParam lParam);
void OnAuctionMarketPictureReply(platform::WParam wParam, platform::LParam lParam);
void OnMarketWatchQueryReply(platform::WParam wParam, platform::LParam lParam);
void OnTouchlineQueryReply(platform::WParam wParam, platform::LParam lParam);

// One market picture reply's entry (its first, as the reply came) into the
// records of scrip `index`: every figure, the depth, the close after the
// close of the market and the classic tick rule.
void ApplyMarketPictureReply(const uint8_t* bytes, size_t length, int32_t index);

// The windows that show scrip `index` after its figures changed: the scrip
// details (asked with 1148), the order entry (1164), then the others.
void RefreshWindowsShowingScrip(int32_t index);
