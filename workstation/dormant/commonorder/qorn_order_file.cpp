/*
 * Turns the typed fields of a derivative order into one '|'-separated line and appends it to a day
 * file. ValidateQornOrder checks and converts the fields into a QornOrder, QornOrderLine formats
 * that record, and AppendQornOrderLine writes it under a path such as QornOrderFileName builds.
 * For client types other than 'O' the caller still has to put the id through QornClientIdFault
 * before writing, because the validation merely reports needsClientId.
 */
#include "workstation/dormant/commonorder/qorn_order_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// An empty text passes, so an empty quantity gets past the digit check and is refused afterwards
// by the range check, where it reads as 0.
bool OnlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The leading number of a text as atol reads it, bounded to 64 bits.
long long LeadingNumber(std::string_view text) {
  const std::string copy(text);
  return std::strtoll(copy.c_str(), nullptr, 10);
}

}  // namespace

const char* QornRetentionText(int row) {
  static const char* const kRetentions[] = {"GFD", "GTC", "GTD"};
  return kRetentions[row >= 0 && row < 3 ? row : 0];
}

char QornClientTypeLetter(int row) {
  static const char kTypes[] = {'O', 'N', 'I'};
  return kTypes[row >= 0 && row < 3 ? row : 0];
}

QornCheck ValidateQornOrder(const QornOrderFields& f, QornOrder& order) {
  // The order is reset first and filled after the last check, so a refusal leaves the defaults in
  // it.
  order = QornOrder{};
  if (f.sideText != "BUY" && f.sideText != "SELL") return {"Order Type Not Selected"};
  if (f.seriesId < 0) return {"Invalid SeriesId"};
  const long long contracts = LeadingNumber(f.contractsText);
  if (contracts < 1 || contracts > 50) return {"Invalid No. of Contract", kQornContractsEdit, true};
  if (!OnlyOf(f.quantityText, "0123456789")) return {"Invalid Quantity", kQornQuantityEdit};
  const long long quantity = LeadingNumber(f.quantityText);
  if (quantity < 1 || quantity > 99999999) return {"Total Qty Invalid or Too Large", kQornQuantityEdit, true};
  if (!OnlyOf(f.priceText, " 0123456789.")) return {"Illegal Characters in Price", kQornPriceEdit};
  const std::string priceCopy(f.priceText);
  const double price = std::strtod(priceCopy.c_str(), nullptr);
  // The upper limit is compared in single precision: 99999.99 rounds to the same float as the
  // limit and passes, while 100000 is refused. An empty price reads as 0 and fails the first half.
  if (!(price > 0) || float(price) > 99999.99f) return {"Invalid Order Price", kQornPriceEdit};

  int16_t days = 0;
  const int retention = f.retentionRow >= 0 && f.retentionRow < 3 ? f.retentionRow : 0;
  if (retention == 2) {
    const long long d = LeadingNumber(f.daysText);
    if (IsBlank(f.daysText) || d < 1 || d > 99) return {"Invalid No.Of Days", kQornDaysEdit};
    days = int16_t(d);
  }

  order.seriesId = f.seriesId;
  order.quantity = int32_t(quantity);
  // Half a paisa (a single-precision constant) added, then truncated.
  order.price = int32_t((price + double(0.005f)) * 100);
  order.days = days;
  const char type = QornClientTypeLetter(f.clientTypeRow);
  order.clientType = type;
  const std::string_view id = type == 'O' ? std::string_view("OWN") : std::string_view(f.clientId);
  // At most 11 characters go into the zeroed 12-byte field, so a terminator remains.
  std::memcpy(order.clientId, id.data(), std::min(id.size(), sizeof order.clientId - 1));
  std::memcpy(order.retention, QornRetentionText(retention), 3);
  order.side = f.sideText == "BUY" ? 'B' : 'S';
  QornCheck ok;
  ok.needsClientId = type != 'O';
  return ok;
}

std::string_view QornClientIdFault(std::string_view clientId) {
  for (char c : clientId)
    if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "No ClientId entered Or Invalid Client ID";
  return {};
}

std::filesystem::path QornOrderFileName(const std::filesystem::path& exportFolder, int day, int month, int twoDigitYear,
                                        int32_t memberId, int32_t traderId) {
  char name[64];
  std::snprintf(name, sizeof name, "QornOr%02d%02d%02d%03ld.", day % 100, month % 100, twoDigitYear % 100,
                long(memberId));
  // Trader 7 gives "007", 1234 gives "123", and a negative id gives "000".
  std::string extension = std::to_string(traderId < 0 ? 0 : traderId);
  if (extension.size() < 3) extension.insert(0, 3 - extension.size(), '0');
  extension.resize(3);
  return exportFolder / "Order" / (std::string(name) + extension);
}

std::string QornOrderLine(const QornOrder& o) {
  char line[160];
  std::snprintf(line, sizeof line, " %c|%ld|%ld|%ld|%s|%d|%c|%s", o.side, long(o.seriesId), long(o.quantity),
                long(o.price), std::string(o.retention, strnlen(o.retention, sizeof o.retention)).c_str(), int(o.days),
                o.clientType, std::string(o.clientId, strnlen(o.clientId, sizeof o.clientId)).c_str());
  return line;
}

bool AppendQornOrderLine(const std::filesystem::path& file, const QornOrder& order) {
  // Append mode keeps the day's earlier lines, and binary mode keeps the line end a single line
  // feed. The folder is not created here. The flush below brings a write error into the stream
  // state before that state is returned.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) return false;
  out << QornOrderLine(order) << '\n';
  out.flush();
  return bool(out);
}
