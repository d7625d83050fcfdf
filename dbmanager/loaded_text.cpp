/*
 * Turns the bytes of a file the user chose into text, or shows a warning that says where the bytes
 * stop being text. loaded_text hands the bytes to platform::text_file_text. When that call reports
 * a fault, why_not_text names the line and byte offset, and hex_bytes spells out the bytes
 * involved.
 */
#include "dbmanager/loaded_text.h"

#include <QChar>
#include <variant>

#include "dbmanager/manager.h"
#include "dbmanager/operation_log.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace dunlin {
namespace {

// "FF", or "D8 3D" for a UTF-16 code unit.
std::string hex_bytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (!text.empty()) text += ' ';
    // Drops the first character of each byte's percent form. Bytes D8 3D give "D8 3D".
    text += platform::percent_byte(static_cast<unsigned char>(c)).substr(1);
  }
  return text;
}

std::string why_not_text(const platform::NotText& fault) {
  const std::string where = "第 "_gbk + std::to_string(fault.line) + " 行（文件的第 "_gbk +
                            std::to_string(fault.offset) + " 个字节）"_gbk;
  // The UTF-16 hint is added only when the zeros fall where UTF-16 text would have them.
  if (fault.kind == platform::NotText::kZeroByte)
    return where + "是零字节，文本中不能有零字节，读入就会丢掉它后面的内容。"_gbk +
           (fault.zeros_as_in_utf16
                ? "若它是不带字节顺序标记的UTF-16文本，可另存为UTF-8或带字节顺序标记的UTF-16。"_gbk
                : std::string());
  const std::string encoding(fault.encoding);
  if (fault.kind == platform::NotText::kHeldByNoText) {
    // A control character and a private-use or unassigned one get different wording and different
    // closing sentences.
    const bool control = QChar::category(fault.character) == QChar::Other_Control;
    return where + "的字节 "_gbk + hex_bytes(fault.bytes) + " 按"_gbk + encoding +
           (control ? "读是 "_gbk : "读是私用或未分配的字符 "_gbk) +
           platform::character_name(fault.character) +
           (control ? "，文本中除制表符、换行和换页外没有控制字符"_gbk
                    : "，文本中没有这样的字符"_gbk) +
           "，文件多半不是"_gbk + encoding + "文本。"_gbk;
  }
  // The remaining fault: the bytes are not a character of the encoding.
  return where + "的字节 "_gbk + hex_bytes(fault.bytes) + " 不是"_gbk + encoding + "字符（按"_gbk +
         encoding + "读），读入就会换成别的字符。"_gbk;
}

}  // namespace

std::optional<QString> loaded_text(std::string_view bytes, const std::string& path,
                                   const std::string& outcome, QWidget* parent) {
  std::variant<QString, platform::NotText> text = platform::text_file_text(bytes);
  if (QString* read = std::get_if<QString>(&text)) return std::move(*read);
  show_message("文件 "_gbk + path_text(path) + " 不能作为文本读入："_gbk +
                   why_not_text(std::get<platform::NotText>(text)) + outcome,
               platform::kIconWarning, parent);
  return std::nullopt;
}

}  // namespace dunlin
