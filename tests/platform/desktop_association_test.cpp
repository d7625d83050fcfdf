/*
 * Checks the Exec value built for a program: its path followed by %f. The path is quoted when it
 * holds a space, $, " or \, each % is doubled, and inside quotes each of those three characters
 * gets backslashes, so one backslash becomes four.
 */
#include "platform/ui/desktop_association.h"

#include <gtest/gtest.h>

using platform::desktop_exec_value;

TEST(DesktopAssociation, ExecValueQuotesAndEscapesTheProgram) {
  struct Case {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/opt/dunlin/dunlin", "/opt/dunlin/dunlin %f"},
      {"/opt/my tools/dunlin", "\"/opt/my tools/dunlin\" %f"},
      {"/opt/100%/dunlin", "/opt/100%%/dunlin %f"},
      {"/opt/a$b \"c\"/dunlin", "\"/opt/a\\\\$b \\\\\"c\\\\\"/dunlin\" %f"},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\" %f"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop_exec_value(c.program), c.exec) << c.program;
}
