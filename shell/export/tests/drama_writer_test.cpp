/*
 * Tests write_drama against a ScriptedService that answers by path and records what is posted. The
 * helpers supply a plan of three episodes and a service that accepts all of it; the first test
 * checks the requests and progress of a full import, the second replaces one answer at a time to
 * see where the import stops and what it reports.
 */
#include "drama_writer.h"

#include <gtest/gtest.h>

#include "scripted_service.h"

namespace plotloom::exporter {
namespace {

using nlohmann::json;
using testing::ScriptedService;

// The three scripts differ, so one stored under the wrong episode shows up, and their number is
// the episode_count expected in the create request.
ImportPlan three_episodes() {
  return {"夜", "她回来了。", {"林晚：一。", "林晚：二。", "林晚：三。"}};
}

ScriptedService service_with_drama() {
  ScriptedService service;
  service.answers["/api/dramas/create"] = {{"ok", true}, {"drama_id", 7}};
  // Episodes out of order, as nothing promises their order.
  service.answers["/api/dramas/7"] = {
      {"ok", true},
      {"drama",
       {{"id", 7},
        {"episodes", json::array({{{"id", 32}, {"episode_no", 2}},
                                  {{"id", 31}, {"episode_no", 1}},
                                  {{"id", 33}, {"episode_no", 3}}})}}}};
  // Episode numbers 1, 2 and 3 have ids 31, 32 and 33, but 32 is listed first: pairing scripts by
  // position would send the first script to episode 2.
  for (const char* id : {"31", "32", "33"})
    service.answers[std::string("/api/dramas/episodes/") + id + "/script"] = {{"ok", true}};
  return service;
}

TEST(DramaWriter, CreatesTheDramaAndStoresEachEpisodeInOrder) {
  ScriptedService service = service_with_drama();
  std::vector<std::string> said;
  const auto drama = write_drama(service, three_episodes(),
                                 [&](const std::string& line) { said.push_back(line); });
  ASSERT_TRUE(drama.ok()) << drama.error();
  // The service answers with the number 7; the result carries it as text.
  EXPECT_EQ(drama.value().id, "7");
  EXPECT_EQ(drama.value().stored, 3);
  // One create and three scripts. This must be an ASSERT, since the checks below index up to
  // posted[3].
  ASSERT_EQ(service.posted.size(), 4u);
  EXPECT_EQ(service.posted[0].first, "/api/dramas/create");
  EXPECT_EQ(service.posted[0].second,
            (json{{"title", "夜"}, {"logline", "她回来了。"}, {"episode_count", 3}}));
  const std::pair<const char*, const char*> stored[] = {
      {"/api/dramas/episodes/31/script", "林晚：一。"},
      {"/api/dramas/episodes/32/script", "林晚：二。"},
      {"/api/dramas/episodes/33/script", "林晚：三。"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(service.posted[i + 1].first, stored[i].first);
    EXPECT_EQ(service.posted[i + 1].second, (json{{"script", stored[i].second}}));
  }
  EXPECT_EQ(said.back(), "import: episode 3 stored (3/3)");
}

// In the third row episode 1 is stored and episode 2 refused, so the message names drama 7 and one
// stored screenplay. An expired session gives its own status and message instead of the service's
// words. In the last row the drama exists but lists no episodes, so the count is 0 against the
// plan's 3.
TEST(DramaWriter, ARefusalSaysHowFarItGot) {
  struct {
    const char* path;
    json answer;
    ExitStatus status;
    const char* message;
  } cases[] = {
      {"/api/dramas/create",
       {{"ok", false}, {"error", "剧名最多 40 个字"}},
       ExitStatus::Failed,
       "create: the service refused: 剧名最多 40 个字"},
      {"/api/dramas/create",
       {{"ok", false}, {"error", "会话已过期"}},
       ExitStatus::NotSignedIn,
       kNotSignedIn},
      {"/api/dramas/episodes/32/script",
       {{"ok", false}, {"error", "剧本不能为空,且不超过 5 万字"}},
       ExitStatus::Failed,
       "episode 2: the service refused: 剧本不能为空,且不超过 5 万字 (drama 7 was created; 1 "
       "episode screenplays stored)"},
      {"/api/dramas/7",
       {{"ok", true}, {"drama", {{"episodes", json::array()}}}},
       ExitStatus::Failed,
       "the service made 0 episodes, not 3 (drama 7 was created"},
  };
  for (const auto& c : cases) {
    // A new service for each row keeps one row's replaced answer out of the next.
    ScriptedService service = service_with_drama();
    service.answers[c.path] = c.answer;
    const auto drama = write_drama(service, three_episodes(), [](const std::string&) {});
    ASSERT_FALSE(drama.ok()) << c.message;
    EXPECT_EQ(drama.failure().status, c.status) << c.message;
    EXPECT_NE(drama.error().find(c.message), std::string::npos) << drama.error();
  }
}

}  // namespace
}  // namespace plotloom::exporter
