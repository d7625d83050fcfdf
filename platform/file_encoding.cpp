#include "platform/file_encoding.h"

#include <optional>

namespace platform {
namespace {

// Calls `each` with every run of bytes beyond ASCII in text.
template <class Each>
void for_each_non_ascii_run(std::string_view text, Each each) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    const size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) ++i;
    if (i > start) each(text.substr(start, i - start));
  }
}

// Bytes of runs kept of the texts written while the encoding is open: a long session of typing,
// not a whole script of data.
constexpr size_t kWrittenRunsBytes = size_t{1} << 20;

}  // namespace

void FileEncoding::set(TextEncoding encoding, bool clear) {
  *this = {};
  encoding_ = encoding;
  clear_ = clear;
}

void FileEncoding::leave_open() {
  *this = {};
  open_ = true;
}

void FileEncoding::saw(std::string_view text) {
  if (!open_ || is_ascii(text)) return;
  bool own = !written_runs_.empty();
  for_each_non_ascii_run(
      text, [&](std::string_view run) { own = own && written_runs_.contains(std::string(run)); });
  if (!own) evidence_.see(text);
}

void FileEncoding::settle() {
  if (!open_) return;
  const std::optional<TextEncoding> verdict = evidence_.verdict();
  if (verdict) set(*verdict, evidence_.decisive());
}

std::string FileEncoding::written(std::string_view text) {
  if (open_ && written_bytes_ < kWrittenRunsBytes) {
    for_each_non_ascii_run(text, [this](std::string_view run) {
      if (written_runs_.emplace(run).second) written_bytes_ += run.size();
    });
  }
  return file_text(text);
}

// A file of UTF-8 texts is converted from and into GB18030, the program's text while such a file
// is open (platform/text.h), whatever the program's text is set to now: a read that settles the
// encoding converts its rows before the program's text follows.
std::string FileEncoding::file_text(std::string_view text) const {
  if (encoding_ == TextEncoding::kGbk || is_ascii(text)) return std::string(text);
  return gb18030_to_utf8(text);
}

std::string FileEncoding::program_text(std::string_view text, bool* whole) const {
  if (whole) *whole = true;
  if (encoding_ == TextEncoding::kGbk || is_ascii(text)) return std::string(text);
  if (!is_valid_utf8(text)) {
    // Bytes that are no UTF-8 are most often GBK (another program's, or written before the
    // file's encoding was known): they read as the program's own text, which shows a byte it
    // cannot read as U+FFFD.
    if (whole) *whole = false;
    return std::string(text);
  }
  // Never the bytes of UTF-8: the program would read them as other characters.
  bool converted_whole;
  std::string converted = utf8_to_gb18030(text, converted_whole);
  if (whole) *whole = converted_whole;
  return converted;
}

std::string FileEncoding::program_start(std::string_view text, size_t limit, bool* whole) const {
  return program_text(
      encoding_ == TextEncoding::kGbk ? text_start(text, limit) : utf8_start(text, limit), whole);
}

}  // namespace platform
