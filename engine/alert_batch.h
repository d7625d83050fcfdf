// What collects between two alerts: filled by every monitoring run that stores articles,
// taken and cleared by the alert. Shared by monitoring threads; every access is locked.
#pragma once

#include <functional>
#include <string>

struct AlertBatch {
  bool new_since_alert = false;   // something was stored since the last alert
  bool alert_now = false;         // an include keyword matched a stored title
  std::string alert_titles;       // "\r\n" + title per article
  std::string alert_mail_text;    // "\r\n" + title + "：" + link per article
  std::string alert_popup_items;  // one "<li>...</li>" per article, link and title cleaned
};

// Runs fn on the batch under its lock (appends, reads and flag changes that must not
// interleave with a take).
void with_alert_batch(const std::function<void(AlertBatch&)>& fn);

// The batch as it is, leaving it empty, in one locked step.
AlertBatch take_alert_batch();
