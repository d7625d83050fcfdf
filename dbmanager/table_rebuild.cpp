#include "dbmanager/table_rebuild.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/structure_tree.h"
#include "dbmanager/table_definition.h"
#include "platform/prompt.h"
#include "platform/text.h"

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

std::string field_declaration(const DesignedField& field) {
  std::string text = platform::quote_identifier(field.info.name);
  const std::string rest = field.declaration.empty()
                               ? platform::field_type_word(field.info.type, field.info.length)
                               : field.declaration;
  if (!rest.empty()) text += " " + rest;
  return text;
}

RebuildResult refused(std::string message) {
  return {RebuildResult::kRefused, std::move(message), {}};
}

// The copy itself, inside a savepoint; the engine's text is taken before the rollback.
RebuildResult run_rebuild(platform::SqliteDB& db, const std::string& table,
                          const std::string& old_rowid, const std::string& layout,
                          const std::vector<std::string>& old_columns,
                          const std::vector<std::string>& new_columns,
                          const std::vector<std::vector<std::string>>& dependents) {
  using platform::quote_identifier;
  platform::SqliteSavepoint savepoint(db);
  auto failed = [&] {
    RebuildResult result{RebuildResult::kFailed, db.short_error_text(), {}};
    savepoint.rollback();
    return result;
  };
  auto create = [&](const std::string& name) {
    return db.execute("CREATE TABLE " + quote_identifier(name) + " " + layout);
  };
  if (!savepoint.ok()) return failed();
  if (old_columns.empty()) {
    // No column is kept: there is nothing to copy.
    if (!platform::drop_table(db, table) || !create(table)) return failed();
  } else {
    const std::string temporary = temporary_table_name(table);
    if (!create(temporary)) return failed();
    const std::string order = old_rowid.empty() ? "" : " ORDER BY " + old_rowid;
    if (!db.execute("INSERT INTO " + quote_identifier(temporary) + " (" + joined(new_columns, ",") +
                    ") SELECT " + joined(old_columns, ",") + " FROM " + quote_identifier(table) +
                    order))
      return failed();
    platform::SqliteTable copy;
    const std::string copy_order = copy.open(db, temporary) && copy.rows_addressable()
                                       ? " ORDER BY " + copy.rowid_alias()
                                       : "";
    copy.close();
    if (!platform::drop_table(db, table) || !create(table) ||
        !db.execute("INSERT INTO " + quote_identifier(table) + " SELECT * FROM " +
                    quote_identifier(temporary) + copy_order) ||
        !platform::drop_table(db, temporary))
      return failed();
  }
  RebuildResult result{RebuildResult::kDone, {}, {}};
  for (const std::vector<std::string>& dependent : dependents)
    if (!db.execute(dependent[1])) result.lost.push_back(dependent[0]);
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
    DesignedField field{{name, code, length}, {}, {}};
    if (!record.is_new) {
      field.original_name = record.original_name;
      // An untouched type keeps the whole declaration: key, NOT NULL, DEFAULT, type word.
      if (type == record.original_type && length == record.original_length)
        field.declaration = record.original_rest;
    }
    fields.push_back(std::move(field));
  }
  if (fields.empty()) return DesignProblem{0, 0, "尚未添加任何字段！"_gbk, platform::kIconWarning};
  return fields;
}

std::string temporary_table_name(const std::string& table) {
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return "__temp_" + table + "_" + std::to_string(static_cast<std::uint64_t>(since_start.count())) +
         "_temp";
}

