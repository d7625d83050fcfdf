/*
 * Reads a stored CREATE TABLE text into column declarations and table constraints with a byte-wise
 * scanner, and maps between stored type words, the designer's display types and type codes.
 * skip_unit is the scanner's single step; without_comments, next_token and the comma splitter are
 * built on it. parse_table_definition splits the bracketed body at top-level commas and files each
 * part as a table constraint or a column read by parse_column. retyped_declaration rewrites a
 * column's text for a new type and uses without_primary_key to drop a key clause.
 * read_table_definition converts the parsed stored text piece by piece.
 */
#include "dbmanager/table_definition.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <variant>

#include "platform/sqlite_table.h"
#include "platform/text.h"

namespace dunlin {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool at(std::string_view s, size_t i, std::string_view what) {
  // substr clamps at the end, so a tail shorter than what simply compares unequal; i must not pass
  // s.size().
  return s.substr(i, what.size()) == what;
}

// Past the quoted name or string, comment or bracket group that starts at i, else past the
// byte at i. Bytes are read one by one, as the engine reads them: a text in any encoding (GBK,
// UTF-8 or neither) ends at the quote the engine ended it at.
size_t skip_unit(std::string_view s, size_t i) {
  const char c = s[i];
  auto past_quote = [&](char close) {
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != close) continue;
      // Only quotes treat a doubled close as an escape: in a bracket name the first "]" ends it.
      if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
        ++j;  // a doubled quote stands for itself
        continue;
      }
      return j + 1;
    }
    // An unterminated quote, comment or group runs to the end of the text.
    return s.size();
  };
  if (c == '\'' || c == '"' || c == '`') return past_quote(c);
  if (c == '[') return past_quote(']');
  if (at(s, i, "--")) {
    const size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  if (at(s, i, "/*")) {
    const size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  if (c == '(') {
    // Groups nest through recursion, and quotes inside them are skipped whole, so "(a,(b),')')"
    // ends after its last ")".
    size_t j = i + 1;
    while (j < s.size() && s[j] != ')') j = skip_unit(s, j);
    // An unclosed group stops at s.size() instead of one past it.
    return std::min(j + 1, s.size());
  }
  return i + 1;
}

bool is_comment_start(std::string_view s, size_t i) {
  return at(s, i, "--") || at(s, i, "/*");
}

// The text with each comment replaced by a blank. A comment kept in a declaration would be
// written into the rebuilt statement, where a "--" swallows everything after it.
std::string without_comments(std::string_view s) {
  std::string text;
  text.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    // Comments are tested before quotes, but a quoted unit is copied whole, so a "--" inside a
    // string or name is kept.
    if (is_comment_start(s, i)) {
      text += ' ';
      i = skip_unit(s, i);
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const size_t end = skip_unit(s, i);
      text.append(s.substr(i, end - i));
      i = end;
    } else {
      text += c;
      ++i;
    }
  }
  return text;
}

// The next token of a declaration without comments from pos: a quoted name, a bracket group or
// a bare word; white space between tokens is skipped. Empty at the end.
std::string_view next_token(std::string_view s, size_t& pos) {
  while (pos < s.size() && is_space(s[pos])) ++pos;
  if (pos >= s.size()) return {};
  const size_t begin = pos;
  const char c = s[pos];
  // Quoted and bracketed tokens are one unit; for example, "VARCHAR(20) NOT NULL" yields
  // "VARCHAR", "(20)", "NOT", "NULL".
  if (c == '\'' || c == '"' || c == '`' || c == '[' || c == '(') {
    pos = skip_unit(s, pos);
  } else {
    while (pos < s.size() && !is_space(s[pos]) &&
           std::string_view(",()'\"`[").find(s[pos]) == std::string_view::npos)
      pos = skip_unit(s, pos);
    if (pos == begin) ++pos;  // a stray "," or ")"
  }
  return s.substr(begin, pos - begin);
}

bool is_bare_word(std::string_view token) {
  return !token.empty() && std::string_view("'\"`[(").find(token[0]) == std::string_view::npos;
}

std::string unquote(std::string_view token) {
  // A lone character cannot hold a pair of quotes and is returned as it is.
  if (token.size() < 2) return std::string(token);
  const char open = token[0];
  if (open == '[') return std::string(token.substr(1, token.size() - 2));
  if (open != '"' && open != '\'' && open != '`') return std::string(token);
  const std::string inner(token.substr(1, token.size() - 2));
  const std::string quote(1, open);
  // Doubled quotes are undoubled: the token "a""b" in double quotes gives a"b. Brackets have no
  // escape, so their inside is kept unchanged.
  return platform::replace_text(inner, quote + quote, quote);
}

template <size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return platform::equals_ignore_case(word, w); });
}

constexpr std::array<std::string_view, 5> kTableConstraintWords{"CONSTRAINT", "PRIMARY", "UNIQUE",
                                                                "CHECK", "FOREIGN"};
constexpr std::array<std::string_view, 11> kColumnConstraintWords{
    "CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
    "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS"};

