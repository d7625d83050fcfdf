// Creating a table from the designer's fields, and changing an existing table's fields by
// rebuilding it: rows copied into a temporary table of the new layout, the table dropped and
// created again, the rows copied back, all inside one savepoint.
#pragma once

#include <string>
#include <variant>
#include <vector>

class QWidget;

#include "dbmanager/table_definition.h"
#include "platform/sqlite.h"
#include "platform/sqlite_table.h"

namespace dunlin {

// One designed field as creation and rebuild take it.
struct DesignedField {
  platform::SqliteFieldInfo info;  // trimmed name, type code, length
  std::string original_name;       // the column whose values it keeps; empty for a new field
  bool keep_type = false;          // type and length untouched: the declaration stays as stored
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
// The columns the user deleted: those of the deleted records that were loaded from the table.
std::vector<std::string> deleted_columns(const std::vector<DesignField>& records);

// The temporary table of a rebuild: "__temp_" + table + "_" + milliseconds since the system
// started + "_temp".
std::string temporary_table_name(const std::string& table);

struct RebuildResult {
  enum Status { kDone, kRefused, kFailed } status = kFailed;
  std::string message;            // refused: why; failed: the engine's text
  std::vector<std::string> lost;  // indexes and triggers that no longer apply
};

// Rebuilds a table with the designed fields. Kept fields are paired with the old columns by
// name, and every column must be either kept or among `deleted`: a design that does not
// account for each column is refused. Renamed fields are renamed by the engine first, which
// carries the new names into views, triggers, indexes and constraints. A changed type replaces
// the type words only. The table's constraints and options are carried over; its indexes and
// triggers are made again where they still apply. What the user did not change keeps the bytes
// the file stores it in, those the program's text cannot carry included. A rebuild that would leave
// a view or a trigger unusable is undone and refused, naming them.
RebuildResult rebuild_table_layout(platform::SqliteDB& db, const std::string& table,
                                   const std::vector<DesignedField>& fields,
                                   const std::vector<std::string>& deleted);

// What the designer's "确定" does with a checked design; each reports to the user over `over`
// and tells whether it succeeded, so that the designer closes.
bool create_table_by_input(const std::vector<DesignedField>& fields, QWidget* over);
// `deleted`: the loaded columns the user deleted.
bool rebuild_table(const std::string& table, const std::vector<DesignedField>& fields,
                   const std::vector<std::string>& deleted, QWidget* over);

}  // namespace dunlin
