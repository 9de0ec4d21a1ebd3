# Sourced by the test scripts: what every test process needs around it.
# Tests that open a window get a virtual display with Mesa's software OpenGL.
# The sanitizer's record of dynamic thread-local blocks (those of the GL
# driver it loads at run time) can hold a range that is not mapped, and the
# leak check crashes reading it; thread-local blocks of our own are static.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A race found ends the test process with a failure, as a sanitizer's other
# findings do.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp}
export LIBGL_ALWAYS_SOFTWARE=1
# The software renderer draws on the calling thread: fewer threads for the
# leak checker to stop at exit, and the same pixels.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# Mesa's shader disk cache keeps a writer thread alive to the end of every
# process; the leak check that runs before exit can crash while stopping it.
export MESA_SHADER_CACHE_DISABLE=true
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
# Nobody is there to click a message box away.
export MIRELUNE_NO_DIALOGS=1
