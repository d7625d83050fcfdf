// The options window's own connection to vorlan.sdb and its record set.
#pragma once

#include <string>

#include "platform/sqlite.h"

extern platform::SqliteDB options_db;
extern platform::SqliteDataset options_recordset;

// vorlan.sdb beside the program, as start-up found it.
extern std::string db_path;
