/*
 * Guards and unguards one field at a time. Writing adds the apostrophe first and the quotes
 * second, and reading undoes the two in the opposite order. Both directions ask the same formula
 * test, so a change to it alters what is written and what is read back.
 */
#include "common/csv_field.h"

namespace {

// A number as the program writes it ("-12.50", "+3"): a signed value, not a formula.
bool PlainNumber(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool digits = false, point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  // A lone sign has no digit, so "-" is not a number and gets the apostrophe.
  return digits;
}

bool StartsLikeAFormula(std::string_view text) {
  if (text.empty() || PlainNumber(text)) return false;
  switch (text.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

bool NeedsQuotes(std::string_view text) { return text.find_first_of(",\"\n\r") != std::string_view::npos; }

}  // namespace

std::string CsvField(std::string_view text) {
  std::string guarded;
  if (StartsLikeAFormula(text)) guarded.push_back('\'');
  guarded.append(text);
  // The text =A,"B" is '=A,"B" here and leaves as "'=A,""B""".
  if (!NeedsQuotes(guarded)) return guarded;
  std::string quoted = "\"";
  for (const char c : guarded) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string CsvFieldText(std::string_view field) {
  std::string text;
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    const std::string_view inner = field.substr(1, field.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
      text.push_back(inner[i]);
      // Skips the second quote of a doubled pair.
      if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
  } else {
    text.assign(field);
  }
  // An apostrophe before ordinary text, as in 'tis, stays.
  if (text.size() >= 2 && text.front() == '\'' && StartsLikeAFormula(std::string_view(text).substr(1)))
    text.erase(0, 1);
  return text;
}
