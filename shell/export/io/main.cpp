// plotloom-export: takes a drama's screenplays, storyboards and animatics out of the service, with
// the session the window stored. Reads the token file, talks HTTP, writes one output; the decisions
// live in core/.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "animatic_timeline.h"
#include "animatic_video.h"
#include "arguments.h"
#include "drama_reader.h"
#include "encoder_log.h"
#include "export_settings.h"
#include "fdx_writer.h"
#include "fountain_writer.h"
#include "http_service.h"
#include "images.h"
#include "import_run.h"
#include "output.h"
#include "output_names.h"
#include "screenplay_pdf.h"
#include "storyboard_pdf.h"
#include "storyboard_sheet.h"
#include "text.h"
#include "timeline_export.h"
#include "token_store.h"

namespace plotloom::exporter {
namespace {

// Each line of a message with the program's name before it.
void say(const std::string& message) {
  // Each turn prints up to the next newline: "a\nb" gives end 1, then start 2 with no newline
  // found, and two prefixed lines. On the last turn `end` is npos, so the length given to substr
  // reaches past the text and is cut to what remains.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    std::cerr << "plotloom-export: " << message.substr(start, end - start) << '\n';
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

// The window's stored session; any fault reading it counts as none, as in the window.
Outcome<std::string> stored_token() {
  const char* data = g_get_user_data_dir();
  // The key is built from a pointer and a length, so a zero byte in it would not cut it short. A
  // missing data folder becomes an empty string, since a std::string cannot be made from null.
  const TokenStore store(UserFolders{data ? data : "", ""},
                         std::string(build::kSessionFileKey, kSessionFileKeyLength));
  auto token = store.load_token();
  // An empty token counts as no session too, so that the caller gets the exit status for not being
  // signed in and no request is made with a blank token.
  if (!token.ok() || token.value().empty()) return Failure{ExitStatus::NotSignedIn, kNotSignedIn};
  return token.value();
}

Outcome<bool> run_list(Service& service) {
  auto dramas = list_dramas(service);
  if (!dramas.ok()) return dramas.failure();
  std::string out;
  // One row per drama with tabs between id, title and episode count. The import prints its new
  // drama in the same three columns, so a change here belongs there as well.
  for (const DramaSummary& drama : dramas.value())
    out +=
        drama.id + '\t' + single_line(drama.title) + '\t' + std::to_string(drama.episodes) + '\n';
  return deliver(out, "-");
}

Outcome<bool> run_screenplay(Service& service, const ScreenplayCommand& command) {
  auto screenplay = read_screenplay(service, command.drama, command.episode, say);
  if (!screenplay.ok()) return screenplay.failure();
  // The two text formats go to standard output when no output is named, while the PDF below gets a
  // file name made from the title, drama and episode.
  if (command.format == Format::Fdx)
    return deliver(write_fdx(screenplay.value()), command.output.empty() ? "-" : command.output);
  if (command.format == Format::Fountain)
    return deliver(write_fountain(screenplay.value()),
                   command.output.empty() ? "-" : command.output);
  say("screenplay: laying out the PDF");
  auto pdf = screenplay_pdf(screenplay.value());
  if (!pdf.ok()) return pdf.failure();
  const std::string path = command.output.empty()
                               ? default_output_name(screenplay.value().title, command.drama,
                                                     command.episode, "screenplay", ".pdf")
                               : command.output;
  auto delivered = deliver(pdf.value(), path);
  // With "-" no file was made, so there is no path to report.
  if (delivered.ok() && path != "-") say("wrote " + path);
  return delivered;
}

// A shot's first frame decoded to fit `width` × `height` pixels; a download or a picture that
// fails is reported under `what` and shown as a placeholder, never ending the export.
ShotFrame fetch_frame(Service& service, const Shot& shot, int width, int height, const char* what) {
  // A shot without a picture is None, not Failed, which keeps "never drawn" apart from "could not
  // be fetched", and it is not reported.
  if (shot.image_url.empty()) return {FrameState::None, nullptr};
  const std::string where = std::string(what) + ": shot " + std::to_string(shot.number) + ": ";
  auto download = service.download(shot.image_url);
  if (!download.ok()) {
    say(where + download.failure().message);
    return {FrameState::Failed, nullptr};
  }
  // The target size goes to the decoder, so the frame kept in memory is one made for its box; a
  // null result means the bytes could not be decoded.
  SurfacePtr image = decode_image(download.value(), width, height);
  if (!image) {
    say(where + "the image cannot be read");
    return {FrameState::Failed, nullptr};
  }
  return {FrameState::Shown, std::move(image)};
}

Outcome<bool> run_storyboard(Service& service, const StoryboardCommand& command) {
  auto storyboard = read_storyboard(service, command.drama, command.episode);
  if (!storyboard.ok()) return storyboard.failure();
  const auto& shots = storyboard.value().shots;
  // Holds one entry per shot in the same order, failed ones included, because fetch_frame gives
  // back a frame in every case. storyboard_pdf receives the two lists side by side.
  std::vector<ShotFrame> frames;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    say("storyboard: shot " + std::to_string(shots[i].number) + " (" + std::to_string(i + 1) + "/" +
        std::to_string(shots.size()) + ")");
    // The first slot's frame sets the pixel size for all shots. The box is in points and the casts
    // drop the fraction, so 150.8 pixels would become 150.
    const Rect box = shot_slot(0).frame;
    frames.push_back(fetch_frame(service, shots[i], int(box.width * kFramePixelsPerPoint),
                                 int(box.height * kFramePixelsPerPoint), "storyboard"));
  }
  auto pdf = storyboard_pdf(storyboard.value(), frames);
  if (!pdf.ok()) return pdf.failure();
  const std::string path = command.output.empty()
                               ? default_output_name(storyboard.value().drama_title, command.drama,
                                                     command.episode, "storyboard", ".pdf")
                               : command.output;
  auto delivered = deliver(pdf.value(), path);
  if (delivered.ok() && path != "-") say("wrote " + path);
  return delivered;
}

// The aspect asked for, or else the account's 画幅; one the exports do not make is said and
// replaced by 9:16, the shape most dramas here are made in.
Outcome<Aspect> chosen_aspect(Service& service, std::optional<Aspect> asked, const char* what) {
  // An aspect given on the command line wins, and the account is then not read at all.
  if (asked) return *asked;
  auto stored = read_account_aspect(service);
  if (!stored.ok()) return stored.failure();
  // The reading has two layers: a failed request ends the export, while a successful one may still
  // hold no usable aspect and falls through to the default.
  if (stored.value()) return *stored.value();
  say(std::string(what) + ": the account's 画幅 is neither 9:16 nor 16:9; using 9:16");
  return Aspect::Vertical;
}

Outcome<bool> run_timeline(Service& service, const TimelineCommand& command) {
  auto storyboard = read_storyboard(service, command.drama, command.episode);
  if (!storyboard.ok()) return storyboard.failure();
  auto aspect = chosen_aspect(service, command.aspect, "timeline");
  if (!aspect.ok()) return aspect.failure();
  const std::string path =
      command.output.empty()
          ? default_output_name(storyboard.value().drama_title, command.drama, command.episode,
                                "timeline", timeline_extension(command.format))
          : command.output;
  // The callback leaves it to the exporter to say which shot it needs and at what size. It holds
  // the service by reference, which works because the service outlives this call.
  auto written = export_timeline(
      storyboard.value(), command.format, command.fps, aspect.value(), path,
      [&service](const Shot& shot, int width, int height) {
        return fetch_frame(service, shot, width, height, "timeline");
      },
      say);
  if (written.ok()) say("wrote " + path + ", " + srt_path(path) + " and its pictures");
  return written;
}

Outcome<bool> run_animatic(Service& service, const AnimaticCommand& command) {
  auto storyboard = read_storyboard(service, command.drama, command.episode);
  if (!storyboard.ok()) return storyboard.failure();
  auto aspect = chosen_aspect(service, command.aspect, "animatic");
  if (!aspect.ok()) return aspect.failure();
  // Built once and used twice, for the video and for the subtitle text, so that both follow the
  // same caption times.
  const Timeline timeline = build_timeline(storyboard.value().shots);
  const std::string path = command.output.empty()
                               ? default_output_name(storyboard.value().drama_title, command.drama,
                                                     command.episode, "animatic", ".mp4")
                               : command.output;
  // Has to come before the encoding starts, or the verbose choice would not apply to it.
  set_encoder_log(command.verbose);
  // Captions are drawn into the picture unless Srt was chosen, and the subtitle file is written
  // unless Burn was chosen. A value that is neither of these does both.
  auto video = animatic_video(
      storyboard.value(), timeline, command.size, aspect.value(), command.captions != Captions::Srt,
      [&service](const Shot& shot, int width, int height) {
        return fetch_frame(service, shot, width, height, "animatic");
      },
      say);
  if (!video.ok()) return video.failure();
  // The subtitles first: the video replacing an older one marks the export done.
  if (command.captions != Captions::Burn) {
    auto subtitles = deliver(srt_text(timeline.captions), srt_path(path));
    // Stopping here leaves an older video at `path` as it was, since the new one has not been
    // delivered yet.
    if (!subtitles.ok()) return subtitles;
    say("wrote " + srt_path(path));
  }
  auto delivered = deliver(video.value(), path);
  if (delivered.ok() && path != "-") say("wrote " + path);
  return delivered;
}

// Turns a verb's outcome into the process exit code. The failure message is printed here, so the
// verbs return their failures without printing them first.
int finish(const Outcome<bool>& outcome) {
  if (outcome.ok()) return static_cast<int>(ExitStatus::Ok);
  say(outcome.failure().message);
  return static_cast<int>(outcome.failure().status);
}

// Runs one command from arguments to exit code. The order matters: bad usage and help are settled
// first, an import's files next, then the stored session, and the service is made once there is a
// token.
int run(const std::vector<std::string>& arguments) {
  auto command = parse_arguments(arguments);
  if (!command.ok()) {
    say(command.error());
    std::cerr << kUsage;
    return static_cast<int>(ExitStatus::Usage);
  }
  // Answered before the session is looked up, so help works for someone who is not signed in. It
  // goes to standard output, while the usage after a mistake goes to standard error.
  if (std::holds_alternative<HelpCommand>(command.value())) {
    std::cout << kUsage;
    return static_cast<int>(ExitStatus::Ok);
  }
  // An import's files are read and checked before the service is asked anything.
  std::optional<ImportPlan> plan;
  if (const auto* import = std::get_if<ImportCommand>(&command.value())) {
    auto prepared = prepare_import(*import);
    // A file fault is reported even when there is no session, because the token is read later.
    if (!prepared.ok()) return finish(prepared.failure());
    plan = std::move(prepared.value());
  }
  auto token = stored_token();
  if (!token.ok()) return finish(token.failure());
  HttpService service(build::kApiBaseUrl, token.value());
  if (std::holds_alternative<ListCommand>(command.value())) return finish(run_list(service));
  // The plan is filled in whenever the command is an import, by the same test above, so it can be
  // dereferenced here.
  if (const auto* import = std::get_if<ImportCommand>(&command.value()))
    return finish(run_import(service, *plan, import->yes, say));
  if (const auto* screenplay = std::get_if<ScreenplayCommand>(&command.value()))
    return finish(run_screenplay(service, *screenplay));
  if (const auto* animatic = std::get_if<AnimaticCommand>(&command.value()))
    return finish(run_animatic(service, *animatic));
  if (const auto* timeline = std::get_if<TimelineCommand>(&command.value()))
    return finish(run_timeline(service, *timeline));
  // Whatever is left must be a storyboard. A new command type needs its own branch above this
  // line, or std::get throws when it gets here.
  return finish(run_storyboard(service, std::get<StoryboardCommand>(command.value())));
}

}  // namespace
}  // namespace plotloom::exporter

int main(int argc, char** argv) {
  // Skips argv[0], the program's own name, so the parser sees the user's arguments alone.
  return plotloom::exporter::run(std::vector<std::string>(argv + 1, argv + argc));
}
