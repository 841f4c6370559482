// Saving the batch, in list order, to a batch order file of either format;
// with an empty batch a CSV file of the header alone, offered as "SampleFile".
#pragma once

#include <string>
#include <vector>

#include "workstation/orderkinds/batch/batch_order_table.h"

inline constexpr std::string_view kSampleFileName = "SampleFile";

// The file text of the first `count` records: the header first for CSV. A
// record whose text field holds the separator or a line end is left out and
// its list number (from 1) put in `refused`.
std::string BatchSaveText(int count, BatchFileFormat format, std::vector<int>* refused = nullptr);

// One record as a line (without its line end); empty when a field would break the line.
std::string BatchSaveLine(const BatchOrderRecord& record, BatchFileFormat format);

// The Save command: asks for the name, writes, reports in the reply line.
void SaveBatchFile(int listCount);
// The same on a named file, without the dialog; false when nothing was written.
bool SaveBatchFileNamed(const std::string& path, int listCount);
