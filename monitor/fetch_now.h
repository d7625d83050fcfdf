// A double-click on a rule in 栏目框 fetches its list page at once and lists every article the
// rule's pattern finds in 文章列表框, without storing anything.
#pragma once

// How long one look at the worker waits at most, in milliseconds; five looks make an attempt.
extern int fetch_now_poll_ms;

// 栏目框 double-click: up to two attempts, each with a worker of its own watched for five
// looks; the rows of the first attempt that finishes with rows fill the list. A category item,
// an unknown rule or a double-click while a fetch is being watched does nothing.
void on_tree_selection_fetch_now();

// Connects the tree's double-click; called once when the main window is built.
void bind_fetch_now();
