#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "temp_folder.h"
#include "token_store.h"

namespace plotloom {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "0123456789abcdefghijklmnopqrstuvw";

// Token n carries its own number and a length that follows from it, so a file holding a
// part of one save, or parts of two, never reads back as a token of this series.
std::string series_token(unsigned n) {
  const std::string head = "tok-" + std::to_string(n) + "-";
  return head + std::string(100 + (n * 7919) % 4000, static_cast<char>('a' + n % 26));
}

bool is_series_token(const std::string& token) {
  if (!token.starts_with("tok-")) return false;
  const std::size_t dash = token.find('-', 4);
  if (dash == std::string::npos) return false;
  return token == series_token(static_cast<unsigned>(std::stoul(token.substr(4, dash - 4))));
}

// A process that saves tokens in a loop is killed at random moments; every time, the file
// holds one whole token of the series: the one before the interrupted save, or its own.
TEST(CrashSafety, AKilledSaveLeavesTheOldOrTheNewToken) {
  testing::TempFolder home;
  const TokenStore store(home.user_folders(), kKey);
  ASSERT_TRUE(store.save_token(series_token(0)).ok());
  std::mt19937 random(20261215);
  unsigned next = 1;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const unsigned first = next;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (unsigned n = first;; ++n) {
        if (n == first + 1) {
          const char go = 1;  // one save done: from here a kill may land anywhere
          if (::write(ready[1], &go, 1) != 1) ::_exit(2);
        }
        if (!store.save_token(series_token(n)).ok()) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended on its own: " << status;

    auto loaded = store.load_token();
    ASSERT_TRUE(loaded.ok()) << "round " << round << ": " << loaded.error();
    ASSERT_TRUE(is_series_token(loaded.value())) << "round " << round << ": torn token";
    const unsigned n = static_cast<unsigned>(std::stoul(loaded.value().substr(4)));
    ASSERT_GE(n, first) << "round " << round << ": a completed save was lost";
    next = n + 1;
    ASSERT_TRUE(store.save_token(series_token(next)).ok());
    ++next;
  }
}

}  // namespace
}  // namespace plotloom
