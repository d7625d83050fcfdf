#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <filesystem>

#include "dbmanager/file_association.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/dbmanager/manager_fixture.h"

using namespace dunlin_test;
using test_support::read_file;
using test_support::write_file;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

using Association = ManagerTest;

TEST_F(Association, IsWrittenAtStartForAProgramPathWithBlankAndPercent) {
  const std::string odd_dir = dir.file("my tools%1");
  std::filesystem::create_directories(odd_dir);
  platform::set_program_dir(odd_dir);
  std::filesystem::create_directories(dir.file("config"));
  write_file(
      dir.file("config/mimeapps.list"),
      "[Default Applications]\ntext/plain=editor.desktop\n"
      "application/x-sqlitedbfile=old.desktop\n\n[Added Associations]\nimage/png=viewer.desktop\n");
  start();

  const std::string icon = odd_dir + "/SqliteDB.ico";
  ASSERT_TRUE(platform::file_exists(icon));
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
  EXPECT_TRUE(contains(entry, "\nExec=\"" + dir.path() + "/my tools%%1/" + program + "\" %f\n"))
      << entry;
  EXPECT_TRUE(contains(entry, "\nMimeType=application/x-sqlitedbfile;\n"));
  EXPECT_TRUE(platform::file_exists(
      dir.file("data/icons/hicolor/32x32/mimetypes/application-x-sqlitedbfile.png")));

  EXPECT_EQ(read_file(dir.file("config/mimeapps.list")),
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-sqlitedbfile=dunlin-sdb.desktop\n\n[Added Associations]\n"
            "image/png=viewer.desktop\n");
  // No helper tool on the path is no error and shows nothing.
  EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(Association, KeepsAnIconThatExists) {
  write_file(program_dir + "/SqliteDB.ico", "mine");
  start();
  EXPECT_EQ(read_file(program_dir + "/SqliteDB.ico"), "mine");
  EXPECT_TRUE(contains(read_file(dir.file("config/mimeapps.list")),
                       "[Default Applications]\napplication/x-sqlitedbfile=dunlin-sdb.desktop\n"));
}

TEST_F(Association, NothingIsRegisteredWhenTheIconCannotBeWritten) {
  platform::set_program_dir(dir.file("no-such-dir"));
  start();
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/applications/dunlin-sdb.desktop")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("config/mimeapps.list")));
}
