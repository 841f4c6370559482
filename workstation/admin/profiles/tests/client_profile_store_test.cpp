/*
 * Runs the client profile store on lists of its own and checks most steps from two sides: the
 * state kept on each record, and what order entry's short client check finds for a code. The
 * fixture hooks those lists into the check's shared state, so an edit and a lookup meet in the
 * same records. Edits pass through Add, Change or Remove and count for orders once Apply has run.
 * Further tests cover the field checks, the saved text and its loading, and sorting.
 */
#include "workstation/admin/profiles/client_profile_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/limits/shortclients/short_client_check.h"

namespace {

// What order entry's check finds for a code, with the store as its list.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShortClientCheck();
    ShortClientCheckState& s = ShortClientCheck();
    s.lists = [this] { return static_cast<const ShortClientLists*>(&lists); };
    s.warningChosen = [] { return false; };
    // With the warning choice off and this one on, a code the lists do not hold makes the check
    // answer stop, which Finds turns into "".
    s.notAllowedChosen = [] { return true; };
    // Answers 0 at once, so no box waits for a user during the test.
    s.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 0; };
  }
  // The lists hook captures this fixture, so the shared state is reset before the fixture goes
  // away.
  void TearDown() override { ResetShortClientCheck(); }

  // The complete id an order for `code` would carry, or "" when refused.
  std::string Finds(const std::string& code) {
    if (CheckShortClientList(0, code, 1, "CLIENT", 77) == kShortClientStop) return "";
    return ShortClientCheck().ResolvedClientId;
  }
  // States in list order, dead records included, so a test can see that Apply leaves a removed
  // record in its place.
  std::vector<uint16_t> States() const {
    std::vector<uint16_t> s;
    for (const ShortClientRecord& r : lists.shortClients) s.push_back(r.State);
    return s;
  }

  ShortClientLists lists;
  // Must stay declared after the lists: members are built in declaration order, and the store is
  // built from them.
  ClientProfileStore store{lists};
};

TEST_F(StoreFixture, StartUpPutsClientsWithShortIdsInForceAndListsTheBlankOne) {
  // Three lines give two records. The third repeats the short id ABC and is dropped; the second
  // has a blank short id, so it is listed but stays SCS_LOADED and orders cannot use it.
  store.LoadDefault("ABC|C001|JOHN                SMITH|\r\n |C002|NOSHORT             |\r\nABC|C003|DUP|\r\n");
  EXPECT_EQ(States(), (std::vector<uint16_t>{SCS_APPLIED, SCS_LOADED}));
  EXPECT_EQ(store.Rows().size(), 2u);
  EXPECT_EQ(Finds("ABC"), "C001");
  // The complete id is accepted as a code too and leads to itself.
  EXPECT_EQ(Finds("C001"), "C001");
  EXPECT_EQ(Finds("C002"), "");
  EXPECT_EQ(store.Apply(), "Records with Blank Short Client Id have been skipped,Profile changed");
  EXPECT_EQ(Finds("C002"), "");
}

TEST_F(StoreFixture, EditsTakeEffectAtApplyOnly) {
  store.LoadDefault("ABC|C001|JOHN|\r\nDEF|C002|JANE|\r\n");
  ASSERT_TRUE(store.Add({"NEW", "C003", "", ""}).done);
  EXPECT_EQ(Finds("NEW"), "");

  // A client in force changed: its old ids hold until Apply.
  const ClientEditOutcome changed = store.Change({0}, {"ABX", "C009", "JOHN", ""});
  ASSERT_TRUE(changed.done) << changed.reply;
  EXPECT_EQ(changed.reply, "Client Updated ");
  EXPECT_EQ(lists.shortClients[0].State, SCS_CHANGED);
  EXPECT_EQ(Finds("ABC"), "C001");  // the values in force until Apply
  EXPECT_EQ(Finds("ABX"), "");
  // A second change keeps the applied values of the first.
  ASSERT_TRUE(store.Change({0}, {"ABY", "C010", "JOHN", ""}).done);
  // ABX was never in force, so the second change adds no link for it; the single link still
  // carries ABC.
  EXPECT_EQ(lists.linkedClients.size(), 1u);
  EXPECT_EQ(ClientField(lists.linkedClients[0].ShortId), "ABC");

  // A removed client in force holds until Apply.
  ASSERT_TRUE(store.Remove({1}).done);
  EXPECT_EQ(lists.shortClients[1].State, SCS_REMOVED);
  EXPECT_EQ(Finds("DEF"), "C002");

  EXPECT_EQ(store.Apply(), "Client Profile changed");
  // Record 0 went from changed to applied, record 1 from removed to dead, and the added one to
  // applied. Positions do not shift, so indexes taken before Apply still fit.
  EXPECT_EQ(States(), (std::vector<uint16_t>{SCS_APPLIED, SCS_DEAD, SCS_APPLIED}));
  // ABY is now in force itself, so the link that kept ABC alive is gone.
  EXPECT_TRUE(lists.linkedClients.empty());
  EXPECT_EQ(Finds("ABC"), "");
  EXPECT_EQ(Finds("ABY"), "C010");
  EXPECT_EQ(Finds("DEF"), "");
  EXPECT_EQ(Finds("NEW"), "C003");
}

