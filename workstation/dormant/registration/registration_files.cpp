/*
 * Converts registrations to and from text lines whose fields are separated by '|'.
 * ParseRegistrationBatchLine checks a line field by field from the left, stops at the first error
 * with a number that RegistrationBatchErrorText turns into words, and completes the record once
 * the 24 fields have passed. RegistrationBatchLine writes such a record back in the same field
 * order, so the two must be changed together. RegisteredUsersLine makes a different line for
 * stored users. Both file writers turn their records into functions that produce a line and share
 * WriteLines, which reports whether the file was written whole.
 */
#include "workstation/dormant/registration/registration_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/upper_text.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/registration_form_check.h"
#include "workstation/dormant/registration/registration_lists.h"

using protocol::FixedText;
using protocol::SetFixedText;

namespace {

struct ErrorText {
  int error;
  std::string_view text;
};
// The numbers have gaps, so the table is searched by number and not indexed by it.
constexpr ErrorText kErrorTexts[] = {
    {1, "Invalid number of parameters"},
    {2, "User Type(0:KDP & 1:GAQ) not Entered"},
    {3, "Invalid User Type"},
    {4, "Invalid Pin Code"},
    {5, "Invalid KDP/GAQ Id"},
    {6, "Invalid Program Trading"},
    {7, "Invalid Vendor Code"},
    {8, "Invalid KDP/GAQ Location Address"},
    {9, "Invalid KDP/GAQ Location City"},
    {10, "Invalid KDP/GAQ Location State"},
    {11, "Invalid KDP/GAQ Location Pin Code"},
    {12, "Invalid Nature of Office"},
    {13, "Invalid First Name"},
    {14, "Invalid Middle Name"},
    {15, "Invalid Last Name"},
    {16, "Invalid Relation field with approved User"},
    {17, "Invalid Date of Birth"},
    {19, "Invalid Res Address"},
    {20, "Invalid Res City"},
    {21, "Invalid Res State"},
    {22, "Invalid Res Pin Code"},
    {24, "Invalid Mode of connectivity"},
    {25, "Invalid Phone number"},
    {26, "Invalid User Id"},
    {28, "Invalid Mapin Id"},
    {29, "Invalid Mersa Reg. Number"},
    {35, "For User Type KDP,Program Trading Allowed is 0 Only."},
    {101, "Date of Birth should be less than Current Date"},
};

// The error each of the 24 fields reports when it is wrong or missing.
constexpr std::array<int, 25> kFieldError = {0,  2,  4,  5,  26, 6,  7,  8,  9,  10, 11, 12, 25,
                                             13, 14, 15, 28, 29, 16, 17, 19, 20, 21, 22, 24};
// Fields are numbered from 1, so kFieldError has an unused slot 0 and 24 is its last index.
constexpr int kFields = 24;

// These are the phone and the Mapin and Mersa numbers, which may be left empty between their bars.
bool IsOptionalField(int field) { return field == 12 || field == 16 || field == 17; }

// True when the text is the start of the word, so an abbreviation matches. An empty text matches
// any word, which is why callers test for blank first. The casts matter because toupper is
// undefined for negative characters.
bool IsPrefixIgnoringCase(std::string_view text, std::string_view of) {
  return text.size() <= of.size() && std::equal(text.begin(), text.end(), of.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

template <size_t N>
bool IsPrefixOfAny(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(), [text](std::string_view w) { return IsPrefixIgnoringCase(text, w); });
}

// A decimal field within [low, high]; digits only and not empty.
bool ReadNumber(std::string_view text, long low, long high, long& out) {
  // On failure the output is left untouched. Leading zeros are accepted: "0005" reads as 5.
  if (text.empty() || !IsDigitsText(text)) return false;
  long v = 0;
  for (char c : text) {
    v = v * 10 + (c - '0');
    // Tested after each digit, so a long run of digits stops before it can overflow: with a limit
    // of 999, "12345" fails at 1234.
    if (v > high) return false;
  }
  if (v < low) return false;
  out = v;
  return true;
}

// The line's fields at each '|'; a closing '|' ends the last field and starts none.
std::vector<std::string_view> SplitFields(std::string_view line) {
  // The views point into the line, so the line must outlive them. "a||b" gives three fields with
  // an empty middle one, and "a|b|" gives two.
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      // Text after the last bar is a field of its own; when the bar ends the line, nothing is
      // added.
      if (start < line.size()) fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return fields;
}

}  // namespace

std::string_view RegistrationBatchErrorText(int error) {
  for (const ErrorText& e : kErrorTexts)
    if (e.error == error) return e.text;
  // Numbers that are not in the table still get a usable text.
  return "Invalid record";
}

BatchLineResult ParseRegistrationBatchLine(std::string_view line, std::string_view tradingDate,
                                           BatchRegistrationRecord& r) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The record may carry values from an earlier line. The deactivation date has no field in the
  // line, so it is set here and nowhere else in the parser.
  SetFixedText(r.body.phone, "");
  SetFixedText(r.body.mersaNumber, "");
  SetFixedText(r.body.mapinId, "");
  SetFixedText(r.body.activationDate, "");
  SetFixedText(r.body.deactivationDate, "");
  const std::vector<std::string_view> fields = SplitFields(line);
  // Holds for a line without fields and for one made of bars alone; both get the default result
  // instead of an error. It comes before the length test, so a long row of bars is treated the
  // same way.
  if (std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); })) return {};
  // The length is counted without the line end, and a line that is too long reports the same error
  // as a wrong number of fields.
  if (line.size() > kRegistrationBatchLineMost) return {BatchLineOutcome::kBad, 1};
  auto bad = [](int error) { return BatchLineResult{BatchLineOutcome::kBad, error}; };

  // The next field empty where it may not be: its error at once.
  auto emptyNext = [&fields](size_t index) {
    // The index counts from 0 but field numbers from 1, hence the +1 for the optional test. After
    // field 1 with field 2 empty this is true and error 4 is reported; after field 11 it is false,
    // as field 12 is optional.
    const size_t next = index + 1;
    return next < fields.size() && int(next) < kFields && fields[next].empty() && !IsOptionalField(int(next) + 1);
  };
  protocol::UserRegistrationBody& b = r.body;
  // Fields past the 24th are not looked at here; the count after the loop refuses them. The record
  // is filled along the way, so after an error it holds the fields read so far and must not be
  // used.
  for (size_t i = 0; i < fields.size() && int(i) < kFields; ++i) {
    const int field = int(i) + 1;
    const std::string_view text = fields[i];
    const int error = kFieldError[size_t(field)];
    long value = 0;
    switch (field) {
      case 1:
        // Two errors for one field: blank or non-digit text counts as not entered (2), while a
        // number such as 5 is an invalid type (3).
        if (IsBlankText(text) || !IsDigitsText(text)) return bad(2);
        if (!ReadNumber(text, 0, 1, value)) return bad(3);
        b.userType = uint16_t(value);
        break;
      case 2:
        if (!ReadNumber(text, 100000, 999999, value)) return bad(error);
        r.parts.pinCode = int32_t(value);
        break;
      case 3:
        if (!ReadNumber(text, 1, 9999, value)) return bad(error);
        r.parts.kdpGaqId = int32_t(value);
        break;
      case 4:
        if (!ReadNumber(text, 1, 999, value)) return bad(error);
        r.parts.userId = int32_t(value);
        break;
      case 5:
        if (text.size() != 1 || text[0] < '0' || text[0] > '6') return bad(error);
        // Relies on field 1 having been read already: for user type 0 a value of "3" passes the
        // range test but gives error 35.
        if (b.userType == 0 && text[0] != '0') return bad(35);
        r.parts.programTrading = text[0] - '0';
        break;
      case 6:
        if (!ReadNumber(text, 1, 99, value)) return bad(error);
        r.parts.vendorCode = int32_t(value);
        break;
      case 7: case 20: {
        // Text that is too long is cut, not refused, and the blank test looks at the cut text
        // because that is what gets stored.
        const std::string_view kept = RegistrationCut(text, 70);
        if (IsBlankText(kept)) return bad(error);
        SetFixedText(field == 7 ? b.locationAddress : b.residenceAddress, 71, kept);
        break;
      }
      case 8: case 9: case 21: case 22: {
        // The two states are stored in upper case, while the cities keep their case.
        const std::string kept = field == 9 || field == 22 ? UpperText(RegistrationCut(text, 20)) : std::string(RegistrationCut(text, 20));
        if (IsBlankText(kept)) return bad(error);
        // Here the empty next field is reported before the character set.
        if (emptyNext(i)) return bad(kFieldError[size_t(field) + 1]);
        if (!IsCityText(kept)) return bad(error);
        if (field == 8) SetFixedText(b.locationCity, kept);
        if (field == 9) SetFixedText(b.locationState, kept);
        if (field == 21) SetFixedText(b.residenceCity, kept);
        if (field == 22) SetFixedText(b.residenceState, kept);
        break;
      }
      case 10: case 23:
        if (text.size() < 6 || !ReadNumber(text, 100000, 999999, value)) return bad(error);
        (field == 10 ? b.locationPin : b.residencePin) = uint32_t(value);
        break;
      case 11: {
        const std::string_view kept = RegistrationCut(text, 20);
        // An abbreviation is enough, and it is stored as it was entered, not completed to the full
        // word. The same goes for the relation and the connectivity.
        if (IsBlankText(kept) || !IsPrefixOfAny(kept, kNaturesOfOffice)) return bad(error);
        SetFixedText(b.natureOfOffice, kept);
        break;
      }
      case 12: {
        const std::string_view kept = RegistrationCut(text, 12);
        // No blank test here, unlike the neighbouring fields, because the phone is optional.
        if (!IsDigitsText(kept)) return bad(error);
        SetFixedText(b.phone, kept);
        break;
      }
      case 13: case 14: case 15: {
        const std::string_view kept = RegistrationCut(text, 20);
        if (IsBlankText(kept) || !IsNameText(kept)) return bad(error);
        SetFixedText(field == 13 ? b.firstName : field == 14 ? b.middleName : b.lastName, 21, kept);
        break;
      }
      case 16: case 17: {
        const std::string_view kept = RegistrationCut(text, field == 16 ? 10 : 12);
        // An empty field is accepted, but one of nothing but spaces is an error: 28 for field 16
        // and 29 for field 17.
        if (!kept.empty() && IsBlankText(kept)) return bad(error);
        if (field == 16) SetFixedText(b.mapinId, kept);
        else SetFixedText(b.mersaNumber, kept);
        break;
      }
      case 18: {
        const std::string_view kept = RegistrationCut(text, 10);
        if (IsBlankText(kept) || !IsPrefixOfAny(kept, kRelations)) return bad(error);
        SetFixedText(b.relation, kept);
        break;
      }
      case 19: {
        const std::string_view kept = RegistrationCut(text, 10);
        // The form of the date is checked first, so the comparison with the trading date gets a
        // valid date; a wrong form gives 17, a date that is not earlier gives 101.
        if (!IsValidDateText(kept)) return bad(error);
        if (!IsDateBefore(kept, tradingDate)) return bad(101);
        SetFixedText(b.dateOfBirth, kept);
        break;
      }
      case 24: {
        const std::string_view kept = RegistrationCut(text, 8);
        if (IsBlankText(kept) || !IsPrefixOfAny(kept, kConnectivityModes)) return bad(error);
        SetFixedText(b.connectivity, kept);
        break;
      }
      default:
        break;
    }
    // Runs after the field's own checks, so its own error wins over an empty neighbour. The cities
    // and states are left out because they made this test in their own case.
    if (field != 8 && field != 9 && field != 21 && field != 22 && emptyNext(i))
      return bad(kFieldError[size_t(field) + 1]);
  }
  // Catches what the loop cannot see: 23 good fields with the last one missing, or 25 fields. A
  // closing bar after the 24th does not count as another field.
  if (fields.size() != size_t(kFields)) return bad(1);
  // The full user id is built from the parts, which are complete and in range at this point. The
  // activation date and the active flag do not come from the line either.
  b.userId = protocol::ComposeRegistrationUserId(r.parts);
  SetFixedText(b.activationDate, tradingDate);
  b.active = 'Y';
  return {BatchLineOutcome::kGood, 0};
}

