// What the programs know of the encoding an open file's texts are in, and the conversions
// between the file's texts and the programs'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/text.h"
#include "platform/text_evidence.h"

namespace platform {

class FileEncoding {
 public:
  // GBK until set, and while the encoding is open.
  TextEncoding encoding() const { return encoding_; }
  // True while the file's texts have not told their encoding: it is written as GBK meanwhile,
  // and the texts read are evidence.
  bool open() const { return open_; }
  // True when the encoding rests on clear evidence, on the user's word or on the file's making;
  // false while it rests on no evidence or on little (TextEvidence::decisive). A text beyond
  // ASCII should then be written only once the whole file has told more.
  bool clear() const { return clear_; }

  // The encoding decided, clearly or not: the evidence and the texts written so far are
  // forgotten.
  void set(TextEncoding encoding, bool clear = true);
  // Open again, as GBK, with no evidence.
  void leave_open();

  // A text of the file as a reader found it (in the file's bytes): evidence while the encoding
  // is open. A text this program wrote meanwhile tells nothing: its bytes are what the program
  // chose, not what the file holds.
  void saw(std::string_view text);
  // Sets the encoding the evidence tells (clear as the evidence is), while it is open and the
  // evidence tells one.
  void settle();
  // A text of the programs on its way into the file (an SQL text, a bound value), as the file
  // holds it. While the encoding is open, it is remembered as the program's own.
  std::string written(std::string_view text);

  // A text of the programs as the file holds it, and a text of the file as the programs hold it;
  // the same bytes in a GBK file, GB18030 for a UTF-8 file's (whatever wide_text says now). A
  // character of a UTF-8 text that GB18030 cannot hold reads as its U+FFFD; bytes that are no
  // UTF-8 read as the program's own text (most often they are GBK). `whole` (when given) tells
  // whether the text came over whole, so that writing it back from the program's text gives the
  // file's bytes.
  std::string file_text(std::string_view text) const;
  std::string program_text(std::string_view text, bool* whole = nullptr) const;
  // program_text of the start of a text of the file: at most `limit` of its bytes, cut so that
  // no character is split.
  std::string program_start(std::string_view text, size_t limit, bool* whole = nullptr) const;

 private:
  TextEncoding encoding_ = TextEncoding::kGbk;
  bool open_ = false;
  bool clear_ = false;
  TextEvidence evidence_;
  // The runs of bytes beyond ASCII of the texts written while the encoding is open, up to a
  // bound.
  std::unordered_set<std::string> written_runs_;
  size_t written_bytes_ = 0;
};

}  // namespace platform
