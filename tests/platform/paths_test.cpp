#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "tests/support/failing_files.h"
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

// The file's owner, links and rights, as a save must leave them.
struct Kept {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  nlink_t links;
  bool operator==(const Kept&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Kept& k) {
    return out << "owner " << k.uid << ":" << k.gid << ", rights " << std::oct << k.mode << std::dec
               << ", links " << k.links;
  }
};

Kept kept(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), st.st_nlink};
}

ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

constexpr uid_t kNobody = 65534;

// Root saving another user's file leaves it that user's, with its group and rights.
TEST(WholeFile, ASavedFileKeepsItsOwnerGroupAndRights) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir dir;
  const std::string file = dir.file("theirs");
  write_file(file, "old");
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);

  ASSERT_TRUE(platform::write_whole_file(file, "new bytes"));

  EXPECT_EQ(read_file(file), "new bytes");
  EXPECT_EQ(kept(file), (Kept{kNobody, kNobody, 0640, 1}));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"theirs"});
}

// Where a replacement would lose something -- another name of the file, an owner the user cannot
// give back, a folder that takes no new file -- the file is written over: every name shows the
// new bytes, longer or shorter than the old, and the file stays the one it was.
TEST(WholeFile, WhereAReplacementWouldLoseSomethingTheFileIsWrittenOver) {
  struct Case {
    const char* name;
    bool second_link;
    mode_t folder_mode;  // the folder is root's
    uid_t file_owner;
    mode_t file_mode;
    bool as_nobody;
  };
  const Case cases[] = {
      {"a second hard link", true, 0755, 0, 0644, false},
      {"another user's file the user may write", false, 0777, 0, 0666, true},
      {"a folder the user may not write", false, 0755, kNobody, 0644, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.as_nobody && geteuid() != 0) GTEST_SKIP() << "needs root to set up other users' files";
    TempDir dir;
    // Rights dropped to nobody still reach the folder; only its own rights count.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/file";
    write_file(file, "the old bytes");
    std::set<std::string> names = {"file"};
    if (c.second_link) {
      ASSERT_EQ(link(file.c_str(), (folder + "/other").c_str()), 0);
      names.insert("other");
    }
    ASSERT_EQ(chown(file.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const Kept before = kept(file);
    const ino_t inode = inode_of(file);

    for (const std::string bytes : {"longer than the old bytes", "short", ""}) {
      SCOPED_TRACE(bytes);
      platform::FileFailure failure;
      {
        std::optional<test_support::WithoutRights> nobody;
        if (c.as_nobody) nobody.emplace();
        EXPECT_TRUE(platform::write_whole_file(file, bytes, &failure)) << failure.message;
      }
      EXPECT_EQ(read_file(file), bytes);
      if (c.second_link) {
        EXPECT_EQ(read_file(folder + "/other"), bytes);
      }
      EXPECT_EQ(kept(file), before);
      EXPECT_EQ(inode_of(file), inode);
      EXPECT_EQ(names_in(folder), names);
    }
  }
}

// A user's own file keeps its set-user and set-group bits through a save, replaced or written
// over, though the system clears them on a write by anyone but root.
TEST(WholeFile, ASavedProgramKeepsItsSetUserAndSetGroupBits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
  for (const bool folder_writable : {true, false}) {
    SCOPED_TRACE(folder_writable ? "replaced" : "written over");
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    if (folder_writable) {
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    const std::string file = folder + "/program";
    write_file(file, "old");
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(file.c_str(), 06755), 0);

    platform::FileFailure failure;
    {
      test_support::WithoutRights nobody;
      EXPECT_TRUE(platform::write_whole_file(file, "new bytes", &failure)) << failure.message;
    }
    EXPECT_EQ(read_file(file), "new bytes");
    EXPECT_EQ(kept(file), (Kept{kNobody, kNobody, 06755, 1}));
    EXPECT_EQ(names_in(folder), std::set<std::string>{"program"});
  }
}

// A write refused for want of room -- past the file-size limit, or on a full disk -- leaves the
// file as it was, replaced or written over, and nothing beside it; its box gives the reason.
TEST(WholeFile, AWriteWithoutRoomLeavesTheFileAsItWas) {
  const std::string old_bytes(3000, 'o');
  const std::string bytes(100'000, 'n');
  for (const bool full_disk : {false, true}) {
    for (const bool second_link : {false, true}) {
      SCOPED_TRACE(std::string(full_disk ? "full disk, " : "size limit, ") +
                   (second_link ? "written over" : "replaced"));
      TempDir dir;
      const std::string folder = dir.file("folder");
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      const std::string file = folder + "/file";
      std::set<std::string> names = {"file"};
      if (second_link) names.insert("other");
      // What the write left: its reason, and whether the file and its folder are as they were.
      const auto outcome = [&](int error, const std::string& message) {
        const std::string held = read_file(file);
        return std::to_string(error) + "\n" + message + "\n" +
               (held == old_bytes ? "as it was" : "now " + std::to_string(held.size()) + " bytes") +
               "\n" + (names_in(folder) == names ? "nothing beside" : "more beside");
      };
      const auto attempt = [&] {
        write_file(file, old_bytes);
        if (second_link) link(file.c_str(), (folder + "/other").c_str());
        platform::FileFailure failure;
        {
          std::optional<test_support::FileSizeLimit> limit;
          if (!full_disk) limit.emplace(test_support::FailingWrite::kLimit);
          platform::write_whole_file(file, bytes, &failure);
        }
        return outcome(failure.error, failure.message);
      };
      const int error = full_disk ? ENOSPC : EFBIG;
      const std::string expected = std::to_string(error) + "\n" + "写入文件失败："_gbk +
                                   platform::utf8_to_gbk(file) + "\r\n" +
                                   test_support::reason_of(error) + "\nas it was\nnothing beside";
      if (!full_disk) {
        EXPECT_EQ(attempt(), expected);
        continue;
      }
      // The disk is a small file system of the test's own.
      const std::optional<std::string> seen =
          test_support::with_mounts({{"none", folder, "tmpfs", 0, "size=16k"}}, attempt);
      if (!seen) GTEST_SKIP() << "the system mounts no file system for this test";
      EXPECT_EQ(*seen, expected);
    }
  }
}

// A file that is its own mount point (another file bound over it) takes no new file in its
// place: it is written over, and the bound file holds the bytes.
TEST(WholeFile, AFileBoundOverAnotherIsWrittenOver) {
  TempDir dir;
  const std::string source = dir.file("source");
  const std::string file = dir.file("file");
  write_file(source, "the old bytes");
  write_file(file, "");
  const std::optional<std::string> seen =
      test_support::with_mounts({{source, file}}, [&]() -> std::string {
        platform::FileFailure failure;
        return platform::write_whole_file(file, "new bytes", &failure) ? "saved" : failure.message;
      });
  if (!seen) GTEST_SKIP() << "the system binds no file for this test";
  EXPECT_EQ(*seen, "saved");
  EXPECT_EQ(read_file(source), "new bytes");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"source", "file"}));
}

// Every fsync of this program passes here on its way to the system, so that a test can see what
// is synced and when.
std::function<void(int fd)> on_fsync;

extern "C" int fsync(int fd) {
  if (on_fsync) on_fsync(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

// A rename lasts through a power loss only once its folder is synced: the folder is synced after
// the new file took the name.
TEST(WholeFile, TheFolderIsSyncedAfterTheRename) {
  TempDir dir;
  const std::string file = dir.file("file");
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "replaced" : "new");
    if (exists) write_file(file, "old");
    std::vector<std::string> folder_synced_holding;  // what the file held at each folder sync
    on_fsync = [&](int fd) {
      struct stat st {};
      if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == inode_of(dir.path()))
        folder_synced_holding.push_back(read_file(file));
    };
    const bool written = platform::write_whole_file(file, "new");
    on_fsync = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(folder_synced_holding, std::vector<std::string>{"new"});
  }
}
