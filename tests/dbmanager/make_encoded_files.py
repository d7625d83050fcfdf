#!/usr/bin/env python3
"""Writes database files as Python's sqlite3 module leaves them, into the folder given.

utf8.sdb: a Chinese table, columns, view and values in UTF-8 (one character beyond GBK), a
BLOB. mixed.sdb: the same with one name stored as GBK bytes; utf16_customers.sdb the same in
UTF-16le. ascii.sdb: nothing beyond ASCII.

The rest hold a table t(a TEXT) whose first row is ASCII, the others as their names say. The GBK
words among them are valid UTF-8 too; utf8_tail.sdb has its Chinese in its last rows only,
utf8_middle.sdb in rows 131 to 140 of 300 only, beside a table u of ASCII. utf8_31_gbk_16.sdb has
31 UTF-8 texts around 16 GBK ones; latin_utf8.sdb Latin letters and signs in UTF-8 only.
ascii_b.sdb and ascii_c.sdb are copies of ascii.sdb. rows_10000.sdb: t(id, a) of 10,000 rows
"ascii row N" but for rows 5001 to 5100, "中文行N" in UTF-8. vorlan_gbk.sdb is vorlan's schema with
rules named in GBK.
doubtful.sdb: t(a TEXT) holds "abc", then 中文 ten times in UTF-8 and ten times
in GBK, one after the other, then "def": two equal halves, each text clear on its own.

gbk_after_six_utf8.sdb: t(a TEXT) of 3,000 rows "row N", but for six UTF-8 texts in rows 1100 to
1105 and 293 GBK ones in rows 1200 to 1492, where neither the sample at opening nor the grid's first
1,000 rows look.
utf8_after_generated.sdb: t(a, g, b) whose Chinese stands in b, after a virtual generated column g.
one_table_corrupt.sdb: a table "broken" of GBK texts whose only page is garbage, and t as in
gbk_after_six_utf8.sdb but with 20 UTF-8 texts in rows 1200 to 1219 and nothing else beyond ASCII.
"""
import os
import sqlite3
import sys

CUSTOMERS = """
    CREATE TABLE 客户(编号 INTEGER PRIMARY KEY, 名称 TEXT, 备注 TEXT, 照片 BLOB);
    CREATE VIEW 慢视图 AS SELECT 名称 FROM 客户 WHERE 备注 LIKE '%重要%';
"""
ROWS = [
    (1, "张三", "重要客户", b"\x89PNG\xd6\xd0"),
    (2, "李四\U0001F600", "ok", None),
    (3, "plain", "普通", None),
]


def make(folder, name, script, *statements):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(script)
    for sql, rows in statements:
        db.executemany(sql, rows)
    db.commit()
    db.close()


