# The compiler flags of every target: the program and its library (src/), the tests (tests/),
# the fuzz targets (fuzz/) and the benchmarks (bench/).
#
# - veltrano_flags, an INTERFACE library that each target links PRIVATE: the floating-point
#   flags and the warnings (errors with VELTRANO_WARNINGS_AS_ERRORS).
# - The sanitizer and fuzzer instrumentation (VELTRANO_SANITIZE, VELTRANO_FUZZ) goes to every
#   target of the configure, so that the library is instrumented with the code that tests it.
# - VELTRANO_LINK_STATIC says whether the Linux program can be linked statically (not under the
#   sanitizers, whose run-time libraries are shared ones).
include_guard(GLOBAL)

add_library(veltrano_flags INTERFACE)

# Every value of the basis table must come out bit for bit: no fused multiply-add, no
# fast-math anywhere.
target_compile_options(veltrano_flags INTERFACE -ffp-contract=off -fno-fast-math)

target_compile_options(veltrano_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor)
if(VELTRANO_WARNINGS_AS_ERRORS)
  target_compile_options(veltrano_flags INTERFACE -Werror)
endif()

if(VELTRANO_FUZZ)
  # Coverage for libFuzzer and the sanitizers on everything; the fuzz targets add the
  # libFuzzer main when they link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(VELTRANO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A cache entry, so that a project that takes this one in (bench/) sees it too.
if(VELTRANO_STATIC AND NOT VELTRANO_SANITIZE AND NOT VELTRANO_FUZZ)
  set(VELTRANO_LINK_STATIC ON CACHE INTERNAL "")
else()
  set(VELTRANO_LINK_STATIC OFF CACHE INTERNAL "")
endif()
