// Submit's checks of the custodian's delivery split, in their order: each
// quantity box digits and blanks only, the three adding up to the record's
// quantity, each non-zero one a multiple of the scrip's trading unit.
#pragma once

#include <cstdint>
#include <string>

#include "workstation/auctions/custodial/custodial_records.h"

struct SubmitFields {
  std::string comment, physical, depra, cds;  // the boxes' texts
};

struct SubmitCheck {
  std::string error;  // empty: the record may go
  int32_t physical = 0, depra = 0, cds = 0;
};

// `tradingUnit` is -1 for a scrip the master lacks (refused with
// "Invalid ScripCode"); 0 imposes no multiple.
SubmitCheck CheckCustodialSubmit(const CustodialConfirmRecord& record, const SubmitFields& fields, int32_t tradingUnit);
