#include "dbmanager/table_rebuild.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dbmanager/database_waits.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/record_grid.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_definition.h"
#include "dbmanager/transactions.h"
#include "dbmanager/typed_text.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

RebuildResult refused(std::string message) {
  return {RebuildResult::kRefused, std::move(message), {}};
}

using platform::quote_identifier;

// Whether one statement can be prepared (the engine's text says why not).
bool prepares(platform::SqliteDB& db, const std::string& sql) {
  sqlite3_stmt* stmt = platform::prepare_bound(db, sql, {});
  sqlite3_finalize(stmt);
  return stmt != nullptr;
}

// While it lives, a double-quoted name that names no column is an error. Otherwise the engine
// reads it as a text, and a view over a column the rebuild took away would still seem to work,
// showing the column's name in every row.
class StrictNames {
 public:
  explicit StrictNames(sqlite3* db) : db_(db) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, -1, &dml_);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, -1, &ddl_);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  }
  ~StrictNames() {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, dml_, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, ddl_, nullptr);
  }
  StrictNames(const StrictNames&) = delete;
  StrictNames& operator=(const StrictNames&) = delete;

 private:
  sqlite3* db_;
  int dml_ = 1, ddl_ = 1;
};

// The views of the file that can be read now.
std::vector<std::string> usable_views(platform::SqliteDB& db) {
  StrictNames strict(db.handle());
  std::vector<std::string> usable;
  for (const std::string& view : db.table_names(false, true))
    if (prepares(db, "SELECT * FROM " + quote_identifier(view) + " LIMIT 0"))
      usable.push_back(view);
  return usable;
}

// The engine's own check of every view and trigger, as renaming a table runs it ("error in
// trigger t: no such column: b"); tried and undone. Empty when nothing is wrong.
std::string schema_problem(platform::SqliteDB& db, const std::string& table) {
  StrictNames strict(db.handle());
  if (!db.execute("SAVEPOINT schema_check")) return db.short_error_text();
  std::string problem;
  if (!db.execute("ALTER TABLE " + quote_identifier(table) + " RENAME TO " +
                  quote_identifier(temporary_table_name(table) + "_check")))
    problem = db.short_error_text();
  db.execute("ROLLBACK TO schema_check");
  db.execute("RELEASE schema_check");
  return problem;
}

// Renames columns through the engine, which rewrites every view, trigger, index and
// constraint that names them. Through names of their own first, so that swapped names and a
// name freed by a deleted column do not collide. The names are in the file's own bytes.
bool rename_columns(platform::SqliteDB& db, const std::string& table,
                    const std::vector<std::pair<std::string, std::string>>& renames) {
  const std::string alter =
      db.written_text("ALTER TABLE " + quote_identifier(table) + " RENAME COLUMN ");
  const std::string stem = db.written_text(temporary_table_name(table) + "_column_");
  for (size_t i = 0; i < renames.size(); ++i)
    if (!db.execute_stored(alter + quote_identifier(renames[i].first) + " TO " +
                           quote_identifier(stem + std::to_string(i))))
      return false;
  for (size_t i = 0; i < renames.size(); ++i)
    if (!renames[i].second.empty() &&
        !db.execute_stored(alter + quote_identifier(stem + std::to_string(i)) + " TO " +
                           quote_identifier(renames[i].second)))
      return false;
  return true;
}

// The table's generated columns, which take no values of their own.
std::optional<std::vector<std::string>> generated_columns(platform::SqliteDB& db,
                                                          const std::string& table) {
  platform::SqliteDataset columns(db);
  if (!columns.open("SELECT name FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3)", {table}))
    return std::nullopt;
  std::vector<std::string> names;
  for (const std::vector<std::string>& row : columns.rows()) names.push_back(row[0]);
  return names;
}

