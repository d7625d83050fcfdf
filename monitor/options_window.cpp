#include "monitor/options_window.h"

int options_start_tab = 0;

// The window and its pages belong to the options feature, which builds them here.
void load_options_window() {}
