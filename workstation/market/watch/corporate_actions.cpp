/*
 * Turns a scrip's master record into the text of the information popup. BuildScripInfoText writes
 * the id and ISIN lines, then takes one of two paths by corpActFlag: either
 * FillCorporateActionTable and BuildCorporateActionLines, or BuildScripCorporateActionRows, which
 * parses the purpose text itself. Both paths end in labelled lines whose kind decides the text
 * layout. On the first path the fill must come directly before the build, because the shared table
 * holds only the scrip filled last.
 */
#include "workstation/market/watch/corporate_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_state.h"

namespace {

// A fixed text field up to its first NUL, never past its end.
template <size_t N>
std::string_view Field(const char (&field)[N]) {
  // The view points into the record or row itself, so it must not outlive it.
  return std::string_view(field, strnlen(field, N));
}

// Strips blanks and NULs at the end but only blanks at the front; the result is a view into the
// same text.
std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Copies `text` cut to the field, terminated.
template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  // One byte is kept for the NUL, so an 11-byte date field holds exactly ten characters, such as
  // 15-03-2024.
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// Splits at every '-' and keeps empty parts: an empty text gives one empty part and "a-" gives
// two. Callers therefore test for exactly three parts to recognise a date.
std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return parts;
}

bool Number(std::string_view text, int& value) {
  text = TrimmedBlanks(text);
  // Nine digits at most keep the value within an int, as 999999999 is below 2147483647. Signs and
  // inner blanks are refused in the loop below.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

const CorpActionPurpose& Purpose(size_t entry) { return Watch().purposes[entry]; }

// Takes the next row without a bound check, so callers must keep count below the table's 7 rows.
// The label entry gives both the name and the kind, and the kind later selects the line format.
CorporateActionLine& AddRow(CorporateActionTable& rows, int& count, size_t purposeEntry) {
  CorporateActionLine& row = rows[static_cast<size_t>(count++)];
  Put(row.name, Field(Purpose(purposeEntry).purpose));
  row.kind = static_cast<uint32_t>(Purpose(purposeEntry).category);
  return row;
}

// A segment of the purpose text from `p`: up to its first '-' (not copied)
// or the end of the text (its NUL or the end of the field), the blank
// padding after it dropped.
std::string_view Segment(std::string_view purpose, size_t p) {
  // After the last segment `p` equals the text's size, which gives an empty segment and no row.
  if (p >= purpose.size()) return {};
  const size_t end = purpose.find('-', p);
  std::string_view segment = purpose.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
  while (!segment.empty() && segment.back() == ' ') segment.remove_suffix(1);
  return segment;
}

}  // namespace

CorporateActionRowTable& CorporateActionRows() {
  static CorporateActionRowTable table{};
  return table;
}

std::string ReverseDateParts(std::string_view date) {
  if (date.empty()) return {};
  if (date.front() == ' ') return {};
  const std::vector<std::string_view> parts = Parts(date);
  // An empty part still counts, so "2024--15" is reversed to "15--2024", while "2024-03" comes
  // back unchanged.
  if (parts.size() != 3) return std::string(date);
  return std::string(parts[2]) + "-" + std::string(parts[1]) + "-" + std::string(parts[0]);
}

int IsExpiryOnOrAfterToday(std::string_view date, int32_t scrip) {
  const ScripMasterRecord* s = WatchScrip(scrip);
  if (!s) return 0;
  const std::vector<std::string_view> parts = Parts(TrimmedBlanks(date));
  int a = 0, b = 0, c = 0;
  if (parts.size() != 3 || !Number(parts[0], a) || !Number(parts[1], b) || !Number(parts[2], c)) return 0;
  const bool dayFirst = s->Segment == 'X';
  // The month is in the middle either way; only year and day change places.
  const int year = dayFirst ? c : a, month = b, day = dayFirst ? a : c;
  const std::array<int, 3> today = RowActions().tradingDate();  // day, month, four-digit year
  // The first unequal part decides. With a trading date of 15-03-2024, 2024-03-15 gives 1,
  // 2024-03-14 gives 0 and 2025-01-01 gives 1 on the year alone.
  if (year != today[2]) return year > today[2] ? 1 : 0;
  if (month != today[1]) return month > today[1] ? 1 : 0;
  return day >= today[0] ? 1 : 0;
}