// The AUTOINCREMENT counter the file keeps for a table; 0 when it keeps none.
std::int64_t autoincrement_counter(platform::SqliteDB& db, const std::string& table) {
  if (db.query_int("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")
          .value_or(0) == 0)
    return 0;
  return db.query_int("SELECT max(seq) FROM sqlite_sequence WHERE name = ?1", {table}).value_or(0);
}

bool has_autoincrement(platform::SqliteDB& db, const std::string& table) {
  platform::SqliteDataset key(db);
  if (!key.open("SELECT name FROM pragma_table_info(?1) WHERE pk = 1", {table}) ||
      key.row_count() != 1)
    return false;
  // The engine is asked directly, so the names go in the file's own text.
  const std::string file_table = db.file_text(table);
  const std::string file_key = db.file_text(key.rows()[0][0]);
  int autoincrement = 0;
  return sqlite3_table_column_metadata(db.handle(), "main", file_table.c_str(), file_key.c_str(),
                                       nullptr, nullptr, nullptr, nullptr,
                                       &autoincrement) == SQLITE_OK &&
         autoincrement != 0;
}

// Dropping the table took its counter away and the copy only raised it to the highest id
// copied: it goes back to where it was, so that no id is handed out twice.
bool keep_counter(platform::SqliteDB& db, const std::string& table, std::int64_t counter) {
  if (counter <= 0 || !has_autoincrement(db, table)) return true;
  return db.execute("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
                    {table, counter}) &&
         db.execute(
             "INSERT INTO sqlite_sequence(name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
             "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)",
             {table, counter});
}

// The table's statement for the new layout, in the file's own bytes, read from the table as it
// stands after the renames: "CREATE TABLE name" as stored, and the layout after it. What the
// user did not change stays as stored: the declarations of untouched fields, a retyped field's
// constraints, the table's constraints and options.
struct Layout {
  std::string head, layout;
  std::vector<std::string> names;  // each field's column name, in the file's bytes
};

std::optional<Layout> new_layout(platform::SqliteDB& db, const std::string& table,
                                 const std::vector<DesignedField>& fields) {
  std::optional<TableDefinition> definition = stored_table_definition(db, table);
  if (!definition) return std::nullopt;
  std::vector<std::string> declarations, names;
  for (const DesignedField& field : fields) {
    const std::string blank = declarations.empty() ? "" : " ";
    if (field.original_name.empty()) {
      const std::string type = platform::field_type_word(field.info.type, field.info.length);
      names.push_back(db.written_text(field.info.name));
      declarations.push_back(blank + quote_identifier(names.back()) +
                             (type.empty() ? "" : " " + type));
      continue;
    }
    auto column = std::find_if(
        definition->columns.begin(), definition->columns.end(),
        [&](const ColumnDeclaration& c) { return db.program_text(c.name) == field.info.name; });
    if (column == definition->columns.end()) return std::nullopt;
    names.push_back(column->name);
    if (field.keep_type) {
      declarations.push_back(column->stored);
      continue;
    }
    const std::string rest = retyped_declaration(*column, field.info.type, field.info.length);
    declarations.push_back(blank + quote_identifier(column->name) +
                           (rest.empty() ? "" : " " + rest));
  }
  return Layout{definition->head, "(" + joined(declarations, ",") + definition->tail,
                std::move(names)};
}

