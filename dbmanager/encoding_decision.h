// Where dunlin decides the encoding of the open file's texts: at opening, as the texts read
// tell, and before a text beyond ASCII would meet the file on a guess. Each decision sets the
// program's text to match and is logged.
#pragma once

#include <string>

class QWidget;

namespace dunlin {

// Decides on the sample of the file just opened; a new file holds the program's own GBK. Gives
// the log line that says what was decided, for the caller to log after the opening.
std::string decide_encoding_at_open(bool created);

// Whether the open file's encoding waits for the texts read to tell it (its sample held no text
// beyond ASCII): a read of its rows may then settle it.
bool encoding_waits_for_reads();
// After a read of the file's rows that began while the encoding waited: where the texts read
// told it, the program's text follows and the log says so.
void after_reading(bool waited);

// What a text beyond ASCII is about to meet in the file: it is written, or a statement that only
// reads compares it with the file's texts.
enum class TextUse { kWritten, kRead };

// How the encoding stands for such a text.
enum class EncodingAnswer {
  kSettled,
  kStopped,    // the search was stopped or failed; a box has said so
  kCancelled,  // the user cancelled the question; nothing was said
};

// Before a text beyond ASCII meets a file whose encoding rests on no evidence or on little: the
// whole file is searched (the user can stop it) and decides. Where it does not decide, the user
// is asked which reading of the file's texts is right (or, in a file without any text beyond
// ASCII, which encoding to take); the answer holds while the file is open.
EncodingAnswer settle_encoding(TextUse use, QWidget* parent);

}  // namespace dunlin
