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

// The question asked of a file that holds no text beyond ASCII, and what each answer takes.
struct EncodingChoice {
  int answer;
  TextEncoding encoding;
};
struct EncodingQuestion {
  std::string text;
  int flags;
  std::vector<EncodingChoice> choices;
};

const EncodingQuestion& new_texts_question() {
  static const EncodingQuestion question{
      "本数据库文件中还没有非ASCII文本（如汉字），无从判断新写入的文本应采用哪种编码。\r\n\r\n"
      "是：GBK（沃兰和本程序新建的数据库文件都用它）\r\n"
      "否：UTF-8（Linux上其他多数程序写入的文本用它）\r\n"
      "取消：不写入"_gbk,
      platform::kButtonsYesNoCancel | platform::kIconQuestion,
      {{platform::kAnswerYes, TextEncoding::kGbk}, {platform::kAnswerNo, TextEncoding::kUtf8}}};
  return question;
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
    return encoding_line("");
  }
  // The texts read later may tell; what they tell is logged when they do.
  db.leave_text_encoding_open([](TextEncoding decided) {
    platform::set_wide_text(decided == TextEncoding::kUtf8);
    append_log_line(encoding_line(""));
  });
  return "文本编码：未定（还没有读到非ASCII文本，写入非ASCII文本前会先确定）"_gbk;
}

bool encoding_settled_for_writing(QWidget* parent) {
  platform::SqliteDB& db = globals().manager_db;
  if (!db.is_open() || db.file_encoding().clear()) return true;
  if (!parent) parent = &manager_window().window;
  const auto searched =
      run_stoppable(parent, "正在查找本数据库文件中的非ASCII文本，以确定文本编码……"_gbk,
                    "已停止查找文本编码，未写入任何内容。"_gbk,
                    [&] { return platform::search_text_encoding(db); });
  if (!searched) return false;
  if (!*searched) {
    // Half a search tells nothing sure: nothing is written on it.
    if (!platform::was_interrupted(db))
      show_db_error("查找文本编码时读取数据库文件失败，未写入任何内容。"_gbk, db.short_error_text(),
                    parent);
    return false;
  }
  for (const auto& [table, why] : (*searched)->left_out)
    append_log_line("文本编码：查找时略过了表 "_gbk + db.program_text(table) + "（"_gbk +
                    db.program_text(why) + "）"_gbk);
  if (const std::optional<TextEncoding> encoding = (*searched)->encoding) {
    take(*encoding, true);
    append_log_line(encoding_line("（已查遍全文件的非ASCII文本）"_gbk));
    return true;
  }
  const EncodingQuestion& question = new_texts_question();
  const int answer = platform::ui::message_box(question.text, {}, question.flags, parent);
  for (const EncodingChoice& choice : question.choices) {
    if (choice.answer != answer) continue;
    take(choice.encoding, true);
    append_log_line(encoding_line("（文件中没有非ASCII文本，新文本按您的选择写入）"_gbk));
    return true;
  }
  return false;
}

}  // namespace dunlin
