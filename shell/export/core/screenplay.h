// A drama's screenplays as the exporter holds them: the drama's title and logline, and the
// episodes chosen for export, each with its screenplay text.
#pragma once

#include <string>
#include <vector>

namespace plotloom::exporter {

struct EpisodeScreenplay {
  int number = 0;
  std::string title;  // as the service names it, e.g. 第1集 重生归来
  std::string text;   // the screenplay, lines separated by line feeds
};

struct Screenplay {
  std::string title;
  std::string logline;
  std::vector<EpisodeScreenplay> episodes;
};

// The episode's heading: its title, or 第 N 集 when it has none.
std::string episode_heading(const EpisodeScreenplay& episode);

// Narration has no element of its own in screenplay formats; it is spoken by this voice.
inline constexpr const char* kNarrator = "旁白";

}  // namespace plotloom::exporter
