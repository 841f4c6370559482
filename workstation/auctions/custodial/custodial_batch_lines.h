// One line of a batch confirmation file checked against the downloaded
// record it names (`ParseBatchConfirmLine`), and the load's messages 1-22.
#pragma once

#include <string_view>

#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/auctions/custodial/custodial_store.h"

// The text of load message n (1 to 22); "" for another number.
std::string_view BatchLoadMessage(int n);

// Reads the line into `record` and checks it: 0, or the number of the
// first failing check (20 for a line that is not 173 characters and its
// break, 1 for a record the store lacks ...).
int ParseBatchConfirmLine(std::string_view line, CustodialBatchRecord& record, const CustodialStore& store,
                          const CommentCodes& codes);
