/*
 * Makes a uniquely named directory under the system's temporary directory with mkdtemp, and the
 * destructor removes its whole tree, ignoring errors. The free helpers write and read whole files
 * in binary and list a directory's entry names.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed.
  char* made = mkdtemp(pattern.data());
  if (!made) std::abort();
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  // Only direct entries are listed, not those of subdirectories.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace test_support
