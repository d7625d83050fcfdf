/*
 * Keeps the operation log box and the program's message boxes. Log lines are appended to the
 * multi-line box of the main window, saved through a save dialog or cleared. Message and error
 * boxes sit over a given window or the main one, and the about box and link labels open the
 * program's pages in the browser. A saved text file is opened afterwards by the opener tests set,
 * or by the desktop.
 */
#include "dbmanager/operation_log.h"

#include <QDesktopServices>
#include <QUrl>

#include "dbmanager/manager.h"
#include "dbmanager/manager_window_design.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

constexpr const char* kSiteUrl = "https://www.example.com/";
constexpr const char* kForumUrl = "https://forum.example.com/";

// Empty until set_text_file_opener gives one; while empty, a saved file opens through the
// desktop's handler for its type.
std::function<void(const std::string&)> text_file_opener;

}  // namespace

void set_text_file_opener(std::function<void(const std::string&)> opener) {
  text_file_opener = std::move(opener);
}

void append_log_line(const std::string& line) {
  // The break goes before the line, so a line appended to an empty box follows an empty first
  // line.
  platform::ui::append_text(manager_window().编辑框_操作日志, "\r\n" + line);
}

void save_log_to_file() {
  save_to_chosen_text_file(
      globals().manager_db.file_text(platform::ui::text_of(manager_window().编辑框_操作日志)));
}

void save_to_chosen_text_file(const std::string& file_text) {
  QWidget* parent = &manager_window().window;
  std::optional<std::string> path = platform::ui::save_file_dialog({}, text_file_filter(), parent);
  // A cancelled dialog gives no value, and an empty path is treated the same: nothing is written
  // and nothing is shown.
  if (!path || path->empty()) return;
  platform::FileFailure failure;
  if (!platform::write_whole_file(*path, file_text, &failure)) {
    platform::ui::message_box(failure.message, {}, platform::kIconError, parent);
    return;
  }
  platform::ui::message_box("已成功写入文件 "_gbk + path_text(*path), {}, 0, parent);
  if (text_file_opener)
    text_file_opener(*path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(*path)));
}

void clear_log() {
  platform::ui::set_text(manager_window().编辑框_操作日志, "");
}

void show_message(const std::string& text, int flags, QWidget* parent) {
  platform::ui::message_box(text, {}, flags, parent ? parent : &manager_window().window);
}

void show_db_error(const std::string& message) {
  // The engine's error text is read at this call, so it must follow the failing statement
  // directly; the other form takes a text read earlier.
  show_db_error(message, globals().manager_db.short_error_text());
}

void show_db_error(const std::string& message, const std::string& engine_text, QWidget* parent) {
  platform::ui::message_box(message + "错误信息如下：\r\n\r\n"_gbk + engine_text, "错误："_gbk,
                            platform::kIconError, parent ? parent : &manager_window().window);
}

void show_about() {
  platform::ui::message_box(globals().base_caption + "\r\n\r\n" +
                                "本程序的代码可以自由学习和使用，但请勿用于违法用途。"_gbk,
                            {}, 0, &manager_window().window);
  // Once the box is dismissed, the site also opens in the browser.
  platform::open_in_browser(kSiteUrl);
}

void on_site_link_clicked() {
  platform::open_in_browser(kSiteUrl);
}
void on_forum_link_clicked() {
  platform::open_in_browser(kForumUrl);
}

}  // namespace dunlin
