/*
 * Reads and writes the client file's text. Contents are split into lines, and each line is parsed
 * into a fresh row against the ids already in use; the result is a number, 0 for a clean line,
 * otherwise a refusal or a warning the line survives. Parsing does not record the new ids, so a
 * caller that takes several lines has to add each taken row to the ids before parsing the next.
 */
#include "workstation/admin/profiles/client_profile_lines.h"

#include <cctype>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool HoldsId(uint16_t state) {
  return state == SCS_NEW || state == SCS_LOADED || state == SCS_APPLIED || state == SCS_CHANGED;
}

}  // namespace

std::string TrimClientText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool IsBlankClientText(std::string_view text) {
  for (char c : text)
    if (!IsBlank(c)) return false;
  return true;
}

std::string_view ClientLineResultText(int result) {
  switch (result) {
    case 1: return "Invalid number of parameters";
    case 2: return "Short ClientId more than 11 chars, only 11 chars taken(Warning)";
    case 3: return "Complete ClientId should not be more than 11 characters";
    case 4: return "Client Full  Name more than 39 chars - only 39 chars taken(Warning)";
    case 5: return "Null Complete Client Id not allowed ";
    case 6: return "Short Client Id should be Unique";
    case 7: return "Complete Client Id should be Unique";
    case 8: return "Last Name more than 20 chars - only 20 chars taken(Warning)";
    case 9: return "Short Client Id cannot be OWN";
    case 10: return "Record longer than 99 characters";
    default: return "";
  }
}

bool ClientLineTaken(int result) { return result == 0 || result == 2 || result == 4 || result == 8; }

std::vector<ClientFileLine> SplitClientFileLines(std::string_view contents) {
  std::vector<ClientFileLine> lines;
  // Text after the last line end becomes a line of its own, but contents ending in one give no
  // extra empty line: "a\nb" gives two lines, "a\n" one. Blank lines in between are kept.
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({std::string(line), line.size() > kClientLineMax});
  }
  return lines;
}

ClientIdsTaken ClientIdsTaken::Of(const std::vector<ShortClientRecord>& rows) {
  ClientIdsTaken taken;
  for (const ShortClientRecord& r : rows)
    if (HoldsId(r.State)) taken.Add(r);
  return taken;
}

// A short id is optional, so an empty one is not recorded and cannot clash. The cut to 11
// characters matches what ParseClientLine looks up.
void ClientIdsTaken::Add(const ShortClientRecord& row) {
  const std::string_view shortId = ClientField(row.ShortId), completeId = ClientField(row.ClientId);
  if (!shortId.empty()) shortIds.emplace(shortId.substr(0, kShortIdMax));
  completeIds.emplace(completeId.substr(0, kCompleteIdMax));
}

// Builds the id sets again on each call; for many lines, building ClientIdsTaken once costs less.
int ParseClientLine(std::string_view line, const std::vector<ShortClientRecord>& rows, ShortClientRecord& row) {
  return ParseClientLine(line, ClientIdsTaken::Of(rows), row);
}

int ParseClientLine(std::string_view line, const ClientIdsTaken& taken, ShortClientRecord& row) {
  row = ShortClientRecord{};
  row.State = SCS_FREE;
  row.Link = -1;
  // Fields are the runs between '|'; an empty run is no field.
  size_t at = 0;
  auto nextField = [&](std::string_view& field) {
    while (at < line.size() && line[at] == '|') ++at;
    if (at >= line.size()) return false;
    const size_t end = line.find('|', at);
    field = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // The position stays on the closing '|', which lets the check after the short id see a second
    // '|' behind it.
    at = end == std::string_view::npos ? line.size() : end;
    return true;
  };
  // A warning waits here while later checks can still refuse the line; a cut name replaces a cut
  // short id, so a line with both returns 4.
  int remembered = 0;
  std::string_view field;
  if (!nextField(field)) return kClientLineFieldCount;
  std::string shortId(field);
  if (shortId.size() > kShortIdMax) {
    shortId.resize(kShortIdMax);
    remembered = kClientLineShortIdCut;
  }
  shortId = IsBlankClientText(shortId) ? std::string() : Upper(TrimClientText(shortId));
  if (shortId == "OWN") return kClientLineShortIdOwn;
  SetClientField(row.ShortId, shortId);
  // nextField skips a run of '|', so in "AB||NAME|" it would take NAME for the complete id; the
  // empty field has to be caught first.
  if (at + 1 < line.size() && line[at] == '|' && line[at + 1] == '|') return kClientLineNullCompleteId;

  if (!nextField(field)) return kClientLineFieldCount;
  const std::string completeId = TrimClientText(field);
  if (completeId.size() > kCompleteIdMax) return kClientLineCompleteIdLong;
  if (completeId.empty() || completeId.find_first_of(" \t") != std::string::npos) return kClientLineNullCompleteId;
  SetClientField(row.ClientId, Upper(completeId));

  if (!nextField(field)) return kClientLineFieldCount;
  std::string name(field);
  if (name.size() > kClientNameMax) {
    name.resize(kClientNameMax);
    remembered = kClientLineNameCut;
  }
  if (!IsBlankClientText(name)) {
    name = Upper(TrimClientText(name));
    // The writer pads the first name to 20, so "RAM", 17 blanks and "SHAH" split here into RAM and
    // SHAH. The last name goes into row.Type.
    const std::string first = TrimClientText(std::string_view(name).substr(0, kFirstNameMax));
    const std::string last = name.size() > kFirstNameMax ? TrimClientText(std::string_view(name).substr(kFirstNameMax)) : "";
    SetClientField(row.Name, first);
    SetClientField(row.Type, last);
  }

  // Read back from the row, so the ids are compared as the fixed fields hold them.
  const std::string newShort(ClientField(row.ShortId)), newComplete(ClientField(row.ClientId));
  if (!newShort.empty() && taken.shortIds.count(newShort)) return kClientLineShortIdTaken;
  if (taken.completeIds.count(newComplete)) return kClientLineCompleteIdTaken;
  return remembered;
}

std::string FormatClientProfileLine(std::string_view shortId, std::string_view completeId, std::string_view firstName,
                                    std::string_view lastName) {
  // A blank keeps an empty text a field; with nothing between the bars the parser would skip it
  // and shift the later ones.
  auto orBlank = [](std::string_view t) { return t.empty() ? std::string(" ") : std::string(t); };
  std::string first = orBlank(firstName);
  if (first.size() < kFirstNameMax) first.resize(kFirstNameMax, ' ');
  return orBlank(shortId) + '|' + orBlank(completeId) + '|' + first + orBlank(lastName) + "|\r\n";
}
