// The look of report lists: a fixed row height and alternating row colours, drawn by an item
// delegate of the list's own, so that no other list or menu is affected.
#pragma once

class QTreeWidget;

// The article list's alternating row colours as Windows colour values (red + 256 x green +
// 65536 x blue), from the settings; -1 when not set, which keeps the list's design colour.
extern int row_colour_a;
extern int row_colour_b;

// Every row of the list gets this height in pixels.
void set_list_row_height(QTreeWidget& list, int height);

// Rows 0, 2, 4... get background colour_a, rows 1, 3, 5... colour_b (Windows colour values;
// -1: the list's design cell colour), all text the list's text colour at this moment.
// Registering the list again replaces its colours.
void register_row_colours(QTreeWidget& list, int colour_a, int colour_b);
