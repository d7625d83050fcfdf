#include "platform/ini_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

// The file's lines; false (with the reason) when it exists but cannot be read whole. A missing
// file has no lines.
bool read_lines(const std::string& path, std::vector<std::string>* lines, FileFailure* failure) {
  FileFailure why;
  const std::optional<std::string> all = read_whole_file(path, &why);
  if (!all) {
    if (why.error == ENOENT) return true;
    if (failure) *failure = std::move(why);
    return false;
  }
  size_t from = 0;
  while (from < all->size()) {
    size_t nl = all->find('\n', from);
    size_t end = nl == std::string::npos ? all->size() : nl;
    std::string line = all->substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return true;
}

// The section name of a "[name]" line, or false.
bool section_of(const std::string& line, std::string* name) {
  std::string t = trim_text(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = trim_text(std::string_view(t).substr(1, close - 1));
  return true;
}

// The key of a "key=value" line and the position of its value, or false.
bool key_of(const std::string& line, std::string* key, size_t* value_at) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = trim_text(std::string_view(line).substr(0, eq));
  *value_at = eq + 1;
  return !key->empty();
}

// Index range [first, end) of the lines of a section, first being its header; false when the
// section is missing.
bool find_section(const std::vector<std::string>& lines, std::string_view section, size_t* first,
                  size_t* end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!section_of(lines[i], &name) || !equals_ignore_case(name, section)) continue;
    *first = i;
    size_t j = i + 1;
    while (j < lines.size() && !section_of(lines[j], &name)) ++j;
    *end = j;
    return true;
  }
  return false;
}

}  // namespace

std::string ini_read(const std::string& path, std::string_view section, std::string_view key,
                     FileFailure* failure) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines, failure)) return {};
  size_t first = 0, end = 0;
  if (!find_section(lines, section, &first, &end)) return {};
  std::string name;
  size_t value_at = 0;
  for (size_t i = first + 1; i < end; ++i)
    if (key_of(lines[i], &name, &value_at) && equals_ignore_case(name, key))
      return lines[i].substr(value_at);
  return {};
}

bool ini_write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value, FileFailure* failure) {
  std::string clean;
  clean.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') clean.push_back(c);
  std::string entry = std::string(key) + "=" + clean;

  // A file that cannot be read whole is not written over: every other key would be lost.
  std::vector<std::string> lines;
  if (!read_lines(path, &lines, failure)) return false;
  size_t first = 0, end = 0;
  if (!find_section(lines, section, &first, &end)) {
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  } else {
    std::string name;
    size_t value_at = 0;
    bool replaced = false;
    size_t last_entry = first;
    for (size_t i = first + 1; i < end; ++i) {
      if (!key_of(lines[i], &name, &value_at)) continue;
      last_entry = i;
      if (equals_ignore_case(name, key)) {
        lines[i] = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<long>(last_entry) + 1, entry);
  }
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  return write_whole_file(path, content, failure);
}

bool restrict_to_owner(const std::string& path) { return chmod(path.c_str(), 0600) == 0; }

}  // namespace platform
