// The record commands of the menu "表": an empty record inserted into the shown table, and
// the chosen record deleted.
#pragma once

namespace dunlin {

struct ManagerWindow;

void insert_empty_record();
void delete_current_record();

void bind_record_commands(ManagerWindow& w);

}  // namespace dunlin
