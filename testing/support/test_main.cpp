// The main of every test program: a child role when KDP_TEST_CHILD asks for
// one, else GoogleTest, each test starting and ending with an empty queue,
// failing on a sanitizer report, and leaving no named object behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/support/child_process.h"
#include "testing/support/named_objects.h"
#include "testing/support/queue_drain.h"
#include "testing/support/sanitizer_reports.h"

namespace {

class NamedObjectSweep : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { testsupport::RemoveNamedObjectsOf(getpid()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = testsupport::RunChildRoleIfAsked()) {
    testsupport::RemoveNamedObjectsOf(getpid());
    return *code;
  }
  testing::InitGoogleMock(&argc, argv);
  testsupport::InstallQueueDrain();
  testsupport::InstallSanitizerReports(argv[0]);
  ::testing::UnitTest::GetInstance()->listeners().Append(new NamedObjectSweep);
  int result = RUN_ALL_TESTS();
  testsupport::RemoveNamedObjectsOf(getpid());
  if (!testsupport::FinishSanitizerReports() && result == 0) result = 1;
  return result;
}
