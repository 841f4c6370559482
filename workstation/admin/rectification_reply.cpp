/*
 * Applies a page of client changes to the trades held in the trade book. The page's count is
 * bounded first; each entry then leads from its scrip code to a scrip id and on to the first
 * matching trade, whose client id and type are overwritten under the trade mutex. The hooks in
 * Rectification() redraw what shows that trade, and a quiet call skips them.
 */
#include "workstation/admin/rectification_reply.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/kernel/named_mutex.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"

namespace {

// The scan stops at `size` because a full field has no terminator. The cut to 11 follows the
// trimming, so two leading blanks and 12 characters still give the first 11 of those 12.
std::string_view BoundedTrimmed(const char* text, size_t size) {
  size_t n = 0;
  while (n < size && text[n] != '\0') ++n;
  std::string_view v(text, n);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v.substr(0, 11);
}

int32_t FindRectifiedTrade(std::string_view scripId, uint32_t tradeId, char side) {
  const int32_t count = TradeCount();
  for (int32_t i = 0; i < count; ++i) {
    const TradeRecord* t = TradeAt(i);
    if (t && t->TradeNumber == tradeId && t->Side == side && TradeText(t->ScripId) == scripId) return i;
  }
  return -1;
}

void PlainBox(const platform::GuardFailure& f) { TradesBox(f.text, f.caption); }

}  // namespace

RectificationHooks& Rectification() {
  static RectificationHooks hooks;
  return hooks;
}

int32_t RectificationPageCount(std::span<const std::byte> page) {
  protocol::ByteReader r(page);
  int32_t code = 0, count = 0;
  if (!r.ReadI32(code) || !r.ReadI32(count)) return 0;
  const auto n = protocol::BoundedCount(count, offsetof(AdminRectificationPage, entries),
                                        sizeof(AdminRectificationEntry), page.size(), kRectificationPageEntries);
  return n ? int32_t(*n) : 0;
}

int32_t ApplyRectificationReply(std::span<const std::byte> page, int quiet) {
  const int32_t count = RectificationPageCount(page);
  int32_t changed = 0;
  for (int32_t i = 0; i < count; ++i) {
    AdminRectificationEntry e{};
    // Copied out, not cast in place, since the page's bytes need not be aligned for the entry
    // type.
    std::memcpy(&e, page.data() + offsetof(AdminRectificationPage, entries) + size_t(i) * sizeof e, sizeof e);
    const int32_t scripIndex = FindScripByCode(e.scripCode);
    // Must come before the next line, which uses the index as a subscript.
    if (scripIndex < 0) continue;
    const std::string_view scripId = TradeText(ScripMaster().scripMaster[size_t(scripIndex)].ScripId);
    int32_t tradeIndex = -1;
    char oldClientId[sizeof(TradeRecord::ClientId) + 1] = {};
    {
      // Written anyway when the wait fails: the box says so, as the workstation always did.
      platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex", PlainBox);
      // The search and the write share one hold of the mutex, so the index still means the same
      // trade when it is written.
      tradeIndex = FindRectifiedTrade(scripId, uint32_t(e.tradeId), e.side);
      if (TradeRecord* t = TradeAt(tradeIndex)) {
        // The old id is saved before SetTradeText overwrites the field; the position refresh below
        // needs it.
        const std::string_view old = TradeText(t->ClientId);
        std::memcpy(oldClientId, old.data(), std::min(old.size(), sizeof oldClientId - 1));
        SetTradeText(t->ClientId, BoundedTrimmed(e.newClientId, sizeof e.newClientId));
        t->ClientType = e.newClientType;
        ++changed;
      }
    }
    // The guard's block has ended here, so the hooks run without this function holding the mutex.
    if (tradeIndex < 0 || quiet) continue;
    Rectification().repaintTradeRow(tradeIndex);
    Rectification().refreshPositionWindows(tradeIndex, oldClientId);
  }
  return changed;
}
