-- Content of the sample game's shipped save database.

-- The preference row, holding the program's defaults.
INSERT INTO systemdata VALUES (0, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1, 0, 0, 1, 3, 3, 3, 1);

INSERT INTO charactervoicedata (name, play) VALUES
  ('say', 1),
  ('aka', 1),
  ('mob', 1),
  ('Other', 1);
