/*
 * Keeps secret settings in the desktop's Secret Service through libsecret when the session bus
 * offers it, and in the INI file otherwise. A value is named by two string attributes: the
 * settings file's path and "section/key" in UTF-8. Loading moves a value found in clear text into
 * the service and blanks it in the file; saving blanks any copy in the file once the service holds
 * the value. The fallback limits the file to its owner before a value is written to it.
 */
#include "platform/secret_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ini_file.h"
#include "platform/text.h"

namespace platform {
namespace {

// Each call to the bus daemon waits at most this long; a reachability check makes up to two.
constexpr int kBusTimeoutMs = 1000;

const SecretSchema* schema() {
  // Built once, on first use; attributes after the second stay zeroed, which ends the list.
  static const SecretSchema instance = [] {
    SecretSchema s{};
    s.name = "vorlan.Setting";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"settings", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &instance;
}

// The attributes that name the value: D-Bus carries UTF-8 only.
struct Names {
  std::string settings;
  std::string key;
  bool valid = false;
};

Names names_of(const SecretLocation& at) {
  Names n;
  n.settings = at.ini_path;
  // Section "Login" and key "Password" give the key attribute "Login/Password".
  n.key = gbk_to_utf8(at.section) + "/" + gbk_to_utf8(at.key);
  // Only the path is checked: it is used as it stands, and a path that is not UTF-8 sends the
  // value to the INI file.
  n.valid = g_utf8_validate(n.settings.c_str(), -1, nullptr) != 0;
  return n;
}

bool has_name(GDBusConnection* bus, const char* method, const char* name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      g_strcmp0(method, "NameHasOwner") == 0 ? g_variant_new("(s)", name) : nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
  g_clear_error(&error);
  if (!reply) return false;
  bool found = false;
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned != FALSE;
  } else if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* names = nullptr;
    const char* each = nullptr;
    g_variant_get(reply, "(as)", &names);
    while (!found && g_variant_iter_next(names, "&s", &each)) found = g_strcmp0(each, name) == 0;
    g_variant_iter_free(names);
  }
  g_variant_unref(reply);
  return found;
}

bool store_in_service(const Names& n, std::string_view value) {
  std::string label = "vorlan: " + n.key;
  // Stored as binary, so GBK values need not be valid UTF-8.
  SecretValue* secret =
      secret_value_new(value.data(), static_cast<gssize>(value.size()), "application/octet-stream");
  GError* error = nullptr;
  gboolean ok = secret_password_store_binary_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &error, "settings",
      n.settings.c_str(), "key", n.key.c_str(), nullptr);
  secret_value_unref(secret);
  g_clear_error(&error);
  return ok != FALSE;
}

bool lookup_in_service(const Names& n, std::string& value) {
  GError* error = nullptr;
  SecretValue* secret = secret_password_lookup_binary_sync(
      schema(), nullptr, &error, "settings", n.settings.c_str(), "key", n.key.c_str(), nullptr);
  g_clear_error(&error);
  // Any error reads as no value, and load_secret returns the empty text.
  if (!secret) return false;
  gsize size = 0;
  const gchar* bytes = secret_value_get(secret, &size);
  value.assign(bytes, size);
  secret_value_unref(secret);
  return true;
}

// Limits the settings file to its owner before a secret goes into it; a missing file is
// created that way.
bool owner_only(const std::string& path) {
  // O_EXCL creates the file only when it is absent, with mode 0600 from the start; an existing
  // file is given that mode instead.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return close(fd) == 0;
  return restrict_to_owner(path);
}

}  // namespace

bool secret_service_reachable() {
  // Without a bus address GIO would try to launch a bus of its own: never do that here.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Without an address, only a socket at $XDG_RUNTIME_DIR/bus lets the check go on.
  if (!address || !*address) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    std::string socket = std::string(runtime) + "/bus";
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  if (!bus) return false;
  // The shared connection would end the program when the bus goes away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  const char* service = "org.freedesktop.secrets";
  // A service running now, or one the bus can start, counts as reachable.
  bool reachable =
      has_name(bus, "NameHasOwner", service) || has_name(bus, "ListActivatableNames", service);
  g_object_unref(bus);
  return reachable;
}

std::string load_secret(const SecretLocation& at) {
  std::string plain = ini_read(at.ini_path, at.section, at.key);
  Names n = names_of(at);
  if (n.valid && secret_service_reachable()) {
    if (!plain.empty()) {
      // Kept in the clear by an earlier run: move it.
      if (store_in_service(n, plain)) ini_write(at.ini_path, at.section, at.key, "");
      return plain;
    }
    std::string stored;
    return lookup_in_service(n, stored) ? stored : std::string();
  }
  // A clear-text value found without the service tightens the file's mode on every load.
  if (!plain.empty()) restrict_to_owner(at.ini_path);
  return plain;
}

bool save_secret(const SecretLocation& at, std::string_view value) {
  Names n = names_of(at);
  if (n.valid && secret_service_reachable() && store_in_service(n, value)) {
    // Read first, so that a file without the value is not rewritten or created.
    if (!ini_read(at.ini_path, at.section, at.key).empty())
      ini_write(at.ini_path, at.section, at.key, "");
    return true;
  }
  // Reached when any step through the service fails; a file that could not be limited to its owner
  // gets nothing written.
  return owner_only(at.ini_path) && ini_write(at.ini_path, at.section, at.key, value);
}

}  // namespace platform
