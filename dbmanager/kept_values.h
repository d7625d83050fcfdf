// Why a value is kept from editing where it shows, and where it is edited instead: the record
// grid and the value panel's text page tell the user once for each try.
#pragma once

#include <optional>
#include <string>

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

// Keeps a cell of the main grid's shown rows from editing for that reason; the first reason
// given for a cell stands. Forgotten when other rows are shown.
void keep_cell(int row, int column, Kept why);
void forget_kept_cells();
bool any_cell_kept(Kept why);
std::optional<Kept> kept_cell(int row, int column);

}  // namespace dunlin
