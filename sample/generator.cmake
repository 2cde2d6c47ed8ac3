# Engine libraries the generator shares with the program, so writer and reader agree.
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_setting)
