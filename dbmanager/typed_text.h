// Texts the user types, checked before anything stores them: a character the open file cannot
// hold would otherwise become "?" without a word.
#pragma once

#include <functional>
#include <string>

#include "dbmanager/encoding_decision.h"

class QString;
class QWidget;

namespace platform::ui {
class DataGrid;
}

namespace dunlin {

// settle_encoding (encoding_decision.h) for a text the user typed: settled at once for a text of
// ASCII alone.
EncodingAnswer encoding_for_typed(const QString& typed, TextUse use, QWidget* parent);
// Whether the open file can hold every character of a text the user typed as `what` (a word
// such as "字段值"). A text beyond ASCII first needs the file's encoding settled: where it rests
// on little evidence, the whole file is searched, or the user asked (encoding_decision.h), and a
// stop or a cancel answers false. When the file cannot hold a character, a box over `parent`
// (the main window when none is given) names the first it cannot hold and says `outcome`, and
// the answer is false: the caller then stores nothing. A text that a statement only reads
// compares with the file's texts (TextUse::kRead): its box speaks of that, not of storing.
bool file_can_hold(const QString& typed, const std::string& what, const std::string& outcome,
                   QWidget* parent = nullptr, TextUse use = TextUse::kWritten);
// The same for the text just typed into a cell of a grid (DataGrid::edited_text), which refuses a
// line or paragraph separator as well; a refused cell shows `before` again by the time the box
// opens. A cell left as it was is held.
bool edited_cell_held(platform::ui::DataGrid& grid, int row, int column, const std::string& before,
                      const std::string& what, const std::string& outcome,
                      QWidget* parent = nullptr);
// The check of an input box (platform::ui::input_box) whose text the file must hold: a refused
// text keeps the box open, to be corrected. A text left as `unchanged` (the name being changed)
// writes nothing and passes unasked.
std::function<bool(const QString&)> held_by_file(const std::string& what,
                                                 const std::string& unchanged = {});

}  // namespace dunlin
