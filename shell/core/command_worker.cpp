/*
 * `post` fills the queue under `mutex_` and the worker thread empties it from the front, while
 * `posted_` and `done_` only grow, so a waiter compares counts instead of following single jobs.
 */
#include "command_worker.h"

namespace plotloom {

CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommandWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++posted_;
  }
  wake_.notify_one();
}

bool CommandWorker::finish_by(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // Taken once, so later posts do not prolong the wait: with 5 posted and 3 done, it ends when
  // `done_` reaches 5.
  const std::uint64_t target = posted_;
  return finished_.wait_until(lock, deadline, [&] { return done_ >= target; });
}

void CommandWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing is left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (...) {
    }
    job = nullptr;  // what the job holds goes before it counts as done
    lock.lock();
    ++done_;
    finished_.notify_all();
  }
}

}  // namespace plotloom
