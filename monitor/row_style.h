// The look of report lists: a fixed row height and alternating row colours.
#pragma once

class QTreeWidget;

// Alternating row colours of the article list as Windows colour values (red + 256 x green +
// 65536 x blue); -1 keeps the list's own colour.
extern int row_colour_a;
extern int row_colour_b;

// Every row of the list gets this height in pixels.
void set_list_row_height(QTreeWidget& list, int height);
