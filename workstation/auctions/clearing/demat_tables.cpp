/*
 * Holds the downloaded demat scrips and their detail rows and supplies the checks and requests
 * built on them. Details sit in one table, where each scrip owns an unbroken run given by a first
 * index and a count. Pages are decoded and appended first, and linking must then succeed before
 * any per-scrip function can find its rows. A second table mirrors the details index for index and
 * holds the values that a revert restores.
 */
#include "workstation/auctions/clearing/demat_tables.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <new>

namespace {

// Adds a record, growing the table in fixed steps. With a step of 100, a room of 200 and a limit
// of 250, the 201st record is refused because 300 passes the limit. A refusal leaves table and
// room unchanged.
template <class Record>
bool Append(std::vector<Record>& table, size_t& room, size_t step, size_t limit, const Record& record) {
  if (table.size() >= room) {
    if (room + step > limit) return false;
    try {
      table.reserve(room + step);
    } catch (const std::bad_alloc&) {
      return false;
    }
    room += step;
  }
  table.push_back(record);
  return true;
}

// Decodes a page that holds its entry count at byte 4. Nothing is returned for a short page, a
// negative count, or a count beyond the capacity or the bytes received; a count of 0 is valid and
// gives an empty list.
template <class Entry>
std::optional<std::vector<Entry>> ReadPage(const uint8_t* page, size_t length, size_t capacity) {
  if (!page || length < protocol::kDematPageEntriesAt) return std::nullopt;
  int32_t n = 0;
  std::memcpy(&n, page + 4, 4);
  // These checks must come before the allocation and copy below, which rely on the count.
  if (n < 0 || size_t(n) > capacity || protocol::kDematPageEntriesAt + size_t(n) * sizeof(Entry) > length)
    return std::nullopt;
  std::vector<Entry> entries(static_cast<size_t>(n));
  if (n > 0) std::memcpy(entries.data(), page + protocol::kDematPageEntriesAt, size_t(n) * sizeof(Entry));
  return entries;
}

int64_t DeliverySum(const protocol::DematQuantities& q) {
  // Widening the first term makes the whole sum 64-bit, so three large quantities cannot overflow.
  return int64_t(q.deliveryPhysical) + q.deliveryDepra + q.deliveryCds;
}
int64_t ReceiveSum(const protocol::DematQuantities& q) {
  return int64_t(q.receivePhysical) + q.receiveDepra + q.receiveCds;
}
int64_t BadlaSum(const protocol::DematQuantities& q) { return int64_t(q.badlaPhysical) + q.badlaDepra + q.badlaCds; }

// The scrip's run of details, within the table.
std::pair<size_t, size_t> Run(const DematTables& t, size_t scrip) {
  // The result is half-open and cut to the table. With 12 details, first 10 and count 5 give {10,
  // 12}, while first 20 gives the empty run {12, 12}.
  if (scrip >= t.scrips.size()) return {0, 0};
  const DematBreakupScripRecord& s = t.scrips[scrip];
  const size_t first = size_t(std::max(s.firstDetail, 0));
  const size_t count = size_t(std::max<int>(s.detailCount, 0));
  const size_t end = std::min(t.details.size(), first + count);
  return {std::min(first, end), end};
}

}  // namespace

// Names used in error texts, in the same order as QuantityAt.
const std::string_view kDematQuantityNames[9] = {"PhyDelv",      "DEPRADelv",       "CDSDelv",
                                                 "PhyShareBadla", "DEPRAShareBadla", "CDSShareBadla",
                                                 "PhyReceiveQty", "DEPRAReceiveQty", "CDSReceiveQty"};

// Lets the nine fields be handled in a loop. An index outside 0 to 8 falls back to the first
// field.
int32_t& QuantityAt(protocol::DematQuantities& q, int index) {
  int32_t* all[9] = {&q.deliveryPhysical, &q.deliveryDepra,   &q.deliveryCds,   &q.badlaPhysical, &q.badlaDepra,
                     &q.badlaCds,         &q.receivePhysical, &q.receiveDepra,  &q.receiveCds};
  return *all[index < 0 || index > 8 ? 0 : index];
}
int32_t QuantityAt(const protocol::DematQuantities& q, int index) {
  return QuantityAt(const_cast<protocol::DematQuantities&>(q), index);
}

