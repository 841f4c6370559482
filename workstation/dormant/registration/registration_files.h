// The two text files of the registration window: the batch file (".CTP",
// 24 fields separated by '|', read by the batch upload and written by its
// "Sa&ve") and the registered-users file (".urg", written by "S&ave
// Reg.Users"). Pure: no window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/user_registration.h"

// One record of the batch upload's store. A cleared record has every field
// empty or 0, the active flag 'Y' and state 0.
struct BatchRegistrationRecord {
  protocol::RegistrationUserIdParts parts;
  protocol::UserRegistrationBody body{};  // the user type and composed id included
  char hostText[40] = {};                 // a refused submission's reason
  uint16_t state = 0;                     // 0 free, 2 read from the file being loaded, 1 listed
  BatchRegistrationRecord() { body.active = 'Y'; }
};

inline constexpr int kRegistrationBatchSlots = 500;
// The longest line the reader takes whole; a longer one is one erroneous line.
inline constexpr size_t kRegistrationBatchLineMost = 699;

// The text of a batch line's error number ("Invalid number of parameters" for 1).
std::string_view RegistrationBatchErrorText(int error);

enum class BatchLineOutcome { kEmpty, kGood, kBad };
struct BatchLineResult {
  BatchLineOutcome outcome = BatchLineOutcome::kEmpty;
  int error = 0;  // when bad
};

// Reads one line (its line end, if any, removed) into `record`: the dates set
// from the trading date, the active flag 'Y'. `record` is left partly filled
// when the line is bad.
BatchLineResult ParseRegistrationBatchLine(std::string_view line, std::string_view tradingDate,
                                           BatchRegistrationRecord& record);

// The record as one batch line, '\n' included.
std::string RegistrationBatchLine(const BatchRegistrationRecord& record);

// One registration as a line of the registered-users file, '\n' included.
std::string RegisteredUsersLine(const protocol::UserRegistrationBody& body, const protocol::UserRegistrationStamp& stamp);

// How a save went: the file could not be made, written whole, or cut short
// (a full disk), which is no save.
enum class RegistrationFileWrite { kNotOpened, kWritten, kShort };

// RegistrationBatchFile: the records as batch lines, in the order given.
RegistrationFileWrite WriteRegistrationBatchFile(const std::string& path,
                                                 const std::vector<const BatchRegistrationRecord*>& records);

// RegisteredUsersFile: one line per registration, in the order given.
struct RegisteredUser {
  const protocol::UserRegistrationBody* body;
  const protocol::UserRegistrationStamp* stamp;
};
RegistrationFileWrite WriteRegisteredUsersFile(const std::string& path, const std::vector<RegisteredUser>& users);

// The stamp's date as "yyyy-mm-dd" (the "ModDate" column and the form's 7001).
std::string RegistrationStampDate(const protocol::UserRegistrationStamp& stamp);