ColumnDeclaration parse_column(std::string_view part, std::string_view name_token, size_t pos) {
  ColumnDeclaration column;
  column.name = unquote(name_token);
  column.rest = platform::trim_text(part.substr(pos));

  std::string_view rest = column.rest;
  size_t at_token = 0;
  std::string_view token = next_token(rest, at_token);
  // Type words run until a constraint keyword or a non-word token. "UNSIGNED BIG INT(8) NOT NULL"
  // gives the type word "UNSIGNED BIG INT", the length 8 and the constraints "NOT NULL".
  while (is_bare_word(token) && !is_one_of(token, kColumnConstraintWords)) {
    if (!column.type_word.empty()) column.type_word += ' ';
    column.type_word += token;
    token = next_token(rest, at_token);
  }
  if (!token.empty() && token[0] == '(') {
    // The text inside the brackets, such as "10,2", goes to integer_part, which takes its leading
    // number.
    column.length = integer_part(token.substr(1, token.size() - 2));
    token = next_token(rest, at_token);
  }
  if (!token.empty())
    column.constraints = platform::trim_text(rest.substr(at_token - token.size()));
  bool primary_key = false;
  // Every remaining token is scanned, so PRIMARY KEY is found wherever it appears among the
  // constraints, in any letter case.
  for (std::string_view previous; !token.empty(); token = next_token(rest, at_token)) {
    if (platform::equals_ignore_case(previous, "PRIMARY") &&
        platform::equals_ignore_case(token, "KEY"))
      primary_key = true;
    previous = token;
  }
  column.primary_key = primary_key;
  // Only INTEGER PRIMARY KEY makes the column the row id, the designer's key type.
  column.display_type = sql_type_to_display_type(
      primary_key && platform::equals_ignore_case(column.type_word, "INTEGER")
          ? "INTEGER PRIMARY KEY"
          : column.type_word);
  return column;
}

// The constraints without their PRIMARY KEY clause: [CONSTRAINT name] PRIMARY KEY [ASC|DESC]
// [ON CONFLICT action] [AUTOINCREMENT].
std::string without_primary_key(std::string_view constraints) {
  struct Token {
    std::string_view text;
    size_t begin, end;
  };
  std::vector<Token> tokens;
  for (size_t pos = 0;;) {
    std::string_view token = next_token(constraints, pos);
    if (token.empty()) break;
    // Each token keeps its byte range, so the clause can be cut out of the original text with the
    // spacing around it intact.
    tokens.push_back({token, pos - token.size(), pos});
  }
  auto is = [&](size_t i, std::string_view word) {
    return i < tokens.size() && platform::equals_ignore_case(tokens[i].text, word);
  };
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!is(i, "PRIMARY") || !is(i + 1, "KEY")) continue;
    // A preceding "CONSTRAINT name" belongs to the clause and goes with it.
    const size_t first = i >= 2 && is(i - 2, "CONSTRAINT") ? i - 2 : i;
    size_t last = i + 1;
    if (is(last + 1, "ASC") || is(last + 1, "DESC")) ++last;
    // ON CONFLICT is taken only when its action token follows.
    if (is(last + 1, "ON") && is(last + 2, "CONFLICT") && last + 3 < tokens.size()) last += 3;
    if (is(last + 1, "AUTOINCREMENT")) ++last;
    const std::string before = platform::trim_text(constraints.substr(0, tokens[first].begin));
    const std::string after = platform::trim_text(constraints.substr(tokens[last].end));
    // For example, "NOT NULL PRIMARY KEY DESC AUTOINCREMENT DEFAULT 0" becomes "NOT NULL DEFAULT
    // 0". Only the first clause found is removed, and text without one comes back unchanged.
    return before.empty() || after.empty() ? before + after : before + " " + after;
  }
  return std::string(constraints);
}

}  // namespace

std::string retyped_declaration(const ColumnDeclaration& column, int type_code, int length) {
  std::string constraints = column.constraints;
  std::string type = platform::field_type_word(type_code, length);
  // Code -1 is the key type. A column that already is a key gets INTEGER, and its own PRIMARY KEY
  // clause makes it the row id again.
  if (type_code == -1 && column.primary_key)
    type = "INTEGER";
  else if (type_code != -1 && column.display_type == "主键（自增字段）"_gbk)
    constraints = without_primary_key(constraints);
  else if (column.primary_key && type == "INTEGER")
    type = "INT";  // an integer that stays a key without becoming the row id
  // A space is placed only between two non-empty parts.
  if (type.empty() || constraints.empty()) return type + constraints;
  return type + " " + constraints;
}

const std::vector<std::string>& design_type_items() {
  // The order is the drop-down's order; the vector is built once on first call.
  static const std::vector<std::string> items{"",
                                              "整数型"_gbk,
                                              "小数型"_gbk,
                                              "文本型"_gbk,
                                              "字节集型"_gbk,
                                              "（通用型）"_gbk,
                                              "主键（自增字段）"_gbk};
  return items;
}

