// The short client list as the client profiling window edits it: the record
// table and the applied-values table are the ShortClientLists order entry
// reads (records by row, and for a changed client the row of its values
// still in force); the list rows are the window's lines in display order.
//
// Edits change only rows that are not in force, or keep a client's values in
// force in its applied row; Apply puts the list in force. Rows are never
// freed while the workstation runs: a removed client stays as a dead row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/admin/profiles/client_profile_lines.h"

// One line of the window's list: the four texts at the places of a record,
// two unused words and the record row it shows.
#pragma pack(push, 1)
struct ShortClientListRow {
  char ShortId[12];
  char ClientId[12];
  char Name[21];
  char Type[21];
  uint16_t Unused1;
  int32_t Unused2;
  int32_t Record;
};
#pragma pack(pop)
static_assert(sizeof(ShortClientListRow) == 76);
static_assert(offsetof(ShortClientListRow, Record) == 72);

// The texts of the four edit boxes.
struct ClientFields {
  std::string shortId, completeId, firstName, lastName;
};

// Which field a refused edit names (the window puts the focus there).
enum class ClientEditField { kNone, kShortId, kCompleteId, kFirstName, kLastName };

struct ClientEditOutcome {
  bool done = false;
  std::string reply;  // the window's reply line
  ClientEditField focus = ClientEditField::kNone;
};

// A load of a chosen file: the totals and the "%d : %s" lines of the load-errors list.
struct ClientFileLoad {
  int total = 0, errors = 0, warnings = 0, loaded = 0;
  std::vector<std::string> lines;
};

class ClientProfileStore {
 public:
  explicit ClientProfileStore(ShortClientLists& lists) : lists_(lists) {}

  // The store's room: 99 rows at first, 100 more whenever no free row is
  // left. A refused allocation is told with its text (the window's boxes
  // captioned "Error") and the operation that needed the row is abandoned.
  std::function<void(std::string_view text)> memoryFailure;
  // The start-up allocation of the record table, the list rows and the
  // applied-values table; false: the window has no store.
  bool AllocateStore();

  const std::vector<ShortClientListRow>& Rows() const { return rows_; }
  const std::vector<ShortClientRecord>& Records() const { return lists_.shortClients; }
  const std::vector<ShortClientRecord>& AppliedValues() const { return lists_.linkedClients; }

  // The start-up load of Default.ctp's contents: every taken line is listed;
  // those with a short id are in force at once. Nothing is said of refused lines.
  void LoadDefault(std::string_view contents);
  // A chosen file's contents: the taken lines are listed as new.
  ClientFileLoad LoadFile(std::string_view contents);

  // Field checks in their order, then the new client at the end of the list.
  ClientEditOutcome Add(const ClientFields& fields);
  // The one selected list row changed (`selected` are list row indexes).
  ClientEditOutcome Change(const std::vector<int>& selected, const ClientFields& fields);
  // The selected list rows removed, in the order given.
  ClientEditOutcome Remove(std::vector<int> selected);
  ClientEditOutcome RemoveAll();
  // Puts the list in force; the reply line's text.
  std::string Apply();

  // The file of the list in list order (an empty text of a list row becomes one blank in the row too).
  std::string SaveText();
  // Sorts the list rows by column 0-3; the direction flips after every sort.
  void Sort(int column);

 private:
  ClientEditOutcome Check(const ClientFields& fields, ClientFields& taken) const;
  // Room for one more record and list row (false: told and abandoned).
  bool RoomForClient();
  bool RoomForAppliedValues();
  void List(int32_t record);
  void RemoveRow(size_t row);

  ShortClientLists& lists_;
  std::vector<ShortClientListRow> rows_;
  bool ascending_ = true;
};

// The workstation's store (over ShortClients()).
ClientProfileStore& ClientProfiles();
