cmake_minimum_required(VERSION 3.25)
# Each case: a tree of libraries in the order "platform/base low high top", what each declares,
# one include, and the check's expected verdict (empty: passes; else a part of its message).

set(failures "")

# run_case(NAME FROM INCLUDE DECLARES EXPECT)
#   FROM      folder of the including file
#   INCLUDE   the include path
#   DECLARES  "library=dep,dep;library=dep" for the tree
#   EXPECT    empty when the check must pass, else a text its failure must contain
function(run_case name from include declares expect)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/cmake/Layers.cmake "set(ZANDREL_LAYER_ORDER platform/base low high top)\n")
  set(map "")
  set(folders platform/base low high top)
  if(from STREQUAL "loose")
    list(APPEND folders loose)
  endif()
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" library "z_${folder}")
    file(WRITE ${root}/src/${folder}/File.h "#pragma once\n")
    string(APPEND map "list(APPEND LIBRARIES ${library})\nset(FOLDER_${library} \"${folder}\")\n")
  endforeach()
  foreach(entry IN LISTS declares)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 library)
    list(GET pair 1 deps)
    string(REPLACE "," ";" deps "${deps}")
    string(APPEND map "set(DECLARED_${library} \"${deps}\")\n")
  endforeach()
  file(WRITE ${root}/layer_map.cmake "${map}")
  file(WRITE ${root}/src/${from}/User.cpp "#include <vector>\n#include \"${from}/File.h\"\n  #  include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -DLAYER_MAP=${root}/layer_map.cmake -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "")
    if(NOT result EQUAL 0)
      set(failures "${failures}\n${name}: expected to pass, failed with:\n${out}" PARENT_SCOPE)
    endif()
  else()
    string(FIND "${out}" "${expect}" at)
    if(result EQUAL 0 OR at EQUAL -1)
      set(failures "${failures}\n${name}: expected a failure containing \"${expect}\", got (${result}):\n${out}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

run_case(declared_below high "low/File.h" "z_high=z_low" "")
run_case(reached_through_a_declared_one top "low/File.h" "z_top=z_high;z_high=z_low" "")
run_case(platform_folder_by_its_own_name low "platform/base/File.h" "z_low=z_platform_base" "")
run_case(plain_and_relative_includes_are_not_libraries low "File.h" "" "")
run_case(include_above low "high/File.h" "z_low=z_high" "stands above or beside low")
run_case(include_undeclared high "low/File.h" "" "z_high does not declare z_low")
run_case(platform_include_undeclared low "platform/base/File.h" "" "z_low does not declare z_platform_base")
run_case(declared_above low "platform/base/File.h" "z_low=z_high,z_platform_base" "z_low declares z_high, which does not stand below it")
run_case(pair_declared_both_ways high "low/File.h" "z_high=z_low;z_low=z_high" "z_low declares z_high")
# A library folder missing from the order ("loose" is made only for this tree).
run_case(folder_without_a_place loose "low/File.h" "z_loose=z_low" "src/loose (z_loose) has no place")

if(failures)
  message(FATAL_ERROR "Layer check cases failed:${failures}")
endif()
