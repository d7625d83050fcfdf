/*
 * Tests for the table definition parser and the design type mapping. They map design display names
 * to type codes and SQL type words to display names, and check that each type written by
 * platform::field_type_word parses back. They parse CREATE TABLE text into column declarations,
 * table constraints and trailing options, whose stored pieces rebuild the text byte for byte. They
 * also check a table made by platform::create_table against the engine's columns, and retype a
 * declaration while keeping its constraints.
 */
#include "dbmanager/table_definition.h"

#include <gtest/gtest.h>

#include "platform/sqlite.h"
#include "platform/sqlite_table.h"
#include "platform/text.h"
#include "tests/support/temp_dir.h"

using dunlin::display_type_to_code;
using dunlin::parse_table_definition;
using dunlin::sql_type_to_display_type;

// The key type is -1, and both an empty name and the generic one are 0. Surrounding blanks are
// trimmed, as " 文本型 " still gives 10. A name outside the design list, a raw SQL word such as TEXT
// included, gives kBadTypeCode.
TEST(DesignTypes, DisplayTypeToCode) {
  struct Case {
    std::string display;
    int code;
  } cases[] = {{"主键（自增字段）"_gbk, -1},
               {"", 0},
               {"（通用型）"_gbk, 0},
               {"整数型"_gbk, 3},
               {"小数型"_gbk, 5},
               {" 文本型 "_gbk, 10},
               {"字节集型"_gbk, 11},
               {"日期型"_gbk, dunlin::kBadTypeCode},
               {"TEXT", dunlin::kBadTypeCode}};
  for (const Case& c : cases) EXPECT_EQ(display_type_to_code(c.display), c.code) << c.display;
}

// Text matches anywhere inside the word, so "ext" and "varchar" both map to text, yet BIGINT and
// DATETIME map to no type, so any change to the matching has to keep these cases.
TEST(DesignTypes, TypeWordToDisplayType) {
  struct Case {
    std::string word;
    std::string display;
  } cases[] = {
      {"", ""},
      {"none", ""},
      {"NONE", ""},  // only the exact lower-case word is "no type"; NONE is in no list
      {"TEXT", "文本型"_gbk},
      {"varchar", "文本型"_gbk},
      {"ext", "文本型"_gbk},  // a plain substring search
      {"INTEGER", "整数型"_gbk},
      {"Int64", "整数型"_gbk},
      {"NUMERIC", "小数型"_gbk},
      {"double", "小数型"_gbk},
      {"BLOB", "字节集型"_gbk},
      {"INTEGER PRIMARY KEY", "主键（自增字段）"_gbk},
      {"DATETIME", ""},
      {"BIGINT", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sql_type_to_display_type(c.word), c.display) << c.word;
}

TEST(DesignTypes, EveryWrittenTypeReadsBack) {
  // Each entry of the design list is turned into a code, written as a type word with a length of
  // 20, and parsed back. The display type read back must be the one written.
  for (const std::string& display : dunlin::design_type_items()) {
    const int code = display_type_to_code(display);
    const std::string word = platform::field_type_word(code, 20);
    // The generic type is written without a type word, so it reads back as an empty display type.
    const std::string expected = display == "（通用型）"_gbk ? "" : display;
    auto parsed = parse_table_definition("CREATE TABLE t (a " + word + ")");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->columns.size(), 1u);
    EXPECT_EQ(parsed->columns[0].display_type, expected) << word;
  }
}

