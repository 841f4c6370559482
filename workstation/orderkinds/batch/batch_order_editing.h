// The edit form of the batch window: the single selected order shown, "&Change"
// writing the edited fields back after its checks, and "Bul&k Price Change"
// repricing every order of one scrip.
#pragma once

#include <cstdint>

// The form from record `position`.
void FillBatchEntryForm(int32_t position);
// The form cleared, "&Market Order" unchecked, the protection back to the default.
void ClearBatchEntryForm();
// "&Change" on record `position` (the first selected entry; -1 none), `selected`
// entries being selected. True when the record was written.
bool ChangeBatchRecord(int32_t position, int selected, int count);
void ChangeBatchOrder();
void BulkPriceBoxClicked();
// "Change &Price" over the first `count` records; the number of records changed, -1 when refused.
int ChangeBatchPriceOf(int count);
void ChangeBatchPrice();
