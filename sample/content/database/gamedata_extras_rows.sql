-- Content of the extras and side screens: the ending flags and unlocks (system variables), the
-- affection values of the status screen (play variables), the dictionary's terms, the sound
-- room's tracks, the gallery and its viewer, the memories and the voice room.

-- Ending flags: none reached yet. Voice-line unlocks and the seen/opened state of some pictures
-- and memories, so each look of the extras shows in a fresh game.
INSERT INTO systemvariable (name, value) VALUES
  ('HXRCindrelBAD', 0),
  ('HXRCindrelED', 0),
  ('HXRPalveshBAD', 0),
  ('HXRPalveshED', 0),
  ('HXRMorvekBAD', 0),
  ('HXRMorvekED', 0),
  ('HXRUlbrinBAD', 0),
  ('HXRUlbrinED', 0),
  ('HXRVarnothBAD', 0),
  ('HXRVarnothED', 0),
  ('HXRTesquilBAD', 0),
  ('HXRTesquilED', 0),
  ('HXRZelmaunBAD', 0),
  ('HXRZelmaunED', 0),
  ('HXRQorvikBAD', 0),
  ('HXRQorvikED', 0),
  ('HXR猫BAD', 0),
  ('HXR猫ED', 0),
  ('voice_unlock_a', 1),
  ('voice_unlock_b', 0),
  ('evA01', 1),
  ('evA02', 2),
  ('evA03', 1),
  ('evB01', 1),
  ('memory01', 2),
  ('memory02', 1),
  ('memory03', 1);

-- Affection towards the eight heroes, read by the status screen; the sample story raises the
-- first two (紗夜 and 灯).
INSERT INTO playvariable (name, value) VALUES
  ('HXRTesquil好感度', 0),
  ('HXRPalvesh好感度', 0),
  ('HXRQorvik好感度', 0),
  ('HXRVarnoth好感度', 0),
  ('HXRUlbrin好感度', 0),
  ('HXRCindrel好感度', 0),
  ('HXRMorvek好感度', 0),
  ('HXRZelmaun好感度', 0);

-- Terms: eleven under あ (the list scrolls, with the story's 天の川 twelve), ten under か (it
-- fits), two under さ; the rest empty. No word is the story's own. The first of each group and
-- every third one are unlocked.
INSERT INTO tips (kanatype, kana, word, explain, variablename) VALUES
  (0, '', '朝霧', '「朝霧」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_01'),
  (0, '', '雨宿り', '「雨宿り」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_02'),
  (0, '', '綾取り', '「綾取り」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_03'),
  (0, '', '泉', '「泉」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_04'),
  (0, '', '糸電話', '「糸電話」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_05'),
  (0, '', '海鳴り', '「海鳴り」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_06'),
  (0, '', '浦風', '「浦風」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_07'),
  (0, '', '縁側', '「縁側」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_08'),
  (0, '', 'お囃子', '「お囃子」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_09'),
  (0, '', '面影', '「面影」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_10'),
  (0, '', '朧月', '「朧月」の説明。<br>町の人なら誰でも知っている言葉。', '用語_0_11'),
  (1, '', '陽炎', '「陽炎」の説明。<br>季節の移ろいを告げるもの。', '用語_1_01'),
  (1, '', '風見鶏', '「風見鶏」の説明。<br>季節の移ろいを告げるもの。', '用語_1_02'),
  (1, '', 'かるた', '「かるた」の説明。<br>季節の移ろいを告げるもの。', '用語_1_03'),
  (1, '', '木漏れ日', '「木漏れ日」の説明。<br>季節の移ろいを告げるもの。', '用語_1_04'),
  (1, '', '金木犀', '「金木犀」の説明。<br>季節の移ろいを告げるもの。', '用語_1_05'),
  (1, '', '口笛', '「口笛」の説明。<br>季節の移ろいを告げるもの。', '用語_1_06'),
  (1, '', '雲間', '「雲間」の説明。<br>季節の移ろいを告げるもの。', '用語_1_07'),
  (1, '', '下駄', '「下駄」の説明。<br>季節の移ろいを告げるもの。', '用語_1_08'),
  (1, '', '恋文', '「恋文」の説明。<br>季節の移ろいを告げるもの。', '用語_1_09'),
  (1, '', '木枯らし', '「木枯らし」の説明。<br>季節の移ろいを告げるもの。', '用語_1_10'),
  (2, '', '桜並木', '「桜並木」の説明。', '用語_2_01'),
  (2, '', '潮騒', '「潮騒」の説明。', '用語_2_02');
