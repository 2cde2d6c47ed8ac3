-- The shipped save database (savedata.qved; sd.dat is the byte-complemented form), copied into
-- the per-user folder on the first run. The in-memory history database is a copy of it.

-- One row per save slot (0..99 normal, 100..199 quick saves, 500 and above backlog points).
-- Written with all 14 values and read by position: these columns, in this order.
CREATE TABLE playdata (
  id INTEGER PRIMARY KEY,
  reserved2 INTEGER,
  scriptfile TEXT,
  scriptline INTEGER,
  savedate TEXT,         -- "%04d%02d%02d%02d%02d" local time
  reserved6 INTEGER,
  reserved7 INTEGER,
  familyname TEXT,
  givenname TEXT,
  reserved10 INTEGER,
  reserved11 INTEGER,
  eventgraphic TEXT,
  selectflag INTEGER,
  ifflags INTEGER
);

CREATE TABLE playvariable (playdata_id INTEGER, name TEXT, value INTEGER);
CREATE INDEX playvariable_slot ON playvariable (playdata_id);

-- Filled from the game database on the first run.
CREATE TABLE systemvariable (name TEXT, value INTEGER);

-- The preferences: one row, id 0, read by position and written by name.
CREATE TABLE systemdata (
  id INTEGER PRIMARY KEY,
  version INTEGER,
  lastsaveid INTEGER,
  lastquicksaveid INTEGER,
  messagespeed INTEGER,
  automodespeed INTEGER,
  skipmode INTEGER,
  jumpmode INTEGER,
  selectstop INTEGER,
  fullscreen INTEGER,
  heroinefacevisible INTEGER,
  cursorautomode INTEGER,
  designcursor INTEGER,
  screenfade INTEGER,
  bgmvolume INTEGER,
  sevolume INTEGER,
  voicevolume INTEGER,
  voicebgmcontrol INTEGER
);

-- One voice switch per character (name = the beginning of its voice file names, or "Other").
CREATE TABLE charactervoicedata (name TEXT, play INTEGER);

-- Delayed script commands of a slot.
CREATE TABLE waitingcommand (playdata_id INTEGER, commandorder INTEGER, time INTEGER, name TEXT, argument TEXT);

-- Objects on screen in a slot; id keys the dependent rows.
CREATE TABLE objectdata (
  id INTEGER PRIMARY KEY,
  playdata_id INTEGER,
  layer INTEGER,
  type TEXT,
  name TEXT,
  alpha INTEGER,
  x INTEGER, y INTEGER,
  faceindex INTEGER,
  cheekindex INTEGER,
  cheekvisible INTEGER,
  offsetx INTEGER, offsety INTEGER,
  colorlefttop INTEGER, colorleftbottom INTEGER, colorrighttop INTEGER, colorrightbottom INTEGER
);
CREATE TABLE accessorydata (
  playdata_id INTEGER,
  objectdata_id INTEGER,
  jumpfile TEXT, jumpblock TEXT,
  movex REAL, movey REAL,
  startx INTEGER, starty INTEGER
);
CREATE TABLE animationdata (
  playdata_id INTEGER,
  layer INTEGER,
  name TEXT,
  visible INTEGER,
  loop INTEGER,
  play INTEGER,
  objectdata_id INTEGER,
  animindex INTEGER,
  upper INTEGER,
  colorlefttop INTEGER, colorleftbottom INTEGER, colorrighttop INTEGER, colorrightbottom INTEGER
);
CREATE TABLE effectdata (playdata_id INTEGER, position TEXT, classname TEXT, argument TEXT);
CREATE TABLE sounddata (playdata_id INTEGER, filename TEXT, type INTEGER, loop INTEGER);

-- Read-text marks.
CREATE TABLE alreadyreaddata (scriptfile TEXT, scriptline INTEGER, value INTEGER);
