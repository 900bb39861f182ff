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
  "app/web|platform state services common mission frontend chase slalom app/runner app/desktop app/web app/core_services.h"
  "app|platform state services common mission frontend chase slalom app")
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
    file(STRINGS ${f} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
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
