// The rule test of the rule editor: fetches the page named in the editor (or takes the pasted
// source), tidies and cuts it as monitoring does, shows the processed source, applies the
// pattern and lists every match with its groups. A test with matches enables saving. Nothing is
// stored. Runs on the user-interface thread; the page is fetched on a worker while the window
// goes on answering, within a short deadline, and a failed request says why in the box. A page
// that arrives after the window closed, another rule was loaded or a field of the test changed
// is dropped, and one test runs at a time.
#pragma once

// The button's handler: refuses an empty pattern and a region without both markers.
void on_rule_test_button();
void run_rule_test();

// Connects the test button; called when the window is built.
void bind_rule_test();
