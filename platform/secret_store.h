// Where a secret setting (the mail password) is kept: in the desktop's Secret Service when
// one is reachable on the session bus, else in the settings file, which is then limited to
// its owner. A value found in the settings file is still read, and moved into the Secret
// Service when there is one. Without a session bus nothing blocks and nothing is printed.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The settings file's key that holds the value when no Secret Service is reachable; it also
// names the value in the Secret Service.
struct SecretLocation {
  std::string ini_path;  // file-system path
  std::string section;   // GBK
  std::string key;       // GBK
};

// The value, or the empty text when none is kept.
std::string load_secret(const SecretLocation& at);

// False when it could be kept nowhere.
bool save_secret(const SecretLocation& at, std::string_view value);

// True when a Secret Service answers, or can be started, on the session bus.
bool secret_service_reachable();

}  // namespace platform
