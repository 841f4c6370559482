// The host's notices of the logged-in trader's own limits, as the main
// window receives them (none on the admin terminal): 1664 the trader limits
// of a segment, 1665 a page of scrip-wise limits and 1669 their end, 1671
// the group-wise limits of a segment, 1672 one scrip-wise limit change. Each
// writes the limit engine's state and tables, rebuilds the utilisation and
// tells the trader. The scrip-wise and group-wise download requests (22005,
// 22012) are here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "workstation/limits/engine/limit_engine.h"

inline constexpr uint32_t kTraderLimitsNotice = 1664;
inline constexpr uint32_t kScripLimitsPageNotice = 1665;
inline constexpr uint32_t kScripLimitsEndNotice = 1669;
inline constexpr uint32_t kGroupLimitsNotice = 1671;
inline constexpr uint32_t kScripLimitChangeNotice = 1672;

// The largest body of each notice: what is read of it, never more.
inline constexpr size_t kTraderLimitsNoticeBytes = 56;
inline constexpr size_t kScripLimitsPageBytes = 612;
inline constexpr size_t kScripLimitsEndBytes = 12;
inline constexpr size_t kGroupLimitsNoticeBytes = 512;
inline constexpr size_t kScripLimitChangeBytes = 22;
inline constexpr int32_t kScripLimitsPageEntries = 50;
inline constexpr int32_t kGroupLimitsNoticeEntries = 25;

struct LimitNoticeHooks {
  // An information or error box of the main window.
  NamedHook<void(const std::string& text, const std::string& caption)> inform{"LimitNoticeHooks::inform"};
  NamedHook<void(const std::string& text, const std::string& caption)> error{"LimitNoticeHooks::error"};
  // The logged-in user is an administrator (trader id 0 or 200).
  NamedHook<bool()> administrator{"LimitNoticeHooks::administrator"};
  NamedHook<int32_t()> traderId{"LimitNoticeHooks::traderId"};
  // The order windows' limit captions and warnings (UpdateLimitCaptions).
  NamedHook<void()> updateLimitCaptions{"LimitNoticeHooks::updateLimitCaptions"};
  // The open windows that show limits read them again: the trade limits
  // window and the order entry settings after 1664, the scrip-wise limits
  // window's list after 1669 and 1672 and its group view after 1671.
  NamedHook<void(uint32_t notice)> refreshLimitWindows{"LimitNoticeHooks::refreshLimitWindows"};
  // SendHostRequest: the slot, or below 0 when none is free.
  NamedHook<int(const uint8_t* request, int length, int code)> sendHostRequest{"LimitNoticeHooks::sendHostRequest"};
  // The scrip-wise limits window: " Please Wait..." in its status line
  // and, when the request was queued, its Close button disabled; its trader.
  NamedHook<void(bool queued)> scripWiseWindowWaiting{"LimitNoticeHooks::scripWiseWindowWaiting"};
  NamedHook<int32_t()> scripWiseTrader{"LimitNoticeHooks::scripWiseTrader"};
  // The host link's mark that sends the scrip-wise end 22015 to the main
  // window: set by the first 1665 page, cleared by its 1669.
  NamedHook<void(bool open)> markScripNoticeSequence{"LimitNoticeHooks::markScripNoticeSequence"};
  // The batch-submission flag that steers the 22005 answers (cleared here).
  NamedHook<void()> clearBatchSubmission{"LimitNoticeHooks::clearBatchSubmission"};
};

struct LimitNoticeState {
  LimitNoticeHooks hooks;
  bool scripDownloadRunning = false;  // a 1665 page came, its 1669 not yet
  int32_t receivedScripRows = 0;      // rows of the running download
  int32_t skippedScripRows = 0;       // entries of codes the scrip master lacks
};

LimitNoticeState& LimitNotices();
void ResetLimitNotices();

// One notice of the main window; `body` starts at the transaction code and
// holds at least the notice's largest body (the queue entry it came in).
void HandleLimitsNotice(LimitEngine& engine, uint32_t notice, const uint8_t* body);

// The two download requests of the host, 12 bytes each (little-endian):
// the code, the segment code and the trader whose limits are asked for.
inline constexpr int32_t kScripLimitsDownloadCode = 22005;
inline constexpr int32_t kGroupLimitsDownloadCode = 22012;
inline constexpr size_t kLimitsDownloadRequestBytes = 12;
struct ScripLimitsDownloadRequest {
  int32_t segment = 0;
  int32_t trader = 0;
  std::array<uint8_t, kLimitsDownloadRequestBytes> Bytes() const;
};
struct GroupLimitsDownloadRequest {
  int32_t segment = 0;
  int32_t trader = 0;  // the logged-in user
  std::array<uint8_t, kLimitsDownloadRequestBytes> Bytes() const;
};

// 22005 for `segment` (601, 602, 603) and the scrip-wise window's trader;
// 22012 for the logged-in user. 1 queued, 0 not (no free slot, or a segment
// that is none of the three).
int SendScripLimitDownloadQuery(int32_t segment);
int SendGroupLimitDownloadQuery(int32_t segment);

// The segment's caption of the limit change boxes; empty for another code.
const char* TradeLimitsCaption(int32_t segment);
