// The exchange's register of the users at a broker's terminals: the 16-digit
// composite user id, the 410-byte registration body with its 6-byte stamp,
// the add and change requests (1161, 1162; 418 bytes), the download request
// (1163, 12 bytes) with its reply (52), its pages of at most two records
// (1163, 848) and its end (1164, 12), and the 60-byte answers to an add or a
// change. Little-endian; texts NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "protocol/transaction_codes.h"

namespace protocol {

// RegistrationUserId: pin code (6 digits), KDP/GAQ id (4), user id (3),
// program trading (1), vendor code (2), read as one decimal number.
struct RegistrationUserIdParts {
  int32_t pinCode = 0;
  int32_t kdpGaqId = 0;
  int32_t userId = 0;
  int32_t programTrading = 0;
  int32_t vendorCode = 0;
  bool operator==(const RegistrationUserIdParts&) const = default;
};

// The parts are range-checked by the form and the batch reader before they
// are composed, so each fits its width; a wider one is cut to its width rather
// than shifting the others.
inline int64_t ComposeRegistrationUserId(const RegistrationUserIdParts& p) {
  return int64_t(p.pinCode % 1000000) * 10000000000LL + int64_t(p.kdpGaqId % 10000) * 1000000LL +
         int64_t(p.userId % 1000) * 1000LL + int64_t(p.programTrading % 10) * 100LL + int64_t(p.vendorCode % 100);
}

inline RegistrationUserIdParts SplitRegistrationUserId(int64_t id) {
  const uint64_t v = uint64_t(id < 0 ? -id : id) % 10000000000000000ULL;
  RegistrationUserIdParts p;
  p.vendorCode = int32_t(v % 100);
  p.programTrading = int32_t(v / 100 % 10);
  p.userId = int32_t(v / 1000 % 1000);
  p.kdpGaqId = int32_t(v / 1000000 % 10000);
  p.pinCode = int32_t(v / 10000000000ULL);
  return p;
}

// The 16 zero-padded digits every display shows.
inline std::string RegistrationUserIdText(int64_t id) {
  const RegistrationUserIdParts p = SplitRegistrationUserId(id);
  char text[24];
  std::snprintf(text, sizeof text, "%06d%04d%03d%d%02d", p.pinCode, p.kdpGaqId, p.userId, p.programTrading,
                p.vendorCode);
  return text;
}

#pragma pack(push, 1)

struct UserRegistrationBody {
  uint16_t userType;          // 0 KDP, anything else GAQ
  int64_t userId;             // RegistrationUserId
  char natureOfOffice[11];    // Branch, Head, Other, Registered, SubBroker
  char locationAddress[71];
  char locationCity[21];
  char locationState[21];
  uint32_t locationPin;
  char phone[13];
  char firstName[21];
  char middleName[21];
  char lastName[21];
  char relation[11];          // AuthPerson, Dealer, Employee, SubBroker
  char mersaNumber[13];
  char mapinId[11];
  char dateOfBirth[11];       // "yyyy-mm-dd"
  char residenceAddress[71];
  char residenceCity[21];
  char residenceState[22];
  uint32_t residencePin;
  char active;                // 'Y', 'N' or 'D' (deleted)
  char activationDate[11];
  char deactivationDate[11];  // empty while active
  char connectivity[9];       // Dialup, Internet, LAN, Other, Vsat
};
static_assert(sizeof(UserRegistrationBody) == 410);
static_assert(offsetof(UserRegistrationBody, userId) == 2);
static_assert(offsetof(UserRegistrationBody, natureOfOffice) == 10);
static_assert(offsetof(UserRegistrationBody, locationAddress) == 21);
static_assert(offsetof(UserRegistrationBody, locationCity) == 92);
static_assert(offsetof(UserRegistrationBody, locationState) == 113);
static_assert(offsetof(UserRegistrationBody, locationPin) == 134);
static_assert(offsetof(UserRegistrationBody, phone) == 138);
static_assert(offsetof(UserRegistrationBody, firstName) == 151);
static_assert(offsetof(UserRegistrationBody, middleName) == 172);
static_assert(offsetof(UserRegistrationBody, lastName) == 193);
static_assert(offsetof(UserRegistrationBody, relation) == 214);
static_assert(offsetof(UserRegistrationBody, mersaNumber) == 225);
static_assert(offsetof(UserRegistrationBody, mapinId) == 238);
static_assert(offsetof(UserRegistrationBody, dateOfBirth) == 249);
static_assert(offsetof(UserRegistrationBody, residenceAddress) == 260);
static_assert(offsetof(UserRegistrationBody, residenceCity) == 331);
static_assert(offsetof(UserRegistrationBody, residenceState) == 352);
static_assert(offsetof(UserRegistrationBody, residencePin) == 374);
static_assert(offsetof(UserRegistrationBody, active) == 378);
static_assert(offsetof(UserRegistrationBody, activationDate) == 379);
static_assert(offsetof(UserRegistrationBody, deactivationDate) == 390);
static_assert(offsetof(UserRegistrationBody, connectivity) == 401);

// The host's time of a registration's last change.
struct UserRegistrationStamp {
  int8_t day, month, year;  // year minus 1900
  int8_t hour, minute, second;
};
static_assert(sizeof(UserRegistrationStamp) == 6);

// Low half: the record's index in the sender's store; high half: SubTrdId.
struct RegistrationRequestTag {
  uint16_t recordIndex;
  uint16_t subTraderId;
};
static_assert(sizeof(RegistrationRequestTag) == 4);

// UserRegistrationRequest (1161, add) and UserRegistrationChangeRequest (1162).
struct UserRegistrationRequest {
  int32_t code;
  RegistrationRequestTag tag;
  UserRegistrationBody body;
};
static_assert(sizeof(UserRegistrationRequest) == 418);
static_assert(offsetof(UserRegistrationRequest, body) == 8);
using UserRegistrationChangeRequest = UserRegistrationRequest;

struct UserRegistrationDownloadRequest {
  int32_t code;  // 1163
  RegistrationRequestTag tag;  // record index 0
  uint16_t firstBranchId;
  uint16_t lastBranchId;
};
static_assert(sizeof(UserRegistrationDownloadRequest) == 12);

// UserRegistrationReply (1161) and UserRegistrationChangeReply (1162).
struct UserRegistrationReply {
  int32_t code;
  RegistrationRequestTag tag;  // as sent
  int16_t status;              // 0 accepted
  uint8_t unused10[2];
  char text[40];
  UserRegistrationStamp stamp;
  uint8_t unused58[2];
};
static_assert(sizeof(UserRegistrationReply) == 60);
static_assert(offsetof(UserRegistrationReply, status) == 8);
static_assert(offsetof(UserRegistrationReply, text) == 12);
static_assert(offsetof(UserRegistrationReply, stamp) == 52);
using UserRegistrationChangeReply = UserRegistrationReply;

struct UserRegistrationDownloadReply {
  int32_t code;  // 1163
  uint8_t unused4[4];
  int16_t status;  // 0: the pages follow
  uint8_t unused10[2];
  char text[40];
};
static_assert(sizeof(UserRegistrationDownloadReply) == 52);
static_assert(offsetof(UserRegistrationDownloadReply, text) == 12);

struct UserRegistrationDownloadEntry {
  UserRegistrationBody body;
  UserRegistrationStamp stamp;
  uint8_t unused416[2];
};
static_assert(sizeof(UserRegistrationDownloadEntry) == 418);

inline constexpr int kRegistrationsPerPage = 2;

struct UserRegistrationDownloadRecord {
  int32_t code;   // 1163, unsolicited
  int32_t count;  // at most 2; only that many entries are read
  uint8_t unused8[4];
  UserRegistrationDownloadEntry entries[kRegistrationsPerPage];
};
static_assert(sizeof(UserRegistrationDownloadRecord) == 848);
static_assert(offsetof(UserRegistrationDownloadRecord, entries) == 12);

struct UserRegistrationEnd {
  int32_t code;   // 1164
  int32_t total;  // registrations the download sent
  uint8_t unused8[4];
};
static_assert(sizeof(UserRegistrationEnd) == 12);

#pragma pack(pop)

}  // namespace protocol