int display_type_to_code(std::string_view display_type) {
  const std::string type = platform::trim_text(display_type);
  static const std::pair<std::string, int> codes[] = {{"主键（自增字段）"_gbk, -1},
                                                      {"", 0},
                                                      {"（通用型）"_gbk, 0},
                                                      {"整数型"_gbk, 3},
                                                      {"小数型"_gbk, 5},
                                                      {"文本型"_gbk, 10},
                                                      {"字节集型"_gbk, 11}};
  for (const auto& [name, code] : codes)
    if (type == name) return code;
  return kBadTypeCode;
}

std::string sql_type_to_display_type(std::string_view type_word) {
  if (type_word.empty() || type_word == "none") return {};
  static const std::pair<std::string_view, std::string> lists[] = {
      {"text,char,varchar,", "文本型"_gbk},
      {"int,integer,int64,short,byte,", "整数型"_gbk},
      {"numeric,double,float,", "小数型"_gbk},
      {"blob,", "字节集型"_gbk},
      {"integer primary key,", "主键（自增字段）"_gbk}};
  // The comma-ended word is looked for in each list in turn, and the first list that holds it
  // gives the display type. "INTEGER PRIMARY KEY" passes the first four lists and is matched only
  // by the last.
  const std::string needle = std::string(type_word) + ",";
  for (const auto& [list, display] : lists)
    if (platform::find_text(list, needle, 1, true) > 0) return display;
  return {};
}

int integer_part(std::string_view text) {
  const std::variant<std::int64_t, double> number = platform::to_number(text);
  if (const auto* whole = std::get_if<std::int64_t>(&number))
    return static_cast<int>(std::clamp<std::int64_t>(*whole, INT_MIN, INT_MAX));
  // trunc goes toward zero: 3.9 gives 3 and -2.5 gives -2, then the result is clamped into int.
  const double value = std::trunc(std::get<double>(number));
  return static_cast<int>(std::clamp(value, double{INT_MIN}, double{INT_MAX}));
}

std::optional<TableDefinition> parse_table_definition(std::string_view create_sql) {
  // Comments are whole units to skip_unit: a comma or bracket inside one splits nothing.
  size_t open = 0;
  while (open < create_sql.size() && create_sql[open] != '(') open = skip_unit(create_sql, open);
  if (open >= create_sql.size()) return std::nullopt;
  // skip_unit goes past the matching ")"; an unclosed list ends at the text's end, and the check
  // below refuses it unless the last byte is ")".
  const size_t close = skip_unit(create_sql, open) - 1;
  // close == open only when the "(" is the text's last byte.
  if (create_sql[close] != ')' || close == open) return std::nullopt;

  TableDefinition definition;
  definition.head = create_sql.substr(0, open);
  definition.options = platform::trim_text(without_comments(create_sql.substr(close + 1)));
  const std::string_view body = create_sql.substr(open + 1, close - open - 1);
  size_t start = 0, columns_end = 0;
  // The loop also runs at i == body.size(), so the part after the last comma is handled like the
  // others.
  for (size_t i = 0; i <= body.size();) {
    if (i < body.size() && body[i] != ',') {
      i = skip_unit(body, i);
      continue;
    }
    const std::string_view stored = body.substr(start, i - start);
    const std::string part = without_comments(stored);
    size_t pos = 0;
    const std::string_view first = next_token(part, pos);
    if (is_bare_word(first) && is_one_of(first, kTableConstraintWords)) {
      definition.constraints.push_back(platform::trim_text(part));
    } else if (!first.empty()) {
      definition.columns.push_back(parse_column(part, first, pos));
      definition.columns.back().stored = stored;
      // For the body "a INT, b TEXT, PRIMARY KEY(a)", columns_end stops at the comma after "b
      // TEXT". The tail then holds ", PRIMARY KEY(a)" followed by the ")" and what comes after it.
      columns_end = i;
    }
    start = ++i;
  }
  definition.tail = create_sql.substr(open + 1 + columns_end);
  return definition;
}

std::optional<TableDefinition> stored_table_definition(platform::SqliteDB& db,
                                                       std::string_view table) {
  // The lookup takes tables only, so a view of the same name yields nothing.
  return parse_table_definition(db.stored_create_sql(db.written_text(table), true));
}

std::optional<TableDefinition> read_table_definition(platform::SqliteDB& db,
                                                     std::string_view table) {
  std::optional<TableDefinition> definition = stored_table_definition(db, table);
  if (!definition) return std::nullopt;
  // Parsing is done on the stored bytes first, so quote and comma positions are those the engine
  // saw; only the pieces are converted afterwards.
  auto program = [&](std::string& text) { text = db.program_text(text); };
  for (ColumnDeclaration& column : definition->columns)
    for (std::string* text :
         {&column.name, &column.type_word, &column.rest, &column.constraints, &column.stored})
      program(*text);
  for (std::string& constraint : definition->constraints) program(constraint);
  for (std::string* text : {&definition->options, &definition->head, &definition->tail})
    program(*text);
  return definition;
}

}  // namespace dunlin
