/*
 * Creates a drama in the service and fills it from an import plan. The order is fixed: the create
 * call yields the drama's id, the record read back with that id yields the episodes' ids, and each
 * screenplay is then posted to its episode. Nothing is undone on failure, so every failure after
 * the creation goes through halfway, which adds what already exists.
 */
#include "drama_writer.h"

#include <algorithm>

namespace plotloom::exporter {
namespace {

using nlohmann::json;

std::string id_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return "";
}

struct EpisodeRef {
  long long number = 0;
  std::string id;
};

// The drama's episodes by number, each with its id.
std::vector<EpisodeRef> episodes_of(const json& drama) {
  std::vector<EpisodeRef> out;
  const auto list = drama.find("episodes");
  if (list == drama.end() || !list->is_array()) return out;
  for (const json& item : *list) {
    if (!item.is_object()) continue;
    const auto number = item.find("episode_no");
    const auto id = item.find("id");
    // An entry without a whole episode_no or without an id is dropped, and so does not count
    // towards the episodes made.
    if (number == item.end() || !number->is_number_integer() || id == item.end()) continue;
    out.push_back({number->get<long long>(), id_text(*id)});
  }
  // Scripts are matched to episodes by position, so the order of the service's list must not
  // matter: episodes listed as 2, 1, 3 still give the first script to episode 1.
  std::sort(out.begin(), out.end(),
            [](const EpisodeRef& a, const EpisodeRef& b) { return a.number < b.number; });
  return out;
}

// Keeps the original status, so a session that dies midway still ends as not signed in.
Failure halfway(const Failure& failure, const ImportedDrama& drama) {
  return {failure.status, failure.message + " (drama " + drama.id + " was created; " +
                              std::to_string(drama.stored) + " episode screenplays stored)"};
}

}  // namespace

Outcome<ImportedDrama> write_drama(Service& service, const ImportPlan& plan,
                                   const Progress& progress) {
  const json fields = {{"title", plan.title},
                       {"logline", plan.logline},
                       {"episode_count", static_cast<int>(plan.scripts.size())}};
  auto created = accepted(service.post("/api/dramas/create", fields), "create");
  if (!created.ok()) return created.failure();
  const auto id = created.value().find("drama_id");
  ImportedDrama drama{id == created.value().end() ? "" : id_text(*id), 0};
  if (drama.id.empty())
    return Failure{ExitStatus::Network, "create: the service's answer holds no drama_id"};
  progress("import: created drama " + drama.id);

  auto record = drama_record(service, drama.id);
  if (!record.ok()) return halfway(record.failure(), drama);
  const std::vector<EpisodeRef> episodes = episodes_of(record.value());
  // Checked before any script is sent, and it keeps episodes[i] in range below. Surplus episodes
  // are left as they are.
  if (episodes.size() < plan.scripts.size())
    return halfway(
        {ExitStatus::Failed, "the service made " + std::to_string(episodes.size()) +
                                 " episodes, not " + std::to_string(plan.scripts.size())},
        drama);
  for (std::size_t i = 0; i < plan.scripts.size(); ++i) {
    const std::string what = "episode " + std::to_string(episodes[i].number);
    auto saved = accepted(service.post("/api/dramas/episodes/" + episodes[i].id + "/script",
                                       {{"script", plan.scripts[i]}}),
                          what);
    if (!saved.ok()) return halfway(saved.failure(), drama);
    // Raised only after the service accepted the script: a refusal on the third one reports 2
    // stored.
    ++drama.stored;
    progress("import: " + what + " stored (" + std::to_string(i + 1) + "/" +
             std::to_string(plan.scripts.size()) + ")");
  }
  return drama;
}

}  // namespace plotloom::exporter
