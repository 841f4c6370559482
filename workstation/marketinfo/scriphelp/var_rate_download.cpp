/*
 * Decodes little-endian pages of margin rates and stores them in the scrip master state. Segment
 * 'E' entries go to the one equity record found by scrip code; entries of other segments go to
 * each derivative search row whose reference code matches. ApplyVarRatePage adds to
 * download.received and VarDownloadComplete compares that sum, so pages must be applied before the
 * end is checked. Nothing here resets the sum between downloads; that is left to the caller.
 */
#include "workstation/marketinfo/scriphelp/var_rate_download.h"

#include <algorithm>

#include "protocol/byte_reader.h"
#include "protocol/scrip_help.h"
#include "workstation/market/scrip_lookups.h"

namespace {

// Codes up to this one skip the equity lookup and can match derivative rows by reference code
// alone.
constexpr int32_t kHighestIndexCode = 100;

}  // namespace

int32_t ApplyVarRatePage(ScripMasterState& master, VarDownloadState& download, const uint8_t* page, size_t length) {
  using protocol::ScripHelpDownloadRecord;
  using protocol::VarRateEntry;
  constexpr size_t kEntriesAt = offsetof(ScripHelpDownloadRecord, entries);
  // This check also keeps the unsigned subtraction below from wrapping around.
  if (!page || length < kEntriesAt) return 0;
  const auto said = static_cast<int32_t>(protocol::LoadLe32(page + offsetof(ScripHelpDownloadRecord, count)));
  const size_t fit = std::min((length - kEntriesAt) / sizeof(VarRateEntry), protocol::kVarRatesPerPage);
  const int32_t count = said <= 0 ? 0 : std::min<int32_t>(said, static_cast<int32_t>(fit));
  // Counted before the lookups, so entries skipped for an unknown code still count towards the
  // end's total.
  download.received += count;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = page + kEntriesAt + static_cast<size_t>(i) * sizeof(VarRateEntry);
    const auto code = static_cast<int32_t>(protocol::LoadLe32(e + offsetof(VarRateEntry, scripCode)));
    const auto var = static_cast<int32_t>(protocol::LoadLe32(e + offsetof(VarRateEntry, varMargin)));
    const auto elm = static_cast<int32_t>(protocol::LoadLe32(e + offsetof(VarRateEntry, extremeLossMargin)));
    const char segment = static_cast<char>(e[offsetof(VarRateEntry, segment)]);
    int32_t scrip = -1;
    if (code > kHighestIndexCode) {
      scrip = FindScripByCode(master, code);
      if (scrip < 0) continue;
    }
    if (segment == 'E') {
      if (scrip < 0) continue;  // an index code names no equity
      ScripMasterRecord& r = master.scripMaster[static_cast<size_t>(scrip)];
      r.VarMarginPercent = var;
      r.ExtremeLossMarginPercent = elm;
      continue;
    }
    // No break on a match: many contracts can share one underlying.
    for (ScripSearchRecord& row : master.dervScripSearch) {
      if (row.ReferenceScripCode != code) continue;
      row.MarginPercent[0] = var;
      row.MarginPercent[1] = elm;
    }
  }
  return count;
}

bool VarDownloadComplete(const VarDownloadState& download, const uint8_t* end, size_t length) {
  if (!end || length < offsetof(protocol::ScripHelpEnd, unused8)) return false;
  const auto total = static_cast<int32_t>(protocol::LoadLe32(end + offsetof(protocol::ScripHelpEnd, total)));
  return total == download.received;
}
