// The report table of the shell: one row per report dialog, in toolbar
// order, with its command, bitmap, tooltip, key and template.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dorvik {

struct ReportRow {
  int command;
  int bitmap;
  const char* tooltip;
  uint8_t keyFlags;  // FVIRTKEY with FCONTROL / FSHIFT; 0 for none
  uint16_t key;      // virtual key; 0 for none
  const char* templateName;
  const char* caption;  // "" for none
};

inline constexpr size_t kReportCount = 16;
const std::array<ReportRow, kReportCount>& ReportTable();
// The row of a command; -1 when none.
int ReportIndex(int command);

// The order in which queued messages are offered to the dialogs: by row.
const std::array<int, kReportCount>& DialogRoutingOrder();

}  // namespace dorvik
