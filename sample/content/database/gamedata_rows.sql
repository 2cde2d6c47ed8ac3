-- Content of the sample game's game database.

-- A preset term variable (1 although tips also lists it) and a duplicate: the first row wins.
INSERT INTO systemvariable (name, value) VALUES
  ('ED到達', 0),
  ('用語_月詠町', 1),
  ('周回数', 0),
  ('周回数', 9);

-- The affection the story raises: 紗夜's and 灯's, the status screen's first two gauges (the
-- extras' rows name them again with the other six; the first row of a name wins).
INSERT INTO playvariable (name, value) VALUES
  ('HXRTesquil好感度', 0),
  ('HXRPalvesh好感度', 0),
  ('ルート', 0),
  ('選択1', 0),
  ('ルート', 7);

INSERT INTO tips (kanatype, kana, word, explain, variablename) VALUES
  (0, 'あまのがわ', '天の川', '夜空を横切る星の帯。<br>町の祭りの名にもなっている。', '用語_天の川'),
  (1, 'かみさま', '神様', '丘の社に祀られた月の神。', '用語_神様'),
  (3, 'つくよみちょう', '月詠町', '物語の舞台となる<br>海辺の小さな町。', '用語_月詠町');

INSERT INTO special_eventgraphic (thumbnail, event_name, type) VALUES
  ('sp_thumb_ev01', 'ev01', 0),
  ('sp_thumb_ev02', 'ev02', 0),
  ('sp_thumb_ev03', 'ev03', 1);

INSERT INTO special_subscenario_item (type, title, explanation, flag_name, script, is_memory, achivement) VALUES
  (0, '星の降る夜', '紗夜と見上げた夜空の記憶。', 'memory01', 'memory01', 1, ''),
  (0, '灯の約束', '灯と交わした約束の記憶。', 'memory02', 'memory02', 1, ''),
  (0, '', '', 'achieve_first_choice', '', 0, 'achievement01'),
  (0, '', '', 'ED到達', '', 0, 'achievement02');

-- The backlog's face icons: cells of Texture/UI/history_faces.png (the heroine, 紗夜, 灯).
INSERT INTO history (name, u, v) VALUES
  ('__heroine__', 0, 0),
  ('紗夜', 96, 0),
  ('灯', 192, 0);

-- The touch game of the sample "effects" script: the heroine's head and her hand; the play
-- variable named like the set (the first choice's) takes the value of the area touched.
INSERT INTO skinship (name, x, y, width, height, value) VALUES
  ('選択1', 160, 60, 220, 180, 1),
  ('選択1', 160, 300, 220, 160, 2);
