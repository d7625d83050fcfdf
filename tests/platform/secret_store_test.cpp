#include "platform/secret_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <list>
#include <optional>
#include <thread>
#include <vector>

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
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

int mode_of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Starts a program with its standard output on a pipe (returned in out_fd, else discarded),
// its standard input on a pipe that gets `input` and is closed, and its errors discarded.
pid_t spawn(const std::vector<std::string>& argv, const std::string& input, int* out_fd) {
  int in[2], out[2];
  // Close-on-exec, so that the child holds no end of its own input and sees it end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(in[0], 0);
    dup2(out_fd ? out[1] : null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  if (out_fd)
    *out_fd = out[0];
  else
    close(out[0]);
  return pid;
}

bool on_path(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

// A session bus of the suite's own with a Secret Service on it: gnome-keyring-daemon, its
// login keyring unlocked with a throwaway password, its files in a temporary directory. The
// bus activates nothing, so only this daemon can answer. One for the whole suite: the
// process keeps its first session bus connection for good.
class SecretStoreWithService : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!on_path("dbus-daemon") || !on_path("gnome-keyring-daemon")) return;
    home_ = new TempDir;
    write_file(home_->file("bus.conf"),
               "<busconfig><type>session</type><listen>unix:dir=" + home_->path() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>");
    int out = -1;
    bus_ = spawn(
        {"dbus-daemon", "--config-file=" + home_->file("bus.conf"), "--nofork", "--print-address"},
        "", &out);
    std::string address;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    env_ = new std::list<ScopedEnv>;
    env_->emplace_back("DBUS_SESSION_BUS_ADDRESS", address);
    env_->emplace_back("HOME", home_->path());
    env_->emplace_back("XDG_DATA_HOME", home_->file("data"));
    env_->emplace_back("XDG_RUNTIME_DIR", home_->path());
    keyring_ = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                     "throwaway", nullptr);
    // Ready when the daemon owns its name on the bus (bounded: a start that never comes fails
    // the tests).
    for (int i = 0; i < 200 && !secret_service_reachable(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  static void TearDownTestSuite() {
    for (pid_t pid : {keyring_, bus_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    delete env_;
    delete home_;
    env_ = nullptr;
    home_ = nullptr;
  }

  void SetUp() override {
    if (!home_) GTEST_SKIP() << "dbus-daemon and gnome-keyring-daemon are needed";
    ASSERT_TRUE(secret_service_reachable());
  }

  TempDir dir;
  SecretLocation at{dir.file("vorlan.ini"), "配置"_gbk, "发件人密码"_gbk};

 private:
  static inline TempDir* home_ = nullptr;
  static inline std::list<ScopedEnv>* env_ = nullptr;
  static inline pid_t bus_ = -1, keyring_ = -1;
};

TEST_F(SecretStoreWithService, KeepsTheValueOutOfTheSettingsFile) {
  write_file(at.ini_path, "[配置]\r\n高度=700\r\n"_gbk);
  ASSERT_TRUE(save_secret(at, "pa=ss密码"_gbk));
  EXPECT_EQ(ini_read(at.ini_path, at.section, at.key), "");
  EXPECT_EQ(load_secret(at), "pa=ss密码"_gbk);
  // Another settings file names another value.
  SecretLocation other{dir.file("other.ini"), at.section, at.key};
  EXPECT_EQ(load_secret(other), "");
}

TEST_F(SecretStoreWithService, MovesAPlainValueIntoTheService) {
  write_file(at.ini_path, "[配置]\r\n发件人密码=old-plain\r\n高度=700\r\n"_gbk);
  EXPECT_EQ(load_secret(at), "old-plain");
  EXPECT_EQ(ini_read(at.ini_path, at.section, at.key), "");
  EXPECT_EQ(ini_read(at.ini_path, at.section, "高度"_gbk), "700");
  EXPECT_EQ(load_secret(at), "old-plain");
}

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
