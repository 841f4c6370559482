/*
 * Fills the scrip limit table from a paged download and decodes the related replies. Start empties
 * the table, Page appends a row for each scrip the lookup knows, and End compares the host's total
 * with what arrived. Counts read from the wire are clamped to what the received length can hold
 * before any entry is read.
 */
#include "workstation/limits/windows/scrip_limit_table.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

int32_t I32(const uint8_t* at) { return static_cast<int32_t>(protocol::LoadLe32(at)); }

std::string BoundedText(const uint8_t* at, size_t width) {
  const char* text = reinterpret_cast<const char*>(at);
  // The field need not hold a NUL; the width then ends the text.
  return std::string(text, strnlen(text, width));
}

}  // namespace

ScripWiseLimitRecord MakeScripLimitRow(int32_t scripCode, int32_t buy, int32_t sell, int32_t masterIndex,
                                       const char* scripId) {
  ScripWiseLimitRecord r;
  r.scripCode = scripCode;
  r.buyLimitQty = r.availBuyQty = buy;
  r.sellLimitQty = r.availSellQty = sell;
  r.usedBuyQty = r.usedSellQty = 0;
  r.masterIndex = masterIndex;
  r.limitKind = 'N';
  if (scripId) std::strncpy(r.scripId, scripId, sizeof r.scripId - 1);
  return r;
}

void ScripLimitDownload::Start(ScripLimitTable& table) {
  // The callback runs before the reset, so it still finds the old rows in the table.
  if (onStart) onStart();
  table.Reset();
  skipped_ = 0;
  underWay_ = true;
}

void ScripLimitDownload::Page(ScripLimitTable& table, const uint8_t* page, size_t length, const ScripLookup& lookup,
                              const std::function<void(int32_t)>& absent,
                              const std::function<void(int32_t)>& stored) {
  // A page that comes without a Start begins the download itself.
  if (!underWay_) Start(table);
  if (!page || length < 12) return;
  // After the 12-byte head each entry takes 12 bytes, so a 40-byte page yields at most 2 entries,
  // whatever count it claims. A negative count becomes 0.
  const size_t fits = (std::min(length, kScripDownloadPageBytes) - 12) / 12;
  const int32_t count = std::clamp(I32(page + 8), 0, int32_t(std::min<size_t>(fits, kScripDownloadPageEntries)));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = page + 12 + size_t(i) * 12;
    const int32_t code = I32(e);
    const int32_t index = lookup.findByCode ? lookup.findByCode(code) : -1;
    if (index < 0) {
      // Unknown scrips get no row but are counted, because the host's total in End includes them.
      ++skipped_;
      if (absent) absent(code);
      continue;
    }
    const std::string id = lookup.scripId ? lookup.scripId(index) : std::string();
    const int32_t row = table.Append(MakeScripLimitRow(code, I32(e + 4), I32(e + 8), index, id.c_str()));
    if (stored) stored(row);
  }
}

bool ScripLimitDownload::End(ScripLimitTable& table, const uint8_t* end, size_t length) {
  if (!underWay_) Start(table);
  underWay_ = false;
  // If the host reports 10 and 3 were unknown, 7 rows must be present. On any mismatch the rows
  // are dropped, so a partial download is never left on show.
  if (!end || length < 8 || I32(end + 4) != table.Count() + skipped_) {
    table.SetCount(0);
    return false;
  }
  return true;
}

LimitsStatusReply ReadLimitsStatusReply(const uint8_t* reply, size_t length, size_t textAt) {
  LimitsStatusReply r;
  if (!reply || length < 6) return r;
  r.readable = true;
  r.status = static_cast<int16_t>(protocol::LoadLe16(reply + 4));
  if (length > textAt) r.text = BoundedText(reply + textAt, std::min<size_t>(length - textAt, 40));
  return r;
}

ScripLimitsDownloadReply ReadScripLimitsDownloadReply(const uint8_t* reply) {
  // No length is passed in, so the caller must supply a buffer of at least
  // kScripDownloadReplyBytes.
  return ReadLimitsStatusReply(reply, kScripDownloadReplyBytes, 10);
}

GroupLimitsReply ReadGroupLimitsReply(const uint8_t* reply, size_t length) {
  GroupLimitsReply r;
  r.head = ReadLimitsStatusReply(reply, length, 10);
  // A reply of 6 to 53 bytes still gives its status, with no entries.
  if (!r.head.readable || length < 54) return r;
  const size_t fits = (std::min(length, kGroupDownloadReplyBytes) - 54) / 20;
  const int32_t count = std::clamp(I32(reply + 50), 0, int32_t(std::min<size_t>(fits, kGroupDownloadEntries)));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = reply + 54 + size_t(i) * 20;
    r.entries.push_back({BoundedText(e, 4), int64_t(protocol::LoadLe64(e + 4)), int64_t(protocol::LoadLe64(e + 12))});
  }
  return r;
}