TEST(TableDefinition, ParsesDeclarations) {
  // type_word holds the type's words without any parenthesised size. length is the first number
  // inside the parentheses, so NUMERIC(10,2) gives 10, and 0 when there is none. rest is
  // everything after the name, with comments removed.
  struct Row {
    std::string name, type_word, display;
    int length;
    std::string rest;
  };
  // constraints holds the table-level clauses after the columns; options is the text after the
  // closing parenthesis, such as WITHOUT ROWID.
  struct Case {
    std::string sql;
    std::vector<Row> rows;
    std::vector<std::string> constraints;
    std::string options;
  } cases[] = {
      {"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(20), price NUMERIC, pic BLOB, memo)",
       {{"id", "INTEGER", "主键（自增字段）"_gbk, 0, "INTEGER PRIMARY KEY"},
        {"name", "TEXT", "文本型"_gbk, 20, "TEXT(20)"},
        {"price", "NUMERIC", "小数型"_gbk, 0, "NUMERIC"},
        {"pic", "BLOB", "字节集型"_gbk, 0, "BLOB"},
        {"memo", "", "", 0, ""}},
       {},
       ""},
      {"create table t(c VARCHAR(40) NOT NULL, d TEXT NOT NULL DEFAULT 'a,b')",
       {{"c", "VARCHAR", "文本型"_gbk, 40, "VARCHAR(40) NOT NULL"},
        {"d", "TEXT", "文本型"_gbk, 0, "TEXT NOT NULL DEFAULT 'a,b'"}},
       {},
       ""},
      {"CREATE TABLE t (a, b NUMERIC(10,2), c)",
       {{"a", "", "", 0, ""},
        {"b", "NUMERIC", "小数型"_gbk, 10, "NUMERIC(10,2)"},
        {"c", "", "", 0, ""}},
       {},
       ""},
      {"CREATE TABLE t (\r\n\tid\tINTEGER\r\n\t\tPRIMARY KEY AUTOINCREMENT,\r\n  note  text\r\n)",
       {{"id", "INTEGER", "主键（自增字段）"_gbk, 0, "INTEGER\r\n\t\tPRIMARY KEY AUTOINCREMENT"},
        {"note", "text", "文本型"_gbk, 0, "text"}},
       {},
       ""},
      {"CREATE TABLE \"a(b\" (\"x,y\" INT, [z y] TEXT, `w``` BLOB, 'v' -- a, comment\n)",
       {{"x,y", "INT", "整数型"_gbk, 0, "INT"},
        {"z y", "TEXT", "文本型"_gbk, 0, "TEXT"},
        {"w`", "BLOB", "字节集型"_gbk, 0, "BLOB"},
        {"v", "", "", 0, ""}},
       {},
       ""},
      // Comments are left out: one kept in a declaration would swallow what follows it.
      {"CREATE TABLE a(x INT -- the x\n, y TEXT /* why */)",
       {{"x", "INT", "整数型"_gbk, 0, "INT"}, {"y", "TEXT", "文本型"_gbk, 0, "TEXT"}},
       {},
       ""},
      {"CREATE TABLE t(c /* a, b */ TEXT DEFAULT '--x/*' CHECK (c <> '' -- ),\n), "
       "UNIQUE (c) /* ) */) -- options",
       {{"c", "TEXT", "文本型"_gbk, 0, "TEXT DEFAULT '--x/*' CHECK (c <> ''  )"}},
       {"UNIQUE (c)"},
       ""},
      {"CREATE TABLE g(a, s AS (a + 1) VIRTUAL, d INT GENERATED ALWAYS AS (a * 2) STORED)",
       {{"a", "", "", 0, ""},
        {"s", "", "", 0, "AS (a + 1) VIRTUAL"},
        {"d", "INT", "整数型"_gbk, 0, "INT GENERATED ALWAYS AS (a * 2) STORED"}},
       {},
       ""},
      {"CREATE TABLE t (a, b, c UNSIGNED BIG INT, PRIMARY KEY (a, b), "
       "CONSTRAINT u UNIQUE (c)) WITHOUT ROWID",
       {{"a", "", "", 0, ""},
        {"b", "", "", 0, ""},
        {"c", "UNSIGNED BIG INT", "", 0, "UNSIGNED BIG INT"}},
       {"PRIMARY KEY (a, b)", "CONSTRAINT u UNIQUE (c)"},
       "WITHOUT ROWID"},
      {"CREATE TABLE t (" + "名称"_gbk + " TEXT)",
       {{"名称"_gbk, "TEXT", "文本型"_gbk, 0, "TEXT"}},
       {},
       ""},
      // Texts in UTF-8, or in no encoding at all, end where the engine ends them: a byte that
      // looks like a GBK lead byte never takes the closing quote with it.
      {"CREATE TABLE u8b(id INTEGER PRIMARY KEY, a TEXT DEFAULT '中', b TEXT DEFAULT 'x', c INT)",
       {{"id", "INTEGER", "主键（自增字段）"_gbk, 0, "INTEGER PRIMARY KEY"},
        {"a", "TEXT", "文本型"_gbk, 0, "TEXT DEFAULT '中'"},
        {"b", "TEXT", "文本型"_gbk, 0, "TEXT DEFAULT 'x'"},
        {"c", "INT", "整数型"_gbk, 0, "INT"}},
       {},
       ""},
      {"CREATE TABLE t (\"\xE4\" TEXT DEFAULT '\x81', [\xFE] CHECK (\xFE <> '\xC0'), z)",
       {{"\xE4", "TEXT", "文本型"_gbk, 0, "TEXT DEFAULT '\x81'"},
        {"\xFE", "", "", 0, "CHECK (\xFE <> '\xC0')"},
        {"z", "", "", 0, ""}},
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto parsed = parse_table_definition(c.sql);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->columns.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const dunlin::ColumnDeclaration& got = parsed->columns[i];
      EXPECT_EQ(got.name, c.rows[i].name);
      EXPECT_EQ(got.type_word, c.rows[i].type_word);
      EXPECT_EQ(got.display_type, c.rows[i].display);
      EXPECT_EQ(got.length, c.rows[i].length);
      EXPECT_EQ(got.rest, c.rows[i].rest);
    }
    EXPECT_EQ(parsed->constraints, c.constraints);
    EXPECT_EQ(parsed->options, c.options);
    // The stored pieces give the statement back byte for byte, comments included.
    std::string stored = parsed->head + "(";
    for (size_t i = 0; i < parsed->columns.size(); ++i)
      stored += (i == 0 ? "" : ",") + parsed->columns[i].stored;
    EXPECT_EQ(stored + parsed->tail, c.sql);
  }
  // Text with no column list gives no result.
  EXPECT_FALSE(parse_table_definition("CREATE TABLE t"));
  // A quoted "(" is part of a name, so no column list opens here either.
  EXPECT_FALSE(parse_table_definition("CREATE TABLE \"(\""));
}