// The rebuild itself, inside a savepoint; the engine's text is taken before the rollback.
RebuildResult run_rebuild(platform::SqliteDB& db, const std::string& table,
                          const std::string& old_rowid, const std::vector<DesignedField>& fields,
                          const std::vector<std::pair<std::string, std::string>>& renames) {
  const std::vector<std::string> views_before = usable_views(db);
  const bool schema_sound = schema_problem(db, table).empty();
  const std::int64_t counter = autoincrement_counter(db, table);
  platform::SqliteSavepoint savepoint(db);
  auto failed = [&] {
    RebuildResult result{RebuildResult::kFailed, db.short_error_text(), {}};
    savepoint.rollback();
    return result;
  };
  if (!savepoint.ok() || !rename_columns(db, table, renames)) return failed();
  const std::optional<Layout> layout = new_layout(db, table, fields);
  if (!layout) {
    savepoint.rollback();
    return refused("无法读取表 "_gbk + table + " 的字段定义，不能修改该表！"_gbk);
  }
  // Read after the renames, so they name the columns as they are now; made again as stored.
  std::vector<std::pair<std::string, std::string>> dependents;
  sqlite3_stmt* stmt = platform::prepare_bound(
      db,
      "SELECT name, sql FROM sqlite_master WHERE type IN ('index','trigger') "
      "AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE ORDER BY type, name",
      {table});
  if (!stmt) return failed();
  int stepped;
  while ((stepped = sqlite3_step(stmt)) == SQLITE_ROW)
    dependents.emplace_back(platform::stored_text(stmt, 0), platform::stored_text(stmt, 1));
  sqlite3_finalize(stmt);
  if (stepped != SQLITE_DONE) return failed();

  // The columns that take values: the kept ones (under their new names already) and all of
  // the new layout. A generated column stays generated, and the designer adds none.
  const std::optional<std::vector<std::string>> generated = generated_columns(db, table);
  if (!generated) return failed();
  std::vector<std::string> kept, filled;
  for (size_t i = 0; i < fields.size(); ++i) {
    const DesignedField& field = fields[i];
    if (std::find(generated->begin(), generated->end(), field.info.name) != generated->end())
      continue;
    const std::string name = quote_identifier(layout->names[i]);
    if (!field.original_name.empty()) kept.push_back(name);
    filled.push_back(name);
  }
  // The statements go in the file's own bytes, with the names as the file has them.
  const std::string create_table = layout->head + layout->layout;
  const std::string file_table = db.written_text(quote_identifier(table));
  if (kept.empty()) {
    // No column is kept: there is nothing to copy.
    if (!platform::drop_table(db, table) || !db.execute_stored(create_table)) return failed();
  } else {
    const std::string temporary = temporary_table_name(table);
    const std::string file_temporary = db.written_text(quote_identifier(temporary));
    if (!db.execute_stored("CREATE TABLE " + file_temporary + " " + layout->layout))
      return failed();
    const std::string order = old_rowid.empty() ? "" : " ORDER BY " + old_rowid;
    if (!db.execute_stored("INSERT INTO " + file_temporary + " (" + joined(kept, ",") +
                           ") SELECT " + joined(kept, ",") + " FROM " + file_table + order))
      return failed();
    platform::SqliteTable copy;
    const std::string copy_order = copy.open(db, temporary) && copy.rows_addressable()
                                       ? " ORDER BY " + copy.rowid_alias()
                                       : "";
    copy.close();
    if (!platform::drop_table(db, table) || !db.execute_stored(create_table) ||
        !db.execute_stored("INSERT INTO " + file_table + " (" + joined(filled, ",") + ") SELECT " +
                           joined(filled, ",") + " FROM " + file_temporary + copy_order) ||
        !platform::drop_table(db, temporary))
      return failed();
  }
  if (!keep_counter(db, table, counter)) return failed();
  RebuildResult result{RebuildResult::kDone, {}, {}};
  for (const auto& [name, sql] : dependents)
    if (!db.execute_stored(sql)) result.lost.push_back(db.program_text(name));

  // Views and triggers that worked before must work after.
  std::vector<std::string> broken;
  const std::vector<std::string> views_after = usable_views(db);
  for (const std::string& view : views_before)
    if (std::find(views_after.begin(), views_after.end(), view) == views_after.end())
      broken.push_back(view);
  const std::string problem = schema_sound ? schema_problem(db, table) : std::string();
  if (!broken.empty() || !problem.empty()) {
    savepoint.rollback();
    std::string message = "修改表 "_gbk + table + " 会使视图或触发器无法使用，已撤销修改！"_gbk;
    if (!broken.empty()) message += "\r\n\r\n视图："_gbk + joined(broken, "、"_gbk);
    if (!problem.empty()) message += "\r\n\r\n" + problem;
    return refused(message);
  }
  if (!savepoint.release()) return failed();
  return result;
}

}  // namespace

