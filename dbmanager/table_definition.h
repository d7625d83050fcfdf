// A table's fields as the table designer shows them: the designer's field records, the display
// types with their type codes, the type words read back to display types, and the stored CREATE
// TABLE text read back into column declarations and table constraints.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite.h"

namespace dunlin {

// One field row of the table designer, or a row deleted since the window opened.
struct DesignField {
  std::string name, type, length;  // the cells as last synchronised
  bool deleted = false;
  bool is_new = false;  // inserted since the window opened
  // A row loaded from the table: the column it stands for, with the type and length shown for
  // it, so an untouched row keeps its own type word.
  std::string original_name;
  std::string original_type;
  int original_length = 0;
};

// The type code of a display type that is not one of the drop-down list's items.
constexpr int kBadTypeCode = -100;

// The drop-down list of the designer's type column, in order: the empty text, "整数型",
// "小数型", "文本型", "字节集型", "（通用型）", "主键（自增字段）".
const std::vector<std::string>& design_type_items();

// The type code of a display type, compared exactly after trimming; kBadTypeCode for any
// other text.
int display_type_to_code(std::string_view display_type);
// A stored type word read back to its display type (the empty text when none fits).
std::string sql_type_to_display_type(std::string_view type_word);

// The integer part of a text's leading decimal number (0 for none), within the range of int.
int integer_part(std::string_view text);

// One column of a stored CREATE TABLE text.
struct ColumnDeclaration {
  std::string name;          // quotes removed, as the engine names the column
  std::string type_word;     // the declared type name, without its bracketed size
  int length = 0;            // the first number of the bracketed size
  std::string display_type;  // what the designer shows for the declaration
  std::string rest;          // everything after the name, as stored (type, key, constraints)
  std::string constraints;   // what follows the type words and size: key, NOT NULL, DEFAULT...
  bool primary_key = false;  // the constraints make the column the table's key
  std::string stored;        // the whole declaration between its commas, blanks and comments kept
};

struct TableDefinition {
  std::vector<ColumnDeclaration> columns;
  std::vector<std::string> constraints;  // table constraints, as stored
  std::string options;                   // what follows the column list (WITHOUT ROWID...)
  // The text before the column list's "(", and the text after the last column's declaration:
  // the table constraints with their commas, the ")" and what follows. With the columns'
  // stored declarations they give the statement back byte for byte.
  std::string head, tail;
};

// A column's declaration after its name with the type words replaced by those of a type code
// and length, its constraints kept. The key type keeps the column's own PRIMARY KEY clause (or
// gains one); leaving the key type drops it.
std::string retyped_declaration(const ColumnDeclaration& column, int type_code, int length);

// Reads a CREATE TABLE text; nullopt when it has no column list. Comments are left out but for
// the stored texts; parts are split at commas outside brackets and quotes only.
std::optional<TableDefinition> parse_table_definition(std::string_view create_sql);

// A table's definition in the file's own bytes, for SQL that gives back what it does not change:
// read through the program's text, bytes it cannot carry whole (another program's GBK in a
// UTF-8 file, a stray byte) would come back as other bytes. nullopt when it has none.
std::optional<TableDefinition> stored_table_definition(platform::SqliteDB& db,
                                                       std::string_view table);
// The same with each of its texts in the program's text, as the designer shows them: one text
// the program cannot read leaves the others readable.
std::optional<TableDefinition> read_table_definition(platform::SqliteDB& db,
                                                     std::string_view table);

}  // namespace dunlin
