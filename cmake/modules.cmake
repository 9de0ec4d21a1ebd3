# mirelune_module(folder): one static library made of every .cpp in the folder
# (recursively), without the programs' entry points. Folders without sources
# yet make no library.
set(MIRELUNE_MODULE_TARGETS "")
set(MIRELUNE_ENTRY_POINTS app/main.cpp launcher/launcherMain.cpp)

function(mirelune_module folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  foreach(entry ${MIRELUNE_ENTRY_POINTS})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${entry})
  endforeach()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "ml_${folder}")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC mirelune_options mirelune_thirdparty)
  set(MIRELUNE_MODULE_TARGETS ${MIRELUNE_MODULE_TARGETS} ${name} PARENT_SCOPE)
endfunction()

function(mirelune_finish_modules)
  add_library(mirelune_all INTERFACE)
  string(REPLACE ";" "," group "${MIRELUNE_MODULE_TARGETS}")
  target_link_libraries(mirelune_all INTERFACE mirelune_options mirelune_thirdparty
    "$<LINK_GROUP:RESCAN,${group}>")
endfunction()
