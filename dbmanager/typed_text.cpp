#include "dbmanager/typed_text.h"

#include <QString>

#include "dbmanager/encoding_decision.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "platform/prompt.h"
#include "platform/sqlite_encoding.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

void refuse(char32_t unheld, const std::string& what, const std::string& outcome, TextUse use,
            QWidget* parent) {
  const std::string encoding = platform::text_encoding_name(globals().manager_db);
  // The box's own text cannot hold the character either: it is named, not shown.
  const std::string character = what + "中的字符 "_gbk + platform::character_name(unheld);
  show_message(use == TextUse::kWritten ? character + " 无法保存到本数据库文件（文本编码："_gbk +
                                              encoding + "）中，"_gbk + outcome
                                        : character + " 在本数据库文件的文本编码（"_gbk + encoding +
                                              "）中没有，无法与文件中的文本比较，"_gbk + outcome,
               platform::kIconWarning, parent);
}

// A text beyond ASCII is written, or compared, only in an encoding the file has told, or the
// user chose.
bool encoding_known(const QString& typed, TextUse use, QWidget* parent) {
  return encoding_for_typed(typed, use, parent) == EncodingAnswer::kSettled;
}

}  // namespace

EncodingAnswer encoding_for_typed(const QString& typed, TextUse use, QWidget* parent) {
  for (const QChar c : typed)
    if (c.unicode() >= 0x80) return settle_encoding(use, parent);
  return EncodingAnswer::kSettled;
}

bool file_can_hold(const QString& typed, const std::string& what, const std::string& outcome,
                   QWidget* parent, TextUse use) {
  if (!encoding_known(typed, use, parent)) return false;
  const std::optional<char32_t> unheld = platform::first_unheld_character(typed);
  if (unheld) refuse(*unheld, what, outcome, use, parent);
  return !unheld;
}

bool edited_cell_held(platform::ui::DataGrid& grid, int row, int column, const std::string& before,
                      const std::string& what, const std::string& outcome, QWidget* parent) {
  // An edit that changes nothing writes nothing: nothing to ask about the file.
  if (grid.edited_text() == platform::to_qstring(before)) return true;
  // The grid's editor shows a line or paragraph separator as a space: a cell holding one could
  // not be edited in place again.
  if (const std::optional<char32_t> c =
          platform::ui::first_line_break_lookalike(grid.edited_text())) {
    grid.set_cell(row, column, before);
    show_message(what + "中的字符 "_gbk + platform::character_name(*c) +
                     " 在表格中无法原样显示，"_gbk + outcome,
                 platform::kIconWarning, parent);
    return false;
  }
  if (!encoding_known(grid.edited_text(), TextUse::kWritten, parent)) {
    grid.set_cell(row, column, before);
    return false;
  }
  const std::optional<char32_t> unheld = platform::first_unheld_character(grid.edited_text());
  if (!unheld) return true;
  grid.set_cell(row, column, before);
  refuse(*unheld, what, outcome, TextUse::kWritten, parent);
  return false;
}

std::function<bool(const QString&)> held_by_file(const std::string& what,
                                                 const std::string& unchanged) {
  const std::string retry = "请修改后再确定。"_gbk;
  return [what, retry, unchanged = platform::to_qstring(unchanged)](const QString& typed) {
    return typed == unchanged || file_can_hold(typed, what, retry);
  };
}

}  // namespace dunlin
