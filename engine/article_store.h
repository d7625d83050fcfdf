// Storing the new articles of one monitoring run and the rule's new marker, all or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A title or link as it is stored and shown: every "'" made a blank, then every "<" made
// "&lt;".
std::string sanitize_title(std::string_view text);

struct StoredArticle {
  std::string title;  // cleaned
  std::string url;    // cleaned
  std::string other;
};

struct RuleMarker {
  std::string arttile;
  std::string arturl;
  std::string lasttime;
  std::int64_t lastid = 0;
};

// Under the busy lock, in one transaction (a savepoint, so an outer one may be open): inserts
// the articles into `info` in order, stamped with `addtime`, and writes the marker into the
// rule's row. False, with nothing written and `error` set, when a statement fails, the
// connection is not open, or the worker is asked to stop first.
bool store_run(std::int64_t rule_id, std::string_view plan_name,
               const std::vector<StoredArticle>& articles, std::string_view addtime,
               const RuleMarker& marker, std::string& error);