RebuildResult rebuild_table_layout(platform::SqliteDB& db, const std::string& table,
                                   const std::vector<DesignedField>& fields) {
  // The columns are read afresh through a table object of its own.
  platform::SqliteTable old;
  std::optional<TableDefinition> definition;
  if (old.open(db, table) && !old.is_view())
    definition = parse_table_definition(db.create_sql(table));
  if (!definition) return refused("无法读取表 "_gbk + table + " 的字段定义，不能修改该表！"_gbk);
  const std::vector<std::string>& columns = old.column_names();

  std::vector<std::string> old_columns, new_columns, declarations;
  for (const DesignedField& field : fields) {
    declarations.push_back(field_declaration(field));
    if (field.original_name.empty()) continue;
    if (std::find(columns.begin(), columns.end(), field.original_name) == columns.end())
      return refused("表 "_gbk + table + " 中没有字段 "_gbk + field.original_name +
                     "，无法修改表！"_gbk);
    old_columns.push_back(platform::quote_identifier(field.original_name));
    new_columns.push_back(platform::quote_identifier(field.info.name));
  }
  declarations.insert(declarations.end(), definition->constraints.begin(),
                      definition->constraints.end());
  std::string layout = "(" + joined(declarations, ", ") + ")";
  if (!definition->options.empty()) layout += " " + definition->options;

  // Dropping the table with foreign keys on would delete or refuse its child rows. The switch
  // has no effect inside a transaction, so there the rebuild is refused instead.
  const bool foreign_keys = db.query_int("PRAGMA foreign_keys").value_or(0) != 0;
  if (foreign_keys && sqlite3_get_autocommit(db.handle()) == 0)
    return refused(
        "已启用外键约束且有未结束的事务，重建表会删除关联的记录。请先提交或回滚事务，再修改表！"_gbk);

  platform::SqliteDataset dependents(db);
  if (!dependents.open("SELECT name, sql FROM sqlite_master WHERE type IN ('index','trigger') "
                       "AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE ORDER BY type, name",
                       {table}))
    return {RebuildResult::kFailed, db.short_error_text(), {}};

  const std::string old_rowid = old.rowid_alias();
  old.close();
  if (foreign_keys) db.execute("PRAGMA foreign_keys = OFF");
  RebuildResult result =
      run_rebuild(db, table, old_rowid, layout, old_columns, new_columns, dependents.rows());
  if (foreign_keys) db.execute("PRAGMA foreign_keys = ON");
  return result;
}

void confirm_table_design() {
  TableDesignerWindow& d = table_designer_window();
  auto checked = validate_design(designer().design_fields);
  if (const auto* problem = std::get_if<DesignProblem>(&checked)) {
    if (problem->row > 0) d.高级表格1.set_cursor(problem->row, problem->column);
    return show_message(problem->message, problem->flags, &d.window);
  }
  const auto& fields = std::get<std::vector<DesignedField>>(checked);
  if (designer().designer_mode == 1)
    create_table_by_input(fields);
  else
    rebuild_table(fields);
}

void create_table_by_input(const std::vector<DesignedField>& fields) {
  QWidget* over = &table_designer_window().window;
  platform::SqliteDB& db = globals().manager_db;
  std::optional<std::string> name = platform::input_box("请输入要创建的表名称："_gbk, {}, {}, over);
  if (!name) return;
  if (platform::trim_text(*name).empty()) return show_message("表名称不能为空！"_gbk, 0, over);
  if (db.table_exists(*name))
    return show_message("表“"_gbk + *name + "”已经存在于数据库中！"_gbk, 0, over);
  std::vector<platform::SqliteFieldInfo> infos;
  for (const DesignedField& field : fields) infos.push_back(field.info);
  if (!platform::create_table(db, *name, infos))
    return show_message("创建表失败，错误信息如下：\r\n\r\n"_gbk + db.error_text(), 0, over);
  show_message("已成功创建表“"_gbk + *name + "”！"_gbk, 0, over);
  reload_structure();
  close_table_designer();
}

void rebuild_table(const std::vector<DesignedField>& fields) {
  QWidget* over = &table_designer_window().window;
  const std::string table = designer().designer_table_name;
  RebuildResult result = rebuild_table_layout(globals().manager_db, table, fields);
  if (result.status == RebuildResult::kRefused)
    return show_message(result.message, platform::kIconError, over);
  if (result.status == RebuildResult::kFailed)
    return show_db_error("修改表失败！"_gbk, result.message, over);
  reload_structure();
  refresh_current_object();
  std::string message = "修改表 "_gbk + table + " 成功！"_gbk;
  if (!result.lost.empty())
    message += "\r\n\r\n以下索引或触发器已不适用于新的字段，未能重建："_gbk +
               joined(result.lost, "、"_gbk);
  show_message(message, 0, over);
  close_table_designer();
}

}  // namespace dunlin
