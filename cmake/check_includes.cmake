# Fails when a file includes a project header from a layer it may not use.
# cmake -DROOT=<source dir> -DSTAMP=<file to touch> -P check_includes.cmake
#
# folder of the including file | folders whose headers it may include
set(rules
  "platform/core|platform/core"
  "platform/system|platform/core platform/system"
  "platform/media|platform/core platform/system platform/media"
  "platform/ui|platform/core platform/system platform/media platform/ui"
  "platform/physics|platform/core platform/system platform/media platform/physics"
  "state|platform state"
  "services|platform state services"
  "common|platform state services common"
  "mission|platform state services common mission"
  "frontend|platform state services common frontend"
  "chase|platform state services common chase"
  "slalom|platform state services common slalom"
  "app/runner|platform state services common mission frontend chase slalom app/runner app/core_services.h"
  "app/desktop|platform state services common mission frontend chase slalom app/runner app/desktop app/core_services.h"
  "app|platform state services common mission frontend chase slalom app")
# Every include form counts: "#include", "#  include", "# include", quoted, angle-bracketed and relative
# ("../mission/x.h"). A quoted include is taken from the including file's own folder first, as the compiler does;
# an include that names no file of the project's folders (a system or library header) is not a layer's business.
set(project_folders platform state services common mission frontend chase slalom app)
set(failures "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  if(folder STREQUAL "app")
    file(GLOB files ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
  else()
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  endif()
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    get_filename_component(dir ${f} DIRECTORY)
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" found "${line}")
      list(GET found 0 quote)
      list(GET found 1 named)
      set(resolved "")
      if(quote STREQUAL "\"")
        get_filename_component(beside "${dir}/${named}" ABSOLUTE)
        string(FIND "${named}" "../" up)
        if(EXISTS "${beside}" OR NOT up EQUAL -1)
          set(resolved "${beside}")
        endif()
      endif()
      if(resolved STREQUAL "")
        get_filename_component(resolved "${ROOT}/${named}" ABSOLUTE)
      endif()
      file(RELATIVE_PATH header ${ROOT} ${resolved})
      string(REGEX MATCH "^[^/]+" top "${header}")
      list(FIND project_folders "${top}" known)
      if(known EQUAL -1 OR NOT header MATCHES "/")
        continue()
      endif()
      set(ok FALSE)
      foreach(a ${allowed})
        string(LENGTH "${a}" n)
        string(SUBSTRING "${header}" 0 ${n} head)
        if(head STREQUAL a)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        list(APPEND failures "${rel} includes ${header}, which is above its layer (${folder} may use: ${allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across layers:\n  ${text}")
endif()
file(TOUCH ${STAMP})
