#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "tests/support/temp_dir.h"

using test_support::names_in;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A whole-file write replaces the file by a rename, yet it lands where a plain write would: a link
// stays a link to the file it names, a replaced file keeps its rights, a long name still fits,
// and nothing is left beside it.
TEST(WholeFile, AWriteLandsWhereAPlainWriteWouldAndLeavesNothingBeside) {
  TempDir dir;
  write_file(dir.file("real"), "old");
  chmod(dir.file("real").c_str(), 0640);
  ASSERT_EQ(symlink("real", dir.file("link").c_str()), 0);
  const std::string long_name(250, 'n');

  ASSERT_TRUE(platform::write_whole_file(dir.file("link"), "through the link"));
  ASSERT_TRUE(platform::write_whole_file(dir.file(long_name), "long"));
  ASSERT_TRUE(platform::write_whole_file(dir.file("new"), ""));

  struct stat st {};
  ASSERT_EQ(lstat(dir.file("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir.file("real")), "through the link");
  ASSERT_EQ(stat(dir.file("real").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(dir.file(long_name)), "long");
  EXPECT_EQ(platform::read_whole_file(dir.file("new")), "");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"real", "link", long_name, "new"}));
}

// A file larger than any value or SQL the engine takes is refused unread, named with its size,
// however much of it is holes (a sparse file costs nothing on disk).
TEST(WholeFile, AFileTooLargeToHoldIsRefusedUnread) {
  TempDir dir;
  const std::string file = dir.file("large");
  for (const off_t size : {off_t{1'000'000'001}, off_t{4} << 40}) {
    SCOPED_TRACE(size);
    write_file(file, "");
    ASSERT_EQ(truncate(file.c_str(), size), 0);
    platform::FileFailure failure;
    EXPECT_EQ(platform::read_whole_file(file, &failure), std::nullopt);
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(failure.message, "读取文件失败："_gbk + platform::utf8_to_gbk(file) + "\r\n" +
                                   "文件太大（"_gbk + std::to_string(size) +
                                   " 字节），超过了可读入的上限（1000000000 字节）"_gbk);
  }
}

// Every name under a folder, as a path from it; links are not followed.
std::set<std::string> paths_under(const std::string& dir, const std::string& prefix = "") {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string path = prefix + entry.path().filename().string();
    paths.insert(path);
    if (std::filesystem::is_directory(entry.symlink_status()))
      paths.merge(paths_under(entry.path().string(), path + "/"));
  }
  return paths;
}

// A link is written through to the file it names, though that file does not exist yet (its text
// read from the link's own folder, link after link); a link that cannot be followed fails with
// the system's reason and is left as it was, with nothing written.
TEST(WholeFile, AWriteFollowsLinksOrFailsWithoutReplacingThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, its text
    std::string written;                                     // the path written to
    std::string lands;  // the file that then holds the bytes; "" when the write fails
    int error = 0;
  };
  const Case cases[] = {
      {"dangling link", {{"a", "new"}}, "a", "new"},
      {"dangling link, relative to its folder", {{"sub/a", "../new"}}, "sub/a", "new"},
      {"link to a dangling link", {{"a", "sub/b"}, {"sub/b", "new"}}, "a", "sub/new"},
      {"loop", {{"a", "b"}, {"b", "a"}}, "a", "", ELOOP},
      {"link to itself", {{"a", "a"}}, "a", "", ELOOP},
      {"through a file as a folder", {{"a", "file/new"}}, "a", "", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    write_file(dir.file("file"), "file");
    std::set<std::string> paths = {"sub", "file"};
    for (const auto& [link, text] : c.links) {
      ASSERT_EQ(symlink(text.c_str(), dir.file(link).c_str()), 0);
      paths.insert(link);
    }
    platform::FileFailure failure;
    EXPECT_EQ(platform::write_whole_file(dir.file(c.written), "bytes", &failure), c.error == 0);
    EXPECT_EQ(failure.error, c.error);
    for (const auto& [link, text] : c.links) {
      std::error_code no_link;
      EXPECT_EQ(std::filesystem::read_symlink(dir.file(link), no_link).string(), text) << link;
    }
    if (!c.lands.empty()) {
      EXPECT_EQ(read_file(dir.file(c.lands)), "bytes");
      paths.insert(c.lands);
    }
    EXPECT_EQ(paths_under(dir.path()), paths);
  }
}
