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

# Only the tests and benchmarks that read the repository's files by path get
# the checkout's location; the game and its libraries never know it.
add_library(mirelune_source_paths INTERFACE)
target_compile_definitions(mirelune_source_paths INTERFACE
  MIRELUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  MIRELUNE_GAME_DIR="${CMAKE_SOURCE_DIR}/game")
