/*
 * Keeps the single alert batch behind one mutex: with_alert_batch lends it to a callback under the
 * lock, and take_alert_batch swaps it for an empty batch.
 */
#include "engine/alert_batch.h"

#include <mutex>
#include <utility>

namespace {
std::mutex batch_mutex;
AlertBatch batch;
}  // namespace

void with_alert_batch(const std::function<void(AlertBatch&)>& fn) {
  std::lock_guard lock(batch_mutex);
  fn(batch);
}

AlertBatch take_alert_batch() {
  std::lock_guard lock(batch_mutex);
  return std::exchange(batch, AlertBatch{});
}
