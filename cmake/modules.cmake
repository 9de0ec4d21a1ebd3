# mirelune_library(<target> FOLDERS <folder>... | FILES <file>... [DEPENDS <library>...] [THIRD_PARTY <target>...]):
# one static library made of every .cpp of the folders (recursively), without
# the programs' entry points. DEPENDS names the libraries of ours whose code it
# calls, THIRD_PARTY the outside libraries it wraps; both pass on to whatever
# links it, so a program names only the libraries it calls itself.
set(MIRELUNE_ENTRY_POINTS app/main.cpp launcher/launcherMain.cpp)

function(mirelune_library target)
  cmake_parse_arguments(arg "" "" "FOLDERS;FILES;DEPENDS;THIRD_PARTY" ${ARGN})
  set(sources "")
  foreach(file ${arg_FILES})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  foreach(folder ${arg_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
    # Tests of a folder find the library that holds it.
    string(REPLACE "/" "_" key "${folder}")
    set_property(GLOBAL PROPERTY MIRELUNE_LIBRARY_OF_${key} ${target})
  endforeach()
  foreach(entry ${MIRELUNE_ENTRY_POINTS})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${entry})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${target}: no sources in ${arg_FOLDERS}")
  endif()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC mirelune_options ${arg_DEPENDS} ${arg_THIRD_PARTY})
endfunction()

# mirelune_library_of(<variable> <folder>): the library that holds a source
# folder, or empty when none does.
function(mirelune_library_of variable folder)
  string(REPLACE "/" "_" key "${folder}")
  get_property(library GLOBAL PROPERTY MIRELUNE_LIBRARY_OF_${key})
  set(${variable} "${library}" PARENT_SCOPE)
endfunction()

# mirelune_program_libraries(<target> <kind>): links a test, fuzz, benchmark
# or tool program to the libraries its table entry <target>_LIBRARIES names
# (set in the calling scope). A new program without an entry stops the
# configure step, so that nobody links it to everything by default.
macro(mirelune_program_libraries target kind)
  if(NOT ${target}_LIBRARIES)
    message(FATAL_ERROR "${kind} program ${target}: name the libraries it calls in ${target}_LIBRARIES")
  endif()
  target_link_libraries(${target} PRIVATE mirelune_options ${${target}_LIBRARIES})
endmacro()
