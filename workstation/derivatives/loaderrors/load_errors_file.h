// The load-error list's "Save": the entries of a limits load's error list
// ("%d : %s", the record number and its error) written as a comma-separated
// file, "Error Number,Error description" first. `SaveLoadErrors` is the one
// writer every LOADFILEDLG "Save" calls.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/message.h"

// The file's text: the header, then per entry the text before its first ':'
// in at least 11 characters, a comma and the text up to the next ':' (or the
// end) in at least 11.
std::string LoadErrorsFileText(const std::vector<std::string>& entries);

// Writes the file (created or truncated) and says so in a box with no owner;
// a file that cannot be opened, written or closed gets its error box and no
// confirmation. True when the file was written whole.
bool SaveLoadErrors(const std::vector<std::string>& entries, const std::string& path);
// The entries of list box `list` of `dialog`, in list order.
bool SaveLoadErrors(platform::Hwnd dialog, int list, const std::string& path);
