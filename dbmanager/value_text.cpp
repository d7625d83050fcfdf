/*
 * Builds the placeholder texts for a value too large to show whole: a BLOB by its byte count, a
 * long text by a mark and its start.
 */
#include "dbmanager/value_text.h"

#include "platform/text.h"

namespace dunlin {

std::string blob_placeholder(size_t bytes) {
  return "<二进制数据 "_gbk + std::to_string(bytes) + " 字节>"_gbk;
}

std::string long_text_placeholder(std::string_view text, size_t bytes) {
  return "<长文本 共"_gbk + std::to_string(bytes) + "字节，只显示开头>"_gbk +
         std::string(platform::text_start(text, kShownTextBytes)) + "……"_gbk;
}

}  // namespace dunlin
