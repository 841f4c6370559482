// What the client-wise windows show and save: the cell texts of the
// "Net Position - Client Wise" list (eight columns) and of the "CP DETAILS"
// list (eleven columns), the P/L cell colours, and the bytes of the '|' files
// (CLIENTWISE, CLIENTSCRIPWISE) and of the CSV saves.
//
// Amounts in the '|' files are whole hundredths in 64 bits, so no amount wraps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/exchange_clock.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/types.h"
#include "workstation/trades/positions/client/client_position_records.h"

inline constexpr int kClientWiseColumnCount = 8;
inline constexpr int kClientDetailsColumnCount = 11;

struct PositionColumn {
  const char* header;
  int width;
  bool right;
};
extern const PositionColumn kClientWiseColumns[kClientWiseColumnCount];
extern const PositionColumn kClientDetailsColumns[kClientDetailsColumnCount];

// Who saves and when.
struct PositionFileContext {
  int32_t memberId = 0;
  int32_t traderId = 0;
  bool administrator = false;
  ExchangeDateTime now;
};

std::string ClientWiseCellText(const ClientWiseNetPosRecord& row, int column, bool administrator);
// `scrip` is the row's scrip (nullptr unknown).
std::string ClientDetailsCellText(const ScripWiseNetPosRecord& row, const ScripMasterRecord* scrip, int column);
// Green (0, 180, 0) or red (255, 0, 0) for the two P/L columns by the sign of their figure, black elsewhere.
platform::ColorRef ClientDetailsCellColour(const ScripWiseNetPosRecord& row, int column);

// The destroy-time file of the client-wise rows, all of them in row order.
std::string ClientWiseFileText(std::span<const ClientWiseNetPosRecord> rows, const PositionFileContext& context);
// The CSV of the listed client-wise rows, in list order.
std::string ClientWiseCsvText(std::span<const ClientWiseNetPosRecord* const> rows, bool administrator);
// The '|' file of one client's scrip-wise rows; rows without a scrip index are left out.
std::string ClientScripFileText(std::string_view clientId, std::span<const ScripWiseNetPosRecord> rows,
                                double netProfitTotal, const PositionFileContext& context);
// The details CSV: the client id, the scrip display name and list columns 1 to 10 of each row.
std::string ClientDetailsCsvText(std::string_view clientId, std::span<const ScripWiseNetPosRecord> rows);

// The scrip master record of an index, nullptr none.
const ScripMasterRecord* PositionScrip(int32_t scripIndex);
// A scrip's display name, trimmed on both sides.
std::string PositionScripName(const ScripMasterRecord* scrip);
