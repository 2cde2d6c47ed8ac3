-- The grooming game of the extras: one set of a single girl (灯) and one of a pair (紗夜 and
-- 千尋, whose shared regions go by the combined name 紗夜千尋). Both sets are unlocked; the game
-- itself waits, as the menu entry does, for an ending.
INSERT INTO systemvariable (name, value) VALUES
  ('grooming_akari', 1),
  ('grooming_pair', 1);

INSERT INTO groominginfo (name, flag, waitvoice1, waitvoice2, cleargraphic, clearvoice, gameovervoice, button, faceicon, background) VALUES
  ('灯', 'grooming_akari', 'grm_akari_wait1', 'grm_akari_wait2', 'grooming_clear_akari.png', 'grm_akari_clear',
   'grm_akari_over', 'sp_grooming_chara01', 'sp_grooming_face01', 'room.png'),
  ('紗夜, 千尋', 'grooming_pair', 'grm_pair_wait1', 'grm_pair_wait2', 'grooming_clear_pair.png', 'grm_pair_clear',
   'grm_pair_over', 'sp_grooming_chara02', 'sp_grooming_face02', 'grooming_pair.png');

-- Pictures pose by pose: the default pose keeps its animations still until they replay; the
-- others play them once.
INSERT INTO groomingcharacter (name, objectfile, position, face, cheek, loweranimation, upperanimation, status) VALUES
  ('灯', 'kaede', '立ち絵中', '表情１', '', 'halo', 'sparkle', 'デフォルト'),
  ('灯', 'kaede', '立ち絵中', '表情２', '', 'halo', '', '待機１'),
  ('灯', 'kaede', '立ち絵中', '表情１', '照れ', '', 'sparkle', '待機２'),
  ('灯', 'kaede', '立ち絵中', '表情２', '照れ', 'halo', 'sparkle', 'なでなで'),
  ('灯', 'kaede', '立ち絵中', '表情２', '赤面', '', 'sparkle', 'てれ'),
  ('灯', 'kaede', '立ち絵中', '表情３', '', '', '', 'いや'),
  ('灯', 'kaede', '立ち絵中', '表情３', '', '', '', 'ゲームオーバー'),
  ('紗夜', 'sakura', '立ち絵左', '表情１', '', 'halo', 'sparkle', 'デフォルト'),
  ('紗夜', 'sakura', '立ち絵左', '表情２', '', 'halo', '', '待機１'),
  ('紗夜', 'sakura', '立ち絵左', '表情１', '照れ', '', '', '待機２'),
  ('紗夜', 'sakura', '立ち絵左', '表情２', '照れ', 'halo', 'sparkle', 'なでなで'),
  ('紗夜', 'sakura', '立ち絵左', '表情３', '', '', '', 'いや'),
  ('紗夜', 'sakura', '立ち絵左', '表情３', '', '', '', 'ゲームオーバー'),
  ('千尋', 'chihiro', '立ち絵右', '表情１', '', 'halo', 'sparkle', 'デフォルト'),
  ('千尋', 'chihiro', '立ち絵右', '表情１', '照れ', '', 'sparkle', '待機１'),
  ('千尋', 'chihiro', '立ち絵右', '表情２', '', 'halo', '', '待機２'),
  ('千尋', 'chihiro', '立ち絵右', '表情２', '赤面', 'halo', '', 'なでなで'),
  ('千尋', 'chihiro', '立ち絵右', '表情３', '', '', '', 'いや'),
  ('千尋', 'chihiro', '立ち絵右', '表情３', '', '', '', 'ゲームオーバー');

-- Regions in game pixels over the standing pictures (a picture stands 50 px right of and 76 px
-- below its layer's anchor; its head is centred 200 px right of the anchor). As the how-to card
-- says, heads and hands please and skirts do not: 灯 is won with her head and hand, the pair
-- with both heads and the hands they hold (4 + 1 + 1 + 2), and lost through both skirts. 灯 holds
-- her hands in front of her dress; the pair's hands meet in the middle of their background (the
-- sky with the two arms reaching out from behind the girls).
INSERT INTO groomingclick (name, x, y, width, height, good, point, voice, status) VALUES
  ('灯', 452, 120, 120, 100, 1, 2, 'grm_akari_head', 'なでなで'),
  ('灯', 432, 300, 160, 80, 1, 2, 'grm_akari_hand', 'てれ'),
  ('灯', 402, 440, 220, 120, 0, 3, 'grm_akari_skirt', 'いや'),
  ('紗夜', 252, 120, 120, 100, 1, 1, 'grm_saya_head', 'なでなで'),
  ('紗夜', 202, 440, 220, 120, 0, 2, 'grm_saya_skirt', 'いや'),
  ('千尋', 652, 120, 120, 100, 1, 1, 'grm_chihiro_head', 'なでなで'),
  ('千尋', 602, 440, 220, 120, 0, 2, 'grm_chihiro_skirt', 'いや'),
  ('紗夜千尋', 452, 300, 120, 120, 1, 2, 'grm_pair_hands', 'なでなで');
