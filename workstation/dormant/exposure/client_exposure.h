// What the client-wise exposure window ("ClientWise Limit", CLIENTWISE)
// keeps and decides without a window: the member's capital figures from the
// capital information (1922 pages), its clients' exposures (25005 pages, the
// member's entries only), their sort and the CSV export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/client_exposure.h"

struct ClientExposureRow {
  int64_t exposure = 0;
  std::string clientId;  // at most 11 characters
  char clientType = 0;   // 'I', 'N', 'O' or 'T'
};
// The window's rows ("Client Wise Limit"), room made 100 rows at a time.
using ClientExposureData = std::vector<ClientExposureRow>;
inline constexpr size_t kClientExposureBlock = 100;

// The member's own figures from a capital information page.
struct ClientCapitalFigures {
  int32_t memberCode = 0;
  int64_t allocated = 0;
  int64_t utilised = 0;
  int64_t available = 0;
};
// The entry of `member` in a 1922 page (the count at +8, at most fourteen
// 144-byte entries from +16, bounded by `length`); none when it has none.
std::optional<ClientCapitalFigures> ReadMemberCapitalFigures(const uint8_t* page, size_t length, int32_t member);
// utilised x 100 / allocated in single precision, truncated to three decimals, "%.03f" (0.000 for nothing allocated).
std::string CapitalUtilisationText(int64_t allocated, int64_t utilised);

// The member's entries of a 25005 page appended; the entries taken, or -1
// for a page whose count does not fit its capacity or its length.
int TakeClientExposurePage(ClientExposureData& rows, const uint8_t* page, size_t length, int32_t member);

// Column 0 client id then type, 1 type then client id, 2 exposure then client id.
int CompareClientExposureRows(const ClientExposureRow& a, const ClientExposureRow& b, int column);
void SortClientExposureRows(std::vector<ClientExposureRow>& rows, int column, bool descending);

// "Institution", "Normal", "Own", "Others" in the list; the file says "Client" for 'N'.
std::string_view ClientExposureTypeText(char type, bool forFile);
// The export: the header and one line per row, "%-12s,%12s,%I64d".
std::string ClientExposureFile(const std::vector<ClientExposureRow>& rows);

protocol::ClientExposureRequest BuildClientExposureRequest(uint16_t subTraderId);
