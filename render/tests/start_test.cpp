// Pet::Start's failures: a display depth the blend cannot draw (4 bits per
// pixel) shows its message and ends the program; a timer that cannot be
// armed shows its own message and the program runs on without ticks.
#include <gtest/gtest.h>

#include "app/tests/program_fixture.h"
#include "app/tests/sim_run.h"

namespace {

TEST(Start, UnknownDepthShowsItsMessageAndEndsTheProgram) {
  program::ResetProgram(R"({"bitsPerPixel": 4, "until": 30000})");
  EXPECT_EQ(program::RunProgram(), 0);
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "這種電視我怎麼沒看過");
  EXPECT_EQ(sim::MessageBoxes()[0].caption, "Rusko說");
  EXPECT_EQ(pet.pixelDepth, 4);  // still bits per pixel: no bytes per pixel for it
  // The quit message of its WM_DESTROY ends the loop before any tick.
  EXPECT_EQ(sim::TraceOf("quit").size(), 1u);
  EXPECT_TRUE(sim::TraceOf("frame").empty());
  EXPECT_LT(sim::Now(), 30000u);

  const simrun::Run run = simrun::RunKibboSim("four-bits", R"({"bitsPerPixel": 4})");
  ASSERT_TRUE(run.error.empty()) << run.error;
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back()["ev"], "exit");
  ASSERT_EQ(run.Of("messageBox").size(), 1u);
  EXPECT_EQ(run.Of("messageBox")[0]["caption"], "Rusko說");
  ASSERT_EQ(run.Of("quit").size(), 1u);
  EXPECT_TRUE(run.Of("frame").empty());
}

TEST(Start, TimerThatCannotBeArmedShowsItsMessageAndSendsNoDestroy) {
  program::ResetProgram(R"({"setTimerFailsAfter": 0, "until": 5000})");
  EXPECT_EQ(program::RunProgram(), 0);
  ASSERT_EQ(sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(sim::MessageBoxes()[0].text, "我很累..不要玩我");
  EXPECT_EQ(sim::MessageBoxes()[0].caption, "貓說話了");
  // Only the system's WM_DESTROY at "until" ends it; no tick came before.
  const auto quits = sim::TraceOf("quit");
  ASSERT_EQ(quits.size(), 1u);
  EXPECT_EQ(quits[0], R"({"t":5000,"ev":"quit","code":0})");
  EXPECT_TRUE(sim::TraceOf("frame").empty());
}

}  // namespace
