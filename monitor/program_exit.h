// The ways the user ends vorlan: the close button, the main window closed, the menu's 退出.
#pragma once

// How long the end of the program waits for workers to finish their current step.
inline constexpr int kStopWaitMs = 3000;

void on_close_button();
// The main window has closed: every other window closes with it and the message loop ends.
void on_main_closed();
void menu_exit();
