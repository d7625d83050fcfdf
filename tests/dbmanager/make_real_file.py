#!/usr/bin/env python3
"""Writes a database file as other SQLite tools leave them, into the folder given.

real.sdb: UTF-8 texts (also in the schema), a PNG picture in a BLOB, a view and a trigger
over a table, and WAL mode with the table `recent` and its 1000 rows only in real.sdb-wal.

With the argument "long", long.sdb instead: the table `notes` whose first row holds a text of
50 MB in GBK ("x", then 中文 over and over, then "end"; its whole bytes also in long.txt), and
the table `short` of one short row.
"""
import os
import shutil
import sqlite3
import struct
import sys
import zlib


def png(width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b"".join(b"\x00" + bytes([200, 30, 30]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main(folder):
    work = os.path.join(folder, "staging.sdb")
    db = sqlite3.connect(work, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA wal_autocheckpoint=0")
    db.executescript("""
        CREATE TABLE plan(id INTEGER PRIMARY KEY, planname TEXT(20) NOT NULL,
                          issoucang INT DEFAULT 0, note TEXT COLLATE NOCASE, pic BLOB);
        CREATE TABLE u8b(id INTEGER PRIMARY KEY, a TEXT DEFAULT '中', b TEXT DEFAULT 'x', c INT);
        CREATE TABLE log(what);
        CREATE VIEW plan_names AS SELECT id, planname, note FROM plan;
        CREATE TRIGGER plan_added AFTER INSERT ON plan
          BEGIN INSERT INTO log VALUES(new.planname || '/' || new.note); END;
    """)
    db.execute("INSERT INTO plan VALUES(1, '中文UTF8文本', 1, 'ascii note', ?)", (png(4, 4),))
    db.execute("INSERT INTO plan VALUES(2, 'plain', 0, '备注', NULL)")
    # A text in GBK, as the manager writes them: 中文.
    db.execute("INSERT INTO plan VALUES(3, CAST(X'D6D0CEC4' AS TEXT), 0, NULL, NULL)")
    db.execute("INSERT INTO u8b VALUES(1, 'r1', '乙', 3)")
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    # From here on everything stays in the log: the copy is taken while it is still open.
    db.execute("CREATE TABLE recent(n INTEGER, label TEXT)")
    db.execute("BEGIN")
    db.executemany("INSERT INTO recent VALUES(?, ?)", ((i, "行%d" % i) for i in range(1, 1001)))
    db.execute("COMMIT")
    target = os.path.join(folder, "real.sdb")
    shutil.copyfile(work, target)
    shutil.copyfile(work + "-wal", target + "-wal")
    db.close()
    for name in ("staging.sdb", "staging.sdb-wal", "staging.sdb-shm"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))


def long_text(folder):
    body = b"x" + "中文".encode("gbk") * (50 * 1024 * 1024 // 4) + b"end"
    with open(os.path.join(folder, "long.txt"), "wb") as f:
        f.write(body)
    db = sqlite3.connect(os.path.join(folder, "long.sdb"), isolation_level=None)
    db.executescript("""
        CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, body TEXT);
        CREATE TABLE short(id INTEGER PRIMARY KEY, title TEXT, body TEXT);
        INSERT INTO short VALUES(1, 'one', 'a short body');
    """)
    db.execute("INSERT INTO notes VALUES(1, 'long', CAST(? AS TEXT))", (body,))
    db.execute("INSERT INTO notes VALUES(2, 'short', 'a short body')")
    db.close()


if __name__ == "__main__":
    if sys.argv[2:] == ["long"]:
        long_text(sys.argv[1])
    else:
        main(sys.argv[1])
