# Engine libraries the generator shares with the program, so writer and reader agree.
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_setting)
# The shipped databases are built with SQLite itself.
target_link_libraries(zandrel_sample_generator PRIVATE sqlite3)
# Sounds of the sample game are encoded to Ogg Vorbis.
target_link_libraries(zandrel_sample_generator PRIVATE PkgConfig::VORBIS)
