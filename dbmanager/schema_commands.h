// The schema commands of the menus "表" and "视图": renaming and dropping tables and views,
// and creating or changing a view from SQL typed into an input box.
#pragma once

#include <string>

namespace dunlin {

struct ManagerWindow;

// The rename dialogue for a table (true) or a view (false).
void rename_object(bool is_table);
// Renames; on failure `engine_text` receives the engine's error text. The old name is given as
// the file stores it, the new one in the program's text.
bool rename_table(const std::string& old_stored_name, const std::string& new_name,
                  std::string& engine_text);
// Re-creates the view under the new name from its stored definition, all or nothing: every byte
// but the name's is kept.
bool rename_view(const std::string& old_stored_name, const std::string& new_name,
                 std::string& engine_text);
// The stored CREATE VIEW text with the view's name replaced; empty when the text has not the
// expected shape. The texts may be a file's own bytes (UTF-8 or another encoding's): what is
// searched before the name and " AS " is plain ASCII in a statement of that shape.
std::string renamed_view_sql(const std::string& create_sql, const std::string& old_name,
                             const std::string& new_name);
// Drops the table or view named as the file stores the name.
void drop_object(const std::string& stored_name, bool is_table);
void create_view_by_input();
void modify_view_by_input();

void on_rename_table_menu();
void on_rename_view_menu();
void on_drop_table_menu();
void on_drop_view_menu();

void bind_schema_commands(ManagerWindow& w);

}  // namespace dunlin
