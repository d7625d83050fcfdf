// The page 方案操作 of the options window: the rule editor. The rule list loads a rule into it
// (new, edit, copy); a rule test that finds matches enables saving; a change of the address or
// the pattern disables it again. Saving inserts or updates the rule through options_db.
#pragma once

#include <string_view>

// The user agent of a new rule.
inline constexpr std::string_view kRuleDefaultAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/38.0.2125.122 Safari/537.36 SE 2.X MetaSr 1.0";

// The list mode a save writes into `type`: 0 newest first, 2 newest last, 5 unordered,
// 8 compare ids. Reset to 0 whenever the options window opens.
extern int editor_list_mode;

enum class EditorMode { New, Edit, Copy };

// Fills the editor from the rule list's current row (new: an empty rule) and shows its page.
void load_rule_into_editor(EditorMode mode);
// How many times a rule has been loaded into the editor: a rule test that waited for its page
// tells by it that the editor holds another rule now.
int editor_loads();

// on_radios: a rule was loaded, the radio of the mode is ticked. Otherwise a radio was
// clicked: 文章id索引 is open exactly for the compare-ids mode.
void set_list_mode(int mode, bool on_radios);

void on_save_rule();
void on_region_switch();
void on_class_dropdown();
void on_uindex_blur();

// Connects the editor's units; called when the window is built.
void bind_rule_editor();
