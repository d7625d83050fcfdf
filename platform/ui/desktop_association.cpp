/*
 * Registers a file type for the current user under the XDG data and config homes. It writes a
 * shared-mime-info package, an optional PNG icon, a hidden desktop entry that runs the program on
 * the file, and the type's default-opener line in mimeapps.list. register_file_type writes these
 * in that order and carries on past a failed write, so the other parts still land; the result is
 * false if any part failed. It may then start the cache tools without waiting for them.
 */
#include "platform/ui/desktop_association.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Returns the variable's value when it is an absolute path, otherwise HOME plus the fallback; with
// HOME unset this is the fallback alone, e.g. "/.local/share".
std::string xdg_dir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // The XDG rules ignore a relative path.
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + fallback;
}

// Creates the file's directory first. The first failure is the one told.
bool write_creating_dirs(const fs::path& path, const std::string& bytes, FileFailure* failure) {
  std::error_code error;
  // The error is ignored: a directory that could not be made shows up as the write's failure.
  fs::create_directories(path.parent_path(), error);
  FileFailure why;
  if (write_whole_file(path.string(), bytes, &why)) return true;
  if (failure && failure->message.empty()) *failure = std::move(why);
  return false;
}

// Escapes the characters that would close a double-quoted attribute or open markup; every
// attribute written here is double-quoted, so the apostrophe passes as it is.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A desktop-entry string value holds no raw line break.
std::string entry_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

// The comment is converted from GBK because the package declares UTF-8; sub-class-of is written
// only when a parent type is given.
std::string mime_package(const FileAssociation& a, const std::string& icon_name) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      xml_escaped(a.mime_type) +
      "\">\n"
      "    <comment>" +
      xml_escaped(gbk_to_utf8(a.comment)) + "</comment>\n";
  if (!a.parent_type.empty())
    xml += "    <sub-class-of type=\"" + xml_escaped(a.parent_type) + "\"/>\n";
  xml += "    <icon name=\"" + xml_escaped(icon_name) +
         "\"/>\n"
         "    <glob pattern=\"" +
         xml_escaped(a.pattern) +
         "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
  return xml;
}

// The mimeapps.list text with the type's default opener set; other lines stay as they were.
std::string with_default_opener(const std::string& old, const std::string& mime_type,
                                const std::string& desktop_file) {
  // Walks the list line by line. The first line for the type inside the section is replaced, and
  // later lines for it are dropped. If the section ends without one, the entry goes just before
  // the next header. Example: "[Added Associations]\na=b\n" becomes that text plus "\n[Default
  // Applications]\ntype=id.desktop\n".
  const std::string section = "[Default Applications]";
  const std::string entry = mime_type + "=" + desktop_file;
  std::istringstream in(old);
  std::string line, out;
  bool in_section = false, seen_section = false, written = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (in_section && !written) {
        out += entry + "\n";
        written = true;
      }
      in_section = line == section;
      seen_section |= in_section;
    } else if (in_section && line.rfind(mime_type + "=", 0) == 0) {
      // A second line for the type, even in a repeated section, is dropped, so only one stays.
      if (written) continue;
      line = entry;
      written = true;
    }
    out += line + "\n";
  }
  if (in_section && !written) {
    out += entry + "\n";
    written = true;
  }
  // Runs only when no "[Default Applications]" header was met anywhere.
  if (!seen_section) out += (out.empty() ? "" : "\n") + section + "\n" + entry + "\n";
  return out;
}

void start_tool(const char* tool, const std::string& directory) {
  // Fails quietly when the tool is not installed.
  QProcess::startDetached(QString::fromLatin1(tool), {QString::fromStdString(directory)});
}

}  // namespace

std::string xdg_data_home() {
  return xdg_dir("XDG_DATA_HOME", "/.local/share");
}
std::string xdg_config_home() {
  return xdg_dir("XDG_CONFIG_HOME", "/.config");
}

// Quotes the program when it is empty or holds a reserved character, doubling '%' so it is not
// read as a field code. Inside quotes, " ` $ and backslash are escaped. Example: /opt/my app
// becomes "/opt/my app" %f; /opt/app stays bare.
std::string desktop_exec_value(std::string_view program) {
  static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string arg;
  bool quote = program.empty();
  for (char c : program) {
    quote |= reserved.find(c) != std::string_view::npos;
    if (c == '%')
      arg += "%%";
    else
      arg.push_back(c);
  }
  if (quote) {
    std::string quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
      quoted.push_back(c);
    }
    arg = quoted + "\"";
  }
  // The desktop-entry string level escapes the backslash once more.
  return entry_value(replace_text(arg, "\\", "\\\\")) + " %f";
}

bool register_file_type(const FileAssociation& a, FileFailure* failure) {
  const fs::path data = xdg_data_home();
  const fs::path config = xdg_config_home();
  // The icon is named after the type with '/' turned to '-', e.g. application/x-foo gives
  // application-x-foo, the name the package's icon element refers to.
  std::string icon_name = a.mime_type;
  for (char& c : icon_name)
    if (c == '/') c = '-';
  bool ok = true;

  ok &= write_creating_dirs(data / "mime/packages" / (a.desktop_id + ".xml"),
                            mime_package(a, icon_name), failure);

  if (!a.icon_file.empty()) {
    QImage icon(QString::fromStdString(a.icon_file));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The icon is re-encoded as PNG in memory whatever its source format; one that cannot be
    // loaded or encoded makes the result false and writes nothing.
    ok &= !icon.isNull() && icon.save(&buffer, "PNG") &&
          write_creating_dirs(data / "icons/hicolor/32x32/mimetypes" / (icon_name + ".png"),
                              png.toStdString(), failure);
  }

  const std::string desktop_file = a.desktop_id + ".desktop";
  std::string entry =
      "[Desktop Entry]\nType=Application\nName=" + entry_value(gbk_to_utf8(a.app_name)) +
      "\nExec=" + desktop_exec_value(a.program) + "\nMimeType=" + a.mime_type +
      ";\nIcon=" + icon_name + "\nTerminal=false\nNoDisplay=true\n";
  ok &= write_creating_dirs(data / "applications" / desktop_file, entry, failure);

  // The list holds the user's other openers too: one that cannot be read whole is left alone.
  const fs::path list = config / "mimeapps.list";
  FileFailure why;
  std::optional<std::string> old = read_whole_file(list.string(), &why);
  // A missing list counts as empty, so a new one is written; any other read failure keeps the old
  // list and is reported.
  if (!old && why.error == ENOENT) old.emplace();
  if (old) {
    ok &= write_creating_dirs(list, with_default_opener(*old, a.mime_type, desktop_file), failure);
  } else {
    ok = false;
    if (failure && failure->message.empty()) *failure = std::move(why);
  }

  // The tools run detached, so their outcome does not affect the result.
  if (a.refresh_caches) {
    start_tool("update-mime-database", (data / "mime").string());
    start_tool("update-desktop-database", (data / "applications").string());
  }
  return ok;
}

}  // namespace platform
