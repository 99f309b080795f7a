# cmake -DFOLDER=<folder> -DALLOWED=<a|b> -DSTAMP=<file> -P CheckIncludes.cmake
# Fails when a source under FOLDER includes a header of the tree ("area/...") from an area that is
# not in ALLOWED, so that a lower floor never comes to depend on one above it. Headers of the
# system and of libraries (<...>) are not looked at.
cmake_policy(SET CMP0057 NEW)
string(REPLACE "|" ";" allowed "${ALLOWED}")
file(GLOB_RECURSE sources "${FOLDER}/*.cpp" "${FOLDER}/*.h")
set(faults "")
foreach(source ${sources})
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" area "${line}")
    if(NOT area IN_LIST allowed)
      file(RELATIVE_PATH shown "${FOLDER}/.." "${source}")
      string(STRIP "${line}" line)
      string(APPEND faults "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE "|" ", " shown "${ALLOWED}")
  message(FATAL_ERROR "${FOLDER} includes headers of the tree from outside ${shown}:${faults}")
endif()
file(TOUCH "${STAMP}")
