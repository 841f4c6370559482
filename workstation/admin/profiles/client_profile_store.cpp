/*
 * Keeps the short client list the profiling window edits, as records in a shared table and display
 * rows that point at them by index. Loads and edits append records or alter them in place, and a
 * record's state tells whether its values are in force. The first change of a client in force
 * copies its old values to a second table and links the two until Apply. Apply puts the listed
 * clients that have a short id in force, retires removed ones and empties that second table.
 * Records are never erased, so the index in a list row stays good.
 */
#include "workstation/admin/profiles/client_profile_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

ClientEditOutcome Refused(std::string text, ClientEditField focus) { return {false, std::move(text), focus}; }

// The states whose ids another client may not repeat. A client in force that is removed goes to
// SCS_REMOVED, so its ids can be used again at once.
bool HoldsWindowId(uint16_t state) { return state == SCS_NEW || state == SCS_APPLIED || state == SCS_CHANGED; }

// Compares only the first kShortIdMax characters, for complete ids as well as short ones.
bool SameId(std::string_view a, std::string_view b) { return a.substr(0, kShortIdMax) == b.substr(0, kShortIdMax); }

// The byte counts come from the list row, so each text field of the record must be at least as
// wide.
void CopyTexts(const ShortClientRecord& from, ShortClientListRow& to) {
  std::memcpy(to.ShortId, from.ShortId, sizeof to.ShortId);
  std::memcpy(to.ClientId, from.ClientId, sizeof to.ClientId);
  std::memcpy(to.Name, from.Name, sizeof to.Name);
  std::memcpy(to.Type, from.Type, sizeof to.Type);
}

constexpr size_t kFirstRows = 99, kMoreRows = 100;

