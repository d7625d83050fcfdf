// The main window's own handlers: title bar, tray icon, hot key, the tree menu's and the tray
// menu's commands.
#pragma once

// Connects every unit, menu item and window event of the main window to its handler.
void bind_main_window();

void on_hotkey_toggle();
void show_tray_menu();
