add_library(mirelune_options INTERFACE)
target_compile_options(mirelune_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-class-memaccess>)
target_include_directories(mirelune_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_definitions(mirelune_options INTERFACE
  MIRELUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  MIRELUNE_GAME_DIR="${CMAKE_SOURCE_DIR}/game")
