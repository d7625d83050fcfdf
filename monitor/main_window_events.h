// The main window's own handlers: layout, title bar and grip, tray icon, hot key, the tree
// menu's and the tray menu's commands.
#pragma once

// The smallest size the layout is made for: the title bar's buttons stay clear of the search
// box and every unit keeps a positive size.
inline constexpr int kMainMinWidth = 720;
inline constexpr int kMainMinHeight = 480;

// Connects every unit, menu item and window event of the main window to its handler.
void bind_main_window();

// Window events.
void on_main_resized();
void on_main_activated();
// kind: 1 left click, 2 double-click, 3 right click.
void on_tray_event(int kind);

// Title bar and resize grip.
void on_title_bar_mouse();
void on_title_bar_double_click();
void on_grip_mouse_down();
void on_grip_mouse_move();
void on_minimize_button();
// True while a press on the window's bare areas moves the window.
bool drag_anywhere();

void on_hotkey_toggle();
void show_tray_menu();

// 栏目菜单 and its commands; the tray menu's commands.
void on_tree_right_click();
void menu_open_rule_site();
void menu_new_rule_open_options();
void menu_manage_rules();
void menu_expand_tree();
void menu_options();
void menu_about();
