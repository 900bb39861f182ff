# Writes the list of component types each layer registers, read from the ENG_REGISTER lines of its sources, so that
# the program can check at start that every one of them is there (a layer linked without the whole-archive step
# loses its registrations without a word).
# cmake -DROOT=<source dir> -DOUT=<file to write> -DLAYERS=name=folder,name=folder... -P registered_types.cmake
set(entries "")
string(REPLACE "," ";" LAYERS "${LAYERS}")
foreach(layer ${LAYERS})
  string(REPLACE "=" ";" parts "${layer}")
  list(GET parts 0 name)
  list(GET parts 1 folder)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  list(SORT sources)
  foreach(f ${sources})
    file(STRINGS ${f} lines REGEX "^[ \t]*ENG_REGISTER\\([A-Za-z_0-9]+\\)")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*ENG_REGISTER\\(([A-Za-z_0-9]+)\\).*" "\\1" type "${line}")
      string(APPEND entries "        {\"${name}\", \"${type}\"},\n")
    endforeach()
  endforeach()
endforeach()
set(text "// Written by cmake/registered_types.cmake from the layers' ENG_REGISTER lines.
#include \"app/runner/registered_types.h\"

namespace runner {

const std::vector<RegisteredType>& expectedTypes() {
    static const std::vector<RegisteredType> types = {
${entries}    };
    return types;
}

}  // namespace runner
")
# Only a changed list touches the file, so that an unrelated edit rebuilds nothing.
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
