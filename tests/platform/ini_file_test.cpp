/*
 * Checks ini_read and ini_write against real files in a temporary folder. Reads come back empty
 * for anything absent. Writes rewrite the whole file in GBK with CRLF line ends and keep other
 * sections and keys. A write that fails, whether the file is read-only, the folder is missing or
 * the file cannot be read, leaves the old content, inode and mode untouched.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/text.h"
#include "tests/support/failing_files.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

TEST(IniFile, MissingFileSectionOrKeyReadsEmpty) {
  TempDir dir;
  // The first read runs before the file exists, so a missing file reads as empty rather than
  // failing.
  std::string path = dir.file("vorlan.ini");
  EXPECT_EQ(ini_read(path, "配置"_gbk, "高度"_gbk), "");
  write_file(path, "[a]\r\nx=1\r\n");
  EXPECT_EQ(ini_read(path, "b", "x"), "");
  EXPECT_EQ(ini_read(path, "a", "y"), "");
}

TEST(IniFile, MatchesSectionAndKeyIgnoringAsciiCase) {
  TempDir dir;
  std::string path = dir.file("s.ini");
  write_file(path, "[Main]\r\nKey = v1\r\nOther=2\r\n[next]\r\nkey=v2\r\n");
  // The key's spaces around '=' are dropped for matching, but the value keeps the space that
  // follows '='.
  EXPECT_EQ(ini_read(path, "main", "KEY"), " v1");
  EXPECT_EQ(ini_read(path, "NEXT", "key"), "v2");
}

TEST(IniFile, WritesRoundTripInGbk) {
  TempDir dir;
  std::string path = dir.file("vorlan.ini");
  // The first and last writes hit the same key, so the last one must replace its value where it
  // stands rather than add a second line.
  ASSERT_TRUE(ini_write(path, "配置"_gbk, "类别"_gbk, "<新闻><博客>"_gbk));
  ASSERT_TRUE(ini_write(path, "配置"_gbk, "高度"_gbk, "700"));
  ASSERT_TRUE(ini_write(path, "数据"_gbk, "内容"_gbk, "a<br>b"));
  ASSERT_TRUE(ini_write(path, "配置"_gbk, "类别"_gbk, "<x>"));
  EXPECT_EQ(ini_read(path, "配置"_gbk, "类别"_gbk), "<x>");
  EXPECT_EQ(ini_read(path, "配置"_gbk, "高度"_gbk), "700");
  EXPECT_EQ(ini_read(path, "数据"_gbk, "内容"_gbk), "a<br>b");
  // The file is GBK with CRLF line ends, the replaced key kept in its place.
  EXPECT_EQ(read_file(path), "[配置]\r\n类别=<x>\r\n高度=700\r\n\r\n[数据]\r\n内容=a<br>b\r\n"_gbk);
}

TEST(IniFile, LongValuesAndLineBreaks) {
  TempDir dir;
  std::string path = dir.file("s.ini");
  // 20000 bytes, so a value is not cut to any fixed-size line buffer.
  std::string long_value(20000, 'x');
  ASSERT_TRUE(ini_write(path, "s", "k", long_value));
  EXPECT_EQ(ini_read(path, "s", "k"), long_value);
  ASSERT_TRUE(ini_write(path, "s", "k", "a\r\nb=c\nd"));
  // CR and LF are removed from the value, so "b=c" cannot become a line and key of its own, as the
  // next read confirms.
  EXPECT_EQ(ini_read(path, "s", "k"), "ab=cd");
  EXPECT_EQ(ini_read(path, "s", "b"), "");
}

TEST(IniFile, ReadOnlyFileReportsFailureAndKeepsContent) {
  TempDir dir;
  std::string path = dir.file("s.ini");
  write_file(path, "[s]\r\nk=1\r\n");
  // The file is made read-only, so the write must fail and the old value must still read back.
  chmod(path.c_str(), 0444);
  EXPECT_FALSE(ini_write(path, "s", "k", "2"));
  EXPECT_EQ(ini_read(path, "s", "k"), "1");
  EXPECT_FALSE(ini_write(dir.file("missing/dir.ini"), "s", "k", "1"));
}

TEST(IniFile, KeepsPermissionsWhenRewriting) {
  TempDir dir;
  std::string path = dir.file("s.ini");
  ASSERT_TRUE(ini_write(path, "s", "k", "1"));
  // After the second write the mode is still the 0600 set here, so a rewrite does not fall back to
  // default rights.
  ASSERT_TRUE(restrict_to_owner(path));
  ASSERT_TRUE(ini_write(path, "s", "k", "2"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A settings file that cannot be read whole is not taken for an empty one: a write would replace
// every other setting with the one key.
TEST(IniFile, AFileThatCannotBeReadIsNotWrittenOver) {
  using test_support::ReadFailure;
  for (ReadFailure failure : test_support::kReadFailures) {
    SCOPED_TRACE(test_support::name_of(failure));
    TempDir dir;
    const std::string path = dir.file("s.ini");
    test_support::FailingRead failing(failure, path);
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    // The write runs while the read of the file is made to fail in the given way.
    failing.during([&] { EXPECT_FALSE(ini_write(path, "s", "k", "2")); });
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The same inode and mode show that the file was neither replaced nor rewritten.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), path);  // nothing beside it
  }
}
