#include "quit_flow.h"

#include <gtest/gtest.h>

namespace plotloom {
namespace {

using namespace std::chrono_literals;
using Source = QuitFlow::Source;
using Step = QuitFlow::Step;

const QuitFlow::Clock::time_point t0{};

TEST(QuitFlow, TheFirstRequestAsksThePageAndItsAnswerEndsTheProgram) {
  for (Source source : {Source::Window, Source::Signal}) {
    QuitFlow flow(4000ms);
    EXPECT_FALSE(flow.ending());
    EXPECT_EQ(flow.request(t0, source), Step::AskPage);
    EXPECT_TRUE(flow.ending());
    EXPECT_EQ(flow.deadline(), t0 + 4000ms);
    EXPECT_EQ(flow.check(t0 + 3999ms), Step::Wait);
    EXPECT_EQ(flow.page_answered(), Step::End);
    EXPECT_EQ(flow.check(t0 + 3999ms), Step::End);  // stays ended
  }
}

TEST(QuitFlow, APageThatDoesNotAnswerIsLeftAtTheLimit) {
  QuitFlow flow(4000ms);
  ASSERT_EQ(flow.request(t0, Source::Window), Step::AskPage);
  EXPECT_EQ(flow.check(t0 + 1s), Step::Wait);
  EXPECT_EQ(flow.check(t0 + 4000ms), Step::End);
  EXPECT_EQ(flow.page_answered(), Step::End);  // a late answer changes nothing
}

// Closing twice (the close button, then Ctrl+Q) must not end before the save is answered;
// SIGINT twice, like Ctrl+C pressed again in a terminal, ends at once.
TEST(QuitFlow, RepeatedRequestsWaitUnlessASignalInsists) {
  struct Case {
    Source first;
    Source second;
    Step expected;
  };
  const Case cases[] = {
      {Source::Window, Source::Window, Step::Wait},
      {Source::Window, Source::Signal, Step::Wait},
      {Source::Signal, Source::Window, Step::Wait},
      {Source::Signal, Source::Signal, Step::End},
  };
  for (const Case& c : cases) {
    QuitFlow flow(4000ms);
    ASSERT_EQ(flow.request(t0, c.first), Step::AskPage);
    EXPECT_EQ(flow.request(t0 + 1s, c.second), c.expected);
    // A repeated request past the limit ends, whatever its source.
    EXPECT_EQ(flow.request(t0 + 5s, Source::Window), Step::End);
  }
}

TEST(QuitFlow, AnAnswerNobodyAskedForDoesNotEndTheProgram) {
  QuitFlow flow;
  EXPECT_EQ(flow.page_answered(), Step::Wait);
  EXPECT_EQ(flow.check(t0 + 1h), Step::Wait);
  EXPECT_FALSE(flow.ending());
  EXPECT_EQ(flow.limit(), kQuitWaitLimit);
}

}  // namespace
}  // namespace plotloom