int BuildScripCorporateActionRows(int32_t scrip, CorporateActionTable& rows) {
  std::memset(rows.data(), 0, sizeof rows);
  const ScripMasterRecord* s = WatchScrip(scrip);
  if (!s) return 0;
  const bool currency = s->Segment == 'X';
  // Dates of segment 'X' scrips are taken as day first already and pass unchanged; the others are
  // reversed.
  auto date = [currency](std::string_view text) { return currency ? std::string(text) : ReverseDateParts(text); };
  // The purpose text is read within its own field, whatever its segments say.
  const std::string_view purpose = Field(s->Purpose);
  int count = 0;
  size_t p = 0;
  struct Kind {
    char letter;
    const char* code;
    size_t entry;
  };
  const Kind kinds[] = {{'B', "BC", 0}, {'R', "RD", 1}, {'N', "ND", 2}};
  // The kinds are tried in the fixed order B, R, N, and `p` moves on only after a match. "BC
  // AGM-RD DIV" gives a book closure row with purpose "AGM", moves `p` to 7 and gives a record
  // date row with "DIV". "RD DIV" alone fails for B and is tried again for R. A segment standing
  // out of this order gets no row.
  for (const Kind& k : kinds) {
    const std::string_view segment = Segment(purpose, p);
    if (segment.empty() || segment.front() != k.letter) continue;
    CorporateActionLine& row = AddRow(rows, count, k.entry);
    if (k.letter == 'B') {
      Put(row.start, date(Field(s->BookClosureStart)));
      Put(row.end, date(Field(s->BookClosureEnd)));
    } else if (k.letter == 'R') {
      Put(row.start, date(Field(s->RecordDate)));
      Put(row.end, "-");
    } else {
      Put(row.start, date(Field(s->NoDeliveryStart)));
      Put(row.end, date(Field(s->NoDeliveryEnd)));
    }
    // The first letter is enough for a row, but the purpose is copied only behind the full
    // two-letter code and one separator character.
    if (segment.substr(0, 2) == k.code && segment.size() > 3) Put(row.purpose, segment.substr(3));
    const size_t dash = purpose.find('-', p);
    p = dash == std::string_view::npos ? purpose.size() : dash + 1;  // past the segment and its '-'
  }
  // A text that matched no kind still gets one row, without dates. Its first three characters are
  // dropped and, unlike in Segment, the '-' is kept: "DV BONUS-X" gives "BONUS-".
  if (count == 0 && !purpose.empty() && purpose.front() != ' ') {
    const size_t dash = purpose.find('-');
    const std::string_view copy = purpose.substr(0, dash == std::string_view::npos ? purpose.size() : dash + 1);
    CorporateActionLine& row = AddRow(rows, count, 3);
    Put(row.start, "-");
    Put(row.end, "-");
    if (copy.size() > 3) Put(row.purpose, copy.substr(3));
  }
  const std::pair<std::string_view, size_t> exDates[] = {
      {Field(s->ExDividendDate), 4}, {Field(s->ExBonusDate), 5}, {Field(s->ExRightsDate), 6}};
  // Up to three segment rows and three ex-dates make 6 rows at most, within the table's 7.
  for (const auto& [text, entry] : exDates) {
    if (TrimmedBlanks(text).empty() || IsExpiryOnOrAfterToday(text, scrip) != 1) continue;
    if (static_cast<size_t>(count) >= rows.size()) break;
    CorporateActionLine& row = AddRow(rows, count, entry);
    // Trimmed first, because ReverseDateParts turns a text with a leading blank into an empty one.
    Put(row.start, date(TrimmedBlanks(text)));
  }
  return count;
}

