// The field value panel: one field of one record of the shown table read and written as a
// text, an integer, a decimal or a byte set, byte sets to and from files with a picture
// preview, and the text editor loaded from and saved to text files.
#pragma once

#include <cstdint>
#include <optional>

namespace dunlin {

struct ManagerWindow;

// What the panel reads or writes; the pages of 高级选择夹1 are text, integer, decimal and
// byte set in that order.
enum ValueKind : int {
  kValueClear = 0,
  kValueInteger = 3,
  kValueDecimal = 5,
  kValueText = 10,
  kValueBytes = 11,
};

// The kind of a value page (0 to 3) and the page of a kind; text for anything else.
ValueKind value_kind_of_page(int page);
int value_page_of_kind(ValueKind kind);

// The combos' choices, 1-based; 0 when nothing is chosen.
int selected_record_number();
int selected_field_number();
bool has_record_and_field_selection();
// The row id a record number of the grid is written back by; none when the number names no
// shown row or the rows have no row ids.
std::optional<std::int64_t> record_rowid(int record);

// Reads the chosen field into the page of the kind; with `save` a byte set is then offered
// to be saved to a file.
void read_field_value(ValueKind kind, bool save = false);
// Writes the page's value (or clears the field) in the chosen record.
void write_field_value(ValueKind kind);
// The read of the current page, when a table with addressable rows is shown.
void read_field_for_current_tab();
// Empties the three editors and the picture preview.
void clear_value_editors();

void on_load_text_from_file_clicked();
void on_save_text_to_file_clicked();

void bind_value_panel(ManagerWindow& w);

}  // namespace dunlin