TEST_F(StoreFixture, ARemovedChangedClientHoldsItsOldIdsUntilApply) {
  store.LoadDefault("ABC|C001|JOHN|\r\n");
  ASSERT_TRUE(store.Change({0}, {"ABX", "C001", "JOHN", ""}).done);
  ASSERT_TRUE(store.Remove({0}).done);
  // An applied record turns SCS_REMOVED when removed, but one already changed keeps SCS_CHANGED,
  // and ABC still leads to C001.
  EXPECT_EQ(lists.shortClients[0].State, SCS_CHANGED);
  EXPECT_EQ(Finds("ABC"), "C001");
  // The warning is no refusal: Apply still did its work, since the record is dead and neither ABC
  // nor ABX is found afterwards.
  EXPECT_EQ(store.Apply(), "Warning! No Clients to be Profiled");
  EXPECT_EQ(lists.shortClients[0].State, SCS_DEAD);
  EXPECT_EQ(Finds("ABC"), "");
  EXPECT_EQ(Finds("ABX"), "");
}

TEST_F(StoreFixture, FieldChecksInTheirOrder) {
  store.LoadDefault("ABC|C001|JOHN|\r\n");
  // Each row breaks one rule against a store that holds ABC and C001. The lengths sit one above
  // their limits: 12 characters for the ids, 21 for the client name, 20 for the last name. " OWN "
  // is refused with its blanks, so padding does not get round the reserved id.
  const struct {
    ClientFields fields;
    const char* reply;
    ClientEditField focus;
  } cases[] = {
      {{"  ", "C9", "", ""}, "Enter Short ClientId", ClientEditField::kShortId},
      {{" OWN ", "C9", "", ""}, "Short ClientID Cannot be OWN", ClientEditField::kShortId},
      {{"ABCDEFGHIJKL", "C9", "", ""}, "Short ClientId should not be more than 11 characters", ClientEditField::kShortId},
      {{"X", "C 9", "", ""}, "Enter Valid Complete ClientId", ClientEditField::kCompleteId},
      {{"X", "", "", ""}, "Enter Valid Complete ClientId", ClientEditField::kCompleteId},
      {{"X", "C00000000001", "", ""}, "Complete ClientId should not be more than 11 characters",
       ClientEditField::kCompleteId},
      {{"ABC", "C9", "", ""}, "Short ClientId should be Unique", ClientEditField::kShortId},
      {{"X", "C001", "", ""}, "Complete ClientId should be Unique", ClientEditField::kCompleteId},
      {{"X", "C9", std::string(21, 'N'), ""}, "Client Name should not be more than 20 characters",
       ClientEditField::kFirstName},
      {{"X", "C9", "", std::string(20, 'N')}, "Last Name should not be more than 19 characters",
       ClientEditField::kLastName},
      // A '|' would split the saved line into other fields.
      {{"X|Y", "C9", "", ""}, "Short ClientId cannot hold '|'", ClientEditField::kShortId},
      {{"X", "C9", "A|B", ""}, "Client Name cannot hold '|'", ClientEditField::kFirstName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const ClientEditOutcome outcome = store.Add(c.fields);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.reply, c.reply);
    EXPECT_EQ(outcome.focus, c.focus);
  }
  // None of the refused clients left a row behind.
  EXPECT_EQ(store.Rows().size(), 1u);
  EXPECT_EQ(store.Change({0}, {"ABC", "C001", "JOHN", ""}).reply, "No Attributes updated.");
  EXPECT_EQ(store.Change({}, {"ABC", "C001", "JOHN", ""}).reply, "Client not Selected");
  EXPECT_EQ(store.Remove({}).reply, "No Client Selected to remove");
  // Changing a client to its own ids is no collision.
  EXPECT_TRUE(store.Change({0}, {"ABC", "C001", "JOHN", "SMITH"}).done);
}

