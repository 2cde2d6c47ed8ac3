-- The shipped game database (gamedata.qved; gd.dat is the byte-complemented form).
-- Read only. Tables read with "select *" keep their column order: the readers go by position.

-- Start values of the system variables, copied into the save database on the first run.
-- No key: when a name appears twice the first row returned wins.
CREATE TABLE systemvariable (name TEXT, value INTEGER);

-- Start values of the play variables (reloaded whenever the title screen opens).
CREATE TABLE playvariable (name TEXT, value INTEGER);

-- Dictionary terms. Positions 1..5 are read by the dictionary screen.
CREATE TABLE tips (
  id INTEGER PRIMARY KEY,
  kanatype INTEGER,      -- kana group 0..10
  kana TEXT,
  word TEXT,
  explain TEXT,
  variablename TEXT      -- the system variable that records the term as unlocked
);

-- Event pictures of the gallery: position 1 thumbnail object, 2 event name.
CREATE TABLE special_eventgraphic (
  id INTEGER PRIMARY KEY,
  thumbnail TEXT,        -- object file "UI\<thumbnail>.qvobj"
  event_name TEXT,       -- system variable: 0 locked, 1 seen, 2 opened in the gallery
  type INTEGER           -- gallery tab 0..7
);

-- Tiles of one event picture in the viewer (positions 1..7).
CREATE TABLE eventgraphicclick_info (
  id INTEGER PRIMARY KEY,
  cg_name TEXT,
  filename TEXT,         -- image under the texture folder's "Event\"
  display_order INTEGER,
  x INTEGER, y INTEGER,
  width INTEGER, height INTEGER,
  eventname TEXT
);

-- Click regions of a picture (positions 1..6).
CREATE TABLE eventgraphicclick_rect (
  id INTEGER PRIMARY KEY,
  name TEXT,
  x INTEGER, y INTEGER,
  width INTEGER, height INTEGER,
  voice TEXT,
  cg_name TEXT,
  display_order INTEGER
);

-- Memories and story flags: positions 2..5 are read by the memory list; flag_name names a system
-- variable; achivement (spelled so) names the popup picture "Adv\<achivement>.png".
CREATE TABLE special_subscenario_item (
  id INTEGER PRIMARY KEY,
  type INTEGER,
  title TEXT,
  explanation TEXT,
  flag_name TEXT,
  script TEXT,
  is_memory INTEGER,
  achivement TEXT
);

-- Sound room tracks, read by position.
CREATE TABLE special_sound (
  "index" INTEGER,
  name TEXT,
  picture_x INTEGER, picture_y INTEGER,
  x1 INTEGER, y1 INTEGER,
  x2 INTEGER, y2 INTEGER,
  x3 INTEGER, y3 INTEGER,
  x4 INTEGER, y4 INTEGER
);

-- Voice room: titles (positions 3..6), volumes (2..4), timeline events (1..5).
CREATE TABLE special_voice_menu (
  character_id INTEGER,
  vol_id INTEGER,
  voice_id INTEGER,
  x INTEGER, y INTEGER,
  voice TEXT,
  unlock TEXT            -- system variable names separated by ";" (empty: always unlocked)
);
CREATE TABLE special_voice_vol (
  character_id INTEGER,
  vol_id INTEGER,
  background TEXT,
  character TEXT,
  information TEXT
);
CREATE TABLE special_voice_character (
  voice_name TEXT,
  kind INTEGER,          -- 0 show a standing picture, 1 change its face
  time INTEGER,          -- milliseconds from the start of the voice
  layer TEXT,
  object TEXT,
  face INTEGER
);

-- The grooming mini-game.
CREATE TABLE groominginfo (
  name TEXT, flag TEXT, waitvoice1 TEXT, waitvoice2 TEXT, cleargraphic TEXT,
  clearvoice TEXT, gameovervoice TEXT, button TEXT, faceicon TEXT, background TEXT
);
CREATE TABLE groomingcharacter (
  name TEXT, objectfile TEXT, position TEXT, face TEXT, cheek TEXT,
  loweranimation TEXT, upperanimation TEXT, status TEXT
);
CREATE TABLE groomingclick (
  name TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER,
  good INTEGER, point INTEGER, voice TEXT, status TEXT
);

-- Touch areas of the story's touch mini-game.
CREATE TABLE skinship (name TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER, value INTEGER);

-- Face icons of the backlog, by speaker.
CREATE TABLE history (name TEXT, u INTEGER, v INTEGER);
