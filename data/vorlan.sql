-- The monitor's database. Rows are read with "select *" and addressed by column position,
-- so the order of the columns is part of the format.
CREATE TABLE rule (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  class INTEGER,
  code INTEGER,
  name TEXT,
  url TEXT,
  cookie TEXT,
  ua TEXT,
  arttile TEXT,
  arturl TEXT,
  lasttime TEXT,
  buquan TEXT,
  regular TEXT,
  "before" TEXT,
  "after" TEXT,
  tindex INTEGER,
  uindex INTEGER,
  oindex INTEGER,
  isdo INTEGER,
  lastid INTEGER,
  type INTEGER
);

CREATE TABLE info (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  planname TEXT,
  planid INTEGER,
  title TEXT,
  url TEXT,
  other TEXT,
  addtime TEXT,
  issoucang INTEGER
);

CREATE INDEX info_url ON info(url);
