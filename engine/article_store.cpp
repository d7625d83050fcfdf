/*
 * Cleans titles and links for storage, then writes one monitoring run's articles and the rule's
 * new marker inside a savepoint that is undone whole on any failure.
 */
#include "engine/article_store.h"

#include "engine/database.h"
#include "platform/text.h"
#include "platform/threads.h"

std::string sanitize_title(std::string_view text) {
  // The quote is replaced before the angle bracket, so "a<b's" becomes "a&lt;b s".
  return platform::replace_text(platform::replace_text(text, "'", " "), "<", "&lt;");
}

bool store_run(std::int64_t rule_id, std::string_view plan_name,
               const std::vector<StoredArticle>& articles, std::string_view addtime,
               const RuleMarker& marker, std::string& error) {
  // Polls every 100 ms; the stop check after taking the lock keeps a stopped worker from writing.
  DbBusyLock lock(100);
  if (!lock || platform::stop_requested()) {
    error = "stopped";
    return false;
  }
  if (!main_db.is_open()) {
    error = "database not open";
    return false;
  }
  if (!main_db.execute("SAVEPOINT monitor_run")) {
    error = main_db.error_text();
    return false;
  }
  bool ok = true;
  for (const StoredArticle& a : articles) {
    ok = main_db.execute(
        "insert into info(planname,planid,title,url,other,addtime,issoucang) "
        "values(?,?,?,?,?,?,0)",
        {std::string(plan_name), rule_id, a.title, a.url, a.other, std::string(addtime)});
    // Stops at the first failing insert; the rows already inserted are dropped by the rollback
    // below.
    if (!ok) break;
  }
  // The marker is written only once every article is in, so a failed run leaves the rule where it
  // was.
  if (ok)
    ok = main_db.execute("update rule set arttile=?,arturl=?,lasttime=?,lastid=? where id=?",
                         {marker.arttile, marker.arturl, marker.lasttime, marker.lastid, rule_id});
  if (ok) ok = main_db.execute("RELEASE monitor_run");
  if (!ok) {
    // The error is read before the rollback statements, which could replace it; ROLLBACK TO keeps
    // the savepoint open, so RELEASE must follow to close it.
    error = main_db.error_text();
    main_db.execute("ROLLBACK TO monitor_run");
    main_db.execute("RELEASE monitor_run");
  }
  return ok;
}
