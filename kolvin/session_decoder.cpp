/*
 * Turns a session, time, news or index datagram into a ring record by choosing a table of field
 * positions for its code and handing both to the shared in-place conversion. The same lookup
 * answers whether a code belongs here, so the test and the decoder cannot disagree. Supporting a
 * further code means adding a table, a layout and a case, with no change to the decoding itself.
 */
#include "kolvin/session_decoder.h"

#include <cstddef>

#include "ipc/broadcast_records.h"
#include "kolvin/in_place_conversion.h"

namespace kolvin {
namespace {

namespace bc = ipc::bcast;

// Each pair is a byte offset and a width, so {4, 2} covers bytes 4 and 5. The record tables start
// at offset 4 or later.
constexpr ConvertedField kNewsHeader[] = {{4, 2}, {6, 2}};
// Offsets in an entry table count from the start of the entry, not of the record, which is why
// they begin at 0.
constexpr ConvertedField kNewsEntry[] = {{0, 2}, {2, 2}, {4, 4}};
constexpr ConvertedField kSessionChange[] = {{4, 2}, {6, 2}};
constexpr ConvertedField kPostClosingIndex[] = {{4, 2}, {6, 2}, {8, 4}};
constexpr ConvertedField kTime[] = {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
constexpr ConvertedField kIndex[] = {{4, 2}, {6, 2}, {8, 4}};
constexpr ConvertedField kIndexDetailHeader[] = {{4, 2}, {6, 2}, {8, 2}};
// Six adjacent words cover bytes 0 to 23 of an entry; the last one starts at 20 and is 4 wide. The
// three index detail layouts share this table.
constexpr ConvertedField kSixWords[] = {{0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}};
// Bytes 12 and 13 are in no pair, so the gap between {8, 4} and {14, 2} must stay.
constexpr ConvertedField kPcasTime[] = {{8, 4}, {14, 2}, {16, 2}, {18, 2}, {20, 2}};
constexpr ConvertedField kPcasSession[] = {{4, 4},  {8, 4},  {12, 2}, {14, 2}, {16, 2}, {18, 2}, {20, 2},
                                           {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 2}, {32, 4}};
constexpr ConvertedField kPcasAuctionSession[] = {{30, 2}};
constexpr ConvertedField kPcasNews[] = {{8, 4}, {26, 2}, {28, 2}, {30, 2}, {32, 4}};
constexpr ConvertedField kPcasIndexDetail2011[] = {{4, 4},  {8, 4},  {14, 2}, {16, 2},
                                                   {18, 2}, {20, 2}, {24, 2}, {26, 2}};
// Differs from the 2011 table by leaving out the fields at offsets 4 and 20, though both layouts
// use the same record and entry types.
constexpr ConvertedField kPcasIndexDetail2012[] = {{8, 4}, {14, 2}, {16, 2}, {18, 2}, {24, 2}, {26, 2}};
constexpr ConvertedField kReferenceRateHeader[] = {{4, 4},  {8, 4},  {12, 2}, {14, 2}, {16, 2},
                                                   {18, 2}, {20, 2}, {22, 2}, {24, 2}, {26, 2}};
constexpr ConvertedField kReferenceRateEntry[] = {{0, 4}, {4, 4}, {8, 2}, {10, 2}};

constexpr InPlaceLayout kNewsLayout{sizeof(ipc::NewsHeadlineRecord),
                                    kNewsHeader,
                                    -1,  // always all fifteen entries
                                    offsetof(ipc::NewsHeadlineRecord, entries),
                                    sizeof(ipc::NewsHeadlineBroadcastEntry),
                                    ipc::NewsHeadlineRecord::kCapacity,
                                    kNewsEntry};
constexpr InPlaceLayout kIndexDetailLayout = CountedList<ipc::IndexDetailRecord, ipc::IndexDetailEntry>(kIndexDetailHeader, kSixWords);
constexpr InPlaceLayout kPcasIndexDetail2011Layout = CountedList<ipc::PcasIndexDetailRecord, ipc::PcasIndexDetailEntry>(kPcasIndexDetail2011, kSixWords);
constexpr InPlaceLayout kPcasIndexDetail2012Layout = CountedList<ipc::PcasIndexDetailRecord, ipc::PcasIndexDetailEntry>(kPcasIndexDetail2012, kSixWords);
constexpr InPlaceLayout kReferenceRateLayout = CountedList<ipc::ReferenceRateRecord, ipc::ReferenceRateEntry>(kReferenceRateHeader, kReferenceRateEntry);

// The layouts local to this function are static, so the returned pointer stays valid after the
// return. A null result means that the code has no layout here.
const InPlaceLayout* LayoutFor(int32_t code) {
  static constexpr InPlaceLayout kSessionChangeLayout = Plain<ipc::SessionChangeRecord>(kSessionChange);
  static constexpr InPlaceLayout kPostClosingLayout = Plain<ipc::PostClosingIndexRecord>(kPostClosingIndex);
  static constexpr InPlaceLayout kTimeLayout = Plain<ipc::TimeRecord>(kTime);
  static constexpr InPlaceLayout kIndexLayout = Plain<ipc::IndexRecord>(kIndex);
  static constexpr InPlaceLayout kPcasTimeLayout = Plain<ipc::PcasTimeRecord>(kPcasTime);
  static constexpr InPlaceLayout kPcasSessionLayout = Plain<ipc::PcasSessionRecord>(kPcasSession);
  static constexpr InPlaceLayout kPcasAuctionSessionLayout = Plain<ipc::PcasAuctionSessionRecord>(kPcasAuctionSession);
  static constexpr InPlaceLayout kPcasNewsLayout = Plain<ipc::PcasNewsRecord>(kPcasNews);
  switch (code) {
    case bc::kNewsHeadline: return &kNewsLayout;
    // Codes with the same record form share one layout, here and in the index detail and session
    // cases below.
    case bc::kSessionChange:
    case bc::kSessionChange10901: return &kSessionChangeLayout;
    case bc::kPostClosingIndex: return &kPostClosingLayout;
    case bc::kTime: return &kTimeLayout;
    case bc::kIndex: return &kIndexLayout;
    case bc::kIndexDetail:
    case bc::kIndexDetail1948: return &kIndexDetailLayout;
    case bc::kPcasTime: return &kPcasTimeLayout;
    case bc::kPcasSession:
    case bc::kPcasSession52002:
    case bc::kPcasSession62002: return &kPcasSessionLayout;
    case bc::kPcasAuctionSession: return &kPcasAuctionSessionLayout;
    case bc::kPcasNews: return &kPcasNewsLayout;
    case bc::kPcasIndexDetail: return &kPcasIndexDetail2011Layout;
    case bc::kPcasIndexDetail2012: return &kPcasIndexDetail2012Layout;
    case bc::kReferenceRate: return &kReferenceRateLayout;
    default: return nullptr;
  }
}

}  // namespace

bool IsSessionCode(int32_t code) { return LayoutFor(code) != nullptr; }

DecodeResult DecodeSessionDatagram(std::span<const uint8_t> datagram, RingRecord& out) {
  const int32_t code = QueuedCode(datagram);
  // Stored before the early returns, so the caller has the code even when no record is made.
  out.code = code;
  // This code has no layout, so without the earlier test it would come back as kNotMine instead of
  // kNoRecord.
  if (code == bc::kNoDecoder1912) return DecodeResult::kNoRecord;
  const InPlaceLayout* layout = LayoutFor(code);
  if (!layout) return DecodeResult::kNotMine;
  // The conversion reports an entry count through this argument; nothing here needs it.
  uint32_t entries = 0;
  return ConvertInPlace(datagram, *layout, out, entries);
}

}  // namespace kolvin