INSERT INTO systemvariable (name, value) VALUES
  ('用語_0_01', 1),
  ('用語_0_04', 1),
  ('用語_0_07', 1),
  ('用語_0_10', 1),
  ('用語_1_01', 1),
  ('用語_1_04', 1),
  ('用語_1_07', 1),
  ('用語_1_10', 1),
  ('用語_2_01', 1),
  ('用語_2_02', 1);

-- Sound room: five tracks with slanted click areas (x, y of the title picture, then four corners).
-- One name carries blanks around it, as hand-made tables sometimes do.
INSERT INTO special_sound ("index", name, picture_x, picture_y, x1, y1, x2, y2, x3, y3, x4, y4) VALUES
  (1, 'BGM06', 0, 0, 110, 100, 340, 100, 310, 160, 80, 160),
  (2, ' BGM16 ', 0, 60, 110, 176, 340, 176, 310, 236, 80, 236),
  (3, 'BGM_ending', 0, 120, 110, 252, 340, 252, 310, 312, 80, 312),
  (4, 'BGM21', 0, 180, 110, 328, 340, 328, 310, 388, 80, 388),
  (5, 'BGM22', 0, 240, 110, 404, 340, 404, 310, 464, 80, 464);

-- Gallery: thirteen more pictures of the first character (two pages with the rows above), two
-- more of the second; the other six tabs stay empty.
INSERT INTO special_eventgraphic (thumbnail, event_name, type) VALUES
  ('gthumb_a01', 'evA01', 0),
  ('gthumb_a02', 'evA02', 0),
  ('gthumb_a03', 'evA03', 0),
  ('gthumb_a04', 'evA04', 0),
  ('gthumb_a05', 'evA05', 0),
  ('gthumb_a06', 'evA06', 0),
  ('gthumb_a07', 'evA07', 0),
  ('gthumb_a08', 'evA08', 0),
  ('gthumb_a09', 'evA09', 0),
  ('gthumb_a10', 'evA10', 0),
  ('gthumb_a11', 'evA11', 0),
  ('gthumb_a12', 'evA12', 0),
  ('gthumb_a13', 'evA13', 0),
  ('gthumb_b01', 'evB01', 1),
  ('gthumb_b02', 'evB02', 1);

