// The main of every test program: a child role when KDP_TEST_CHILD asks for
// one, else GoogleTest, each test starting and ending with an empty queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/support/child_process.h"
#include "testing/support/queue_drain.h"

int main(int argc, char** argv) {
  if (auto code = testsupport::RunChildRoleIfAsked()) return *code;
  testing::InitGoogleMock(&argc, argv);
  testsupport::InstallQueueDrain();
  return RUN_ALL_TESTS();
}
