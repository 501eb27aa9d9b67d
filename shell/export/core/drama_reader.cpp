/*
 * Fetches dramas, balance and settings through Service and turns the JSON answers into plain
 * structs. Each request's answer goes through accepted, which sorts a dead session from other
 * refusals, and a failure there ends the read at once. Screenplays and storyboards both start from
 * drama_record; a screenplay then needs one further request per episode, while the shots are
 * already in the record. The small field readers at the top give an empty or zero value for a
 * missing or mistyped field, so the readers need no type checks of their own.
 */
#include "drama_reader.h"

#include <cmath>

namespace plotloom::exporter {
namespace {

using nlohmann::json;

std::string text_of(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  return "";
}

// Ids may come as numbers or as strings.
std::string id_of(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return "";
}

double number_of(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

// Fractions are cut towards zero, so 3.9 reads as 3. Anything not finite, or of a billion or more
// either way, reads as 0, because casting a double outside int's range is undefined.
int whole_number_of(const json& object, const char* key) {
  const double value = number_of(object, key);
  return std::isfinite(value) && std::abs(value) < 1e9 ? static_cast<int>(value) : 0;
}

// The result refers into object, which must therefore outlive it; the static empty array lets a
// missing list be looped over just the same.
const json& list_of(const json& object, const char* key) {
  static const json empty = json::array();
  const auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

std::string episode_name(int number) { return "episode " + std::to_string(number); }

}  // namespace

bool names_session(const std::string& error) {
  for (const std::string_view word : kSessionWords)
    if (error.find(word) != std::string::npos) return true;
  return false;
}

Outcome<json> accepted(Outcome<json> answer, const std::string& what) {
  // A request that already failed keeps its own status and message.
  if (!answer.ok()) return answer;
  const json& body = answer.value();
  if (!body.is_object())
    return Failure{ExitStatus::Network, what + ": the service's answer is not a JSON object"};
  const auto ok = body.find("ok");
  // Only the JSON boolean true counts: an answer with ok as 1 or "true", or without ok, is treated
  // as a refusal.
  if (ok != body.end() && ok->is_boolean() && ok->get<bool>()) return answer;
  const std::string error = text_of(body, "error");
  // Checked before the general refusal, so that a dead session gets its own exit status instead of
  // Failed.
  if (names_session(error)) return Failure{ExitStatus::NotSignedIn, kNotSignedIn};
  return Failure{ExitStatus::Failed,
                 what + ": the service refused: " + (error.empty() ? "no reason given" : error)};
}

Outcome<json> drama_record(Service& service, const std::string& drama) {
  auto answer = accepted(service.get("/api/dramas/" + drama), "drama " + drama);
  if (!answer.ok()) return answer;
  const auto it = answer.value().find("drama");
  if (it == answer.value().end() || !it->is_object())
    return Failure{ExitStatus::Failed, "drama " + drama + ": the service's answer holds no drama"};
  // Copied out, since the answer that holds it is destroyed on return.
  return json(*it);
}

Outcome<double> read_balance(Service& service) {
  auto answer = accepted(service.get("/api/platform/balance"), "balance");
  if (!answer.ok()) return answer.failure();
  return number_of(answer.value(), "balance_yuan");
}

Outcome<std::vector<DramaSummary>> list_dramas(Service& service) {
  auto answer = accepted(service.get("/api/dramas"), "list");
  if (!answer.ok()) return answer.failure();
  std::vector<DramaSummary> dramas;
  for (const json& item : list_of(answer.value(), "dramas")) {
    if (!item.is_object()) continue;
    dramas.push_back(
        {id_of(item, "id"), text_of(item, "title"), whole_number_of(item, "episode_count")});
  }
  return dramas;
}

Outcome<Screenplay> read_screenplay(Service& service, const std::string& drama,
                                    std::optional<int> episode, const Progress& progress) {
  auto record = drama_record(service, drama);
  if (!record.ok()) return record.failure();
  const json& found = record.value();
  Screenplay screenplay{text_of(found, "title"), text_of(found, "logline"), {}};

  // Points into record, which has to stay alive and unchanged until the loop below ends. Choosing
  // first also gives the total for the progress lines.
  std::vector<const json*> chosen;
  for (const json& item : list_of(found, "episodes")) {
    if (!item.is_object()) continue;
    // An episode without a usable episode_no has number 0 here.
    if (!episode || whole_number_of(item, "episode_no") == *episode) chosen.push_back(&item);
  }
  if (episode && chosen.empty())
    return Failure{ExitStatus::Failed, "drama " + drama + " has no " + episode_name(*episode)};

  std::size_t done = 0;
  for (const json* item : chosen) {
    const int number = whole_number_of(*item, "episode_no");
    const std::string id = id_of(*item, "id");
    // The count includes episodes that turn out to be blank: of three with the second blank, the
    // lines still run 1/3, 2/3, 3/3.
    progress("screenplay: " + episode_name(number) + " (" + std::to_string(++done) + "/" +
             std::to_string(chosen.size()) + ")");
    auto script =
        accepted(service.get("/api/dramas/episodes/" + id + "/script"), episode_name(number));
    if (!script.ok()) return script.failure();
    std::string text = text_of(script.value(), "script");
    // Whitespace alone counts as no screenplay. That is an error when this episode was asked for
    // by number, but in a whole-drama export the episode is reported and skipped.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      if (episode)
        return Failure{ExitStatus::Failed, episode_name(number) + " has no screenplay yet"};
      progress("screenplay: " + episode_name(number) + " has no screenplay yet, left out");
      continue;
    }
    screenplay.episodes.push_back({number, text_of(*item, "title"), std::move(text)});
  }
  // Reached when the drama lists no episodes or every one was blank, so a successful result holds
  // at least one screenplay.
  if (screenplay.episodes.empty())
    return Failure{ExitStatus::Failed, "drama " + drama + " has no screenplay yet"};
  return screenplay;
}

Outcome<Storyboard> read_storyboard(Service& service, const std::string& drama, int episode) {
  auto record = drama_record(service, drama);
  if (!record.ok()) return record.failure();
  const json& found = record.value();
  for (const json& item : list_of(found, "episodes")) {
    // The first episode with the number wins; a later duplicate is never looked at.
    if (!item.is_object() || whole_number_of(item, "episode_no") != episode) continue;
    Storyboard storyboard{
        text_of(found, "title"), episode_heading({episode, text_of(item, "title"), ""}), {}};
    for (const json& shot : list_of(item, "shots")) {
      if (!shot.is_object()) continue;
      storyboard.shots.push_back({whole_number_of(shot, "shot_no"), number_of(shot, "duration_sec"),
                                  text_of(shot, "camera"), text_of(shot, "scene"),
                                  text_of(shot, "dialogue"), text_of(shot, "image")});
    }
    // A storyboard that is returned has at least one shot.
    if (storyboard.shots.empty())
      return Failure{ExitStatus::Failed, episode_name(episode) +
                                             " has no storyboard shots yet (split its screenplay "
                                             "into shots in the window first)"};
    return storyboard;
  }
  return Failure{ExitStatus::Failed, "drama " + drama + " has no " + episode_name(episode)};
}

Outcome<std::optional<Aspect>> read_account_aspect(Service& service) {
  auto answer = accepted(service.get("/api/platform/settings"), "settings");
  if (!answer.ok()) return answer.failure();
  // Success may still hold nothing, when the stored ratio is one that parse_aspect does not know.
  return account_aspect(answer.value());
}

}  // namespace plotloom::exporter
