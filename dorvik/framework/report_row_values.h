// The values the reports write their rows from (`ReportWriter::Row`): numbers,
// texts, money in rupees, one-character fields, underscores and the fields
// of one character or one blank that the row layouts repeat.
#pragma once

#include <cstdint>
#include <string>

#include "common/row_format.h"
#include "dorvik/framework/report_steps.h"

namespace dorvik {

inline RowValue Num(int64_t v) { return v; }
inline RowValue Text(const std::string& s) { return s; }
// A sum kept in paise, written in rupees.
inline RowValue Money(double paise) { return paise / 100.0; }
// A "%c" field.
inline RowValue Letter(char c) { return int64_t{static_cast<unsigned char>(c)}; }
// A "%c" field whose NUL shows as a blank.
inline RowValue LineLetter(char c) { return Letter(c == 0 ? ' ' : c); }
// A "%s" field of n underscores.
inline RowValue U(int n) { return Rule(n); }

inline const RowValue kBar = int64_t{'|'};
inline const RowValue kSlash = int64_t{'/'};
inline const RowValue kSpace = int64_t{' '};     // a "%c" blank
inline const RowValue kBlank = std::string(" ");  // a "%s" blank
inline const RowValue kEmpty = std::string();

}  // namespace dorvik
