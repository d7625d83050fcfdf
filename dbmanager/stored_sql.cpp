/*
 * Runs SQL and reads schema text in the file's own bytes through the engine's C interface. The
 * plain execute_stored hands the whole text to sqlite3_exec. The overload with values prepares one
 * statement through prepare_stored and steps it to the end. stored_create_sql queries
 * sqlite_master and then sqlite_temp_master in one UNION ALL and keeps only the first row.
 */
#include "dbmanager/stored_sql.h"

namespace dunlin {

bool execute_stored(platform::SqliteDB& db, const std::string& sql) {
  // Straight to the engine: the connection's execute would convert it as the program's text.
  return db.handle() &&
         sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool execute_stored(platform::SqliteDB& db, const std::string& sql,
                    const std::vector<platform::SqlValue>& params) {
  sqlite3_stmt* stmt = platform::prepare_stored(db, sql, params);
  if (!stmt) return false;
  int rc;
  // Result rows are thrown away; stepping stops at DONE or an error code, and only DONE counts as
  // success.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string stored_create_sql(platform::SqliteDB& db, std::string_view stored_name,
                              bool tables_only) {
  const std::string types = tables_only ? "type = 'table'" : "type IN ('table','view')";
  sqlite3_stmt* stmt = platform::prepare_stored(
      db,
      "SELECT sql FROM sqlite_master WHERE name = ?1 AND " + types +
          " UNION ALL SELECT sql FROM sqlite_temp_master WHERE name = ?1 AND " + types,
      {platform::FileText{std::string(stored_name)}});
  if (!stmt) return {};
  std::string sql;
  if (sqlite3_step(stmt) == SQLITE_ROW) sql = platform::stored_text(stmt, 0);
  sqlite3_finalize(stmt);
  db.saw_file_text(sql);
  db.settle_text_encoding();
  return sql;
}

}  // namespace dunlin
