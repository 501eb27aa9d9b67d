// How much of FFmpeg's and x264's own log reaches standard error: their errors only, or, when
// asked for, everything they say about the encoding.
#pragma once

namespace plotloom::exporter {

void set_encoder_log(bool verbose);

}  // namespace plotloom::exporter
