#include "platform/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

using namespace platform;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Sets an environment variable (or removes it, given nullopt) for the test's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

int mode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

}  // namespace

// No session bus: the settings file keeps the value, for its owner only.
class SecretStoreWithoutBus : public testing::Test {
 protected:
  TempDir dir;
  ScopedEnv no_bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  ScopedEnv no_runtime_bus{"XDG_RUNTIME_DIR", dir.path()};
  SecretLocation at{dir.file("vorlan.ini"), "配置"_gbk, "发件人密码"_gbk};
};

TEST_F(SecretStoreWithoutBus, FallsBackQuietly) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(secret_service_reachable());
  EXPECT_EQ(load_secret(at), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SecretStoreWithoutBus, SavesIntoANewFileReadableByItsOwnerOnly) {
  ASSERT_TRUE(save_secret(at, "pa=ss密码"_gbk));
  EXPECT_EQ(mode_of(at.ini_path), 0600);
  EXPECT_EQ(load_secret(at), "pa=ss密码"_gbk);
  EXPECT_EQ(ini_read(at.ini_path, at.section, at.key), "pa=ss密码"_gbk);
}

TEST_F(SecretStoreWithoutBus, SavingLimitsAnExistingFileAndKeepsItsOtherKeys) {
  write_file(at.ini_path, "[配置]\r\n高度=700\r\n"_gbk);
  chmod(at.ini_path.c_str(), 0644);
  ASSERT_TRUE(save_secret(at, "second"));
  EXPECT_EQ(mode_of(at.ini_path), 0600);
  EXPECT_EQ(read_file(at.ini_path), "[配置]\r\n高度=700\r\n发件人密码=second\r\n"_gbk);
}

TEST_F(SecretStoreWithoutBus, ReadsAPlainValueWrittenEarlierAndLimitsTheFile) {
  write_file(at.ini_path, "[配置]\r\n发件人密码=old-plain\r\n"_gbk);
  chmod(at.ini_path.c_str(), 0644);
  EXPECT_EQ(load_secret(at), "old-plain");
  EXPECT_EQ(mode_of(at.ini_path), 0600);
}

TEST_F(SecretStoreWithoutBus, ReportsAFileItCannotWrite) {
  SecretLocation nowhere{dir.file("missing-dir/vorlan.ini"), at.section, at.key};
  EXPECT_FALSE(save_secret(nowhere, "x"));
}
