#include "dbmanager/value_panel.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <variant>

#include "dbmanager/database_waits.h"
#include "dbmanager/encoding_decision.h"
#include "dbmanager/kept_values.h"
#include "dbmanager/loaded_text.h"
#include "dbmanager/manager.h"
#include "dbmanager/manager_window_design.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/tree_selection.h"
#include "dbmanager/typed_text.h"
#include "dbmanager/value_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

bool panel_ready() {
  return has_record_and_field_selection() && globals().shown_table.is_open();
}

// The integer page keeps whole numbers exact as 64-bit integers; the decimal page always
// writes a double.
platform::SqlValue number_value(const std::string& text, ValueKind kind) {
  // An infinite REAL reads as "Inf" or "-Inf", and writes back as what it was.
  const std::string word = platform::trim_text(text);
  for (const char* sign : {"", "+", "-"})
    if (platform::equals_ignore_case(word, sign + std::string("Inf")))
      return *sign == '-' ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
  std::variant<std::int64_t, double> number = platform::to_number(text);
  if (const auto* whole = std::get_if<std::int64_t>(&number))
    return kind == kValueInteger ? platform::SqlValue(*whole)
                                 : platform::SqlValue(static_cast<double>(*whole));
  return std::get<double>(number);
}

// Laying out a wrapped line takes time that grows with the square of its length (16 KB take
// a tenth of a second, 256 KB ten seconds): a text with a longer line is shown unwrapped.
constexpr size_t kWrappedLineBytes = 16 * 1024;

size_t longest_line(std::string_view text) {
  size_t longest = 0;
  for (size_t from = 0; from < text.size();) {
    size_t end = std::min(text.find('\n', from), text.size());
    longest = std::max(longest, end - from);
    from = end + 1;
  }
  return longest;
}

// What the text page holds beside its editor. While the editor still shows what it was filled
// with, the bytes read are written back as they were: the editor changes line breaks, shows only
// the start of a long text, and shows a mark for what the program's text cannot carry.
struct TextPage {
  // The text the page was filled with, as the file holds it; lent to a write while it runs.
  std::optional<std::string> filled_from;
  // The editor's text right after filling; empty for a page shown read-only.
  std::string filled_with;
  // Why 写入 leaves the page's text alone; empty while it writes.
  std::string why_not_written;
  // A text file's text that the editor cannot hold or hand back as it is (too long for it, or
  // with line breaks it would change), as the program holds it: written whole while the page
  // shows it read-only.
  std::optional<std::string> loaded_file_text;
};
TextPage text_page;

// A text whose longest line is that long is laid out unwrapped. A change of wrap mode lays out
// what the editor holds: the old text goes first, so that a long line is never laid out wrapped.
void wrap_for(QPlainTextEdit& box, size_t longest) {
  const auto wrap =
      longest > kWrappedLineBytes ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth;
  if (box.lineWrapMode() != wrap) {
    box.clear();
    box.setLineWrapMode(wrap);
  }
}

// Shows a text as the file holds it.
void show_text_page(std::string stored) {
  QPlainTextEdit& box = manager_window().编辑框_文本字段值;
  const platform::SqliteDB& db = globals().manager_db;
  // A text too long to lay out, one the program's text cannot carry whole, or one the editor
  // cannot hand back unchanged (a line separator looks like its own line breaks), is shown
  // read-only; either way the page writes back the bytes it read until the user changes them.
  const bool fits = stored.size() <= kEditorTextBytes;
  bool whole = false;
  std::string shown = fits ? db.program_text(stored, &whole)
                           : long_text_placeholder(db.program_start(stored, kShownTextBytes),
                                                   db.stored_size(stored));
  text_page.filled_from = std::move(stored);
  text_page.loaded_file_text.reset();
  wrap_for(box, longest_line(shown));
  const bool shows_whole = platform::ui::set_stored_text(box, shown);
  const bool editable = shows_whole && whole;
  box.setReadOnly(!editable);
  // A long text goes back whole as it was read. One with bytes the file's encoding cannot read
  // would go back as what the program reads in their place, one the box cannot show whole as
  // what it shows: 写入 says why it keeps them.
  // A text the box shows whole came through the round trip already (set_stored_text).
  const bool unreadable =
      !whole || (!shows_whole && platform::from_qstring(platform::to_qstring(shown)) != shown);
  text_page.why_not_written = !fits          ? std::string()
                              : unreadable   ? kept_reason(Kept::kUnreadable)
                              : !shows_whole ? kept_reason(Kept::kUnshowable)
                                             : std::string();
  text_page.filled_with = editable ? platform::ui::text_of(box) : std::string();
}

// Whether the text page still holds what it was filled with.
bool text_page_unchanged() {
  QPlainTextEdit& box = manager_window().编辑框_文本字段值;
  return text_page.filled_from &&
         (box.isReadOnly() || platform::ui::text_of(box) == text_page.filled_with);
}

// The text the text page saves, as the file holds it.
std::string text_page_file_text() {
  return text_page_unchanged() ? *text_page.filled_from
                               : globals().manager_db.file_text(
                                     platform::ui::text_of(manager_window().编辑框_文本字段值));
}

}  // namespace

