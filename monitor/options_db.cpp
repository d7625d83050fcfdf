/*
 * Defines the options window's database connection, the record set built on it, and the database
 * path.
 */
#include "monitor/options_db.h"

platform::SqliteDB options_db;
platform::SqliteDataset options_recordset(options_db);
std::string db_path;