TEST_F(StoreFixture, SaveWritesWhatLoadsBackTheSame) {
  ASSERT_TRUE(store.Add({"ABC", "C001", "JOHN", "SMITH"}).done);
  ASSERT_TRUE(store.Add({"DEF", "C002", "JANE", ""}).done);
  ASSERT_TRUE(store.Add({"GHI", "C003", "", ""}).done);
  const std::string saved = store.SaveText();
  // The name field holds the first name padded with blanks to 20 characters, then the last name:
  // JOHN, 16 blanks, SMITH. An empty last name still leaves one blank after the padding.
  EXPECT_EQ(saved,
            "ABC|C001|JOHN                SMITH|\r\n"
            "DEF|C002|JANE                 |\r\n"
            "GHI|C003|                     |\r\n");
  ShortClientLists other;
  // A second store on empty lists, so what it saves can come from the text alone.
  ClientProfileStore again(other);
  const ClientFileLoad load = again.LoadFile(saved);
  EXPECT_EQ(load.loaded, 3);
  EXPECT_EQ(load.errors, 0);
  EXPECT_EQ(again.SaveText(), saved);
}

TEST_F(StoreFixture, LoadCountsErrorsAndWarningsByLine) {
  store.LoadDefault("ABC|C001|JOHN|\r\n");
  const std::string text = "ABC|C005|X|\r\n\r\nABCDEFGHIJKLMN|C006|Y|\r\n" + std::string(120, 'Q') + "\r\nNEW|C007|Z|";
  const ClientFileLoad load = store.LoadFile(text);
  EXPECT_EQ(load.total, 5);
  EXPECT_EQ(load.errors, 3);
  EXPECT_EQ(load.warnings, 1);
  EXPECT_EQ(load.loaded, 2);
  EXPECT_EQ(load.lines, (std::vector<std::string>{"1 : Short Client Id should be Unique",
                                                  "2 : Invalid number of parameters",
                                                  "3 : Short ClientId more than 11 chars, only 11 chars taken(Warning)",
                                                  "4 : Record longer than 99 characters"}));
  // Records from LoadFile arrive as SCS_NEW, unlike the one LoadDefault put in force.
  EXPECT_EQ(States(), (std::vector<uint16_t>{SCS_APPLIED, SCS_NEW, SCS_NEW}));
  // The last line without a line end keeps its closing character.
  EXPECT_EQ(ClientField(lists.shortClients[2].Name), "Z");
}

TEST_F(StoreFixture, SortFlipsDirectionOnEveryClick) {
  ASSERT_TRUE(store.Add({"B", "C2", "", ""}).done);
  ASSERT_TRUE(store.Add({"A", "C3", "", ""}).done);
  ASSERT_TRUE(store.Add({"C", "C1", "", ""}).done);
  auto order = [&] {
    std::string s;
    for (const ShortClientListRow& r : store.Rows()) s += r.ShortId;
    return s;
  };
  // One direction is shared by all columns and flips on each call: ascending, descending,
  // ascending, descending. That is why the first sort by column 1 already runs downwards.
  store.Sort(0);
  EXPECT_EQ(order(), "ABC");
  store.Sort(1);
  EXPECT_EQ(order(), "ABC");  // descending by complete id: C3, C2, C1
  store.Sort(0);
  EXPECT_EQ(order(), "ABC");
  store.Sort(0);
  EXPECT_EQ(order(), "CBA");
}

}  // namespace
