// The main window's layout rule: dragging 分隔条1 moves the boundary between the structure
// column (the filter combo and the tree) and the record column (the definition box, the grid
// and the summary line). The value panel, the log and the buttons keep their places.
#pragma once

namespace dunlin {

struct ManagerWindow;

void bind_splitter_bar(ManagerWindow& w);

}  // namespace dunlin
