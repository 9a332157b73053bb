# One warning policy for every target; CI turns warnings into errors.
function(emberlane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
  # Simulations must agree across builds and compilers: no fused multiply-add.
  target_compile_options(${target} PUBLIC -ffp-contract=off)
  # GCC 12 at -O2 and above reports impossible overlaps inside std::string's own
  # concatenation ("x" + std::move(s)); the warning is about the library, not our code,
  # and it kept the optimised build from building with warnings as errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(EMBERLANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
