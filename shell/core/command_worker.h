// One thread that runs the bridge's commands, all of which touch the disk, one at a time in
// the order they were posted: the window's main loop never waits on a write (a draft's
// fsync on a slow disk), and every command sees the effect of each one posted before it, so
// the writes to one file land in the order the page made them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plotloom {

class CommandWorker {
 public:
  using Job = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  CommandWorker();
  // Runs what is still queued, then joins: nothing posted is dropped.
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Queues `job` behind every job posted before it; a job's exception is swallowed (the
  // bridge answers every failure itself), so one job never stops the ones after it.
  void post(Job job);

  // Waits until every job posted before this call has finished, or until `deadline`;
  // true when they all did.
  bool finish_by(Clock::time_point deadline);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;      // a job was posted, or the worker is to stop
  std::condition_variable finished_;  // a job finished
  std::deque<Job> queue_;
  std::uint64_t posted_ = 0;
  std::uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace plotloom