def main(folder):
    insert = "INSERT INTO 客户 VALUES(?, ?, ?, ?)"
    make(folder, "utf8.sdb", CUSTOMERS, (insert, ROWS))
    make(folder, "mixed.sdb", CUSTOMERS, (insert, ROWS),
         ("UPDATE 客户 SET 名称 = CAST(? AS TEXT) WHERE 编号 = 3", [("王五".encode("gbk"),)]))
    make(folder, "utf16_customers.sdb", "PRAGMA encoding = 'UTF-16le';" + CUSTOMERS, (insert, ROWS))
    for name in ("ascii.sdb", "ascii_b.sdb", "ascii_c.sdb"):
        make(folder, name, "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('abc');")

    def gbk(*words):
        return [(w.encode("gbk"),) for w in words]

    def texts(*words):
        return [(w,) for w in words]

    table = "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('abc');"
    as_text = "INSERT INTO t VALUES(CAST(? AS TEXT))"
    plain = "INSERT INTO t VALUES(?)"
    make(folder, "gbk_thanks.sdb", table, (as_text, gbk("谢谢")))
    make(folder, "gbk_words.sdb", table, (as_text, gbk("知识", "职业")))
    make(folder, "utf8_emoji.sdb", table, (plain, texts("\U0001F600")))
    make(folder, "utf8_private.sdb", table, (plain, texts("中\ue000文")))
    rows = [f"row {i}" for i in range(2, 201)]
    make(folder, "utf8_tail.sdb", table, (plain, texts(*rows[:99], *(f"第{i}行" for i in range(101, 201)))))
    rows = [f"第{i}行" if 131 <= i <= 140 else f"row {i}" for i in range(2, 301)]
    make(folder, "utf8_middle.sdb",
         table + "CREATE TABLE u(a TEXT); INSERT INTO u VALUES('abc');", (plain, texts(*rows)))
    make(folder, "utf8_31_gbk_16.sdb", table,
         (plain, texts(*(f"第{i}行" for i in range(2, 17)))),
         (as_text, gbk(*(f"中文{i}" for i in range(17, 33)))),
         (plain, texts(*(f"第{i}行" for i in range(33, 49)))))
    make(folder, "latin_utf8.sdb", table, (plain, texts("café", "José", "25°C", "©2024")))
    make(folder, "rows_10000.sdb", "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT);",
         ("INSERT INTO t VALUES(?, ?)",
          [(i, f"中文行{i}" if 5001 <= i <= 5100 else f"ascii row {i}") for i in range(1, 10001)]))
    halves = [("中文".encode(encoding),) for _ in range(10) for encoding in ("utf-8", "gbk")]
    make(folder, "doubtful.sdb", table, (as_text, halves), (plain, texts("def")))
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "data", "vorlan.sql")) as f:
        schema = f.read()
    make(folder, "vorlan_gbk.sdb", schema,
         ("INSERT INTO rule(name, url) VALUES(CAST(? AS TEXT), 'http://a.test/')",
          gbk("新闻", "谢谢", "中国")))

    def scattered(beyond):
        """Rows 2 to 3000 of t, "row N" but where `beyond` gives other bytes."""
        return ("INSERT INTO t VALUES(CAST(? AS TEXT))",
                [(beyond.get(i, f"row {i}".encode()),) for i in range(2, 3001)])

    make(folder, "gbk_after_six_utf8.sdb", table,
         scattered({**{i: f"中文内容{i}".encode() for i in range(1100, 1106)},
                    **{i: f"中文内容{i}".encode("gbk") for i in range(1200, 1493)}}))
    make(folder, "utf8_after_generated.sdb",
         "CREATE TABLE t(a TEXT, g AS (length(b)) VIRTUAL, b TEXT);"
         "INSERT INTO t(a, b) VALUES('abc', 'abc');",
         ("INSERT INTO t(a, b) VALUES('x', ?)", texts(*(f"第{i}行" for i in range(2, 10)))))
    corrupt = os.path.join(folder, "one_table_corrupt.sdb")
    make(folder, "one_table_corrupt.sdb",
         "CREATE TABLE broken(a TEXT);" + table,
         ("INSERT INTO broken VALUES(CAST(? AS TEXT))", gbk(*(f"中文{i}" for i in range(50)))),
         scattered({i: f"中文内容{i}".encode() for i in range(1200, 1220)}))
    db = sqlite3.connect(corrupt)
    (page_size,), = db.execute("PRAGMA page_size")
    (root,), = db.execute("SELECT rootpage FROM sqlite_master WHERE name = 'broken'")
    db.close()
    with open(corrupt, "r+b") as f:
        f.seek((root - 1) * page_size)
        f.write(b"\xee" * page_size)
    for name, words in (("utf16_ascii.sdb", ["abc", "def"]), ("utf16.sdb", ["abc", "中文字"])):
        make(folder, name, "PRAGMA encoding = 'UTF-16le'; CREATE TABLE t(a TEXT);",
             (plain, texts(*words)))


if __name__ == "__main__":
    main(sys.argv[1])
