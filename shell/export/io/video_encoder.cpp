/*
 * Encodes cairo pictures as H.264 and muxes them into an MP4 in a temporary file, whose bytes are
 * handed back at the end. open sets up the encoder, converter and muxer and writes the header; add
 * converts a picture once and sends it at one or more timestamps; drain moves packets from encoder
 * to muxer after each send. The order is open, add with rising times, then finish once. State owns
 * the libav objects and the temporary file, so an early return from open releases whatever was
 * made so far.
 */
#include "video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace plotloom::exporter {
namespace {

constexpr AVRational kMilliseconds{1, 1000};
// A still is sent again this often: tools that take "the frame at t" as the first frame at or
// after t then find the right picture, at the price of a frame the encoder codes as unchanged.
constexpr long kRepeatMs = 500;

// Libav codes are negative, and only those add libav's own text; with the default 0 the message
// ends after what.
Failure video_failure(const std::string& what, int error = 0) {
  std::string message = "cannot make the video: " + what;
  if (error < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    message += std::string(": ") + text;
  }
  return {ExitStatus::Failed, message};
}

}  // namespace

struct VideoEncoder::State {
  std::string path;  // the temporary file the muxer writes (it seeks to put the index first)
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::map<int64_t, int64_t> durations;  // by start, until each picture's packet is written

  // open may fail at any step, so each member may still be null here; the libav free functions
  // used accept that. finish closes pb itself, which sets it to null, so it is not closed twice.
  // The file is removed last, once nothing has it open.
  ~State() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    if (!path.empty()) g_unlink(path.c_str());
  }

  // Writes every packet the encoder has ready.
  Outcome<bool> drain() {
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants another picture before it gives more, and EOF that a flush
      // is complete; both are normal ends of the loop.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (received < 0) return video_failure("encoding", received);
      // The packet is matched by timestamp because it may come out after later pictures were sent.
      // This must precede the rescaling, as the keys are milliseconds while the muxer may have
      // chosen another time base for the stream.
      const auto duration = durations.find(packet->pts);
      if (duration != durations.end()) {
        packet->duration = duration->second;
        durations.erase(duration);
      }
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one can
      // receive the next.
      const int written = av_interleaved_write_frame(format, packet);
      if (written < 0) return video_failure("writing", written);
    }
  }
};

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
VideoEncoder::~VideoEncoder() = default;

