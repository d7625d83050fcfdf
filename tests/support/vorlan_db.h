// A fresh vorlan.sdb made from the shipped schema.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

// Creates dir/vorlan.sdb and returns its path.
std::string make_vorlan_db(const TempDir& dir);

}  // namespace test_support
