# Helpers shared by every folder's CMakeLists.txt.

# Adds every direct sub-folder of DIR that has a CMakeLists.txt (sorted, so the order is stable).
function(zandrel_add_subdirectories DIR)
  file(GLOB children RELATIVE ${DIR} ${DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${DIR}/${child} AND EXISTS ${DIR}/${child}/CMakeLists.txt
       AND NOT "${DIR}/${child}" STREQUAL "${CMAKE_SOURCE_DIR}/src/platform")
      add_subdirectory(${DIR}/${child})
    endif()
  endforeach()
endfunction()

# zandrel_library(NAME [WHOLE] [EXCLUDE file ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library from every .cpp of the calling folder (but the EXCLUDE files, such as a
# program's main.cpp). Headers are included as
# "folder/File.h" relative to src/ (or src/platform/ for platform folders, as "platform/x/File.h").
# Every zandrel library the folder's files include must be named in PUBLIC_DEPS or PRIVATE_DEPS
# (or reached through one named there) and stand below the folder in cmake/Layers.cmake; the
# layer check of the build fails otherwise.
# WHOLE links every object file of the library into each program that uses it, for libraries
# whose files register themselves with a table when the program starts (nothing refers to them
# by name, so a plain static library would lose them).
function(zandrel_library NAME)
  cmake_parse_arguments(ARG "WHOLE" "" "EXCLUDE;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources AND ARG_WHOLE)
    # The archive holds the code; NAME hands it to every user with the whole-archive flag.
    add_library(${NAME}_archive STATIC ${sources} ${headers})
    target_include_directories(${NAME}_archive PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME}_archive PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    add_library(${NAME} INTERFACE)
    target_link_libraries(${NAME} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${NAME}_archive>")
  elseif(sources)
    add_library(${NAME} STATIC ${sources} ${headers})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
  # Recorded for the layer check: the folder (relative to src/) and the zandrel libraries declared.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(declared "")
  foreach(dep IN LISTS ARG_PUBLIC_DEPS ARG_PRIVATE_DEPS)
    if(dep MATCHES "^zandrel_")
      list(APPEND declared ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZANDREL_LIBRARIES ${NAME})
  set_property(GLOBAL PROPERTY ZANDREL_FOLDER_${NAME} ${folder})
  set_property(GLOBAL PROPERTY ZANDREL_DECLARED_${NAME} "${declared}")
endfunction()

# Writes what the layer check needs (every library's folder and declared libraries) and adds the
# check to the build. Called once, after every library is defined.
function(zandrel_add_layer_check)
  get_property(libraries GLOBAL PROPERTY ZANDREL_LIBRARIES)
  set(text "# Written by CMake for cmake/CheckLayers.cmake.\n")
  foreach(library IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY ZANDREL_FOLDER_${library})
    get_property(declared GLOBAL PROPERTY ZANDREL_DECLARED_${library})
    string(APPEND text "list(APPEND LIBRARIES ${library})\n"
                       "set(FOLDER_${library} \"${folder}\")\n"
                       "set(DECLARED_${library} \"${declared}\")\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_map.cmake CONTENT "${text}")
  add_custom_target(layer_check ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYER_MAP=${CMAKE_BINARY_DIR}/layer_map.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every library includes only libraries it declares, all below it"
    VERBATIM)
endfunction()

# zandrel_test(NAME SOURCES ... DEPS ... [XVFB] [LABELS ...])
# A GoogleTest program registered with CTest, test by test. XVFB runs it under a virtual X server.
function(zandrel_test NAME)
  cmake_parse_arguments(ARG "XVFB;WHOLE" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES} ${ZANDREL_SANITIZER_OPTIONS_SOURCE})
  if(ZANDREL_SANITIZER_OPTIONS_SOURCE)
    target_compile_definitions(${NAME} PRIVATE ZANDREL_SANITIZER_SUPPRESSIONS="${ZANDREL_SANITIZER_SUPPRESSIONS}"
                                               ZANDREL_THREAD_SUPPRESSIONS="${ZANDREL_THREAD_SUPPRESSIONS}")
  endif()
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} zandrel_test_support GTest::gtest GTest::gmock GTest::gtest_main
                                        Threads::Threads)
  target_compile_definitions(${NAME} PRIVATE ZANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             ZANDREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(ARG_XVFB)
    # Real window tests: one X server for the whole program, 24-bit screen. -noreset keeps the
    # server up when a test closes the last display connection: a resetting server refuses the
    # next test's connection for a moment.
    add_test(NAME ${NAME}
             COMMAND xvfb-run -a -s "-screen 0 1280x800x24 -noreset" $<TARGET_FILE:${NAME}>)
    # xvfb-run -a picks a free display number racily: never start two X servers at once.
    set_tests_properties(${NAME} PROPERTIES LABELS "window;${ARG_LABELS}" ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy"
                         RESOURCE_LOCK xvfb)
  elseif(ARG_WHOLE)
    add_test(NAME ${NAME} COMMAND ${NAME})
    set_tests_properties(${NAME} PROPERTIES LABELS "${ARG_LABELS}"
                         ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  else()
    # Test discovery splits list values into separate arguments: every property gets a single
    # value (one variable each), and an empty label list is left out (it would swallow the next
    # property's name).
    set(properties ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy")
    if(ARG_LABELS)
      list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
endfunction()