std::variant<std::vector<DesignedField>, DesignProblem> validate_design(
    const std::vector<DesignField>& records) {
  std::vector<DesignedField> fields;
  int row = 0;
  for (const DesignField& record : records) {
    if (record.deleted) continue;
    ++row;
    const std::string name = platform::trim_text(record.name);
    if (name.empty()) return DesignProblem{row, 1, "字段名称不能为空！"_gbk};
    const std::string type = platform::trim_text(record.type);
    const int code = display_type_to_code(type);
    if (code == kBadTypeCode)
      return DesignProblem{row, 2,
                           "字段 "_gbk + name + " 的类型设置错误！请从下拉列表中选取。"_gbk};
    const int length = integer_part(platform::trim_text(record.length));
    if (length < 0)
      return DesignProblem{row, 3, "字段 "_gbk + name + " 的最大文本长度不能为负数！"_gbk};
    DesignedField field{{name, code, length}, {}, false};
    if (!record.is_new) {
      field.original_name = record.original_name;
      field.keep_type = type == record.original_type && length == record.original_length;
    }
    fields.push_back(std::move(field));
  }
  if (fields.empty()) return DesignProblem{0, 0, "尚未添加任何字段！"_gbk, platform::kIconWarning};
  return fields;
}

std::vector<std::string> deleted_columns(const std::vector<DesignField>& records) {
  std::vector<std::string> deleted;
  for (const DesignField& record : records)
    if (record.deleted && !record.is_new) deleted.push_back(record.original_name);
  return deleted;
}

std::string temporary_table_name(const std::string& table) {
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return "__temp_" + table + "_" + std::to_string(static_cast<std::uint64_t>(since_start.count())) +
         "_temp";
}

RebuildResult rebuild_table_layout(platform::SqliteDB& db, const std::string& table,
                                   const std::vector<DesignedField>& fields,
                                   const std::vector<std::string>& deleted) {
  // The columns are read afresh through a table object of its own.
  platform::SqliteTable old;
  std::optional<TableDefinition> definition;
  if (old.open(db, table) && !old.is_view()) definition = stored_table_definition(db, table);
  std::vector<std::string> declared;
  if (definition)
    for (const ColumnDeclaration& column : definition->columns)
      declared.push_back(db.program_text(column.name));
  // What the definition says must be what the engine reports, or columns could be lost.
  if (!definition || declared != old.column_names())
    return refused("无法读取表 "_gbk + table + " 的字段定义，不能修改该表！"_gbk);
  const std::vector<std::string>& columns = old.column_names();

  std::vector<std::string> accounted = deleted;
  std::vector<std::pair<std::string, std::string>> renames;
  for (const DesignedField& field : fields) {
    if (field.original_name.empty()) continue;
    if (std::find(columns.begin(), columns.end(), field.original_name) == columns.end())
      return refused("表 "_gbk + table + " 中没有字段 "_gbk + field.original_name +
                     "，无法修改表！"_gbk);
    accounted.push_back(field.original_name);
    if (field.original_name != field.info.name)
      renames.emplace_back(field.original_name, field.info.name);
  }
  // A column neither kept nor deleted by the user would be lost without a word.
  std::vector<std::string> expected = columns;
  std::sort(expected.begin(), expected.end());
  std::sort(accounted.begin(), accounted.end());
  if (accounted != expected)
    return refused("设计器中的字段与表 "_gbk + table +
                   " 的字段不一致，为避免丢失数据，未作任何修改！"_gbk);
  // A deleted column whose name a renamed field takes over goes out of the way first.
  std::vector<std::pair<std::string, std::string>> out_of_the_way;
  for (const std::string& column : deleted)
    if (std::any_of(renames.begin(), renames.end(), [&](const auto& rename) {
          return platform::equals_ignore_case(column, rename.second);
        }))
      out_of_the_way.emplace_back(column, "");
  renames.insert(renames.end(), out_of_the_way.begin(), out_of_the_way.end());
  // An old name as the file stores it, which finds the column also where the program's text
  // cannot give its bytes back.
  for (auto& [from, to] : renames) {
    const size_t at =
        static_cast<size_t>(std::find(declared.begin(), declared.end(), from) - declared.begin());
    from = definition->columns[at].name;
    to = db.written_text(to);
  }

  // Dropping the table with foreign keys on would delete or refuse its child rows. The switch
  // has no effect inside a transaction, so there the rebuild is refused instead.
  const bool foreign_keys = db.query_int("PRAGMA foreign_keys").value_or(0) != 0;
  if (foreign_keys && db.in_transaction())
    return refused(
        "已启用外键约束且有未结束的事务，重建表会删除关联的记录。请先提交或回滚事务，再修改表！"_gbk);

  const std::string old_rowid = old.rowid_alias();
  old.close();
  if (foreign_keys) db.execute("PRAGMA foreign_keys = OFF");
  RebuildResult result = run_rebuild(db, table, old_rowid, fields, renames);
  if (foreign_keys) db.execute("PRAGMA foreign_keys = ON");
  return result;
}

