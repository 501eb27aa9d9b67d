// Reads what an export needs from the service's answers: the drama list, a drama's
// screenplays, an episode's storyboard shots. Fields of the wrong type read as absent.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aspect.h"
#include "outcome.h"
#include "screenplay.h"
#include "service.h"

namespace plotloom::exporter {

using Progress = std::function<void(const std::string&)>;

struct DramaSummary {
  std::string id;
  std::string title;
  int episodes = 0;
};

struct Shot {
  int number = 0;
  double duration_sec = 0;
  std::string camera;
  std::string scene;
  std::string dialogue;
  std::string image_url;  // "" when the shot has no first frame yet
};

struct Storyboard {
  std::string drama_title;
  std::string episode_heading;
  std::vector<Shot> shots;
};

// The words by which a refusal's text names a dead session, as the window reads them.
inline constexpr std::array<std::string_view, 3> kSessionWords = {"token", "会话", "session"};

// Whether a refusal's text names the session: it holds one of kSessionWords.
bool names_session(const std::string& error);

// The answer when its `ok` is true; otherwise why not, with `what` naming the request: a
// refusal naming the session is "not signed in".
Outcome<nlohmann::json> accepted(Outcome<nlohmann::json> answer, const std::string& what);

// The drama's record as drama.get answers it.
Outcome<nlohmann::json> drama_record(Service& service, const std::string& drama);

// The account's balance in yuan.
Outcome<double> read_balance(Service& service);

Outcome<std::vector<DramaSummary>> list_dramas(Service& service);

Outcome<Screenplay> read_screenplay(Service& service, const std::string& drama,
                                    std::optional<int> episode, const Progress& progress);

Outcome<Storyboard> read_storyboard(Service& service, const std::string& drama, int episode);

// The account's 画幅 setting (auth.getSettings); nothing when it is one the exports do not make.
Outcome<std::optional<Aspect>> read_account_aspect(Service& service);

}  // namespace plotloom::exporter
