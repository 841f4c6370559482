// The VaR rate download: pages of rates put into the scrip master
// (equities) and the derivative scrip search rows (contracts, by their
// underlying code), and the end's total checked against what arrived.
#pragma once

#include <cstddef>
#include <cstdint>

#include "workstation/market/scrip_master_state.h"

struct VarDownloadState {
  int state = 0;          // 0 not downloaded, 1 downloading or downloaded
  int32_t received = 0;   // entries of the pages received since the count was reset
};

// Applies a page of `length` bytes; its entry count, bounded by the 60 a
// page holds and by what arrived (a negative count holds none), is added to
// the received count and returned.
int32_t ApplyVarRatePage(ScripMasterState& master, VarDownloadState& download, const uint8_t* page, size_t length);
// The end's total agrees with the received count. An end cut short never does.
bool VarDownloadComplete(const VarDownloadState& download, const uint8_t* end, size_t length);