int AllocDematTables(DematTables& t) {
  FreeDematTables(t);
  // Updated before each reservation, so the handler can tell which table ran out of memory.
  int failed = kDematScripsFailed;
  try {
    t.scrips.reserve(kDematScripStep);
    failed = kDematDetailsFailed;
    t.details.reserve(kDematDetailStep);
    failed = kDematRevertFailed;
    t.revert.reserve(kDematDetailStep);
  } catch (const std::bad_alloc&) {
    FreeDematTables(t);
    return failed;
  }
  t.scripRoom = kDematScripStep;
  t.detailRoom = kDematDetailStep;
  return kDematTablesOk;
}

void FreeDematTables(DematTables& t) {
  // The limit is a setting rather than content, so it survives the reset.
  const size_t limit = t.roomLimit;
  t = DematTables{};
  t.roomLimit = limit;
}

bool AppendDematScrip(DematTables& t, const DematBreakupScripRecord& record) {
  return Append(t.scrips, t.scripRoom, kDematScripStep, t.roomLimit, record);
}

int AppendDematDetail(DematTables& t, const DematBreakupDetailRecord& record) {
  // Works on a copy of the room, stored only once both tables have taken the record.
  size_t room = t.detailRoom;
  if (!Append(t.details, room, kDematDetailStep, t.roomLimit, record)) return kDematDetailsFailed;
  try {
    t.revert.reserve(room);
    t.revert.push_back(record);
  } catch (const std::bad_alloc&) {
    // Takes the record back out, so that details and revert keep equal lengths and matching
    // indexes.
    t.details.pop_back();
    return kDematRevertFailed;
  }
  t.detailRoom = room;
  return kDematTablesOk;
}

std::optional<std::vector<protocol::DematBreakupScripEntry>> ReadDematScripPage(const uint8_t* page, size_t length) {
  return ReadPage<protocol::DematBreakupScripEntry>(page, length, protocol::kDematScripEntriesPerPage);
}

std::optional<std::vector<protocol::DematBreakupDetailEntry>> ReadDematDetailPage(const uint8_t* page, size_t length) {
  return ReadPage<protocol::DematBreakupDetailEntry>(page, length, protocol::kDematDetailEntriesPerPage);
}

// Gives each scrip its run, and relies on details arriving in the same order as the scrips. Counts
// of 2, 0 and 3 give first indexes 0, 2 and 2 and need exactly 5 details. An empty result means
// success.
std::string_view LinkDematDetails(DematTables& t) {
  int64_t total = 0;
  for (const DematBreakupScripRecord& s : t.scrips) {
    if (s.detailCount < 0) return "Mismatch in NetPos and Detail structures";
    total += s.detailCount;
  }
  if (total != int64_t(t.details.size())) return "Mismatch in NetPos and Detail structures";
  size_t next = 0;
  for (size_t i = 0; i < t.scrips.size(); ++i) {
    DematBreakupScripRecord& s = t.scrips[i];
    s.firstDetail = int32_t(next);
    for (int k = 0; k < s.detailCount; ++k, ++next) {
      // A matching total does not prove the order, so each detail's scrip code is compared too.
      if (next >= t.details.size() || t.details[next].scripCode != s.scripCode)
        return "Misalignment in Netpos and DetailBuf";
      t.details[next].owner = int32_t(i);
    }
  }
  // Copied last, so the saved rows carry their owner as well.
  t.revert = t.details;
  return {};
}

