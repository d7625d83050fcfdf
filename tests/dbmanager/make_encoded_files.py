#!/usr/bin/env python3
"""Writes database files as Python's sqlite3 module leaves them, into the folder given.

utf8.sdb: a Chinese table, columns, view and values in UTF-8 (one character beyond GBK), a
BLOB. mixed.sdb: the same with one name stored as GBK bytes. ascii.sdb: nothing beyond ASCII.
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
    make(folder, "ascii.sdb", "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('abc');")


if __name__ == "__main__":
    main(sys.argv[1])
