// The connection status box: the lines each link state adds, newest on top,
// and its closing once the link is reported up.
#include <string>
#include <vector>

#include "workstation/shell/logon/tests/logon_fixture.h"

namespace logontest {
namespace {

// Reads from index 0 downwards, so the newest line comes first and the opening line last. The list
// handle is fetched from Logon() at each call, so call it only while the box exists.
std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  platform::ListBox list(Logon().connectionStatusList);
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Text(i));
  return lines;
}

struct StateCase {
  int32_t status;
  int32_t attempt;
  std::vector<std::string> topLines;  // the new lines, top first
};

// The box is created anew for each case without closing the last one. The exact comparison
// therefore also shows that a new box starts with its opening line alone, with no lines left from
// the case before.
TEST_F(LogonTest, EachLinkStateAddsItsLines) {
  Logon().primaryGatewayPort = 6001;
  Logon().alternateGatewayPort = 6002;
  Logon().alternateGatewayAddress = "127.0.0.2";
  const StateCase cases[] = {
      {31, 1, {"Connecting to GAQ 127.0.0.1 on Port 6001 "}},
      {31, 3, {"Connecting to GAQ 127.0.0.1 on Port 6001 (Attempt 3) ", "Connection Request failed"}},
      {32, 1, {"Connecting to GAQ 127.0.0.2 on Port 6002 ", "Connection Request failed"}},
      {32, 2, {"Connecting to GAQ 127.0.0.2 on Port 6002 (Attempt 2) ", "Connection Request failed"}},
      {301, 0, {"Invalid PortNo"}},
      {401, 0, {"Invalid IP Address"}},
      {7, 0, {"Trying To Establish Connection To Host"}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "," + std::to_string(c.attempt));
    ASSERT_EQ(CreateConnectionStatusBox(), 1);
    ASSERT_NE(Logon().connectionStatusBox, 0u);
    EXPECT_EQ(platform::GetWindowText(Logon().connectionStatusBox), "Please Wait...");
    EXPECT_TRUE(platform::IsWindowVisible(Logon().connectionStatusBox));
    ShowConnectionStatus(c.status, c.attempt);
    std::vector<std::string> expected = c.topLines;
    expected.push_back("Establishing Connection..");
    EXPECT_EQ(Lines(), expected);
    EXPECT_NE(Logon().connectionStatusBox, 0u);  // not connected: the box stays
  }
}

TEST_F(LogonTest, LinesStayAsHistoryAndTheLinkUpClosesTheBox) {
  Logon().primaryGatewayPort = 6001;
  CreateConnectionStatusBox();
  ShowConnectionStatus(31, 1);
  ShowConnectionStatus(32, 1);
  // One opening line, one line for 31 at attempt 1 and two for 32 at attempt 1 make four.
  EXPECT_EQ(Lines().size(), 4u);
  EXPECT_EQ(Lines().back(), "Establishing Connection..");
  Logon().connectedFlag = 1;
  // The handle is copied first because closing the box sets the shared one to 0, and IsWindow
  // needs the old value.
  const platform::Hwnd box = Logon().connectionStatusBox;
  ShowConnectionStatus(1, 0);
  EXPECT_FALSE(platform::IsWindow(box));
  EXPECT_EQ(Logon().connectionStatusBox, 0u);
  EXPECT_EQ(Logon().connectionStatusList, 0u);
  // A state with no box changes nothing.
  ShowConnectionStatus(31, 1);
  EXPECT_EQ(Logon().connectionStatusBox, 0u);
}

}  // namespace
}  // namespace logontest