// Compares the sums of a scrip's rows with its net position. For a net receive of 100, deliveries
// of 50 need receives of 150. The window flag only selects the wording of the messages.
std::string_view DematNettingFailure(const DematTables& t, size_t scrip, bool detailWindow) {
  if (scrip >= t.scrips.size()) return "Mismatch in net Delivery and receive Position";
  const DematBreakupScripRecord& s = t.scrips[scrip];
  int64_t d = 0, r = 0, b = 0;
  const auto [first, end] = Run(t, scrip);
  for (size_t i = first; i < end; ++i) {
    d += DeliverySum(t.details[i].quantities);
    r += ReceiveSum(t.details[i].quantities);
    b += BadlaSum(t.details[i].quantities);
  }
  if (s.netDelivery == 0 && s.netReceive > 0) {
    if (r - d != s.netReceive) return "Mismatch in net Receive Position";
  } else if (s.netDelivery > 0 && s.netReceive == 0) {
    if (d - r != s.netDelivery) return "Mismatch in net Delivery Position";
  } else if (s.netDelivery == 0 && s.netReceive == 0) {
    if (d != r)
      return detailWindow ? "Mismatch in net Delivery and Receive Position"
                          : "Mismatch in net Delivery and receive Position";
  }
  if (b != s.netShareBadla)
    return detailWindow ? "Mismatch in net ShBadla Position" : "Mismatch in net Share Badla Position";
  return {};
}

// Builds the request from the scrip's current rows. A reason is written only when there are too
// many rows; an unknown scrip gives no request and leaves the text alone.
std::optional<protocol::DematBreakupChangeRequest> MakeDematChangeRequest(const DematTables& t, size_t scrip,
                                                                          uint16_t subTraderId, std::string& why) {
  if (scrip >= t.scrips.size()) return std::nullopt;
  const auto [first, end] = Run(t, scrip);
  // Must precede the loop, as it keeps the writes within the fixed entry array.
  if (end - first > protocol::kDematChangeEntriesMax) {
    why = kDematTooManyIsins;
    return std::nullopt;
  }
  protocol::DematBreakupChangeRequest q{};
  q.code = protocol::code::kDematBreakupChange;
  q.scripCode = t.scrips[scrip].scripCode;
  q.subTraderId = subTraderId;
  q.count = int16_t(end - first);
  for (size_t i = first; i < end; ++i) {
    protocol::DematBreakupChangeEntry& e = q.entries[i - first];
    std::memcpy(e.isin, t.details[i].isin, sizeof e.isin);
    // Forces a terminator, giving up the last byte if the code fills the field.
    e.isin[sizeof e.isin - 1] = 0;
    e.quantities = t.details[i].quantities;
  }
  return q;
}

// Marks the whole run, which is what lets ScripDematState look at one row only.
void SetScripDematDetailState(DematTables& t, size_t scrip, uint16_t state) {
  const auto [first, end] = Run(t, scrip);
  for (size_t i = first; i < end; ++i) t.details[i].state = state;
}

// Makes the current rows the new values to go back to. Whole records are copied, so a state that
// should survive a revert has to be set beforehand.
void CopyScripDematDetailsToRevert(DematTables& t, size_t scrip) {
  const auto [first, end] = Run(t, scrip);
  for (size_t i = first; i < end && i < t.revert.size(); ++i) t.revert[i] = t.details[i];
}

void RevertScripDematDetails(DematTables& t, size_t scrip) {
  const auto [first, end] = Run(t, scrip);
  for (size_t i = first; i < end && i < t.revert.size(); ++i) t.details[i] = t.revert[i];
}

uint16_t ScripDematState(const DematTables& t, size_t scrip) {
  const auto [first, end] = Run(t, scrip);
  // A scrip without rows, or an index outside the table, counts as downloaded.
  return first < end ? t.details[first].state : kDematDownloaded;
}

// Returns an empty string when the quantity is accepted, and writes the value only then. Blank
// text counts as 0.
std::string DematQuantityFailure(std::string_view text, std::string_view name, int32_t tradingUnit, int32_t& value) {
  if (text.find_first_not_of("0123456789 ") != std::string_view::npos) return "Invalid Qty in " + std::string(name);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however long the text is;
    // 2147483648 is refused at its tenth digit.
    if (v > INT32_MAX) return "Invalid Qty in " + std::string(name);
  }
  if (v < 0) return "Negative Qty in " + std::string(name);
  // With a unit of 50, 150 and 0 pass and 125 is refused. A unit of 0 skips the test and avoids
  // dividing by zero.
  if (tradingUnit > 0 && v % tradingUnit != 0) return "Qty Not Mutiple of Mk Lot in " + std::string(name);
  value = int32_t(v);
  return {};
}
