// The main window's layout rules. A window larger than its design gives the room to the
// structure tree, the record grid, the definition box and the log; the value panel and the
// link labels keep their size at the right. Narrower, the record column, the log and the tool
// bar give up width down to the least width that keeps every unit whole; lower, it keeps its
// design. Dragging 分隔条1
// moves the boundary between the structure column (the filter combo and the tree) and the
// record column (the definition box, the grid and the summary line). A summary wider than its
// line shows its start and its end.
#pragma once

namespace dunlin {

struct ManagerWindow;

void bind_manager_layout(ManagerWindow& w);

}  // namespace dunlin
