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

# zandrel_library(NAME [EXCLUDE file ...] [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library from every .cpp of the calling folder (but the EXCLUDE files, such as a
# program's main.cpp). Headers are included as
# "folder/File.h" relative to src/ (or src/platform/ for platform folders, as "platform/x/File.h").
function(zandrel_library NAME)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${NAME} STATIC ${sources} ${headers})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# zandrel_test(NAME SOURCES ... DEPS ... [XVFB] [LABELS ...])
# A GoogleTest program registered with CTest, test by test. XVFB runs it under a virtual X server.
function(zandrel_test NAME)
  cmake_parse_arguments(ARG "XVFB;WHOLE" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${NAME} PRIVATE ZANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             ZANDREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(ARG_XVFB)
    # Real window tests: one X server for the whole program, 24-bit screen.
    add_test(NAME ${NAME}
             COMMAND xvfb-run -a -s "-screen 0 1280x800x24" $<TARGET_FILE:${NAME}>)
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
