#include "dbmanager/encoding_decision.h"

#include <vector>

#include "dbmanager/database_waits.h"
#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "platform/prompt.h"
#include "platform/sqlite_encoding.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"

namespace dunlin {
namespace {

using platform::TextEncoding;

// The question asked where the file's texts do not tell their encoding, in GB18030
// (platform::choice_box): which reading of its texts is right, each example (in the file's bytes)
// shown as GBK and as UTF-8 read it; without examples, which encoding to take.
std::string encoding_question(const platform::TextEncodingFound& found, TextUse use) {
  const bool written = use == TextUse::kWritten;
  std::string text = "本数据库文件中的非ASCII文本不足以判断它采用哪种文本编码。"_gbk;
  if (!found.encoding) {
    // A table left out may hold texts beyond ASCII: the file is not said to have none.
    text = (found.left_out.empty() ? "本数据库文件中还没有"_gbk
                                   : "本数据库文件中能读出的表里没有"_gbk) +
           "非ASCII文本（如汉字），无从判断它采用哪种文本编码。"_gbk;
  }
  if (found.examples.empty()) {
    text += written ? "\r\n\r\n新写入的文本应采用哪种编码？"_gbk
                    : "\r\n\r\n语句中的非ASCII文本应按哪种编码与文件中的文本比较？"_gbk;
    text += "\r\n沃兰和本程序新建的数据库文件都采用GBK，Linux上其他多数程序采用UTF-8。"_gbk;
  } else {
    text += "下面是其中几段文本的两种读法："_gbk;
    for (const std::string& example : found.examples) {
      text += "\r\n\r\n按GBK读："_gbk +
              platform::gb18030_text(platform::shown_reading(example, TextEncoding::kGbk));
      text += "\r\n按UTF-8读："_gbk +
              platform::gb18030_text(platform::shown_reading(example, TextEncoding::kUtf8));
    }
    text += written
                ? "\r\n\r\n哪种读法是对的？新写入的文本将采用它的编码。"_gbk
                : "\r\n\r\n哪种读法是对的？语句中的非ASCII文本将按它的编码与文件中的文本比较。"_gbk;
  }
  return text + "\r\n选择后，本次打开期间不再询问。"_gbk;
}

std::string encoding_line(const std::string& how) {
  return "文本编码："_gbk + platform::text_encoding_name(globals().manager_db) + how;
}

void take(TextEncoding encoding, bool clear) {
  globals().manager_db.set_text_encoding(encoding, clear);
  platform::set_wide_text(encoding == TextEncoding::kUtf8);
}

}  // namespace

std::string decide_encoding_at_open(bool created) {
  platform::SqliteDB& db = globals().manager_db;
  platform::TextEncodingFound found = platform::detect_text_encoding(db);
  if (!found.encoding && created) found = {TextEncoding::kGbk, true};
  if (found.encoding) {
    take(*found.encoding, found.clear);
    if (found.clear) return encoding_line("");
    // The texts are shown as they lean, but the first write still searches or asks.
    return "文本编码：未定（已读到的非ASCII文本不足以判断，暂按"_gbk +
           platform::text_encoding_name(*found.encoding) + "显示，写入非ASCII文本前会先确定）"_gbk;
  }
  // The texts read later may tell (after_reading).
  db.leave_text_encoding_open();
  return "文本编码：未定（还没有读到非ASCII文本，写入非ASCII文本前会先确定）"_gbk;
}

bool encoding_waits_for_reads() {
  return globals().manager_db.text_encoding_open();
}

void after_reading(bool waited) {
  if (!waited || encoding_waits_for_reads()) return;
  platform::set_wide_text(globals().manager_db.text_encoding() == TextEncoding::kUtf8);
  append_log_line(encoding_line(""));
}

EncodingAnswer settle_encoding(TextUse use, QWidget* parent) {
  platform::SqliteDB& db = globals().manager_db;
  if (!db.is_open() || db.file_encoding().clear()) return EncodingAnswer::kSettled;
  if (!parent) parent = &manager_window().window;
  const std::string outcome =
      use == TextUse::kWritten ? "未写入任何内容。"_gbk : "语句未执行。"_gbk;
  const auto searched = run_stoppable(
      parent, "正在查找本数据库文件中的非ASCII文本，以确定文本编码……"_gbk,
      "已停止查找文本编码，"_gbk + outcome, [&] { return platform::search_text_encoding(db); });
  if (!searched) return EncodingAnswer::kStopped;
  if (!*searched) {
    // Half a search tells nothing sure: nothing is written on it.
    if (!platform::was_interrupted(db))
      show_db_error("查找文本编码时读取数据库文件失败，"_gbk + outcome, db.short_error_text(),
                    parent);
    return EncodingAnswer::kStopped;
  }
  const platform::TextEncodingFound& found = **searched;
  for (const auto& [table, why] : found.left_out)
    append_log_line("文本编码：查找时略过了表 "_gbk + db.program_text(table) + "（"_gbk +
                    db.program_text(why) + "）"_gbk);
  if (found.encoding && found.clear) {
    take(*found.encoding, true);
    append_log_line(encoding_line(found.left_out.empty() ? "（已查遍全文件的非ASCII文本）"_gbk
                                                         : "（已查遍其余各表的非ASCII文本）"_gbk));
    return EncodingAnswer::kSettled;
  }
  // Texts that tell little, or nothing at all: the user, who knows what they should read, says.
  // The buttons are named by the encodings they choose; Enter takes the one the texts lean to.
  static const TextEncoding kChoices[] = {TextEncoding::kGbk, TextEncoding::kUtf8};
  const std::optional<size_t> chosen = platform::ui::choice_box(
      encoding_question(found, use), "选择文本编码"_gbk, platform::kIconQuestion,
      {platform::text_encoding_name(kChoices[0]), platform::text_encoding_name(kChoices[1]),
       "取消"_gbk},
      parent, found.encoding ? platform::text_encoding_name(*found.encoding) : std::string());
  if (!chosen) return EncodingAnswer::kCancelled;
  take(kChoices[*chosen], true);
  append_log_line(encoding_line(found.encoding ? "（全文件的非ASCII文本不足以判断，按您的选择）"_gbk
                                : found.left_out.empty()
                                    ? "（文件中没有非ASCII文本，新文本按您的选择写入）"_gbk
                                    : "（能读出的表里没有非ASCII文本，新文本按您的选择写入）"_gbk));
  return EncodingAnswer::kSettled;
}

}  // namespace dunlin
