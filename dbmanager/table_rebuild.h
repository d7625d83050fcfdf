// Creating a table from the designer's fields, and changing an existing table's fields by
// rebuilding it: rows copied into a temporary table of the new layout, the table dropped and
// created again, the rows copied back, all inside one savepoint.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "dbmanager/table_designer.h"
#include "platform/sqlite.h"
#include "platform/sqlite_table.h"

namespace dunlin {

// One designed field as creation and rebuild take it.
struct DesignedField {
  platform::SqliteFieldInfo info;  // trimmed name, type code, length
  std::string original_name;       // the column whose values it keeps; empty for a new field
  std::string declaration;         // the kept declaration after the name; empty: the type's
};

// The first problem of a design: the grid cell to put the cursor on and the message.
struct DesignProblem {
  int row = 0, column = 0;
  std::string message;
  int flags = 0;
};

// Checks the records in grid order and builds the fields; a problem when there is none.
std::variant<std::vector<DesignedField>, DesignProblem> validate_design(
    const std::vector<DesignField>& records);

// The temporary table of a rebuild: "__temp_" + table + "_" + milliseconds since the system
// started + "_temp".
std::string temporary_table_name(const std::string& table);

struct RebuildResult {
  enum Status { kDone, kRefused, kFailed } status = kFailed;
  std::string message;            // refused: why; failed: the engine's text
  std::vector<std::string> lost;  // indexes and triggers that no longer apply
};

// Rebuilds a table with the designed fields. Kept fields are paired with the old columns by
// name; the table's constraints and options are carried over; its indexes and triggers are
// made again where they still apply.
RebuildResult rebuild_table_layout(platform::SqliteDB& db, const std::string& table,
                                   const std::vector<DesignedField>& fields);

// The designer's "确定".
void confirm_table_design();
void create_table_by_input(const std::vector<DesignedField>& fields);
void rebuild_table(const std::vector<DesignedField>& fields);

}  // namespace dunlin
