// Lakh grouping of an amount text: 123456.78 -> "1,23,456.78".
#pragma once

#include <string>

// Trims the text and, for a value of 1000 or more, inserts "," after the
// first three whole digits from the right and then every two. Texts that are
// not numbers, and values below 1000, are only trimmed. At most 31
// characters result.
void GroupAmountText(std::string& text);
