// Where dunlin decides the encoding of the open file's texts: at opening, as the texts read
// tell, and before a text beyond ASCII would be written on a guess. Each decision sets the
// program's text to match and is logged.
#pragma once

#include <string>

class QWidget;

namespace dunlin {

// Decides on the sample of the file just opened; a new file holds the program's own GBK. Gives
// the log line that says what was decided, for the caller to log after the opening.
std::string decide_encoding_at_open(bool created);

// Before a text beyond ASCII goes into a file whose encoding rests on no evidence or on little:
// the whole file is searched (the user can stop it) and decides, and only a file without any
// text beyond ASCII asks the user which encoding new texts take. False when the user stopped
// the search or cancelled the question: nothing is to be written.
bool encoding_settled_for_writing(QWidget* parent);

}  // namespace dunlin
