# The game's layers: one static library per folder group, linked whole so
# that the static registrations beside each component class stay in every
# program. busgame_layer(NAME DIRS folder... [FILES file...] [USES layer...])
set(BUSGAME_LAYERS "" CACHE INTERNAL "")

function(busgame_layer name)
  cmake_parse_arguments(L "" "" "DIRS;FILES;USES" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(f ${L_FILES})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  if(NOT sources)
    # A folder with no code yet still gives its layer a library.
    set(stub ${CMAKE_BINARY_DIR}/layers/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    list(APPEND sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(dep ${L_USES})
    target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
  endforeach()
  set(BUSGAME_LAYERS ${BUSGAME_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# Links a layer and everything it uses into a program, whole.
function(busgame_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

function(busgame_layer_link_checks)
  set(stub ${CMAKE_BINARY_DIR}/layers/layer_check_main.cpp)
  file(WRITE ${stub} "int main() { return 0; }\n")
  foreach(layer ${BUSGAME_LAYERS})
    add_executable(layercheck_${layer} ${stub})
    busgame_link_whole(layercheck_${layer} ${layer})
  endforeach()
  # The platform's folders by the same rule: each folder's objects with only those of the folders below it
  # (core <- system <- media <- ui, physics) make a whole program.
  foreach(rule "core|core" "system|core|system" "media|core|system|media" "ui|core|system|media|ui"
               "physics|core|system|media|physics")
    string(REPLACE "|" ";" folders "${rule}")
    list(POP_FRONT folders name)
    list(JOIN folders "|" alternatives)
    add_executable(layercheck_platform_${name} ${stub}
      "$<FILTER:$<TARGET_OBJECTS:busgame_platform>,INCLUDE,/platform/(${alternatives})/>")
    target_link_libraries(layercheck_platform_${name} PRIVATE
      $<TARGET_PROPERTY:busgame_platform,INTERFACE_LINK_LIBRARIES>)
  endforeach()
  # Every project include must point down the layer graph.
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
    ${CMAKE_SOURCE_DIR}/state/*.h ${CMAKE_SOURCE_DIR}/state/*.cpp
    ${CMAKE_SOURCE_DIR}/services/*.h ${CMAKE_SOURCE_DIR}/services/*.cpp
    ${CMAKE_SOURCE_DIR}/common/*.h ${CMAKE_SOURCE_DIR}/common/*.cpp
    ${CMAKE_SOURCE_DIR}/mission/*.h ${CMAKE_SOURCE_DIR}/mission/*.cpp
    ${CMAKE_SOURCE_DIR}/frontend/*.h ${CMAKE_SOURCE_DIR}/frontend/*.cpp
    ${CMAKE_SOURCE_DIR}/chase/*.h ${CMAKE_SOURCE_DIR}/chase/*.cpp
    ${CMAKE_SOURCE_DIR}/slalom/*.h ${CMAKE_SOURCE_DIR}/slalom/*.cpp
    ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/app/*.cpp)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers/includes.checked
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/layers/includes.checked
            -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${checked} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that includes follow the layers")
  add_custom_target(layer_includes ALL DEPENDS ${CMAKE_BINARY_DIR}/layers/includes.checked)
  # Nothing is compiled before the check has passed.
  foreach(layer ${BUSGAME_LAYERS})
    add_dependencies(${layer} layer_includes)
  endforeach()
endfunction()
