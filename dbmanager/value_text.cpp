#include "dbmanager/value_text.h"

#include "dbmanager/manager.h"
#include "platform/sqlite_encoding.h"
#include "platform/text.h"

namespace dunlin {

std::string blob_placeholder(size_t bytes) {
  return "<二进制数据 "_gbk + std::to_string(bytes) + " 字节>"_gbk;
}

std::string long_text_placeholder(std::string_view text, size_t bytes) {
  return "<长文本 共"_gbk + std::to_string(bytes) + "字节，只显示开头>"_gbk +
         std::string(platform::text_start(text, kShownTextBytes)) + "……"_gbk;
}

std::string unreadable_value_reason() {
  // Written back, what the program reads in its place would replace the bytes.
  return "该字段值含有本文件编码（"_gbk + platform::text_encoding_name(globals().manager_db) +
         "）无法读出的字节，为保留原值，不能在此修改。"_gbk;
}

}  // namespace dunlin
