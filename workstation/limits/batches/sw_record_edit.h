// "&Modify" of the scrip-wise batch: the five edited texts of one loaded
// record checked in order; the first failure names its text and the field to
// focus, and nothing is written until every field passed.
#pragma once

#include <string>

#include "workstation/limits/batches/sw_limit_lines.h"

struct SwRecordForm {
  std::string action, trader, scripCode, buyLimit, sellLimit;
};

enum class SwRecordField { kNone, kAction, kTrader, kScripCode, kBuyLimit, kSellLimit };

struct SwEditOutcome {
  std::string text;  // empty when the record was written
  SwRecordField field = SwRecordField::kNone;
};

// Writes the form into `record` when every check passes (a negative limit is
// stored as -1); else leaves it as it was.
SwEditOutcome ModifyBatchRecord(const SwRecordForm& form, const SwLineChecks& checks, BatchLimitRecord& record);
