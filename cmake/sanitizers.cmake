if(MIRELUNE_SANITIZE)
  set(MIRELUNE_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_compile_options(mirelune_options INTERFACE ${MIRELUNE_SANITIZER_FLAGS})
  target_link_options(mirelune_options INTERFACE ${MIRELUNE_SANITIZER_FLAGS})
endif()
if(MIRELUNE_TSAN)
  target_compile_options(mirelune_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mirelune_options INTERFACE -fsanitize=thread)
endif()
if(MIRELUNE_FUZZ)
  # Coverage instrumentation for every library, so libFuzzer is guided by the
  # parsers' own branches and not only by the target's file.
  target_compile_options(mirelune_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
