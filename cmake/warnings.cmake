add_library(mirelune_options INTERFACE)
target_compile_options(mirelune_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-class-memaccess>)
if(MIRELUNE_WERROR)
  target_compile_options(mirelune_options INTERFACE -Werror)
endif()
target_include_directories(mirelune_options INTERFACE ${CMAKE_SOURCE_DIR})
# The checkout's path stays out of what is compiled, so that ccache hits across
# clones: file names in assertions and debug information are relative to it.
target_compile_options(mirelune_options INTERFACE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)

# Only the tests and benchmarks that read the repository's files by path know
# the checkout's location, and only from this header, made when configuring:
# on a compile line it would differ between clones and miss the cache for every
# test, where now only the files that include the header compile it in.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/mireluneSourcePaths.h @ONLY CONTENT
"#pragma once

// Made by CMake: where this build's checkout is.
#define MIRELUNE_SOURCE_DIR \"@CMAKE_SOURCE_DIR@\"
#define MIRELUNE_GAME_DIR \"@CMAKE_SOURCE_DIR@/game\"
#define MIRELUNE_TOOLS_DIR \"@CMAKE_BINARY_DIR@/tools\"
")
add_library(mirelune_source_paths INTERFACE)
target_include_directories(mirelune_source_paths INTERFACE ${CMAKE_BINARY_DIR}/generated)
