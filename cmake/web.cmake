# The libraries of the browser build, as the desktop build names them. scripts/web.sh builds them from Debian's
# source packages into BUSGAME_WEB_PREFIX; Dear ImGui is compiled from its source folder (BUSGAME_IMGUI_SOURCE).
set(BUSGAME_WEB_PREFIX "$ENV{BUSGAME_WEB_PREFIX}" CACHE PATH "Libraries built for the browser (scripts/web.sh)")
set(BUSGAME_IMGUI_SOURCE "$ENV{BUSGAME_IMGUI_SOURCE}" CACHE PATH "Dear ImGui's source folder")
if(NOT EXISTS "${BUSGAME_WEB_PREFIX}/include")
  message(FATAL_ERROR "No libraries for the browser in '${BUSGAME_WEB_PREFIX}': build them with scripts/web.sh")
endif()
set(P ${BUSGAME_WEB_PREFIX})

# Threads as on the desktop (the store's checkpoints, scene reads, the navigation builder, the configuration's
# fetch): every object file is built for shared memory.
# A routine's await that resumes another one is a tail call (clang emits it as one for WebAssembly), so the
# tail-call feature is on; browsers have it since 2023 (Chrome 112, Firefox 121, Safari 18.2).
add_compile_options(-pthread -fwasm-exceptions -mtail-call "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web_compat.h")
add_link_options(-pthread -fwasm-exceptions -mtail-call)

function(busgame_web_lib name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${L_LIBS}")
endfunction()

busgame_web_lib(SQLite::SQLite3 INCLUDES ${P}/include LIBS ${P}/lib/libsqlite3.a)
busgame_web_lib(Threads::Threads)
busgame_web_lib(glm::glm INCLUDES ${P}/include)
busgame_web_lib(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
busgame_web_lib(PkgConfig::BULLET INCLUDES ${P}/include/bullet
  LIBS ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a)
busgame_web_lib(PkgConfig::SDL2 INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2.a)
set(RECAST_LIB ${P}/lib/libRecast.a)
set(DETOUR_LIB ${P}/lib/libDetour.a)
set(RECAST_INCLUDE ${P}/include/recastnavigation)
# The speech backend is built against espeak-ng's header, and finds no library to open in the browser.
set(ESPEAK_INCLUDE ${P}/include)

# Every layer is linked whole, as on the desktop (wasm-ld takes GNU ld's spelling).
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# clang's -Wconversion also warns of sign changes and of 64-bit sizes in 32-bit ones (wasm32), which the desktop's
# GCC does not; and the routines use the
# Coroutines TS names of this libc++ (platform/core/routine.h). JavaScript inside C++ names $0, $1...
add_compile_options(-Wno-sign-conversion -Wno-deprecated-experimental-coroutine -Wno-potentially-evaluated-expression
                    -Wno-dollar-in-identifier-extension -Wno-shorten-64-to-32)

# Desktop backends whose place the browser's (web/ folders) take.
set(BUSGAME_WEB_REPLACES platform/system/remote_config_curl.cpp platform/system/browser_process.cpp)
