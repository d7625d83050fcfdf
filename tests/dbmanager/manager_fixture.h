// A dunlin main window on real files: the program directory, the XDG directories and the
// database files live in a temporary directory, prompts are scripted and the clock is fixed.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "dbmanager/manager.h"
#include "platform/prompt.h"
#include "tests/support/event_probe.h"
#include "tests/support/temp_dir.h"

namespace dunlin_test {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the main window with these command-line arguments.
  void start(const std::vector<std::string>& args = {});
  // A database file made by running `sql`.
  std::string make_db(const std::string& name, const std::string& sql);

  dunlin::ManagerWindow& w() { return dunlin::manager_window(); }
  dunlin::ManagerGlobals& g() { return dunlin::globals(); }
  std::string log() const;
  std::string caption() const;
  // Selects the tree item of that text (a GBK name), which shows it.
  void select(const std::string& name);
  // Edits a grid cell as the user does: opens the editor, types, presses Enter.
  void edit_cell(int row, int column, const std::string& gbk);
  // The texts of the tree's items in tree order.
  std::vector<std::string> tree_texts() const;

  test_support::TempDir dir;
  std::string program_dir;
  platform::ScriptedPrompts prompts;

 private:
  std::string old_path_;
};

// Types into a cell of a grid as the user does: opens the editor, puts the text in it, presses
// Enter. The text is given as typed, so it may hold what the program's text cannot.
void type_into_cell(platform::ui::DataGrid& grid, int row, int column, const QString& typed);

// What the engine's own shell prints for `sql` run on the file at `path` (one value a line,
// columns split by "|"); the statements go through a file of `dir`.
std::string sqlite_shell(const test_support::TempDir& dir, const std::string& path,
                         const std::string& sql);
// SQL that makes a table `words` of common words, texts enough to tell a file's encoding on their
// own, in UTF-8 or GBK bytes.
std::string telling_words(bool utf8);
// Bytes as the engine's hex() prints them.
std::string hex(std::string_view bytes);
// A text of the (UTF-8) source as the program holds it while a file is open.
std::string program(const char* utf8);

// The fixed time of backup copies: 18 September 2017, 10:05:03.
std::tm fixed_time();

}  // namespace dunlin_test