ValueKind value_kind_of_page(int page) {
  static constexpr ValueKind kinds[] = {kValueText, kValueInteger, kValueDecimal, kValueBytes};
  return page >= 0 && page < 4 ? kinds[page] : kValueText;
}

int value_page_of_kind(ValueKind kind) {
  for (int page = 0; page < 4; ++page)
    if (value_kind_of_page(page) == kind) return page;
  return 0;
}

std::optional<std::int64_t> record_rowid(int record) {
  const std::vector<std::int64_t>& rowids = globals().shown_rows.rowids;
  if (record < 1 || static_cast<size_t>(record) > rowids.size()) return std::nullopt;
  return rowids[static_cast<size_t>(record - 1)];
}

int selected_record_number() {
  return manager_window().组合框_记录序号.currentIndex() + 1;
}
int selected_field_number() {
  return manager_window().组合框_字段名称.currentIndex() + 1;
}
bool has_record_and_field_selection() {
  return selected_record_number() > 0 && selected_field_number() > 0;
}

void clear_value_editors() {
  ManagerWindow& w = manager_window();
  show_text_page({});
  platform::ui::set_text(w.编辑框_整数字段值, "");
  platform::ui::set_text(w.编辑框_小数字段值, "");
  platform::ui::set_picture(w.图片框_字节集预览, "");
}

void read_field_value(ValueKind kind, bool save) {
  clear_value_editors();
  if (!panel_ready()) return;
  ManagerWindow& w = manager_window();
  std::optional<std::int64_t> rowid = record_rowid(selected_record_number());
  std::optional<std::string> value;
  const bool waited = encoding_waits_for_reads();
  if (rowid) value = globals().shown_table.read_field(*rowid, selected_field_number() - 1);
  after_reading(waited);
  if (!value) return show_message("读字段值失败！"_gbk);
  const platform::SqliteDB& db = globals().manager_db;
  switch (kind) {
    case kValueText:
      return show_text_page(std::move(*value));
    case kValueInteger:
    case kValueDecimal:
      return platform::ui::set_text(
          kind == kValueInteger ? w.编辑框_整数字段值 : w.编辑框_小数字段值,
          value->size() > kEditorTextBytes ? db.program_start(*value, kShownTextBytes) + "……"_gbk
                                           : db.program_text(*value));
    case kValueBytes:
      platform::ui::set_picture(w.图片框_字节集预览, *value);
      break;
    case kValueClear:
      return show_message("读字段值失败！"_gbk);
  }
  if (!save) return;
  std::optional<std::string> path =
      platform::ui::save_file_dialog({}, any_file_filter(), &w.window);
  if (!path || path->empty()) return;
  platform::FileFailure failure;
  if (platform::write_whole_file(*path, *value, &failure))
    show_message("已成功写入文件 "_gbk + path_text(*path));
  else
    show_message(failure.message, platform::kIconError);
}

void write_field_value(ValueKind kind) {
  if (!panel_ready()) return;
  ManagerWindow& w = manager_window();
  if (kind == kValueClear &&
      platform::ui::message_box("本操作将清除字段 ["_gbk +
                                    platform::ui::text_of(w.组合框_字段名称) +
                                    "] 中的现有数据，确认要继续吗？"_gbk,
                                {}, platform::kButtonsYesNoCancel | platform::kIconQuestion,
                                &w.window) != platform::kAnswerYes)
    return;
  const int record = selected_record_number();
  std::optional<std::int64_t> rowid = record_rowid(record);
  if (!rowid) return show_message("写字段值失败！"_gbk, platform::kIconError);

  // The text the page was filled with goes back as the bytes it was read as, lent to the write
  // rather than copied.
  std::optional<std::string>& kept = text_page.filled_from;
  const bool lend = kind == kValueText && text_page_unchanged() && !text_page.loaded_file_text;
  platform::SqlValue value;
  switch (kind) {
    case kValueText:
      if (text_page.loaded_file_text && text_page_unchanged()) {
        value = *text_page.loaded_file_text;
        break;
      }
      if (!text_page.why_not_written.empty()) return show_message(text_page.why_not_written);
      if (lend) {
        value = platform::FileText{std::move(*kept)};
        break;
      }
      if (!file_can_hold(platform::ui::shown_text(w.编辑框_文本字段值), "字段值"_gbk,
                         "未写入。"_gbk))
        return;
      value = platform::ui::text_of(w.编辑框_文本字段值);
      break;
    case kValueInteger:
      value = number_value(platform::ui::text_of(w.编辑框_整数字段值), kind);
      break;
    case kValueDecimal:
      value = number_value(platform::ui::text_of(w.编辑框_小数字段值), kind);
      break;
    case kValueBytes: {
      std::optional<std::string> path =
          platform::ui::open_file_dialog({}, any_file_filter(), &w.window);
      if (!path || path->empty()) return show_message("写字段值失败！"_gbk);
      // A file that cannot be read must not wipe the field as if it were empty.
      platform::FileFailure failure;
      std::optional<std::string> bytes = platform::read_whole_file(*path, &failure);
      if (!bytes) return show_message(failure.message, platform::kIconError);
      value = platform::Blob{std::move(*bytes)};
      break;
    }
    case kValueClear:
      value = platform::Blob{};  // a zero-length blob, not NULL
      break;
  }
  // A trigger can make the write run long.
  const std::optional<std::optional<std::int64_t>> written =
      run_stoppable(&w.window, "正在写入字段值……"_gbk, "已停止写入字段值，未作任何修改。"_gbk, [&] {
        return globals().shown_table.update_field(*rowid, selected_field_number() - 1, value);
      });
  // The text goes back to the page, written or not.
  if (lend) kept = std::move(std::get<platform::FileText>(value).bytes);
  // Stopped: the page shows what the file still holds.
  if (!written) return read_field_for_current_tab();
  const std::optional<std::int64_t>& now = *written;
  if (!now) return show_message("写字段值失败！"_gbk, platform::kIconError);
  // Writing the row-id column moves the record; the grid row still stands for it.
  globals().shown_rows.rowids[static_cast<size_t>(record - 1)] = *now;
  // The page shows what is stored now (a number as the engine kept it, the new picture).
  read_field_for_current_tab();
  show_message("已成功写入字段值！"_gbk);
}

