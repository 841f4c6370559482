/*
 * Checks the trace ring through TracePrintf: how a long line is cut and which lines remain once
 * the ring has wrapped. The ring is shared by the whole program, so each test clears it before
 * tracing.
 */
#include "common/trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Trace, KeepsTheFirst200CharactersOfALine) {
  ProgramTraceRing().Clear();
  const std::string line(250, 'x');
  EXPECT_EQ(TracePrintf("%s", line.c_str()), 1);
  EXPECT_EQ(TracePrintf("CHAR : %c  AND  ScrSNInpLen  = %ld", 'A', 12L), 1);
  std::vector<std::string> lines = ProgramTraceRing().Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(200, 'x'));
  EXPECT_EQ(lines[1], "CHAR : A  AND  ScrSNInpLen  = 12");
}

TEST(Trace, After450LinesTheRingHoldsTheLatest) {
  ProgramTraceRing().Clear();
  for (int i = 1; i <= 450; ++i) TracePrintf("line %d", i);
  TraceRing& ring = ProgramTraceRing();
  EXPECT_EQ(ring.NextSlot(), 50);
  EXPECT_EQ(ring.OldestSlot(), 51);
  std::vector<std::string> lines = ring.Lines();
  ASSERT_EQ(lines.size(), 199u);  // the slot to write next is not a line
  EXPECT_EQ(lines.front(), "line 252");
  EXPECT_EQ(lines.back(), "line 450");

  TracePrintf("line 451");
  lines = ring.Lines();
  ASSERT_EQ(lines.size(), 199u);
  EXPECT_EQ(lines.front(), "line 253");
  EXPECT_EQ(lines.back(), "line 451");
}

}  // namespace
