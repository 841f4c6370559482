// The batch window's "Mkt Prot (%)" field as the file checks, the fast entry
// line and "&Change" read it: at most four characters, digits and a point,
// two decimals, at most 99 percent. Each reader has its own texts.
#pragma once

#include <string_view>

enum BatchProtectionUse { kProtectionFromFile, kProtectionFastEntry, kProtectionChange };

inline constexpr int kProtectionInvalid = 58;
inline constexpr int kProtectionDecimals = 61;

// 0 with the value; else 58 or 61 after the refusal's text in the reply line
// (and its beeps). `text` as the field holds it.
int CheckBatchProtectionText(std::string_view text, BatchProtectionUse use, float& value);
// The same on the field itself.
int ReadBatchProtectionField(float& value, BatchProtectionUse use);