void read_field_for_current_tab() {
  ManagerGlobals& g = globals();
  if (!is_table_selected() || !g.shown_table.is_open() || !g.shown_table.rows_addressable()) return;
  const int page = manager_window().高级选择夹1.currentIndex();
  if (page >= 0 && page < 4) read_field_value(value_kind_of_page(page));
}

void on_load_text_from_file_clicked() {
  ManagerWindow& w = manager_window();
  std::optional<std::string> path =
      platform::ui::open_file_dialog({}, text_file_filter(), &w.window);
  if (!path || path->empty()) return;
  // The file's text is the user's, as if typed: 写入 stores it in the open file's encoding, or
  // refuses a character the open file cannot hold.
  platform::FileFailure failure;
  const std::optional<std::string> read = platform::read_whole_file(*path, &failure);
  // A file that cannot be read leaves the page as it was.
  if (!read) return show_message(failure.message, platform::kIconError, &w.window);
  const std::string& bytes = *read;
  const std::optional<QString> text = loaded_text(
      bytes, *path,
      "未读入。要把文件的全部字节原样存入字段，请用“字节集型”页的“从文件写入...”。"_gbk, &w.window);
  if (!text) return;
  if (bytes.size() <= kEditorTextBytes && platform::ui::stored_text_shows_whole(*text)) {
    show_text_page({});
    QPlainTextEdit& box = w.编辑框_文本字段值;
    wrap_for(box, longest_line(bytes));
    platform::ui::set_stored_text(box, *text);
    return;
  }
  // Too long to lay out, or with line breaks the editor would change: checked now, and kept
  // apart to be written whole. Not read in, the page keeps what it showed.
  if (!file_can_hold(*text, "字段值"_gbk, "未读入。"_gbk)) return;
  std::string program = platform::from_qstring(*text);
  show_text_page(globals().manager_db.file_text(program));
  text_page.loaded_file_text = std::move(program);
}

void on_save_text_to_file_clicked() {
  save_to_chosen_text_file(text_page_file_text());
}

void bind_value_panel(ManagerWindow& w) {
  QObject* owner = &w.window;
  auto clicked = [owner](QPushButton& button, auto handler) {
    QObject::connect(&button, &QPushButton::clicked, owner, handler);
  };
  QObject::connect(&w.组合框_记录序号, &QComboBox::currentIndexChanged, owner,
                   [] { read_field_for_current_tab(); });
  QObject::connect(&w.组合框_字段名称, &QComboBox::currentIndexChanged, owner,
                   [] { read_field_for_current_tab(); });
  QObject::connect(&w.高级选择夹1, &QTabWidget::currentChanged, owner,
                   [] { read_field_for_current_tab(); });
  clicked(w.按钮_读文本字段值, [] { read_field_value(kValueText); });
  clicked(w.按钮_写文本字段值, [] { write_field_value(kValueText); });
  clicked(w.按钮_读整数字段值, [] { read_field_value(kValueInteger); });
  clicked(w.按钮_写整数字段值, [] { write_field_value(kValueInteger); });
  clicked(w.按钮_读小数字段值, [] { read_field_value(kValueDecimal); });
  clicked(w.按钮_写小数字段值, [] { write_field_value(kValueDecimal); });
  clicked(w.按钮_写字节集字段值到文件, [] { read_field_value(kValueBytes, true); });
  clicked(w.按钮_从文件写到字节集字段, [] { write_field_value(kValueBytes); });
  clicked(w.按钮_清除字节集字段, [] { write_field_value(kValueClear); });
  clicked(w.按钮_从文件读入文本, on_load_text_from_file_clicked);
  clicked(w.按钮_写文本到文件, on_save_text_to_file_clicked);
}

}  // namespace dunlin