std::string RegistrationBatchLine(const BatchRegistrationRecord& r) {
  const protocol::UserRegistrationBody& b = r.body;
  // Makes a terminated string for %s. The temporary strings live until the snprintf call has
  // ended, so their c_str pointers stay valid for it.
  auto t = [](const auto& field) { return std::string(FixedText(field)); };
  char line[1024];
  // The bar after the last value is the closing one that SplitFields ignores, so the parser finds
  // 24 fields again. The pin code and the id parts come from the parts, not from the composed user
  // id.
  std::snprintf(line, sizeof line, "%d|%ld|%ld|%ld|%ld|%ld|%s|%s|%s|%ld|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%ld|%s|\n",
                int(b.userType), long(r.parts.pinCode), long(r.parts.kdpGaqId), long(r.parts.userId),
                long(r.parts.programTrading), long(r.parts.vendorCode), t(b.locationAddress).c_str(),
                t(b.locationCity).c_str(), t(b.locationState).c_str(), long(b.locationPin), t(b.natureOfOffice).c_str(),
                t(b.phone).c_str(), t(b.firstName).c_str(), t(b.middleName).c_str(), t(b.lastName).c_str(),
                t(b.mapinId).c_str(), t(b.mersaNumber).c_str(), t(b.relation).c_str(), t(b.dateOfBirth).c_str(),
                t(b.residenceAddress).c_str(), t(b.residenceCity).c_str(), t(b.residenceState).c_str(),
                long(b.residencePin), t(b.connectivity).c_str());
  return line;
}

