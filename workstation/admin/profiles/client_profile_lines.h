// The client file of the short client list (Default.ctp or any *.CTP): one
// client a line, "short|complete|first name padded to 20 and last name|",
// ended by CR LF, an empty field written as one blank.
//
// Profile files are outside input. A line is read with room for 99
// characters; a longer one is one refused line, never two records. Only a
// real line end is removed, so a last line without one keeps its last
// character.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "workstation/orders/fields/short_client_list.h"

// ShortClientState: the state word of a short client row (order entry reads the numbers).
enum ShortClientState : uint16_t {
  SCS_FREE = 0,
  SCS_NEW = 1,
  SCS_LOADED = 2,
  SCS_REMOVED = 3,
  SCS_CHANGING = 4,
  SCS_DEAD = 5,
  SCS_APPLIED = 6,
  SCS_CHANGED = 7,
};

inline constexpr size_t kClientLineMax = 99;
inline constexpr size_t kShortIdMax = 11, kCompleteIdMax = 11, kFirstNameMax = 20, kLastNameMax = 19;
inline constexpr size_t kClientNameMax = 39;

// ParseClientLine's results; the load-errors list shows their texts.
enum ClientLineResult {
  kClientLineTaken = 0,
  kClientLineFieldCount = 1,
  kClientLineShortIdCut = 2,
  kClientLineCompleteIdLong = 3,
  kClientLineNameCut = 4,
  kClientLineNullCompleteId = 5,
  kClientLineShortIdTaken = 6,
  kClientLineCompleteIdTaken = 7,
  kClientLineLastNameCut = 8,
  kClientLineShortIdOwn = 9,
  kClientLineTooLong = 10,  // over the 99 characters a line is read with
};

// The load-errors list's text of a result ("" for 0).
std::string_view ClientLineResultText(int result);
// Whether a line with this result is taken (0, 2, 4, 8).
bool ClientLineTaken(int result);

// The lines of a client file, each with its line end ("\n", "\r\n") removed;
// `tooLong` marks each line over kClientLineMax characters.
struct ClientFileLine {
  std::string text;
  bool tooLong = false;
};
std::vector<ClientFileLine> SplitClientFileLines(std::string_view contents);

// The ids (their first 11 characters) of the rows in the states that hold
// one (new, loaded, applied, changed), for a load's uniqueness checks.
struct ClientIdsTaken {
  std::unordered_set<std::string> shortIds, completeIds;
  static ClientIdsTaken Of(const std::vector<ShortClientRecord>& rows);
  void Add(const ShortClientRecord& row);
};

// One line into `row` (texts, state 0, link -1), checked against the ids taken.
int ParseClientLine(std::string_view line, const ClientIdsTaken& taken, ShortClientRecord& row);
int ParseClientLine(std::string_view line, const std::vector<ShortClientRecord>& rows, ShortClientRecord& row);

// The file line of one client (with its CR LF); an empty text is written as one blank.
std::string FormatClientProfileLine(std::string_view shortId, std::string_view completeId, std::string_view firstName,
                                    std::string_view lastName);

// A fixed text field up to its NUL.
template <size_t N>
std::string_view ClientField(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return {field, n};
}
// Copies `text` into a fixed field, cut to fit with its NUL.
template <size_t N>
void SetClientField(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

std::string TrimClientText(std::string_view text);
bool IsBlankClientText(std::string_view text);
