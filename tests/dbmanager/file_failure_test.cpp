// A file that cannot be read or written whole is named in a box with the system's reason, and
// nothing is taken from it or left cut under its name.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "dbmanager/insert_record.h"
#include "dbmanager/operation_log.h"
#include "dbmanager/sql_window.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/ui/widgets.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/child_test.h"
#include "tests/support/failing_files.h"

using namespace dunlin_test;
using platform::PromptReply;
using test_support::FailingRead;
using test_support::FailingWrite;
using test_support::names_in;
using test_support::ReadFailure;
using test_support::WriteFailure;

class FileFailure : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Rights dropped to nobody still reach the test's files; only their own rights count.
    chmod(dir.path().c_str(), 0755);
  }
  void TearDown() override {
    dunlin::unload_insert_record_window();
    dunlin::unload_sql_window();
    ManagerTest::TearDown();
  }
  // Table t: a text in row 1, a blob longer than a cut-short write in row 2, shown.
  void show_t() {
    start({make_db("a.sdb", "create table t(v); insert into t values('x'), (zeroblob(64));")});
    select("t");
  }
  std::string stored(int rowid) {
    platform::SqliteDataset rows(g().manager_db);
    EXPECT_TRUE(rows.open("select hex(v) from t where rowid = ?1", {std::int64_t{rowid}}));
    return rows.rows().empty() ? "(no row)" : rows.rows()[0][0];
  }
  void choose(int page, int record) {
    w().高级选择夹1.setCurrentIndex(page);
    w().组合框_字段名称.setCurrentIndex(0);
    w().组合框_记录序号.setCurrentIndex(record - 1);
  }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const platform::Prompt& p : prompts.seen())
      if (p.kind == platform::PromptKind::Message) texts.push_back(p.text);
    return texts;
  }
};

// Every place that reads a file the user names (or the template file beside the program) × every
// way a read fails: one box naming the file and the reason, and nothing changed.
TEST_F(FileFailure, AReadThatFailsIsNamedAndChangesNothing) {
  struct Path {
    const char* name;
    // Reads `file` as the user does; the file dialog, where there is one, chooses it.
    std::function<void(const std::string& file)> read;
    // What must be as it was.
    std::function<std::string()> state;
    std::string state_before;
    bool from_program_dir = false;
  };
  show_t();
  Path paths[] = {
      {"value panel, text from a file",
       [&](const std::string& file) {
         choose(0, 1);
         prompts.answer(PromptReply{platform::kAnswerOk, file});
         w().按钮_从文件读入文本.click();
       },
       [&] { return platform::ui::text_of(w().编辑框_文本字段值) + "|" + stored(1); }, "x|78"},
      {"value panel, byte set from a file",
       [&](const std::string& file) {
         choose(3, 1);
         prompts.answer(PromptReply{platform::kAnswerOk, file});
         w().按钮_从文件写到字节集字段.click();
       },
       [&] { return stored(1); }, "78"},
      {"insert window, byte set from a file",
       [&](const std::string& file) {
         ASSERT_TRUE(dunlin::load_insert_record_window());
         dunlin::insert_record_window().高级表格1.set_cursor(0, 0);
         dunlin::insert_record_window().高级选择夹1.setCurrentIndex(3);
         prompts.answer(PromptReply{platform::kAnswerOk, file});
         dunlin::insert_record_window().按钮_从文件写到字节集字段.click();
       },
       [&] {
         std::string s = std::to_string(dunlin::pending_values()[0].kind) + "|" +
                         platform::ui::text_of(dunlin::insert_record_window().标签_字节集长度);
         dunlin::unload_insert_record_window();
         return s;
       },
       "0|" + "字节集长度(字节)：0"_gbk},
      {"SQL window, SQL from a file",
       [&](const std::string& file) {
         dunlin::load_sql_window();
         platform::ui::set_text(dunlin::sql_window().编辑框_SQL语句, "select 1");
         prompts.answer(PromptReply{platform::kAnswerOk, file});
         dunlin::sql_window().按钮_从文件导入.click();
       },
       [&] {
         std::string s = platform::ui::text_of(dunlin::sql_window().编辑框_SQL语句);
         dunlin::unload_sql_window();
         return s;
       },
       "select 1"},
      {"SQL window, the template file", [&](const std::string&) { dunlin::load_sql_window(); },
       [&] {
         std::string s = std::to_string(dunlin::sql_window().高级表格1.row_count());
         dunlin::unload_sql_window();
         return s;
       },
       "1", true},
  };
  for (const Path& path : paths) {
    for (ReadFailure failure : test_support::kReadFailures) {
      SCOPED_TRACE(std::string(path.name) + " × " + test_support::name_of(failure));
      const std::string file =
          path.from_program_dir ? program_dir + "/SQL模板.txt" : dir.file("chosen");
      prompts.clear();
      {
        FailingRead failing(failure, file);
        failing.during([&] { path.read(file); });
      }
      EXPECT_EQ(messages(), std::vector<std::string>{
                                "读取文件失败："_gbk + platform::utf8_to_gbk(file) + "\r\n" +
                                test_support::reason_of(test_support::error_of(failure))});
      EXPECT_EQ(path.state(), path.state_before);
    }
  }
}

