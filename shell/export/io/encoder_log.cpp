#include "encoder_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace plotloom::exporter {

// libx264 logs through libavcodec, so one level covers both.
void set_encoder_log(bool verbose) { av_log_set_level(verbose ? AV_LOG_INFO : AV_LOG_ERROR); }

}  // namespace plotloom::exporter
