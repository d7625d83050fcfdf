#include "platform/status_sink.h"

#include <mutex>

namespace platform {
namespace {
std::mutex sink_mutex;
StatusSink installed;
}  // namespace

void set_status_sink(StatusSink sink) {
  std::lock_guard lock(sink_mutex);
  installed = std::move(sink);
}

void append_status(const std::string& text) {
  // Held while the sink runs, so texts of concurrent runs arrive whole and in order, and a
  // sink being removed is never called afterwards.
  std::lock_guard lock(sink_mutex);
  if (installed) installed(text);
}

}  // namespace platform