// Every place that writes a file the user chooses × every way a write fails: one box naming the
// file and the reason, no success, and no file cut short under that name or beside it.
TEST_F(FileFailure, AWriteThatFailsIsNamedAndLeavesNoCutFile) {
  struct Path {
    const char* name;
    std::function<void()> write;  // the file dialog chooses the file
  };
  show_t();
  bool opened = false;
  dunlin::set_text_file_opener([&](const std::string&) { opened = true; });
  Path paths[] = {
      {"value panel, text to a file",
       [&] {
         choose(0, 1);
         platform::ui::set_text(w().编辑框_文本字段值, std::string(40, 'z'));
         w().按钮_写文本到文件.click();
       }},
      {"value panel, byte set to a file",
       [&] {
         choose(3, 2);
         w().按钮_写字节集字段值到文件.click();
       }},
      {"operation log to a file", [&] { w().超级按钮_写日志到文件.click(); }},
  };
  const std::string out = dir.file("out");
  std::filesystem::create_directories(out);
  const std::string file = out + "/chosen";
  for (const Path& path : paths) {
    for (WriteFailure failure : test_support::kWriteFailures) {
      SCOPED_TRACE(std::string(path.name) + " × " + test_support::name_of(failure));
      prompts.clear();
      opened = false;
      {
        FailingWrite failing(failure, file, "old");
        const std::set<std::string> before = names_in(out);
        prompts.answer(PromptReply{platform::kAnswerOk, file});
        failing.during(path.write);
        EXPECT_EQ(names_in(out), before);
        if (failure == WriteFailure::kCutShort) {
          EXPECT_EQ(test_support::read_file(file), "old");
        }
      }
      EXPECT_EQ(messages(),
                std::vector<std::string>{"写入文件失败："_gbk + file + "\r\n" +
                                         test_support::reason_of(test_support::error_of(failure))});
      EXPECT_FALSE(opened);
    }
  }
  dunlin::set_text_file_opener({});
}

// A file far larger than memory (a sparse one costs nothing on disk) chosen to be read as SQL is
// named in a box with its size, and the SQL shown stays.
TEST_F(FileFailure, AFileTooLargeToReadIsNamedWithItsSize) {
  show_t();
  const std::string file = dir.file("large.sql");
  test_support::write_file(file, "");
  ASSERT_EQ(truncate(file.c_str(), off_t{4} << 40), 0);
  dunlin::load_sql_window();
  platform::ui::set_text(dunlin::sql_window().编辑框_SQL语句, "select 1");
  prompts.answer(PromptReply{platform::kAnswerOk, file});
  dunlin::sql_window().按钮_从文件导入.click();
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "读取文件失败："_gbk + platform::utf8_to_gbk(file) + "\r\n" +
                "文件太大（4398046511104 字节），超过了可读入的上限（1000000000 字节）"_gbk});
  EXPECT_EQ(platform::ui::text_of(dunlin::sql_window().编辑框_SQL语句), "select 1");
}

namespace {

// The folder the child below writes into; set only in that child.
constexpr const char* kLimitFolderVariable = "DUNLIN_TEST_LIMIT_FOLDER";

}  // namespace

// What a user does under `ulimit -f`: writes a text longer than the limit to a file that holds
// "old". Runs only in the process the next test starts.
TEST_F(FileFailure, WritePastTheLimitChild) {
  const char* folder = std::getenv(kLimitFolderVariable);
  if (!folder) GTEST_SKIP() << "runs only in the process that meets the limit";
  const std::string file = std::string(folder) + "/chosen";
  show_t();
  choose(0, 1);
  platform::ui::set_text(w().编辑框_文本字段值, std::string(40, 'z'));
  prompts.answer(PromptReply{platform::kAnswerOk, file});
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limit = old;
  limit.rlim_cur = FailingWrite::kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  w().按钮_写文本到文件.click();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"写入文件失败："_gbk + file + "\r\n" +
                                                 test_support::reason_of(EFBIG)});
}

// A write past the file-size limit fails as any other: the program is not ended by the signal
// the system sends, the box names the reason, and nothing is left beside the file. The process
// that meets the limit starts with that signal's default action, as dunlin does.
TEST_F(FileFailure, AWritePastTheFileSizeLimitIsNamedAndLeavesNothingBeside) {
  const std::string folder = dir.file("out");
  std::filesystem::create_directories(folder);
  test_support::write_file(folder + "/chosen", "old");

  const pid_t pid =
      test_support::start_child_test("FileFailure.WritePastTheLimitChild",
                                     {std::string(kLimitFolderVariable) + "=" + folder}, {SIGXFSZ});
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
  EXPECT_EQ(names_in(folder), std::set<std::string>{"chosen"});
  EXPECT_EQ(test_support::read_file(folder + "/chosen"), "old");
}