namespace {

// Each item is a function that returns one line, so a line's text is built just before it is
// written and the whole file is never held in memory.
template <class Lines>
RegistrationFileWrite WriteLines(const std::string& path, const Lines& lines) {
  // Mode "w" empties an existing file, so after a failure the earlier content is lost.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return RegistrationFileWrite::kNotOpened;
  bool whole = true;
  for (const auto& item : lines) {
    const std::string line = item();
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
      whole = false;
      break;
    }
  }
  // fclose stands first so that it runs even after a failed write. It also flushes what is still
  // buffered, so a disk that fills up at this point is reported as a short file.
  whole = std::fclose(file) == 0 && whole;
  return whole ? RegistrationFileWrite::kWritten : RegistrationFileWrite::kShort;
}

}  // namespace

RegistrationFileWrite WriteRegistrationBatchFile(const std::string& path,
                                                 const std::vector<const BatchRegistrationRecord*>& records) {
  std::vector<std::function<std::string()>> lines;
  // The pointer is captured and followed when the line is written, so it must not be null and the
  // record must live until WriteLines returns.
  for (const BatchRegistrationRecord* r : records) lines.push_back([r] { return RegistrationBatchLine(*r); });
  return WriteLines(path, lines);
}

RegistrationFileWrite WriteRegisteredUsersFile(const std::string& path, const std::vector<RegisteredUser>& users) {
  std::vector<std::function<std::string()>> lines;
  // Copies the RegisteredUser, but its body and stamp are read when the line is written and must
  // still exist then.
  for (const RegisteredUser& u : users) lines.push_back([u] { return RegisteredUsersLine(*u.body, *u.stamp); });
  return WriteLines(path, lines);
}