-- Viewer: evA01 is three pictures, the first two tiles 1600 pixels wide (it pans), the second
-- with two regions that speak; every other picture is one tile. ev01, the starry sky the story's
-- evening offers, speaks from both halves of its sky.
INSERT INTO eventgraphicclick_info (cg_name, filename, display_order, x, y, width, height, eventname) VALUES
  ('evA01_0', 'evA01_wide_left.png', 0, 0, 0, 800, 576, 'evA01'),
  ('evA01_0', 'evA01_wide_right.png', 0, 800, 0, 800, 576, 'evA01'),
  ('evA01_1', 'pro02_1.png', 1, 0, 0, 1024, 576, 'evA01'),
  ('evA01_2', 'pro03.png', 2, 0, 0, 1024, 576, 'evA01'),
  ('ev01_0', 'pro03.png', 0, 0, 0, 1024, 576, 'ev01'),
  ('ev02_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'ev02'),
  ('ev03_0', 'pro03.png', 0, 0, 0, 1024, 576, 'ev03'),
  ('evA02_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA02'),
  ('evA03_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA03'),
  ('evA04_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA04'),
  ('evA05_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA05'),
  ('evA06_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA06'),
  ('evA07_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA07'),
  ('evA08_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA08'),
  ('evA09_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA09'),
  ('evA10_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA10'),
  ('evA11_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA11'),
  ('evA12_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evA12'),
  ('evA13_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evA13'),
  ('evB01_0', 'pro03.png', 0, 0, 0, 1024, 576, 'evB01'),
  ('evB02_0', 'pro02_1.png', 0, 0, 0, 1024, 576, 'evB02');
INSERT INTO eventgraphicclick_rect (name, x, y, width, height, voice, cg_name, display_order) VALUES
  ('left', 200, 150, 240, 260, 'say_0001', 'evA01_1', 1),
  ('right', 600, 150, 240, 260, 'aka_0001', 'evA01_1', 1),
  ('wide', 1200, 200, 200, 200, 'say_0002', 'evA01_0', 0),
  ('sky_left', 60, 30, 420, 240, 'say_0302', 'ev01_0', 0),
  ('sky_right', 540, 30, 420, 240, 'aka_0301', 'ev01_0', 0);

-- Memories: three with scripts of their own and nine more, still locked, for a second page.
INSERT INTO special_subscenario_item (type, title, explanation, flag_name, script, is_memory, achivement) VALUES
  (0, '月下の約束', '灯と交わした、もう一つの約束。', 'memory03', 'memory03', 1, ''),
  (0, '思い出・その四', 'まだ見ていない思い出。', 'memory04', 'memory03', 1, ''),
  (0, '思い出・その五', 'まだ見ていない思い出。', 'memory05', 'memory03', 1, ''),
  (0, '思い出・その六', 'まだ見ていない思い出。', 'memory06', 'memory03', 1, ''),
  (0, '思い出・その七', 'まだ見ていない思い出。', 'memory07', 'memory03', 1, ''),
  (0, '思い出・その八', 'まだ見ていない思い出。', 'memory08', 'memory03', 1, ''),
  (0, '思い出・その九', 'まだ見ていない思い出。', 'memory09', 'memory03', 1, ''),
  (0, '思い出・その十', 'まだ見ていない思い出。', 'memory10', 'memory03', 1, ''),
  (0, '思い出・その十一', 'まだ見ていない思い出。', 'memory11', 'memory03', 1, ''),
  (0, '思い出・その十二', 'まだ見ていない思い出。', 'memory12', 'memory03', 1, '');

-- Voice room: two characters; the first has two volumes. Title pictures by position in the title
-- sheet; one line locked behind a flag that is still 0.
INSERT INTO special_voice_menu (character_id, vol_id, voice_id, x, y, voice, unlock) VALUES
  (0, 0, 0, 0, 0, 'say_0001', ''),
  (0, 0, 1, 0, 24, 'say_0002', 'voice_unlock_a'),
  (0, 0, 2, 0, 48, 'aka_0001', 'voice_unlock_a;voice_unlock_b'),
  (0, 1, 0, 0, 72, 'mob_0001', ''),
  (1, 0, 0, 0, 96, 'aka_0001', '');
INSERT INTO special_voice_vol (character_id, vol_id, background, character, information) VALUES
  (0, 0, 'room', 'sakura', '第一巻　朝の声'),
  (0, 1, 'sky', 'sakura', '第二巻　丘の上で'),
  (1, 0, 'sky', 'kaede', '第一巻　灯の声');
-- The first line (紗夜's) moves her picture to the left at its start, changes her face twice while
-- it plays and once more after its end (applied when it ends).
INSERT INTO special_voice_character (voice_name, kind, time, layer, object, face) VALUES
  ('say_0001', 0, 0, '立ち絵左', 'sakura', 0),
  ('say_0001', 1, 600, '', '', 2),
  ('say_0001', 1, 1200, '', '', 3),
  ('say_0001', 1, 9000, '', '', 1);