// Width and height must be even: 4:2:0 video has one colour sample for each 2x2 block of pixels,
// and libx264 refuses odd sizes.
Outcome<std::unique_ptr<VideoEncoder>> VideoEncoder::open(int width, int height) {
  auto state = std::make_unique<State>();
  GError* error = nullptr;
  gchar* path = nullptr;
  // This creates the file to reserve a unique name. The descriptor is closed straight away because
  // the muxer opens the file again by path.
  const int fd = g_file_open_tmp("plotloom-animatic-XXXXXX.mp4", &path, &error);
  if (fd < 0) {
    const std::string reason = error ? error->message : "no temporary file";
    g_clear_error(&error);
    return video_failure(reason);
  }
  ::close(fd);
  // From here on the State removes the file, whichever way open ends.
  state->path = path;
  g_free(path);

  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) return video_failure("this FFmpeg has no libx264 encoder");
  int status = avformat_alloc_output_context2(&state->format, nullptr, "mp4", state->path.c_str());
  if (status < 0) return video_failure("MP4 output", status);
  state->stream = avformat_new_stream(state->format, nullptr);
  state->codec = avcodec_alloc_context3(h264);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->stream || !state->codec || !state->frame || !state->packet)
    return video_failure("out of memory");

  AVCodecContext* codec = state->codec;
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = kMilliseconds;
  codec->framerate = {25, 1};  // a rate-control hint only: frames come when pictures change
  codec->gop_size = 1 << 20;   // keys are chosen by the caller, one per shot
  codec->max_b_frames = 0;     // packets in picture order, so each keeps its duration
  // Zero lets libavcodec choose the number of threads.
  codec->thread_count = 0;
  codec->colorspace = AVCOL_SPC_BT709;
  codec->color_primaries = AVCOL_PRI_BT709;
  codec->color_trc = AVCOL_TRC_BT709;
  codec->color_range = AVCOL_RANGE_MPEG;
  // MP4 stores the codec's parameter sets in its header rather than in the stream, so the encoder
  // must be told before it is opened.
  if (state->format->oformat->flags & AVFMT_GLOBALHEADER)
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  av_opt_set(codec->priv_data, "tune", "stillimage", 0);
  av_opt_set(codec->priv_data, "crf", "20", 0);
  av_opt_set(codec->priv_data, "forced-idr", "1", 0);
  if ((status = avcodec_open2(codec, h264, nullptr)) < 0)
    return video_failure("the H.264 encoder", status);
  // Copied only after the encoder is open, since the parameter sets the header needs exist from
  // then on.
  if ((status = avcodec_parameters_from_context(state->stream->codecpar, codec)) < 0)
    return video_failure("the video stream", status);
  state->stream->time_base = kMilliseconds;

  AVFrame* frame = state->frame;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if ((status = av_frame_get_buffer(frame, 0)) < 0) return video_failure("a picture", status);
  // Cairo's ARGB32 and RGB32 are both 32-bit pixels in native byte order, so the surface's rows
  // can be read without reordering; the alpha is ignored.
  state->scaler = sws_getContext(width, height, AV_PIX_FMT_RGB32, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!state->scaler) return video_failure("the picture converter");
  // HD video is BT.709, from full-range RGB to video range.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // The 1 and the 0 after the tables mean full range in and video range out. Brightness stays at
  // 0, and contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(state->scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

  if ((status = avio_open(&state->format->pb, state->path.c_str(), AVIO_FLAG_WRITE)) < 0)
    return video_failure(state->path, status);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  // The muxer takes out the options it knows; the rest of the dictionary is freed whether or not
  // this succeeds.
  status = avformat_write_header(state->format, &options);
  av_dict_free(&options);
  if (status < 0) return video_failure("the MP4 header", status);
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

Outcome<bool> VideoEncoder::add(cairo_surface_t* picture, long start_ms, long end_ms, bool key) {
  State& s = *state_;
  // The encoder may still hold the buffer of the previous picture. In that case this gives the
  // frame a new one, so the conversion below cannot alter a picture not yet encoded.
  int status = av_frame_make_writable(s.frame);
  if (status < 0) return video_failure("a picture", status);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(picture);
  const uint8_t* rows[1] = {cairo_image_surface_get_data(picture)};
  const int strides[1] = {cairo_image_surface_get_stride(picture)};
  sws_scale(s.scaler, rows, strides, 0, s.codec->height, s.frame->data, s.frame->linesize);
  // A picture from 0 to 1200 is sent at 0, 500 and 1000, lasting 500, 500 and 200 ms. If end_ms is
  // not after start_ms, nothing is sent.
  for (long at = start_ms; at < end_ms; at += kRepeatMs) {
    s.frame->pts = at;
    // Only the first send can be the key; the repeats leave the choice to the encoder.
    s.frame->pict_type = key && at == start_ms ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    s.durations[at] = std::min(kRepeatMs, end_ms - at);
    if ((status = avcodec_send_frame(s.codec, s.frame)) < 0)
      return video_failure("encoding", status);
    auto drained = s.drain();
    if (!drained.ok()) return drained;
  }
  return true;
}

Outcome<std::string> VideoEncoder::finish() {
  State& s = *state_;
  // A null frame starts the flush, after which drain runs until EOF and no more pictures can be
  // sent.
  int status = avcodec_send_frame(s.codec, nullptr);
  if (status < 0) return video_failure("encoding", status);
  auto drained = s.drain();
  if (!drained.ok()) return drained.failure();
  if ((status = av_write_trailer(s.format)) < 0) return video_failure("the MP4 index", status);
  // Closing writes out what is still buffered, so it must come before the file is read back.
  avio_closep(&s.format->pb);
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(s.path.c_str(), &contents, &length, &error)) {
    const std::string reason = error->message;
    g_clear_error(&error);
    return video_failure(reason);
  }
  std::string bytes(contents, length);
  g_free(contents);
  // Frees the encoder and deletes the temporary file; state_ is null from now on, so neither add
  // nor finish may follow.
  state_.reset();
  return bytes;
}

}  // namespace plotloom::exporter
