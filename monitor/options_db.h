// The options window's own connection to vorlan.sdb and its record set.
#pragma once

#include "platform/sqlite.h"

extern platform::SqliteDB options_db;
extern platform::SqliteDataset options_recordset;
