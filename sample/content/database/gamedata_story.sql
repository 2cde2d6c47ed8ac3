-- The sample story's own glossary term (the story also writes the game's other terms).
INSERT INTO tips (kanatype, kana, word, explain, variablename) VALUES
  (2, 'しおみみさき', '潮見岬', '町の南にある岬。<br>夏の夕方には海が金色に光る。', '用語_潮見岬');
