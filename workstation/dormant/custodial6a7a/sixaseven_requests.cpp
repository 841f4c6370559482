/*
 * Converts between 6A7A store records and the host's messages. Outgoing, a record is copied into a
 * request whose entry is then adjusted; incoming, replies and pages are read at their structure
 * offsets once the length or count has been checked. After an add, the reply read by
 * ReadSixASevenReply can be merged into the record by AcceptSixASevenRecord.
 */
#include "workstation/dormant/custodial6a7a/sixaseven_requests.h"

#include <cstring>

#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"

namespace {

// Common base of the add and change requests. The entry is a copy, so clearing its comment and
// filling in a settlement number leave the record as it was.
protocol::CustodialConfirmRequest Request(int32_t code, const SixASevenARecord& r, uint16_t recordIndex,
                                          uint16_t subTraderId, int16_t settlementNumber) {
  protocol::CustodialConfirmRequest request{};
  request.code = code;
  request.recordIndex = recordIndex;
  request.subTraderId = subTraderId;
  request.entry = EntryFromRecord(r);
  std::memset(request.entry.comment, 0, sizeof request.entry.comment);
  if (request.entry.settlementNumber == 0) request.entry.settlementNumber = settlementNumber;
  return request;
}

template <size_t N>
std::string Text(const uint8_t* at) {
  // The bound is tested before the byte, so a field filled to its last byte without a terminator
  // is not read past its end.
  size_t n = 0;
  while (n < N && at[n]) ++n;
  return std::string(reinterpret_cast<const char*>(at), n);
}

}  // namespace

protocol::CustodialAdminDownloadRequest BuildSixASevenDownloadRequest(uint16_t subTraderId) {
  protocol::CustodialAdminDownloadRequest request{};
  request.code = protocol::code::kCustodialAdminDownloadRecord;
  request.subTraderId = subTraderId;
  return request;
}

protocol::CustodialConfirmRequest BuildSixASevenAddRequest(SixASevenARecord& r, uint16_t recordIndex,
                                                           uint16_t subTraderId, int16_t settlementNumber) {
  // Trimming must come before Request copies the record, or the message would carry the untrimmed
  // client id.
  SetField(r.clientCode, TrimBlanks(FieldText(r.clientCode)));
  protocol::CustodialConfirmRequest request =
      Request(protocol::code::kCustodialConfirmAdd, r, recordIndex, subTraderId, settlementNumber);
  protocol::CustodialConfirmEntry& e = request.entry;
  e.confirmationId = 0;
  e.confirmFlag = 'N';
  e.confirmState = 0;
  std::memset(e.settlementDate, 0, sizeof e.settlementDate);
  std::memset(e.settlementType, 0, sizeof e.settlementType);
  std::memset(e.extraCode, 0, sizeof e.extraCode);
  e.physicalQty = e.dematDepraQty = e.dematCdsQty = 0;
  return request;
}

protocol::CustodialConfirmModifyRequest BuildSixASevenModifyRequest(SixASevenARecord& r, uint16_t recordIndex,
                                                                    uint16_t subTraderId, int16_t settlementNumber) {
  SetField(r.clientCode, TrimBlanks(FieldText(r.clientCode)));
  return Request(protocol::code::kCustodialConfirmModify, r, recordIndex, subTraderId, settlementNumber);
}

SixASevenReply ReadSixASevenReply(const uint8_t* m, size_t length) {
  using R = protocol::CustodialConfirmAddReply;
  SixASevenReply r;
  // A missing or short reply leaves the defaults, `valid` false among them, so callers must test
  // it before using the rest.
  if (!m || length < sizeof(R)) return r;
  r.valid = true;
  r.status = int16_t(protocol::LoadLe16(m + offsetof(R, status)));
  r.confirmationId = int32_t(protocol::LoadLe32(m + offsetof(R, confirmationId)));
  r.recordIndex = protocol::LoadLe16(m + offsetof(R, recordIndex));
  r.text = Text<40>(m + offsetof(R, text));
  r.settlementNumber = int16_t(protocol::LoadLe16(m + offsetof(R, settlementNumber)));
  r.settlementDate = Text<11>(m + offsetof(R, settlementDate));
  r.hostCode1 = Text<3>(m + offsetof(R, settlementType));
  r.hostCode2 = Text<3>(m + offsetof(R, extraCode));
  r.isin = Text<13>(m + offsetof(R, isin));
  return r;
}

std::vector<SixASevenARecord> ReadSixASevenPage(const uint8_t* page, std::string& problem) {
  using P = protocol::CustodialAdminDownloadRecord;
  std::vector<SixASevenARecord> out;
  if (!page) return out;
  // The function takes no page length, so the caller must supply a whole page. A null page returns
  // nothing and leaves `problem` untouched.
  const int32_t count = int32_t(protocol::LoadLe32(page + offsetof(P, count)));
  // This bound keeps the copies below inside the page's entry array.
  if (count < 1 || count > protocol::kCustodialEntriesPerPage) {
    problem = "6A7A page with " + std::to_string(count) + " entries dropped";
    return out;
  }
  for (int32_t i = 0; i < count; ++i) {
    protocol::CustodialRecordEntry e;
    // Copying the bytes avoids relying on the page's alignment.
    std::memcpy(&e, page + offsetof(P, entries) + size_t(i) * sizeof e, sizeof e);
    out.push_back(RecordFromEntry(e));
  }
  return out;
}

void AcceptSixASevenRecord(SixASevenARecord& record, const SixASevenReply& reply) {
  // Neither `valid` nor `status` is tested here: the caller must do so first, or a default reply
  // would put number 0 and empty texts into the record.
  record.confirmationId = reply.confirmationId;
  // A number the record already has wins: 5 stays 5 whatever the reply says.
  if (record.settlementNumber == 0) record.settlementNumber = reply.settlementNumber;
  SetField(record.settlementType, reply.hostCode1);
  SetField(record.settlementDate, reply.settlementDate);
  SetField(record.extraCode, reply.hostCode2);
  SetField(record.isin, reply.isin);
  record.dematDepraQty = record.quantity;
}