// What the engine reports as a table's columns is what the parser finds in its stored text.
TEST(TableDefinition, CreatedTableLoadsBack) {
  test_support::TempDir dir;
  platform::SqliteDB db;
  ASSERT_TRUE(db.open(dir.file("a.sdb"), true));
  // Each field is a name, a type code and a length: -1 is the key, 10 is text (once with length
  // 20), 3, 5 and 11 are the other design types, and 0 is the generic type, under a name holding a
  // blank.
  const std::vector<platform::SqliteFieldInfo> fields{
      {"id", -1, 0},   {"name", 10, 20}, {"memo", 10, 0},    {"n", 3, 0},
      {"price", 5, 0}, {"pic", 11, 0},   {"any thing", 0, 0}};
  ASSERT_TRUE(platform::create_table(db, "t", fields));
  auto parsed = parse_table_definition(db.create_sql("t"));
  ASSERT_TRUE(parsed);
  platform::SqliteTable table;
  ASSERT_TRUE(table.open(db, "t"));
  ASSERT_EQ(parsed->columns.size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    // The parsed order must match the engine's column order as well as the order the fields were
    // written in.
    EXPECT_EQ(parsed->columns[i].name, table.column_names()[i]);
    EXPECT_EQ(parsed->columns[i].name, fields[i].name);
    // The display type, mapped back to a code, must give the code the column was created with.
    EXPECT_EQ(display_type_to_code(parsed->columns[i].display_type), fields[i].type);
    EXPECT_EQ(parsed->columns[i].length, fields[i].length);
  }
}

// A new type replaces the type words only; the key follows the key type.
TEST(TableDefinition, RetypingKeepsTheConstraints) {
  struct Case {
    // code and length describe the new type; expected is the whole declaration after retyping.
    std::string declaration;
    int code, length;
    std::string expected;
  } cases[] = {
      {"TEXT(20) NOT NULL", 10, 40, "TEXT(40) NOT NULL"},
      {"INT DEFAULT 0", 5, 0, "NUMERIC DEFAULT 0"},
      {"UNSIGNED BIG INT NOT NULL COLLATE NOCASE", 10, 0, "TEXT NOT NULL COLLATE NOCASE"},
      {"DEFAULT 'a'", 11, 0, "BLOB DEFAULT 'a'"},
      {"VARCHAR(10)", 0, 0, ""},
      {"TEXT PRIMARY KEY", 3, 0, "INT PRIMARY KEY"},  // a key, yet not the row id
      {"TEXT PRIMARY KEY NOT NULL", -1, 0, "INTEGER PRIMARY KEY NOT NULL"},
      {"TEXT NOT NULL", -1, 0, "INTEGER PRIMARY KEY NOT NULL"},
      {"INTEGER PRIMARY KEY AUTOINCREMENT", 3, 0, "INTEGER"},
      {"INTEGER CONSTRAINT k PRIMARY KEY DESC ON CONFLICT REPLACE NOT NULL", 10, 0,
       "TEXT NOT NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    auto parsed = parse_table_definition("CREATE TABLE t (c " + c.declaration + ")");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->columns.size(), 1u);
    // Only the type words and their size change, and the other constraints keep their text and
    // order. Code -1 adds PRIMARY KEY when the declaration lacks it. Leaving the key type drops
    // the INTEGER PRIMARY KEY clause with its name, DESC, ON CONFLICT and AUTOINCREMENT, but a key
    // on a non-integer column stays. Code 0 leaves no type word at all.
    EXPECT_EQ(dunlin::retyped_declaration(parsed->columns[0], c.code, c.length), c.expected);
  }
}
