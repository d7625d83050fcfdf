/*
 * Tests that the manager's start registers the .sdb file type for the current user. It writes an
 * icon into the program directory, a MIME package, a desktop entry and a line in the user's list
 * of default openers, all under the fixture's directory. Each test arranges files, calls start(),
 * then reads back what landed on disk, the log and the prompts seen. When the icon cannot be
 * written nothing else is registered, while an unreadable openers list leaves only that one file
 * untouched.
 */
#include <sys/stat.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <filesystem>

#include "dbmanager/file_association.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"
#include "tests/support/failing_files.h"

using namespace dunlin_test;
using test_support::read_file;
using test_support::write_file;

namespace {

// True when part occurs anywhere in text; the checks look for single lines or elements, not whole
// files.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

using Association = ManagerTest;

TEST_F(Association, IsWrittenAtStartForAProgramPathWithBlankAndPercent) {
  // A blank and a percent sign in the program directory test both the quoting and the escaping of
  // the desktop entry's Exec line.
  const std::string odd_dir = dir.file("my tools%1");
  std::filesystem::create_directories(odd_dir);
  platform::set_program_dir(odd_dir);
  std::filesystem::create_directories(dir.file("config"));
  // The list already holds another type's default, an old opener for this type and a second
  // section; only the one line for this type may change.
  write_file(
      dir.file("config/mimeapps.list"),
      "[Default Applications]\ntext/plain=editor.desktop\n"
      "application/x-sqlitedbfile=old.desktop\n\n[Added Associations]\nimage/png=viewer.desktop\n");
  start();

  const std::string icon = odd_dir + "/SqliteDB.ico";
  ASSERT_TRUE(platform::file_exists(icon));
  // The icon is checked by its size and by its 32-pixel width read through QImage, so the file
  // must load as an image.
  EXPECT_EQ(read_file(icon).size(), 1078u);
  QImage image(QString::fromStdString(icon));
  EXPECT_EQ(image.width(), 32);

  const std::string mime = read_file(dir.file("data/mime/packages/dunlin-sdb.xml"));
  EXPECT_TRUE(contains(mime, "<mime-type type=\"application/x-sqlitedbfile\">"));
  EXPECT_TRUE(contains(mime, "<sub-class-of type=\"application/vnd.sqlite3\"/>"));
  EXPECT_TRUE(contains(mime, "<glob pattern=\"*.sdb\"/>"));
  EXPECT_TRUE(contains(mime, "<comment>Sqlite数据库文件</comment>"));

  const std::string program =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  const std::string entry = read_file(dir.file("data/applications/dunlin-sdb.desktop"));
  // A desktop entry writes a literal percent doubled, so "%1" in the directory shows as "%%1". The
  // path is quoted for the blank, and %f hands on the opened file.
  EXPECT_TRUE(contains(entry, "\nExec=\"" + dir.path() + "/my tools%%1/" + program + "\" %f\n"))
      << entry;
  EXPECT_TRUE(contains(entry, "\nMimeType=application/x-sqlitedbfile;\n"));
  EXPECT_TRUE(platform::file_exists(
      dir.file("data/icons/hicolor/32x32/mimetypes/application-x-sqlitedbfile.png")));

  // The whole file is compared: the other entries and the blank line between sections are kept
  // byte for byte, and only the old opener is replaced.
  EXPECT_EQ(read_file(dir.file("config/mimeapps.list")),
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-sqlitedbfile=dunlin-sdb.desktop\n\n[Added Associations]\n"
            "image/png=viewer.desktop\n");
  // No helper tool on the path is no error and shows nothing.
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(Association, KeepsAnIconThatExists) {
  // A file already at the icon's path, even one that is no image, is left as it was.
  write_file(program_dir + "/SqliteDB.ico", "mine");
  start();
  EXPECT_EQ(read_file(program_dir + "/SqliteDB.ico"), "mine");
  // With no list beforehand, a new one holds just the default-applications section with this
  // type's line.
  EXPECT_TRUE(contains(read_file(dir.file("config/mimeapps.list")),
                       "[Default Applications]\napplication/x-sqlitedbfile=dunlin-sdb.desktop\n"));
}

TEST_F(Association, NothingIsRegisteredWhenTheIconCannotBeWritten) {
  // The program directory does not exist, so writing the icon fails with ENOENT.
  platform::set_program_dir(dir.file("no-such-dir"));
  start();
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/applications/dunlin-sdb.desktop")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("config/mimeapps.list")));
  // The log line gives the failed path and, after a CRLF, the system's text for the error number.
  EXPECT_TRUE(contains(log(), "写入文件失败："_gbk + dir.file("no-such-dir/SqliteDB.ico") + "\r\n" +
                                  test_support::reason_of(ENOENT)))
      << log();
}

// The user's list of default openers is rewritten from what it holds: one that cannot be read is
// left as it was, not replaced by a list of dunlin's entry alone, and the log says why. (Missing
// read rights are left out: the start itself would then run without rights.)
class AssociationList : public ManagerTest,
                        public testing::WithParamInterface<test_support::ReadFailure> {};

TEST_P(AssociationList, ThatCannotBeReadIsLeftAsItWas) {
  const std::string list = dir.file("config/mimeapps.list");
  std::filesystem::create_directories(dir.file("config"));
  test_support::FailingRead failing(GetParam(), list);
  // Mode and inode come from lstat, so a list replaced by a new file, or a directory turned into a
  // file, would show as a change.
  struct stat before {};
  ASSERT_EQ(lstat(list.c_str(), &before), 0);
  start();
  struct stat after {};
  ASSERT_EQ(lstat(list.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Each failure kind maps to the error number whose text the log must hold.
  const int error = test_support::error_of(GetParam());
  EXPECT_TRUE(
      contains(log(), "读取文件失败："_gbk + list + "\r\n" + test_support::reason_of(error)))
      << log();
  // The rest of the association is still written.
  EXPECT_TRUE(std::filesystem::exists(dir.file("data/applications/dunlin-sdb.desktop")));
}

// Runs the test once for each read failure: a pipe closed early, a disk error, and a directory in
// the list's place.
INSTANTIATE_TEST_SUITE_P(Failures, AssociationList,
                         testing::Values(test_support::ReadFailure::kPipeClosedEarly,
                                         test_support::ReadFailure::kDiskError,
                                         test_support::ReadFailure::kDirectory),
                         [](const auto& info) {
                           // A parameter's name in a test's name may hold only letters, digits and
                           // underscores, so blanks become underscores.
                           std::string name = test_support::name_of(info.param);
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });
