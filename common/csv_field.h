// Text fields of the comma-separated files a spreadsheet opens (the admin
// trade log, the saved trades, the order, rectification, position and risk
// files). Texts from the host or a user (client ids, scrip ids, messages)
// go through CsvField, so that no field is taken for a formula or splits the
// line: a field beginning with '=', '+', '-', '@', a tab or a carriage return
// gets a leading apostrophe, and one holding ',', '"' or a line end is put in
// quotes with its quotes doubled. A plain signed number ("-12.50") is a
// value, not a formula, and stays as it is.
#pragma once

#include <string>
#include <string_view>

std::string CsvField(std::string_view text);

// The text CsvField was given, from the field as a file holds it: the quotes
// taken off (doubled quotes made single) and the apostrophe CsvField added
// before a formula character removed. Any other field is returned as it is.
std::string CsvFieldText(std::string_view field);
