/*
 * Turns the host's capital and client exposure pages into figures and rows for one member, and
 * orders and formats them for display and for a CSV file. Pages arrive as raw bytes with a length,
 * so entry counts are checked against that length before an entry is copied out. Exposure pages
 * append to the caller's rows, which are then sorted by column and written out in the order they
 * stand. The functions keep no state between calls.
 */
#include "workstation/dormant/exposure/client_exposure.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/csv_field.h"
#include "protocol/byte_reader.h"
#include "protocol/capital_info.h"

namespace {

constexpr size_t kCapitalEntriesAt = sizeof(protocol::CapitalInfoNoticeHeader);
// Entries are found by offset in the raw page, so a change to either struct's size must stop the
// build.
static_assert(kCapitalEntriesAt == 16);
static_assert(sizeof(protocol::CapitalInfoEntry) == 144);

// Compares instead of subtracting, which could overflow for large exposures.
int Sign(long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

std::optional<ClientCapitalFigures> ReadMemberCapitalFigures(const uint8_t* page, size_t length, int32_t member) {
  if (!page || length < kCapitalEntriesAt) return std::nullopt;
  const int16_t count = int16_t(protocol::LoadLe16(page + 8));
  const size_t entrySize = sizeof(protocol::CapitalInfoEntry);
  const size_t fit = (length - kCapitalEntriesAt) / entrySize;
  // The smallest of the announced count, the page's capacity and the whole entries that fit
  // decides. A length of 314 leaves 298 bytes after the header, so two entries of 144 are read; a
  // negative count reads none.
  const size_t n = std::min({size_t(std::max<int16_t>(count, 0)), size_t(protocol::kCapitalInfoEntriesPerPage), fit});
  std::optional<ClientCapitalFigures> found;
  for (size_t i = 0; i < n; ++i) {
    protocol::CapitalInfoEntry e;
    std::memcpy(&e, page + kCapitalEntriesAt + i * entrySize, entrySize);
    if (e.memberCode != member) continue;
    // No early exit: if the member appears twice, the later entry wins.
    found = ClientCapitalFigures{e.memberCode, e.allocated, e.utilised, e.available};
  }
  return found;
}

std::string CapitalUtilisationText(int64_t allocated, int64_t utilised) {
  float percent = 0.0f;
  // With nothing allocated the result stays "0.000". Otherwise it is cut to three decimals: 2 of 3
  // gives 66.666, not 66.667.
  if (allocated != 0) percent = float(utilised) * 100.0f / float(allocated);
  // The largest multiple of 0.001 not above it; the float's own rounding is kept.
  const double truncated = std::floor(double(percent) * 1000.0 + 1e-6) / 1000.0;
  char text[48];
  std::snprintf(text, sizeof text, "%.03f", truncated);
  return text;
}

int TakeClientExposurePage(ClientExposureData& rows, const uint8_t* page, size_t length, int32_t member) {
  constexpr size_t kEntriesAt = offsetof(protocol::ClientExposureDownloadRecord, entries);
  if (!page || length < kEntriesAt) return -1;
  const int32_t count = int32_t(protocol::LoadLe32(page + offsetof(protocol::ClientExposureDownloadRecord, count)));
  const size_t entrySize = sizeof(protocol::ClientExposureEntry);
  // A page whose count does not fit is refused whole, before a row is added. The sign is tested
  // first because the casts would turn a negative count into a huge one.
  if (count < 0 || size_t(count) > protocol::kClientExposureEntriesPerPage || kEntriesAt + size_t(count) * entrySize > length)
    return -1;
  int taken = 0;
  for (int32_t i = 0; i < count; ++i) {
    protocol::ClientExposureEntry e;
    std::memcpy(&e, page + kEntriesAt + size_t(i) * entrySize, entrySize);
    if (e.memberCode != member) continue;
    ClientExposureRow r;
    r.exposure = e.exposure;
    // The last byte of the field is never taken as text, so an unterminated id cannot run on into
    // the next field.
    r.clientId.assign(e.clientId, strnlen(e.clientId, sizeof e.clientId - 1));
    r.clientType = e.clientType;
    rows.push_back(std::move(r));
    ++taken;
  }
  return taken;
}

// Ties in type or exposure are settled by client id, and equal ids in column 0 by type. Any column
// other than 0 and 1 sorts by exposure.
int CompareClientExposureRows(const ClientExposureRow& a, const ClientExposureRow& b, int column) {
  const int byId = std::clamp(a.clientId.compare(b.clientId), -1, 1);
  switch (column) {
    case 0: return byId != 0 ? byId : Sign(a.clientType, b.clientType);
    case 1: {
      const int c = Sign(a.clientType, b.clientType);
      return c != 0 ? c : byId;
    }
    default: {
      const int c = Sign(a.exposure, b.exposure);
      return c != 0 ? c : byId;
    }
  }
}

void SortClientExposureRows(std::vector<ClientExposureRow>& rows, int column, bool descending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const ClientExposureRow& a, const ClientExposureRow& b) {
    const int c = CompareClientExposureRows(a, b, column);
    // Descending flips the comparison and does not reverse the result, so rows that compare equal
    // keep their order of arrival both ways.
    return descending ? c > 0 : c < 0;
  });
}

std::string_view ClientExposureTypeText(char type, bool forFile) {
  switch (type) {
    case 'I': return "Institution";
    case 'N': return forFile ? "Client" : "Normal";
    case 'O': return "Own";
    case 'T': return "Others";
    default: return "";
  }
}

std::string ClientExposureFile(const std::vector<ClientExposureRow>& rows) {
  std::string out = "Client Id,Cl Type,Client Exposure\n";
  char line[96];
  for (const ClientExposureRow& r : rows) {
    // The string made from the type text gives printf a terminated copy, which lives until the
    // call ends.
    std::snprintf(line, sizeof line, "%-12s,%12s,%" PRId64 "\n", CsvField(r.clientId).c_str(),
                  std::string(ClientExposureTypeText(r.clientType, true)).c_str(), r.exposure);
    out += line;
  }
  return out;
}

protocol::ClientExposureRequest BuildClientExposureRequest(uint16_t subTraderId) {
  protocol::ClientExposureRequest r{};
  r.code = protocol::kClientExposureCode;
  // The sub-trader number goes in the upper 16 bits: 3 is sent as 196608.
  r.subTrader = uint32_t(subTraderId) << 16;
  return r;
}