namespace {

// A stored date into a row's field, day first.
template <size_t N, size_t M>
void PutDate(char (&field)[N], const char (&stored)[M]) {
  PutCorporateActionText(field, ReverseDateParts(Field(stored)));
}

// Book closure does not apply to this action, so both of its columns show "-"; FillBookClosureRow
// does the same with the record date.
void FillRecordDateRow(CorporateActionRow& row, const ScripMasterRecord& s) {
  PutCorporateActionText(row.purpose, TrimmedBlanks(Field(s.RecordPurpose)));
  PutDate(row.exDate, s.RecordDateText);  // the record-date action's ex-date
  PutCorporateActionText(row.bookClosureStart, "-");
  PutCorporateActionText(row.bookClosureEnd, "-");
  PutDate(row.recordDate, s.RecordDate);
  PutDate(row.noDeliveryStart, s.ExBonusDate);  // where the file's loader keeps its no-delivery period
  PutDate(row.noDeliveryEnd, s.ExRightsDate);
}

void FillBookClosureRow(CorporateActionRow& row, const ScripMasterRecord& s) {
  PutCorporateActionText(row.purpose, TrimmedBlanks(Field(s.Purpose)));
  PutDate(row.exDate, s.ExDividendDate);  // the book-closure action's ex-date
  PutDate(row.bookClosureStart, s.BookClosureStart);
  PutDate(row.bookClosureEnd, s.BookClosureEnd);
  PutCorporateActionText(row.recordDate, "-");
  PutDate(row.noDeliveryStart, s.NoDeliveryStart);
  PutDate(row.noDeliveryEnd, s.NoDeliveryEnd);
}

// A leading blank disqualifies the date before any trimming, so only blanks at the end are
// tolerated.
bool ExDateQualifies(std::string_view stored, int32_t scrip) {
  if (stored.empty() || stored.front() == ' ') return false;
  return IsExpiryOnOrAfterToday(TrimmedBlanks(stored), scrip) == 1;
}

CorporateActionLine& AddLine(CorporateActionTable& lines, int& count, size_t labelEntry) {
  return AddRow(lines, count, labelEntry);
}

// Entries of the label table in Watch().purposes. The first two are shared with
// BuildScripCorporateActionRows; the ex-date labels 7 and 8 are used only for lines built from the
// table.
constexpr size_t kBookClosureLabel = 0, kRecordDateLabel = 1, kRdExDateLabel = 7, kBcExDateLabel = 8;

}  // namespace

void FillCorporateActionTable(int32_t scrip) {
  CorporateActionRowTable& rows = CorporateActionRows();
  // Cleared before the range check, so that an invalid scrip leaves empty rows and not those of
  // the scrip shown before.
  rows[0] = CorporateActionRow{};
  rows[1] = CorporateActionRow{};
  const auto& master = ScripMaster().scripMaster;
  if (scrip < 0 || static_cast<size_t>(scrip) >= master.size()) return;
  const ScripMasterRecord* s = &master[static_cast<size_t>(scrip)];
  switch (s->CorpActionMarks) {
    case 1: FillRecordDateRow(rows[0], *s); break;
    case 2: FillBookClosureRow(rows[0], *s); break;
    // Book closure in row 0 and record date in row 1 is the layout BuildCorporateActionLines reads
    // for the same mark; the two switches must change together.
    case 3:
      FillBookClosureRow(rows[0], *s);
      FillRecordDateRow(rows[1], *s);
      break;
    default: break;
  }
}

