/*
 * Checks that a CommandWorker runs posted jobs in posting order, carries on after one throws, and
 * works off its queue when destroyed. Jobs record what they did under a mutex, and the tests
 * compare the record once finish_by has returned true or the worker has been destroyed. Two tests
 * hold the first job on a promise instead of a sleep, so the expected order does not hang on
 * timing.
 */
#include "command_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge.h"
#include "temp_folder.h"

namespace plotloom {
namespace {

using nlohmann::json;
using testing::TempFolder;
using namespace std::chrono_literals;

// What the jobs did, in the order they did it, readable from the test's thread.
class Trace {
 public:
  void add(std::string step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  // Returns a copy made under the lock, so the caller can walk it while jobs still add steps.
  std::vector<std::string> steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> steps_;
};

CommandWorker::Clock::time_point soon() { return CommandWorker::Clock::now() + 10s; }

TEST(CommandWorker, AHeldJobHoldsBackEveryLaterOneAndFinishByTellsIt) {
  CommandWorker worker;
  Trace trace;
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  worker.post([&] {
    held.wait();
    trace.add("slow write");
  });
  worker.post([&] { trace.add("next write"); });
  worker.post([&] { trace.add("read"); });

  // The caller is not held: it gets its answer at the deadline, with nothing run yet.
  EXPECT_FALSE(worker.finish_by(CommandWorker::Clock::now() + 50ms));
  EXPECT_TRUE(trace.steps().empty());

  // The missed deadline dropped nothing: the three jobs are still queued, and the second finish_by
  // sees them all run.
  release.set_value();
  ASSERT_TRUE(worker.finish_by(soon()));
  EXPECT_EQ(trace.steps(), (std::vector<std::string>{"slow write", "next write", "read"}));
}

TEST(CommandWorker, AFailingJobDoesNotStopTheOnesAfterIt) {
  CommandWorker worker;
  Trace trace;
  // An exception that escaped a thread's function would call std::terminate, so the worker has to
  // catch it around the job.
  worker.post([] { throw std::runtime_error("disk full"); });
  worker.post([&] { trace.add("after"); });
  ASSERT_TRUE(worker.finish_by(soon()));
  EXPECT_EQ(trace.steps(), std::vector<std::string>{"after"});
}

TEST(CommandWorker, EndingRunsWhatIsStillQueued) {
  // Declared outside the block because the worker's destructor still runs jobs that write to it.
  Trace trace;
  {
    CommandWorker worker;
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    // The future is captured by value: the local one is destroyed before the worker, which was
    // declared earlier, while this job may still be waiting on it.
    worker.post([&, held] {
      held.wait();
      trace.add("first");
    });
    for (const char* step : {"second", "third"}) worker.post([&trace, step] { trace.add(step); });
    release.set_value();
  }
  EXPECT_EQ(trace.steps(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(CommandWorker, KeepsEachPostersOrderWhenSeveralPost) {
  CommandWorker worker;
  Trace trace;
  std::vector<std::thread> posters;
  for (int who = 0; who < 4; ++who) {
    posters.emplace_back([&, who] {
      for (int n = 0; n < 50; ++n) {
        worker.post([&, who, n] { trace.add(std::to_string(who) + ":" + std::to_string(n)); });
      }
    });
  }
  // Joining first makes sure all 200 jobs are posted before finish_by is asked about them.
  for (std::thread& poster : posters) poster.join();
  ASSERT_TRUE(worker.finish_by(soon()));
  // next[who] is the number due from that poster. Posters may interleave freely: 0:0, 1:0, 0:1
  // passes, but 0:1 before 0:0 fails.
  std::vector<int> next(4, 0);
  for (const std::string& step : trace.steps()) {
    // Poster numbers have one digit, so "2:17" splits into poster 2 and, from index 2 on, "17".
    const int who = step[0] - '0';
    EXPECT_EQ(step.substr(2), std::to_string(next[who])) << step;
    ++next[who];
  }
  // Catches lost jobs, which the order check alone would miss at the end of a series.
  EXPECT_EQ(next, std::vector<int>(4, 50));
}

// The way the window uses it: every bridge message runs on the worker, and the answers come
// back in the order the page sent them, each after its bytes are on disk.
TEST(CommandWorker, BridgeCommandsOnOneDraftLandInTheOrderTheyWereSent) {
  TempFolder home;
  const std::string invoke_key = "00112233445566778899aabbccddeeff";
  const Bridge bridge{invoke_key, "app://localhost",
                      CommandEnv{home.user_folders(), "0123456789abcdefghijklmnopqrstuvw"},
                      [](std::string_view) {}};
  const json key = {{"account", "lin%40example.com"}, {"dramaId", "7"}, {"episodeId", "31"}};
  const auto message = [&](const std::string& cmd, const json& extra = json::object()) {
    json args = key;
    // Adds the command's own fields to a copy of the draft's key, so every message names the same
    // draft.
    args.update(extra);
    return "{\"key\":\"" + invoke_key + "\",\"cmd\":\"" + cmd + "\",\"args\":" + args.dump() + "}";
  };
  const std::vector<std::string> messages = {
      message("save_draft", {{"text", "第一稿"}}),
      message("save_draft", {{"text", "第二稿"}}),
      message("load_draft"),
      message("clear_draft"),
      message("load_draft"),
      message("save_draft", {{"text", "第三稿"}}),
      message("load_draft"),
  };

  CommandWorker worker;
  std::mutex mutex;
  std::vector<json> answers;
  for (const std::string& text : messages) {
    worker.post([&, text] {
      json answer = json::parse(bridge.handle("app://localhost/", text));
      std::lock_guard lock(mutex);
      answers.push_back(std::move(answer));
    });
  }
  ASSERT_TRUE(worker.finish_by(soon()));

  std::vector<json> values;
  for (const json& answer : answers) {
    ASSERT_EQ(answer["ok"], true) << answer;
    const json& value = answer["value"];
    // A loaded draft is an object, reduced here to its text; saves, the clear and a load after the
    // clear answer null.
    values.push_back(value.is_object() ? value["text"] : value);
  }
  EXPECT_EQ(values,
            (std::vector<json>{nullptr, nullptr, "第二稿", nullptr, nullptr, nullptr, "第三稿"}));
}

}  // namespace
}  // namespace plotloom
