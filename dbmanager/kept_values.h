// Why a value is kept from editing where it shows, and where it is edited instead: the record
// grid and the value panel's text page tell the user once for each try, and the summary line
// names the text cells the grid keeps.
#pragma once

#include <optional>
#include <string>

namespace platform::ui {
class DataGrid;
}

namespace dunlin {

enum class Kept {
  kUnreadable,   // bytes the file's encoding cannot read
  kUnshowable,   // characters an edit box takes for line breaks of its own
  kBlob,         // a BLOB, shown by its size
  kLongText,     // a text too long for the text page too, shown by its start
  kCutText,      // a long text the grid shows the start of
  kControls,     // line breaks or other control characters, which a grid cell does not carry
  kView,         // a view's rows
  kRowless,      // a table's rows that cannot be told apart: follows read_only_reason
  kQueryResult,  // the rows a query gave
};

std::string kept_reason(Kept why);

// Why a text shown whole in a grid cell is not edited there; none when it is.
std::optional<Kept> kept_in_grid(const std::string& text);

// Makes a cell of the grid read-only for that reason (until other rows are shown); the first
// reason given for a cell stands.
void keep_from_editing(platform::ui::DataGrid& grid, int row, int column, Kept why);
// Why a cell of the grid is read-only; none when it may be edited, or the whole grid is
// read-only.
std::optional<Kept> why_kept(const platform::ui::DataGrid& grid, int row, int column);

// The end of the summary line of a table whose cells are edited in place: "可直接修改文本字段",
// with the text cells the grid keeps from editing named.
std::string in_place_editing_note(const platform::ui::DataGrid& grid);

}  // namespace dunlin
