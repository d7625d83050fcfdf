/*
 * Creates the database in the given directory, runs the schema file named by VORLAN_SCHEMA, and
 * aborts on any failure.
 */
#include "tests/support/vorlan_db.h"

#include <cstdlib>

#include "platform/sqlite.h"

namespace test_support {

std::string make_vorlan_db(const TempDir& dir) {
  std::string path = dir.file("vorlan.sdb");
  platform::SqliteDB db;
  if (!db.open(path, true) || !db.execute(read_file(VORLAN_SCHEMA))) std::abort();
  return path;
}

}  // namespace test_support
