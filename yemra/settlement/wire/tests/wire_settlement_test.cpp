// The menu dispatcher reaches the settlement actions through the program's
// wiring: SETTLBOX comes up, its values land in the program's drive folders,
// and a failure leaves its text where the status line takes it from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window/window.h"
#include "yemra/actions/menu_actions.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/tests/box_desk.h"
#include "yemra/settlement/wire/wire_settlement.h"
#include "yemra/shell/yemra_state.h"

namespace yemra {
namespace {

namespace fs = std::filesystem;

TEST(WireSettlementActions, TheDispatcherRunsTheSettlementLogIn) {
  platform::ScopedWindowSystem windows;
  char pattern[] = "/tmp/yemra-settlement-wire-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  setenv("KDP_MSGBOX_LOG", (folder / "boxes.log").c_str(), 1);
  ResetYemra();
  YemraState& s = Yemra();
  s.workingFolder = folder;
  s.newrelsFolder = folder / "newrels";
  s.mainHostConnected = true;
  WireSettlementActions();
  ASSERT_TRUE(s.hooks.settlementAction.Available());

  BoxDeskTimer answering;
  Desk().answers = {{"SETTLBOX", {}, kSettlCancel}};
  std::string remote = "SETLMENU", local = "127.0.0.1";
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, kPathDoesNotExist);
  EXPECT_TRUE(s.mainHostConnected);

  // A drive whose folder does not exist is a drive that is not there.
  setenv("KDP_SETTLEMENT_PORT", "1", 1);
  const BoxAnswer ok{
      "SETTLBOX", {{kSettlDriveEdit, "s"}, {kSettlBrokerEdit, "123"}, {kSettlPasswordEdit, "Setl@123"}}, kSettlOk};
  Desk().answers = {ok};
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, (folder / "S" / "setlrels").string() + kPathDoesNotExist);

  // Nothing listens on the password server's port: refused, after the
  // settlement folder was made in the folder drive S stands for.
  fs::create_directories(folder / "S");
  Desk().answers = {ok};
  EXPECT_FALSE(DispatchMenuAction(3, remote, local, 0));
  EXPECT_EQ(s.failureText, kSettlementConnectionRefused);
  EXPECT_TRUE(fs::is_directory(folder / "S" / "setlrels"));
  EXPECT_FALSE(s.mainHostConnected);
  EXPECT_TRUE(Desk().answers.empty());
  unsetenv("KDP_SETTLEMENT_PORT");
  ResetYemra();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace yemra
