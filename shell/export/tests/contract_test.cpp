// The exporter's reader against the service contract (contract/operations.json), which the
// window's client and the local service are checked against too: a path, method or session
// word changed on one side only fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "drama_reader.h"
#include "scripted_service.h"

namespace plotloom::exporter {
namespace {

using nlohmann::json;

const json& contract() {
  static const json parsed = [] {
    std::ifstream file(PLOTLOOM_CONTRACT_FILE);
    return json::parse(file, nullptr, false);
  }();
  return parsed;
}

const json& operation(const std::string& name) {
  for (const json& op : contract()["operations"])
    if (op["name"] == name) return op;
  static const json none = json::object();
  ADD_FAILURE() << "the contract has no operation " << name;
  return none;
}

// The operation's path with each "{parameter}" filled in order from `values`.
std::string path_of(const std::string& name, std::vector<std::string> values = {}) {
  std::string path = operation(name).value("path", "");
  for (const std::string& value : values) {
    const auto open = path.find('{');
    const auto close = path.find('}', open);
    if (open == std::string::npos || close == std::string::npos) {
      ADD_FAILURE() << name << " has fewer parameters than given";
      break;
    }
    path.replace(open, close - open + 1, value);
  }
  EXPECT_EQ(path.find('{'), std::string::npos) << name << " has a parameter left unfilled";
  return path;
}

// Answers the contract's paths only: a path of the reader's own is a dropped connection.
using ContractService = testing::ScriptedService;

json drama_with_episode() {
  return {{"ok", true},
          {"drama",
           {{"title", "重生之复仇千金"},
            {"episodes",
             json::array(
                 {{{"id", 11}, {"episode_no", 1}, {"shots", json::array({{{"shot_no", 1}}})}}})}}}};
}

TEST(ServiceContract, IsReadable) {
  ASSERT_TRUE(contract().is_object()) << "cannot read " << PLOTLOOM_CONTRACT_FILE;
  EXPECT_TRUE(contract()["operations"].is_array());
}

TEST(ServiceContract, TheReaderAsksOnlyTheContractsSignedInReadingOperations) {
  ContractService service;
  service.answers[path_of("drama.list")] = {{"ok", true}, {"dramas", json::array()}};
  service.answers[path_of("drama.get", {"5"})] = drama_with_episode();
  service.answers[path_of("drama.getScript", {"11"})] = {{"ok", true}, {"script", "第1场 咖啡馆"}};

  const auto dramas = list_dramas(service);
  EXPECT_TRUE(dramas.ok()) << dramas.error();
  const auto screenplay = read_screenplay(service, "5", std::nullopt, [](const std::string&) {});
  EXPECT_TRUE(screenplay.ok()) << screenplay.error();
  const auto storyboard = read_storyboard(service, "5", 1);
  EXPECT_TRUE(storyboard.ok()) << storyboard.error();

  const std::vector<std::string> expected = {path_of("drama.list"), path_of("drama.get", {"5"}),
                                             path_of("drama.getScript", {"11"}),
                                             path_of("drama.get", {"5"})};
  EXPECT_EQ(service.asked, expected);
  // Service::get is the only request the reader makes, sent with the stored session.
  for (const char* name : {"drama.list", "drama.get", "drama.getScript"}) {
    EXPECT_EQ(operation(name).value("method", ""), "GET") << name;
    EXPECT_EQ(operation(name).value("session", false), true) << name;
  }
}

TEST(ServiceContract, TheAccountsAspectIsReadWithTheSettingsOperation) {
  ContractService service;
  service.answers[path_of("auth.getSettings")] = {{"ok", true},
                                                  {"settings", {{"video", {{"ratio", "16:9"}}}}}};
  const auto aspect = read_account_aspect(service);
  ASSERT_TRUE(aspect.ok()) << aspect.failure().message;
  EXPECT_EQ(aspect.value(), Aspect::Horizontal);
  EXPECT_EQ(service.asked, std::vector<std::string>{path_of("auth.getSettings")});
  EXPECT_EQ(operation("auth.getSettings").value("method", ""), "GET");

  // A refused session ends the export as not signed in, as every other read does.
  service.answers[path_of("auth.getSettings")] = {{"ok", false}, {"error", "会话已过期"}};
  const auto refused = read_account_aspect(service);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().status, ExitStatus::NotSignedIn);
}

TEST(ServiceContract, TheSessionWordsAreTheContracts) {
  const json& words = contract()["sessionRefusalWords"];
  ASSERT_TRUE(words.is_array());
  std::vector<std::string> ours(kSessionWords.begin(), kSessionWords.end());
  EXPECT_EQ(ours, words.get<std::vector<std::string>>());
}

}  // namespace
}  // namespace plotloom::exporter
