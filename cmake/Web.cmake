# The phone build: the game as WebAssembly (emberlane.js + emberlane.wasm) with the
# scenes, prefabs, materials and a baked font preloaded (emberlane.data), next to our
# own HTML shell in one static folder, build/web/site, that any web server can serve.

set(EMBERLANE_SITE ${CMAKE_BINARY_DIR}/site)

# Scene loading reports bad files by throwing; the browser build must catch too.
# Routines never hand one coroutine straight to the next (no tail calls), so the build
# runs on phones whose WebAssembly lacks the tail-call feature. Emscripten's libc++
# still has only the experimental coroutine header, about which clang 14 warns at
# every co_await.
set(EMBERLANE_WEB_FLAGS -fexceptions)
foreach(target emberlane_engine emberlane_game emberlane_app_core emberlane_render_core emberlane_render)
  if(TARGET ${target})
    target_compile_options(${target} PRIVATE ${EMBERLANE_WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
  endif()
endforeach()

# The HUD font, baked ahead on the build machine: the page then downloads a small
# distance-field atlas instead of the whole TTF.
find_program(EMBERLANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(EMBERLANE_BAKED_FONT ${CMAKE_BINARY_DIR}/webfont/fonts/hud.font)
add_custom_command(
  OUTPUT ${EMBERLANE_BAKED_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/webfont/fonts
  COMMAND ${EMBERLANE_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}/src -I${EMBERLANE_STB_TRUETYPE}
          ${CMAKE_SOURCE_DIR}/src/render/FontAtlas.cpp ${CMAKE_SOURCE_DIR}/src/app/web/tools/BakeFont.cpp
          -o ${CMAKE_BINARY_DIR}/webfont/bake-font
  COMMAND ${CMAKE_BINARY_DIR}/webfont/bake-font ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf
          ${EMBERLANE_BAKED_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/render/FontAtlas.cpp ${CMAKE_SOURCE_DIR}/src/render/FontAtlas.hpp
          ${CMAKE_SOURCE_DIR}/src/app/web/tools/BakeFont.cpp ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf
  COMMENT "Baking the HUD font for the web build")
add_custom_target(emberlane_web_font DEPENDS ${EMBERLANE_BAKED_FONT})

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp)
add_executable(emberlane_web ${WEB_SOURCES})
set_target_properties(emberlane_web PROPERTIES OUTPUT_NAME emberlane SUFFIX ".js"
                                               RUNTIME_OUTPUT_DIRECTORY ${EMBERLANE_SITE})
target_link_libraries(emberlane_web PRIVATE emberlane_app_core emberlane_engine emberlane_game emberlane_render)
target_compile_options(emberlane_web PRIVATE ${EMBERLANE_WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
emberlane_warnings(emberlane_web)
add_dependencies(emberlane_web emberlane_web_font)

file(GLOB_RECURSE EMBERLANE_WEB_ASSETS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/web/test-fixtures/*.json)
file(GLOB EMBERLANE_SHELL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell/*)
set_property(TARGET emberlane_web APPEND PROPERTY LINK_DEPENDS ${EMBERLANE_WEB_ASSETS} ${EMBERLANE_BAKED_FONT})

target_link_options(emberlane_web PRIVATE
  ${EMBERLANE_WEB_FLAGS}
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  # The game's assets travel inside the build; the TTF stays behind (the baked atlas
  # replaces it), and so does everything that is not a scene, prefab or material file.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${EMBERLANE_BAKED_FONT}@/assets/fonts/hud.font"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/web/test-fixtures@/fixtures"
  "SHELL:--exclude-file *.ttf" "SHELL:--exclude-file *.txt" "SHELL:--exclude-file *.md")

# Our HTML shell and its script beside the generated files.
add_custom_command(TARGET emberlane_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${EMBERLANE_SHELL_FILES} ${EMBERLANE_SITE}
  COMMENT "Copying the HTML shell into ${EMBERLANE_SITE}")