std::string RegistrationStampDate(const protocol::UserRegistrationStamp& s) {
  char text[32];
  // The year is stored as an offset from 1900: 124 becomes 2024. Month and day are printed as
  // stored, padded to two digits.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(s.year) + 1900, int(s.month), int(s.day));
  return text;
}

// This line also has 24 fields, but in another layout: it starts with a word for the user type and
// the composed id, and adds both dates, the flag and the stamp. The batch parser would refuse it
// at field 1 with error 2.
std::string RegisteredUsersLine(const protocol::UserRegistrationBody& b, const protocol::UserRegistrationStamp& s) {
  auto t = [](const auto& field) { return std::string(FixedText(field)); };
  char line[1200];
  // A zero flag is written as a blank, because a NUL from %c would end the returned string there
  // and lose the rest of the line, including its line end.
  std::snprintf(line, sizeof line,
                "%s|%s|%s|%s|%s|%ld|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%ld|%c|%s|%04d-%02d-%02d:%02d:%02d:%02d|\n",
                b.userType == 0 ? "KDP" : "GAQ", protocol::RegistrationUserIdText(b.userId).c_str(),
                t(b.locationAddress).c_str(), t(b.locationCity).c_str(), t(b.locationState).c_str(),
                long(b.locationPin), t(b.natureOfOffice).c_str(), t(b.phone).c_str(), t(b.firstName).c_str(),
                t(b.middleName).c_str(), t(b.lastName).c_str(), t(b.mapinId).c_str(), t(b.mersaNumber).c_str(),
                t(b.relation).c_str(), t(b.dateOfBirth).c_str(), t(b.activationDate).c_str(),
                t(b.deactivationDate).c_str(), t(b.residenceAddress).c_str(), t(b.residenceCity).c_str(),
                t(b.residenceState).c_str(), long(b.residencePin), b.active ? b.active : ' ',
                t(b.connectivity).c_str(), int(s.year) + 1900, int(s.month), int(s.day), int(s.hour), int(s.minute),
                int(s.second));
  return line;
}