int BuildCorporateActionLines(int32_t scrip, CorporateActionTable& lines) {
  std::memset(lines.data(), 0, sizeof lines);
  const ScripMasterRecord* s = WatchScrip(scrip);
  if (!s) return 0;
  const CorporateActionRowTable& rows = CorporateActionRows();
  int count = 0;
  auto bookClosure = [&](const CorporateActionRow& row) {
    CorporateActionLine& line = AddLine(lines, count, kBookClosureLabel);
    PutCorporateActionText(line.start, Field(row.bookClosureStart));
    PutCorporateActionText(line.end, Field(row.bookClosureEnd));
    PutCorporateActionText(line.purpose, Field(row.purpose));
  };
  // `end` stays empty here, since the format for kind 1 prints only the start and the purpose.
  auto recordDate = [&](const CorporateActionRow& row) {
    CorporateActionLine& line = AddLine(lines, count, kRecordDateLabel);
    PutCorporateActionText(line.start, Field(row.recordDate));
    PutCorporateActionText(line.purpose, Field(row.purpose));
  };
  // Works from the record's stored text and not from the table, whose dates have already been
  // reversed. A date before the trading date adds no line.
  auto exDate = [&](std::string_view stored, size_t label) {
    if (!ExDateQualifies(stored, scrip)) return;
    CorporateActionLine& line = AddLine(lines, count, label);
    PutCorporateActionText(line.start, ReverseDateParts(TrimmedBlanks(stored)));
  };
  const std::string_view bcExDate = Field(s->ExDividendDate), rdExDate = Field(s->RecordDateText);
  switch (s->CorpActionMarks) {
    case 1:
      recordDate(rows[0]);
      exDate(rdExDate, kRdExDateLabel);
      break;
    case 2:
      bookClosure(rows[0]);
      exDate(bcExDate, kBcExDateLabel);
      break;
    // The largest case: two actions and two ex-dates give 4 lines, within the table's 7.
    case 3:
      bookClosure(rows[0]);
      recordDate(rows[1]);
      exDate(bcExDate, kBcExDateLabel);
      exDate(rdExDate, kRdExDateLabel);
      break;
    default: break;
  }
  return count;
}

ScripInfoText BuildScripInfoText(int32_t scrip) {
  ScripInfoText info;
  const ScripMasterRecord* s = WatchScrip(scrip);
  // Without a scrip the result is an empty text and 0 lines.
  if (!s) return info;
  char line[128];
  const std::string id(TrimmedBlanks(Field(s->ScripId)));
  const std::string isin(TrimmedBlanks(Field(s->Isin)));
  std::snprintf(line, sizeof line, "%s- %ld\r\n%s- %s\r\n", id.c_str(), static_cast<long>(s->ScripCode), "ISIN No",
                isin.c_str());
  info.text = line;
  info.lines = 2;
  CorporateActionTable rows{};
  int count = 0;
  if (ScripMaster().corpActFlag == '1') {
    FillCorporateActionTable(scrip);
    count = BuildCorporateActionLines(scrip, rows);
  } else {
    count = BuildScripCorporateActionRows(scrip, rows);
  }
  for (int i = 0; i < count; ++i) {
    const CorporateActionLine& r = rows[static_cast<size_t>(i)];
    const std::string name(Field(r.name)), start(Field(r.start)), end(Field(r.end)), purpose(Field(r.purpose));
    // The longest block, a kind 0 line with every field full, takes 113 characters and fits.
    char text[256];
    if (r.kind == 0) {
      std::snprintf(text, sizeof text, "%s\r\n%s- %s\r\n%s- %s\r\n%s- %s\r\n", name.c_str(), "  StartDate",
                    start.c_str(), "  EndDate", end.c_str(), "  Purpose", purpose.c_str());
      // Each step of `lines` must equal the number of line breaks in the format above it: 4, 2 or
      // 1.
      info.lines += 4;
    } else if (r.kind == 1) {
      std::snprintf(text, sizeof text, "%s: %s\r\n%s- %s\r\n", name.c_str(), start.c_str(), "  Purpose", purpose.c_str());
      info.lines += 2;
    } else {
      std::snprintf(text, sizeof text, "%s: %s\r\n", name.c_str(), start.c_str());
      info.lines += 1;
    }
    info.text += text;
  }
  return info;
}
