// What the writer of the definition files and the gateway's reader must agree
// on: the weighted character sums that protect the three files, and the keyed
// transform that hides the numbers and letters of every field line.
//
// Sums. Every counted line adds, for each of its characters c at position p
// (from 0), c * (p + 1) * s into a signed 64-bit sum, s being the line's
// sequence number (from 1); blanks count as tabs. An empty line only advances
// the sequence number. Lines end with LF or CRLF; the CR is not counted.
// - "GAQMsg.txt": lines beginning "#C" are not counted and do not advance the
//   sequence; the text after "#C" (blanks and tabs skipped) is the decimal
//   trailer, which must equal the sum.
// - "gaq.dat", "ums.dat": lines beginning "#O", "#P", "##" or "#U" are skipped
//   and do not advance the sequence; any other line beginning "#" counts from
//   its second character.
//
// Field lines. A field line reads "<marker><width> <kind> <offset> <extra>
// <source> <name>". The three numbers are stored as value + key and the three
// letters rotated by key through the printable characters other than '#' and
// blank, the key coming from the record's id, the line's index in its list and
// the item; so an edited field line no longer reads as what it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text_lines.h"

struct MessageListSum {
  int64_t sum = 0;
  std::optional<int64_t> trailer;  // the first "#C" line's value; none when missing or not a number
};
MessageListSum SumOfMessageList(std::string_view text);
int64_t SumOfDefinitionFile(std::string_view text);

// The items of a field line, in the order the key counts them.
enum class FieldItem : int { kMarker = 0, kWidth, kKind, kOffset, kExtra, kSource };

int32_t ScrambleFieldNumber(int32_t value, int32_t recordId, int lineIndex, FieldItem item);
int32_t UnscrambleFieldNumber(int32_t stored, int32_t recordId, int lineIndex, FieldItem item);
// Letters are printable characters other than '#' and blank; anything else
// cannot be stored (the scramble gives none) or was not written by the writer.
std::optional<char> ScrambleFieldLetter(char letter, int32_t recordId, int lineIndex, FieldItem item);
std::optional<char> UnscrambleFieldLetter(char stored, int32_t recordId, int lineIndex, FieldItem item);
