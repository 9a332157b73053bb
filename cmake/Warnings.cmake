# One warning policy for every target; CI turns warnings into errors.
function(emberlane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
  # Simulations must agree across builds and compilers: no fused multiply-add.
  target_compile_options(${target} PUBLIC -ffp-contract=off)
  if(EMBERLANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
