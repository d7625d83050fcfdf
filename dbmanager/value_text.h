// How a value shows where the whole of it does not fit: a BLOB by its size, a long text by
// its start. The record grid and the value panel show them alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dunlin {

// What a grid cell shows for a BLOB of that many bytes: "<二进制数据 149 字节>".
std::string blob_placeholder(size_t bytes);

// At most this many bytes of a long text are shown in its place.
constexpr size_t kShownTextBytes = 4000;
// What shows in place of a text of that many bytes, given all of it or its start: a mark,
// first so that a narrow cell shows it too, then at most kShownTextBytes of the text (whole
// characters): "<长文本 共52428800字节，只显示开头>x中文……".
std::string long_text_placeholder(std::string_view text, size_t bytes);

// The value panel's editors hold a text whole up to this size. Beyond it laying the text out
// would keep the window from answering for seconds: a text page's text is kept apart and written
// back whole, its editor showing the start read-only; a number page shows the start, which
// holds the leading number it writes, and "……".
constexpr size_t kEditorTextBytes = 1 << 20;

}  // namespace dunlin
