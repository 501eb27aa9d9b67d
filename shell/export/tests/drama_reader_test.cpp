/*
 * Runs read_screenplay, read_storyboard and list_dramas against a ScriptedService and checks the
 * value or failure each one returns. A test fills the table of answers first, since a path without
 * an entry comes back as a Network failure, which one test uses on purpose. Most tests share the
 * drama built by drama_answer(), whose mistyped fields and stray entry must be tolerated, not
 * reported. Where the requests themselves matter, the paths recorded in `asked` show how far the
 * reader got.
 */
#include "drama_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "scripted_service.h"

namespace plotloom::exporter {
namespace {

using nlohmann::json;

using testing::ScriptedService;

// For tests that do not look at the progress lines.
const Progress kQuiet = [](const std::string&) {};

// The tests lean on its irregularities: the second id is a string and its title a number, one
// array entry is no object, and only episode 3 has shots, the second of them with a numeric camera
// and no image. Changing an episode or a shot here shifts the counts and paths expected below.
json drama_answer() {
  return {
      {"ok", true},
      {"drama",
       {{"title", "重生之复仇千金"},
        {"logline", "她回来了"},
        {"episodes", json::array({{{"id", 11}, {"episode_no", 1}, {"title", "第1集 重生"}},
                                  {{"id", "12"}, {"episode_no", 2}, {"title", 5}},
                                  "not an episode",
                                  {{"id", 13},
                                   {"episode_no", 3},
                                   {"shots", json::array({{{"shot_no", 1},
                                                           {"duration_sec", 2.5},
                                                           {"camera", "近景"},
                                                           {"scene", "咖啡馆"},
                                                           {"dialogue", "林晚：你好"},
                                                           {"image", "http://x/media/1.svg"}},
                                                          {{"shot_no", 2}, {"camera", 7}}})}}})}}}};
}

TEST(DramaReader, ReadsEveryEpisodeWithAScreenplayInOrder) {
  ScriptedService service;
  service.answers["/api/dramas/5"] = drama_answer();
  service.answers["/api/dramas/episodes/11/script"] = {{"ok", true}, {"script", "第1场 咖啡馆"}};
  service.answers["/api/dramas/episodes/12/script"] = {{"ok", true}, {"script", "林晚：你好"}};
  // Whitespace alone counts as no screenplay. With no episode chosen, that skips the episode with
  // a progress line and the read still succeeds.
  service.answers["/api/dramas/episodes/13/script"] = {{"ok", true}, {"script", " \n"}};
  std::vector<std::string> said;
  const auto screenplay = read_screenplay(service, "5", std::nullopt,
                                          [&](const std::string& line) { said.push_back(line); });
  ASSERT_TRUE(screenplay.ok()) << screenplay.failure().message;
  EXPECT_EQ(screenplay.value().title, "重生之复仇千金");
  EXPECT_EQ(screenplay.value().logline, "她回来了");
  ASSERT_EQ(screenplay.value().episodes.size(), 2u) << "the blank third is left out";
  EXPECT_EQ(screenplay.value().episodes[0].title, "第1集 重生");
  // The id of this episode is the string "12", yet it gives the same kind of script path as the
  // numeric 11, while the number comes from episode_no.
  EXPECT_EQ(screenplay.value().episodes[1].number, 2);
  EXPECT_EQ(screenplay.value().episodes[1].title, "") << "a title that is no text reads as none";
  EXPECT_EQ(episode_heading(screenplay.value().episodes[1]), "第 2 集");
  // The note about the skipped episode must be the last line reported, so a closing progress line
  // added to the reader would break this.
  EXPECT_NE(said.back().find("episode 3 has no screenplay yet"), std::string::npos);
}

TEST(DramaReader, RefusalsBecomeFailuresWithTheirExitStatus) {
  // Only a boolean true in "ok" is success: the string "true" is a refusal. A refusal that speaks
  // of the session gives NotSignedIn, any other gives Failed, and an answer that is no object at
  // all counts as a Network failure.
  struct {
    json answer;
    ExitStatus status;
    std::string message;
  } cases[] = {
      {{{"ok", false}, {"error", "会话已失效,请重新登录"}}, ExitStatus::NotSignedIn, kNotSignedIn},
      {{{"ok", false}, {"error", "invalid session"}}, ExitStatus::NotSignedIn, kNotSignedIn},
      {{{"ok", false}, {"error", "短剧不存在"}},
       ExitStatus::Failed,
       "drama 5: the service refused: 短剧不存在"},
      {{{"ok", false}}, ExitStatus::Failed, "drama 5: the service refused: no reason given"},
      {{{"ok", "true"}, {"drama", json::object()}},
       ExitStatus::Failed,
       "drama 5: the service refused"},
      {{{"ok", true}}, ExitStatus::Failed, "drama 5: the service's answer holds no drama"},
      {json::array(), ExitStatus::Network, "drama 5: the service's answer is not a JSON object"},
  };
  for (const auto& c : cases) {
    ScriptedService service;
    service.answers["/api/dramas/5"] = c.answer;
    const auto screenplay = read_screenplay(service, "5", std::nullopt, kQuiet);
    ASSERT_FALSE(screenplay.ok()) << c.message;
    EXPECT_EQ(screenplay.failure().status, c.status) << c.message;
    // rfind from position 0 matches only at the start, so this is a prefix check, and the cases
    // may leave out how the message ends.
    EXPECT_EQ(screenplay.failure().message.rfind(c.message, 0), 0u) << screenplay.failure().message;
  }
}

TEST(DramaReader, AFailureHalfwayStopsTheExport) {
  ScriptedService service;
  service.answers["/api/dramas/5"] = drama_answer();
  service.answers["/api/dramas/episodes/11/script"] = {{"ok", true}, {"script", "第1场 咖啡馆"}};
  // Episode 12 has no scripted answer, so its request fails after episode 11 was read. The result
  // must be that failure and not a screenplay with one episode, and episode 13 must not be asked
  // for.
  const auto screenplay = read_screenplay(service, "5", std::nullopt, kQuiet);
  ASSERT_FALSE(screenplay.ok());
  EXPECT_EQ(screenplay.failure().status, ExitStatus::Network);
  EXPECT_EQ(service.asked.back(), "/api/dramas/episodes/12/script");
}

TEST(DramaReader, OneEpisodeMustExistAndHaveAScreenplay) {
  ScriptedService service;
  service.answers["/api/dramas/5"] = drama_answer();
  service.answers["/api/dramas/episodes/13/script"] = {{"ok", true}, {"script", ""}};
  // The argument is matched with episode_no and not with the id: 9 matches nothing, while 3 finds
  // the episode whose id is 13.
  const auto missing = read_screenplay(service, "5", 9, kQuiet);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().message, "drama 5 has no episode 9");
  // A blank screenplay is an error when its episode was asked for by number, unlike in a read of
  // the whole drama.
  const auto blank = read_screenplay(service, "5", 3, kQuiet);
  ASSERT_FALSE(blank.ok());
  EXPECT_EQ(blank.failure().message, "episode 3 has no screenplay yet");
  // Each call fetches the drama anew, and the call for episode 9 ends there, which leaves a single
  // script request.
  const std::vector<std::string> asked = {"/api/dramas/5", "/api/dramas/5",
                                          "/api/dramas/episodes/13/script"};
  EXPECT_EQ(service.asked, asked) << "only the chosen episode's screenplay is fetched";
}

TEST(DramaReader, StoryboardShotsWithWrongTypedFieldsReadAsAbsent) {
  ScriptedService service;
  service.answers["/api/dramas/5"] = drama_answer();
  const auto board = read_storyboard(service, "5", 3);
  ASSERT_TRUE(board.ok()) << board.failure().message;
  EXPECT_EQ(board.value().episode_heading, "第 3 集");
  ASSERT_EQ(board.value().shots.size(), 2u);
  EXPECT_EQ(board.value().shots[0].duration_sec, 2.5);
  EXPECT_EQ(board.value().shots[0].image_url, "http://x/media/1.svg");
  EXPECT_EQ(board.value().shots[1].camera, "");
  EXPECT_EQ(board.value().shots[1].image_url, "");
  // Episode 1 has no "shots" field, and that is a failure, not an empty storyboard.
  const auto no_shots = read_storyboard(service, "5", 1);
  ASSERT_FALSE(no_shots.ok());
  EXPECT_NE(no_shots.failure().message.find("no storyboard shots"), std::string::npos);
}

TEST(DramaReader, ListsDramas) {
  ScriptedService service;
  service.answers["/api/dramas"] = {
      {"ok", true},
      {"dramas",
       json::array({{{"id", 3}, {"title", "甲"}, {"episode_count", 6}}, 7, {{"id", "b"}}})}};
  const auto dramas = list_dramas(service);
  ASSERT_TRUE(dramas.ok());
  // The bare 7 is dropped, and the entry with only an id is kept with an empty title.
  ASSERT_EQ(dramas.value().size(), 2u);
  EXPECT_EQ(dramas.value()[0].id, "3");
  EXPECT_EQ(dramas.value()[0].episodes, 6);
  EXPECT_EQ(dramas.value()[1].id, "b");
  EXPECT_EQ(dramas.value()[1].title, "");
}

}  // namespace
}  // namespace plotloom::exporter