bool create_table_by_input(const std::vector<DesignedField>& fields, QWidget* over) {
  platform::SqliteDB& db = globals().manager_db;
  std::optional<std::string> name = platform::ui::input_box("请输入要创建的表名称："_gbk, {}, {},
                                                            over, held_by_file("表名称"_gbk));
  if (!name) return false;
  if (platform::trim_text(*name).empty()) {
    show_message("表名称不能为空！"_gbk, 0, over);
    return false;
  }
  if (db.table_exists(*name)) {
    show_message("表“"_gbk + *name + "”已经存在于数据库中！"_gbk, 0, over);
    return false;
  }
  std::vector<platform::SqliteFieldInfo> infos;
  for (const DesignedField& field : fields) infos.push_back(field.info);
  if (!platform::create_table(db, *name, infos)) {
    show_message("创建表失败，错误信息如下：\r\n\r\n"_gbk + db.error_text(), 0, over);
    return false;
  }
  show_message("已成功创建表“"_gbk + *name + "”！"_gbk, 0, over);
  reload_structure();
  return true;
}

bool rebuild_table(const std::string& table, const std::vector<DesignedField>& fields,
                   const std::vector<std::string>& deleted, QWidget* over) {
  platform::SqliteDB& db = globals().manager_db;
  // With foreign keys on, the rebuild cannot run inside the user's transaction: it is ended
  // first, as the user chooses, or the designer stays open.
  if (db.query_int("PRAGMA foreign_keys").value_or(0) != 0 && !settle_open_transaction(over))
    return false;
  const std::optional<RebuildResult> rebuilt =
      run_stoppable(over, "正在修改表 "_gbk + table + "……"_gbk,
                    "已停止修改表 "_gbk + table + "，表保持原样。"_gbk,
                    [&] { return rebuild_table_layout(db, table, fields, deleted); });
  if (!rebuilt) return false;
  const RebuildResult& result = *rebuilt;
  if (result.status == RebuildResult::kRefused) {
    show_message(result.message, platform::kIconError, over);
    return false;
  }
  if (result.status == RebuildResult::kFailed) {
    show_db_error("修改表失败！"_gbk, result.message, over);
    return false;
  }
  reload_structure();
  refresh_current_object();
  std::string message = "修改表 "_gbk + table + " 成功！"_gbk;
  if (!result.lost.empty())
    message += "\r\n\r\n以下索引或触发器已不适用于新的字段，未能重建："_gbk +
               joined(result.lost, "、"_gbk);
  show_message(message, 0, over);
  return true;
}

}  // namespace dunlin
