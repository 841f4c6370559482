// The requests of the broker's 6A7A windows: the download (21501, 8 bytes)
// and the add (21504) and change (21505) of one record (162 bytes), with the
// 86-byte reply's text read within its field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/custodial.h"
#include "workstation/market/master_text.h"  // TrimBlanks
#include "workstation/dormant/custodial6a7a/sixaseven_store.h"

inline constexpr int kSixASevenAddKind = 101, kSixASevenModifyKind = 103, kSixASevenDownloadKind = 104;

protocol::CustodialAdminDownloadRequest BuildSixASevenDownloadRequest(uint16_t subTraderId);

// The add request of a record (its client id trimmed on both sides, in the
// record too): 6A7A number 0, confirmed 'N', updatable 0, no comment,
// settlement date, host codes or depository quantities; `settlementNumber`
// stands in for a record's 0.
protocol::CustodialConfirmRequest BuildSixASevenAddRequest(SixASevenARecord& record, uint16_t recordIndex,
                                                           uint16_t subTraderId, int16_t settlementNumber);
// The change request: the record as it stands but an empty comment.
protocol::CustodialConfirmModifyRequest BuildSixASevenModifyRequest(SixASevenARecord& record, uint16_t recordIndex,
                                                                    uint16_t subTraderId, int16_t settlementNumber);

// The reply's fields the windows read; nullopt-like `valid` false for a reply shorter than 86 bytes.
struct SixASevenReply {
  bool valid = false;
  int16_t status = 0;
  int32_t confirmationId = 0;
  uint16_t recordIndex = 0;
  std::string text;
  int16_t settlementNumber = 0;
  std::string settlementDate, hostCode1, hostCode2, isin;
};
SixASevenReply ReadSixASevenReply(const uint8_t* reply, size_t length);

// The entries of a 782-byte page (21501, 21503, 21603): nothing, with the
// reason in `problem`, when its count is not 1 to 5.
std::vector<SixASevenARecord> ReadSixASevenPage(const uint8_t* page, std::string& problem);

// A record accepted by the host: its number, settlement (when it had none),
// host codes, settlement date and ISIN from the reply; DEPRA quantity = quantity.
void AcceptSixASevenRecord(SixASevenARecord& record, const SixASevenReply& reply);
