#include "common/named_hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Hooks of a state as the programs declare theirs; the names are this
// test's own, so the hooks of other tests in the binary never mix in.
struct TestHooks {
  NamedHook<int(int)> twice{"NamedHookTest::twice"};
  NamedHook<std::string()> title{"NamedHookTest::title"};
  NamedHook<void()> notify{"NamedHookTest::notify"};
};

// The lines the hooks write while a case runs.
class NamedHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetUnsetHookSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override { SetUnsetHookSink(previous_); }

  // This test's unset names, as the program's registry lists them.
  static std::vector<std::string> UnsetHere() {
    std::vector<std::string> here;
    for (const std::string& name : UnsetHookNames())
      if (name.rfind("NamedHookTest::", 0) == 0) here.push_back(name);
    return here;
  }

  std::vector<std::string> lines_;
  UnsetHookSink previous_;
};

// Used as the std::function it replaces: assigned, tested, called, copied
// with its struct, reset; unset, a call answers the result's default.
TEST_F(NamedHookTest, BehavesAsTheFunctionItReplacesAndAnswersTheDefaultWhenUnset) {
  TestHooks hooks;
  EXPECT_FALSE(hooks.twice);
  EXPECT_EQ(hooks.twice(21), 0);
  EXPECT_EQ(hooks.title(), "");
  hooks.notify();  // nothing to run, nothing thrown

  int notified = 0;
  hooks.twice = [](int n) { return 2 * n; };
  hooks.title = [] { return std::string("NARV"); };
  hooks.notify = [&] { ++notified; };
  ASSERT_TRUE(hooks.twice);
  EXPECT_EQ(hooks.twice(21), 42);
  EXPECT_EQ(hooks.title(), "NARV");

  TestHooks copy = hooks;  // a struct copied keeps both the functions and the names
  copy.notify();
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(copy.twice.Name(), "NamedHookTest::twice");

  hooks.twice = {};
  hooks.title = nullptr;
  EXPECT_FALSE(hooks.twice);
  EXPECT_TRUE(hooks.title == nullptr);
  EXPECT_TRUE(copy.twice);
  EXPECT_EQ(hooks.twice.Name(), "NamedHookTest::twice");  // a reset hook is still the same hook
}

// The first call of an unset hook names it in the log; later calls, other
// instances of the same hook and Available() say nothing more. A set hook
// never writes.
TEST_F(NamedHookTest, AnUnsetHookNamesItselfOnceInTheLog) {
  // Names no other case calls, as a program's log is written once per name.
  NamedHook<void()> unset{"NamedHookTest::unsetOnce"};
  NamedHook<void()> sameName{"NamedHookTest::unsetOnce"};
  NamedHook<int(int)> set{"NamedHookTest::setOnce"};
  set = [](int n) { return n; };
  EXPECT_EQ(set(3), 3);
  EXPECT_TRUE(set.Available());
  EXPECT_TRUE(lines_.empty());

  EXPECT_FALSE(unset.Available());
  unset();
  sameName();
  EXPECT_FALSE(sameName.Available());
  EXPECT_EQ(lines_, (std::vector<std::string>{"not built in this version: NamedHookTest::unsetOnce"}));
}

// The registry lists the hooks no live instance has set, sorted, each once;
// a braced initialiser of the struct (as SetIniFileHooks is called) leaves
// the state's names in place, and destroyed hooks leave the list.
TEST_F(NamedHookTest, TheRegistryListsTheHooksStillUnset) {
  {
    TestHooks state, copy;
    state.notify = [] {};
    EXPECT_EQ(UnsetHere(), (std::vector<std::string>{"NamedHookTest::title", "NamedHookTest::twice"}));

    state = TestHooks{[](int n) { return n; }, {}, {}};
    EXPECT_EQ(state.twice.Name(), "NamedHookTest::twice");
    EXPECT_EQ(state.notify.Name(), "NamedHookTest::notify");
    EXPECT_EQ(UnsetHere(), (std::vector<std::string>{"NamedHookTest::notify", "NamedHookTest::title"}));
    copy.title = [] { return std::string(); };
    copy.notify = [] {};
    EXPECT_TRUE(UnsetHere().empty());  // every name has a live instance set
  }
  EXPECT_TRUE(UnsetHere().empty());
}

}  // namespace

namespace {

// A hook whose emptiness picks the caller's own step: never listed, says
// nothing when empty, and is the std::function it is for every use.
struct DefaultingTestHooks {
  NamedHook<int()> seam{"NamedHookTest::seam"};
  DefaultingHook<int(int)> standIn;  // empty: the caller's own step
};

int Step(const DefaultingTestHooks& hooks, int n) { return hooks.standIn ? hooks.standIn(n) : n + 1; }

TEST_F(NamedHookTest, ADefaultingHookIsNeverListedAndItsEmptinessPicksTheBuiltInStep) {
  DefaultingTestHooks hooks;
  EXPECT_EQ(UnsetHere(), std::vector<std::string>{"NamedHookTest::seam"});
  EXPECT_EQ(Step(hooks, 1), 2);
  hooks.standIn = [](int n) { return 10 * n; };
  const std::function<int(int)>& plain = hooks.standIn;  // passed on as the function it is
  EXPECT_EQ(plain(2), 20);
  EXPECT_EQ(Step(hooks, 1), 10);
  hooks.standIn = nullptr;
  EXPECT_EQ(Step(hooks, 1), 2);
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
