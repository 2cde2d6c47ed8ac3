# Engine libraries the generator shares with the program, so writer and reader agree.
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_setting)
# The shipped databases are built with SQLite itself.
target_link_libraries(zandrel_sample_generator PRIVATE sqlite3)
# Sounds of the sample game are encoded to Ogg Vorbis.
target_link_libraries(zandrel_sample_generator PRIVATE PkgConfig::VORBIS)
# Movies: an FFmpeg writer shared by the generator, the tests and the benchmarks.
pkg_check_modules(ZANDREL_SAMPLE_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
add_library(zandrel_sample_movie STATIC ${CMAKE_CURRENT_SOURCE_DIR}/movie/MovieEncoder.cpp)
target_include_directories(zandrel_sample_movie PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zandrel_sample_movie PRIVATE PkgConfig::ZANDREL_SAMPLE_FFMPEG)
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_sample_movie)
# The archive packer: the generator packs the sample's resources with it, tests build archives.
add_library(zandrel_sample_packer STATIC ${CMAKE_CURRENT_SOURCE_DIR}/packer/ArchivePacker.cpp)
target_include_directories(zandrel_sample_packer PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/packer)
target_link_libraries(zandrel_sample_packer PUBLIC zandrel_platform_system)
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_sample_packer)
# Pictures of the sample game are encoded with the engine's own PNG writer.
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_platform_image)
# Captions of the sample's buttons are painted with the engine's glyph renderer and the installed fonts.
target_link_libraries(zandrel_sample_generator PRIVATE zandrel_platform_text)
