// An episode as an editor's timeline: one clip per shot, back to back, each a still for the
// shot's duration in whole frames; the spoken lines as captions on frames too. Every time is a
// frame count at one integer rate, so nothing drifts however many shots there are.
#pragma once

#include <string>
#include <vector>

#include "animatic_timeline.h"
#include "aspect.h"
#include "drama_reader.h"

namespace plotloom::exporter {

struct EditClip {
  int shot_number = 0;
  std::string name;    // 镜头 N · the scene
  std::string scene;   // one line, may be empty
  std::string camera;  // one line, may be empty
  std::string media;   // the still's file name in the media folder: shot-001.png
  long start = 0;      // frames from the timeline's start
  long frames = 0;
  long end() const { return start + frames; }
};

struct EditCaption {
  long start = 0;  // frames
  long end = 0;
  Caption spoken;  // the line, timed in milliseconds from the same frames
};

struct EditTimeline {
  std::string name;  // the drama's title and the episode's heading
  int fps = 24;
  PictureSize size;
  std::string media_folder;  // absolute, ending in '/'
  std::vector<EditClip> clips;
  std::vector<EditCaption> captions;
  long frames = 0;
};

// The shot's duration (as the animatic plays it) in frames: rounded, and at least one.
long shot_frames(const Shot& shot, int fps);

long frames_to_ms(long frames, int fps);

// The still of the shot at `index` (from 0) in the media folder: shot-001.png, …
std::string media_name(std::size_t index);

EditTimeline build_edit_timeline(const Storyboard& storyboard, int fps, PictureSize size,
                                 const std::string& media_folder);

// The captions with their times in milliseconds, for the .srt.
std::vector<Caption> captions_in_ms(const EditTimeline& timeline);

// Non-drop-frame timecode HH:MM:SS:FF.
std::string timecode(long frames, int fps);

// A file: URL of an absolute path, every byte but the unreserved ones and '/' percent-encoded.
std::string file_url(const std::string& path);

}  // namespace plotloom::exporter