// One more free row in `rows`, the table enlarged by a block when it has none.
template <typename Row>
bool Room(std::vector<Row>& rows) {
  // After a true answer the next push_back needs no new memory; the answer covers one row only.
  if (rows.size() < rows.capacity()) return true;
  try {
    // An empty table asks for 99 rows, one full at 99 asks for 199. Enlarging moves the rows, so
    // references taken into the table before the call are no longer good.
    rows.reserve(rows.capacity() == 0 ? kFirstRows : rows.capacity() + kMoreRows);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reserves the first block without adding rows; a table with more capacity keeps it.
template <typename Row>
bool Allocate(std::vector<Row>& rows) {
  try {
    rows.reserve(std::max(rows.capacity(), kFirstRows));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

ShortClientRecord NewRecord() {
  ShortClientRecord r{};
  // -1 stands for no applied-values row; the zero from the initializer would point at row 0 of
  // that table.
  r.Link = -1;
  return r;
}

}  // namespace

ClientProfileStore& ClientProfiles() {
  static ClientProfileStore store(ShortClients());
  return store;
}

bool ClientProfileStore::AllocateStore() {
  auto refuse = [this](std::string_view text) {
    if (memoryFailure) memoryFailure(text);
    return false;
  };
  if (!Allocate(lists_.shortClients) || !Allocate(rows_)) return refuse("Short Client : Memory Allocation Failure");
  if (!Allocate(lists_.linkedClients)) return refuse("Short Client Update : Memory Allocation Failure");
  return true;
}

bool ClientProfileStore::RoomForClient() {
  // A false answer has already been reported through memoryFailure, so callers just give up the
  // row.
  if (Room(lists_.shortClients) && Room(rows_)) return true;
  if (memoryFailure) memoryFailure("Short Client: Memory Expansion Failure");
  return false;
}

bool ClientProfileStore::RoomForAppliedValues() {
  if (Room(lists_.linkedClients)) return true;
  if (memoryFailure) memoryFailure("Short Client: Memory Expansion Failure");
  return false;
}

// The list row gets its own copy of the texts, so code that alters a listed record must copy them
// again, as Change does.
void ClientProfileStore::List(int32_t record) {
  ShortClientListRow row{};
  CopyTexts(lists_.shortClients[size_t(record)], row);
  row.Record = record;
  rows_.push_back(row);
}

void ClientProfileStore::LoadDefault(std::string_view contents) {
  ++lists_.version;  // the readers' index is built again
  std::vector<ShortClientRecord>& records = lists_.shortClients;
  const size_t first = records.size();
  // Starts with the ids already in the table and grows with each line kept, so a line is parsed
  // against the earlier lines of the same file too.
  ClientIdsTaken taken = ClientIdsTaken::Of(records);
  for (const ClientFileLine& line : SplitClientFileLines(contents)) {
    ShortClientRecord row;
    if (line.tooLong || !ClientLineTaken(ParseClientLine(line.text, taken, row))) continue;
    if (!RoomForClient()) break;
    row.State = SCS_LOADED;
    records.push_back(row);
    taken.Add(row);
  }
  for (size_t i = first; i < records.size(); ++i) {
    List(int32_t(i));
    // A line without a short id stays SCS_LOADED: it is listed but not in force, and Apply skips
    // it while the id is blank.
    if (!IsBlankClientText(ClientField(records[i].ShortId))) records[i].State = SCS_APPLIED;
  }
}

// Reads like LoadDefault but reports on the lines and puts nothing in force. For 10 lines of which
// 2 are refused and 1 is taken with a warning, total is 10, errors 2, warnings 1 and loaded 8.
// When memory runs out the reading stops, and the records read so far are still listed.
ClientFileLoad ClientProfileStore::LoadFile(std::string_view contents) {
  ++lists_.version;  // the readers' index is built again
  ClientFileLoad load;
  std::vector<ShortClientRecord>& records = lists_.shortClients;
  const size_t first = records.size();
  ClientIdsTaken taken = ClientIdsTaken::Of(records);
  for (const ClientFileLine& line : SplitClientFileLines(contents)) {
    ++load.total;
    ShortClientRecord row;
    const int result = line.tooLong ? kClientLineTooLong : ParseClientLine(line.text, taken, row);
    if (result != kClientLineTaken) {
      char text[160];
      std::snprintf(text, sizeof text, "%d : %s", load.total, std::string(ClientLineResultText(result)).c_str());
      load.lines.emplace_back(text);
      // A result other than kClientLineTaken can still mean that the line is kept; it then counts
      // as a warning.
      ++(ClientLineTaken(result) ? load.warnings : load.errors);
    }
    if (!ClientLineTaken(result)) continue;
    if (!RoomForClient()) break;
    row.State = SCS_LOADED;
    records.push_back(row);
    taken.Add(row);
  }
  for (size_t i = first; i < records.size(); ++i) {
    records[i].State = SCS_NEW;
    List(int32_t(i));
    ++load.loaded;
  }
  return load;
}

// Stops at the first rule broken and names its field. The trimmed texts go into taken along the
// way, so they are complete only when done is true.
ClientEditOutcome ClientProfileStore::Check(const ClientFields& f, ClientFields& taken) const {
  // A '|' would split the field when the list is saved and loaded again.
  auto hasBar = [](const std::string& t) { return t.find('|') != std::string::npos; };
  if (IsBlankClientText(f.shortId)) return Refused("Enter Short ClientId", ClientEditField::kShortId);
  taken.shortId = TrimClientText(f.shortId);
  if (taken.shortId == "OWN") return Refused("Short ClientID Cannot be OWN", ClientEditField::kShortId);
  if (taken.shortId.size() > kShortIdMax)
    return Refused("Short ClientId should not be more than 11 characters", ClientEditField::kShortId);
  if (hasBar(taken.shortId)) return Refused("Short ClientId cannot hold '|'", ClientEditField::kShortId);
  taken.completeId = TrimClientText(f.completeId);
  // Unlike the short id, the complete id may have no blank or tab inside: "AB 12" is refused here.
  if (taken.completeId.empty() || taken.completeId.find_first_of(" \t") != std::string::npos || hasBar(taken.completeId))
    return Refused("Enter Valid Complete ClientId", ClientEditField::kCompleteId);
  if (taken.completeId.size() > kCompleteIdMax)
    return Refused("Complete ClientId should not be more than 11 characters", ClientEditField::kCompleteId);
  for (const ShortClientRecord& other : lists_.shortClients) {
    if (!HoldsWindowId(other.State)) continue;
    if (SameId(ClientField(other.ShortId), taken.shortId))
      return Refused("Short ClientId should be Unique", ClientEditField::kShortId);
    if (SameId(ClientField(other.ClientId), taken.completeId))
      return Refused("Complete ClientId should be Unique", ClientEditField::kCompleteId);
  }
  taken.firstName = TrimClientText(f.firstName);
  if (taken.firstName.size() > kFirstNameMax)
    return Refused("Client Name should not be more than 20 characters", ClientEditField::kFirstName);
  if (hasBar(taken.firstName)) return Refused("Client Name cannot hold '|'", ClientEditField::kFirstName);
  taken.lastName = TrimClientText(f.lastName);
  if (taken.lastName.size() > kLastNameMax)
    return Refused("Last Name should not be more than 19 characters", ClientEditField::kLastName);
  if (hasBar(taken.lastName)) return Refused("Last Name cannot hold '|'", ClientEditField::kLastName);
  return {true, "", ClientEditField::kNone};
}

ClientEditOutcome ClientProfileStore::Add(const ClientFields& fields) {
  ++lists_.version;  // the readers' index is built again
  ClientFields taken;
  ClientEditOutcome outcome = Check(fields, taken);
  if (!outcome.done) return outcome;
  // The reply is empty because memoryFailure has already told the user.
  if (!RoomForClient()) return Refused("", ClientEditField::kNone);
  ShortClientRecord r = NewRecord();
  SetClientField(r.ShortId, taken.shortId);
  SetClientField(r.ClientId, taken.completeId);
  SetClientField(r.Name, taken.firstName);
  SetClientField(r.Type, taken.lastName);
  r.State = SCS_NEW;
  lists_.shortClients.push_back(r);
  List(int32_t(lists_.shortClients.size() - 1));
  outcome.reply = "New ClientID Added";
  return outcome;
}

// Finds the one selected row and its record, checks the new texts while the record's state is set
// aside, then writes them to both. A refusal after that point puts the old state back, so a failed
// change leaves the client as it was.
ClientEditOutcome ClientProfileStore::Change(const std::vector<int>& selected, const ClientFields& fields) {
  ++lists_.version;  // the readers' index is built again
  if (rows_.empty()) return Refused("Clients do not Exists", ClientEditField::kNone);
  if (selected.empty()) return Refused("Client not Selected", ClientEditField::kNone);
  if (selected.size() > 1) return Refused("Multiple Clients Selected", ClientEditField::kNone);
  if (selected[0] < 0 || size_t(selected[0]) >= rows_.size()) return Refused("Client not Selected", ClientEditField::kNone);
  ShortClientListRow& row = rows_[size_t(selected[0])];
  const size_t index = size_t(row.Record);
  ShortClientRecord& record = lists_.shortClients[index];
  if (fields.shortId == ClientField(record.ShortId) && fields.completeId == ClientField(record.ClientId) &&
      fields.firstName == ClientField(record.Name) && fields.lastName == ClientField(record.Type))
    return Refused("No Attributes updated.", ClientEditField::kShortId);
  const uint16_t was = record.State;
  record.State = SCS_CHANGING;  // so that the record does not collide with itself
  ClientFields taken;
  ClientEditOutcome outcome = Check(fields, taken);
  if (!outcome.done) {
    lists_.shortClients[index].State = was;
    return outcome;
  }
  // Room is made before any text is written, so the push_back below cannot fail halfway. A client
  // that already has a link needs no second applied row.
  if ((was == SCS_APPLIED || was == SCS_CHANGED) && lists_.shortClients[index].Link < 0 && !RoomForAppliedValues()) {
    lists_.shortClients[index].State = was;
    return Refused("", ClientEditField::kNone);
  }
  ShortClientRecord& r = lists_.shortClients[index];
  if (was == SCS_APPLIED || was == SCS_CHANGED) {
    r.State = SCS_CHANGED;
    // Only the first change since Apply saves the old values. If record 5 is in force as ABC,
    // changing it to ABD puts ABC in applied row 0 with Link 5 and sets the record's Link to 0; a
    // further change to ABE leaves row 0 alone.
    if (r.Link < 0) {
      // The copy must come before the new texts are set below, or it would hold the new values
      // instead of those in force.
      ShortClientRecord applied = r;
      applied.State = 1;
      applied.Link = int32_t(index);
      lists_.linkedClients.push_back(applied);
      lists_.shortClients[index].Link = int32_t(lists_.linkedClients.size() - 1);
    }
  } else {
    r.State = SCS_NEW;
  }
  ShortClientRecord& changed = lists_.shortClients[index];
  SetClientField(changed.ShortId, taken.shortId);
  SetClientField(changed.ClientId, taken.completeId);
  SetClientField(changed.Name, taken.firstName);
  SetClientField(changed.Type, taken.lastName);
  CopyTexts(changed, row);
  outcome.reply = "Client Updated ";
  outcome.focus = ClientEditField::kShortId;
  return outcome;
}

void ClientProfileStore::RemoveRow(size_t row) {
  ++lists_.version;  // the readers' index is built again
  ShortClientRecord& r = lists_.shortClients[size_t(rows_[row].Record)];
  // A client in force waits as SCS_REMOVED for Apply, and one not yet in force is dead at once. A
  // changed client keeps its state and link, so its applied values can still be found; Apply knows
  // it by its missing list row.
  if (r.State == SCS_APPLIED)
    r.State = SCS_REMOVED;
  else if (r.State != SCS_CHANGED)
    r.State = SCS_DEAD;
  rows_.erase(rows_.begin() + std::ptrdiff_t(row));
}

ClientEditOutcome ClientProfileStore::Remove(std::vector<int> selected) {
  if (rows_.empty()) return Refused("Clients do not Exists", ClientEditField::kNone);
  if (selected.empty()) return Refused("No Client Selected to remove", ClientEditField::kNone);
  // From the bottom up, so the rows still to remove keep their indexes.
  std::sort(selected.begin(), selected.end());
  // A repeated index would remove the row that has moved into the gap. With 7 rows, {4, 1, 4}
  // removes row 4, then row 1, and the reply counts 2.
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  int removed = 0;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || size_t(*it) >= rows_.size()) continue;
    RemoveRow(size_t(*it));
    ++removed;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d Clients(s) Removed", removed);
  return {true, text, ClientEditField::kShortId};
}

ClientEditOutcome ClientProfileStore::RemoveAll() {
  if (rows_.empty()) return Refused("Clients do not Exists", ClientEditField::kNone);
  const long removed = long(rows_.size());
  while (!rows_.empty()) RemoveRow(rows_.size() - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%ld Client(s) Removed", removed);
  return {true, text, ClientEditField::kShortId};
}

std::string ClientProfileStore::Apply() {
  ++lists_.version;  // the readers' index is built again
  // This reply stands when no rows are listed, but the loop over the records still runs, so Apply
  // after removing all clients does take them out of force.
  std::string reply = "Warning! No Clients to be Profiled";
  std::vector<ShortClientRecord>& records = lists_.shortClients;
  // Tells a changed client that is still listed from one whose row was removed.
  std::vector<bool> listed(records.size(), false);
  if (!rows_.empty()) {
    bool skipped = false;
    for (const ShortClientListRow& row : rows_) {
      ShortClientRecord& r = records[size_t(row.Record)];
      listed[size_t(row.Record)] = true;
      if (IsBlankClientText(ClientField(r.ShortId))) {
        skipped = true;
        continue;
      }
      r.State = SCS_APPLIED;
    }
    reply = skipped ? "Records with Blank Short Client Id have been skipped,Profile changed" : "Client Profile changed";
  }
  for (size_t i = 0; i < records.size(); ++i) {
    ShortClientRecord& r = records[i];
    if (r.State == SCS_REMOVED || (r.State == SCS_CHANGED && !listed[i])) r.State = SCS_DEAD;
    // The links are reset because the table they point into is emptied below.
    r.Link = -1;
  }
  lists_.linkedClients.clear();
  return reply;
}

// Writes the rows as the window shows them, in sorted order and with changes not yet applied.
// Blanks filled in here go to the rows only; the records keep their empty texts.
std::string ClientProfileStore::SaveText() {
  std::string text;
  for (ShortClientListRow& row : rows_) {
    if (!row.ShortId[0]) SetClientField(row.ShortId, " ");
    if (!row.ClientId[0]) SetClientField(row.ClientId, " ");
    if (!row.Name[0]) SetClientField(row.Name, " ");
    if (!row.Type[0]) SetClientField(row.Type, " ");
    text += FormatClientProfileLine(ClientField(row.ShortId), ClientField(row.ClientId), ClientField(row.Name),
                                    ClientField(row.Type));
  }
  return text;
}

// One direction serves all columns: if a first sort by column 0 runs ascending, the next one by
// column 2 runs descending. Only the rows move, and each takes its Record along.
void ClientProfileStore::Sort(int column) {
  auto key = [column](const ShortClientListRow& r) -> const char* {
    switch (column) {
      case 0: return r.ShortId;
      case 1: return r.ClientId;
      case 2: return r.Name;
      default: return r.Type;
    }
  };
  const bool ascending = ascending_;
  // Rows with equal keys keep their earlier order in both directions, since neither comparison is
  // true for them.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const ShortClientListRow& a, const ShortClientListRow& b) {
    const int c = std::strcoll(key(a), key(b));
    return ascending ? c < 0 : c > 0;
  });
  ascending_ = !ascending_;
}
