# The phone build: the game as WebAssembly (emberlane.js + emberlane.wasm) with the
# scenes, prefabs, materials and a baked font preloaded (emberlane.data), next to our
# own HTML shell in one static folder, build/web/site, that any web server can serve.

set(EMBERLANE_SITE ${CMAKE_BINARY_DIR}/site)

# Scene loading reports bad files by throwing; the browser build must catch too.
# Routines never hand one coroutine straight to the next (no tail calls), so the build
# runs on phones whose WebAssembly lacks the tail-call feature. Emscripten's libc++
# still has only the experimental coroutine header, about which clang 14 warns at
# every co_await.
# The page is built for speed (-O2), not size: under a phone's CPU (4x throttled) -Oz
# took a third more main-thread time per frame (median 10.1 against 6.8 ms on level 8,
# web/phone-budget.mjs), for 70 KB less to download gzipped.
set(EMBERLANE_WEB_OPT -O2 CACHE STRING "The page's optimisation level (compiler and wasm-opt)")
set(EMBERLANE_WEB_FLAGS -fexceptions ${EMBERLANE_WEB_OPT})
# A page whose module keeps its function names, so that a DevTools profile names them.
option(EMBERLANE_WEB_PROFILE "Keep the page's function names for profiling" OFF)
if(EMBERLANE_WEB_PROFILE)
  set(EMBERLANE_WEB_STRIP -g --strip-producers)
  set(EMBERLANE_WEB_LINK_NAMES --profiling-funcs)
else()
  set(EMBERLANE_WEB_STRIP --strip-debug --strip-producers)
  set(EMBERLANE_WEB_LINK_NAMES)
endif()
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
          ${CMAKE_SOURCE_DIR}/src/engine/platform/GuardedFile.cpp ${CMAKE_SOURCE_DIR}/src/engine/platform/OutputFile.cpp
          -o ${CMAKE_BINARY_DIR}/webfont/bake-font
  COMMAND ${CMAKE_BINARY_DIR}/webfont/bake-font ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf
          ${EMBERLANE_BAKED_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/render/FontAtlas.cpp ${CMAKE_SOURCE_DIR}/src/render/FontAtlas.hpp
          ${CMAKE_SOURCE_DIR}/src/app/web/tools/BakeFont.cpp ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf
          ${CMAKE_SOURCE_DIR}/src/engine/platform/GuardedFile.cpp ${CMAKE_SOURCE_DIR}/src/engine/platform/OutputFile.cpp
  COMMENT "Baking the HUD font for the web build")
add_custom_target(emberlane_web_font DEPENDS ${EMBERLANE_BAKED_FONT})

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/*.cpp ${CMAKE_SOURCE_DIR}/src/app/openal/*.cpp)
add_executable(emberlane_web ${WEB_SOURCES})
set_target_properties(emberlane_web PROPERTIES OUTPUT_NAME emberlane SUFFIX ".js"
                                               RUNTIME_OUTPUT_DIRECTORY ${EMBERLANE_SITE})
target_link_libraries(emberlane_web PRIVATE emberlane_app_core emberlane_engine emberlane_game emberlane_render)
target_compile_options(emberlane_web PRIVATE ${EMBERLANE_WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
emberlane_warnings(emberlane_web)
add_dependencies(emberlane_web emberlane_web_font)

file(GLOB_RECURSE EMBERLANE_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json)
file(GLOB_RECURSE EMBERLANE_WEB_FIXTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/test-fixtures/*.json)
file(GLOB EMBERLANE_SHELL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell/*)
set(EMBERLANE_PACK_SITE ${CMAKE_SOURCE_DIR}/web/pack-site.mjs)
set(EMBERLANE_SITE_ICONS ${CMAKE_SOURCE_DIR}/web/icons.mjs)
find_program(EMBERLANE_NODE NAMES node nodejs REQUIRED)

# The game's JSON files, minified, are what the data file carries.
set(EMBERLANE_MIN_ASSETS ${CMAKE_BINARY_DIR}/min-assets)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/min-assets.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${EMBERLANE_MIN_ASSETS}
  COMMAND ${EMBERLANE_NODE} ${EMBERLANE_PACK_SITE} assets ${CMAKE_SOURCE_DIR}/assets ${EMBERLANE_MIN_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/min-assets.stamp
  DEPENDS ${EMBERLANE_WEB_ASSETS} ${EMBERLANE_PACK_SITE}
  COMMENT "Minifying the game's JSON files for the web build")
add_custom_target(emberlane_web_assets DEPENDS ${CMAKE_BINARY_DIR}/min-assets.stamp)
add_dependencies(emberlane_web emberlane_web_assets)
# The shell and the packing script too: their copies and the single-file page are made
# after the link.
set_property(TARGET emberlane_web APPEND PROPERTY LINK_DEPENDS ${EMBERLANE_SHELL_FILES} ${EMBERLANE_PACK_SITE}
                                                                ${EMBERLANE_SITE_ICONS})
set_property(TARGET emberlane_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/min-assets.stamp
                                                                ${EMBERLANE_BAKED_FONT})

# The browser tests' fixture scenes, in a data file of their own that only a page
# asking for /fixtures loads: the shipped data file carries the game alone.
find_program(EMBERLANE_FILE_PACKAGER file_packager
             PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools REQUIRED)
add_custom_command(
  OUTPUT ${EMBERLANE_SITE}/fixtures.data ${EMBERLANE_SITE}/fixtures.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EMBERLANE_SITE}
  COMMAND ${EMBERLANE_FILE_PACKAGER} ${EMBERLANE_SITE}/fixtures.data
          --preload ${CMAKE_SOURCE_DIR}/web/test-fixtures@/fixtures --js-output=${EMBERLANE_SITE}/fixtures.js
  DEPENDS ${EMBERLANE_WEB_FIXTURES}
  COMMENT "Packing the browser tests' fixtures")
add_custom_target(emberlane_web_fixtures ALL DEPENDS ${EMBERLANE_SITE}/fixtures.data ${EMBERLANE_SITE}/fixtures.js)

target_link_options(emberlane_web PRIVATE
  ${EMBERLANE_WEB_FLAGS} ${EMBERLANE_WEB_LINK_NAMES}
  -sENVIRONMENT=web
  # Emscripten's own OpenAL over Web Audio; nothing to download.
  -lopenal
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  # The game's assets travel inside the build; the TTF stays behind (the baked atlas
  # replaces it), and so does everything that is not a scene, prefab or material file.
  "SHELL:--preload-file ${EMBERLANE_MIN_ASSETS}@/assets"
  "SHELL:--preload-file ${EMBERLANE_BAKED_FONT}@/assets/fonts/hud.font")

# Our HTML shell and its script beside the generated files; then binaryen's optimiser
# once more over the module, the home-screen icons, the single-file page (emberlane.html),
# the service worker's build and file list, and a gzip and a brotli copy of every file,
# which web/serve.sh sends to browsers that accept them.
find_program(EMBERLANE_WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET emberlane_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${EMBERLANE_SHELL_FILES} ${EMBERLANE_SITE}
  COMMAND ${EMBERLANE_WASM_OPT} ${EMBERLANE_WEB_OPT} ${EMBERLANE_WEB_STRIP} ${EMBERLANE_SITE}/emberlane.wasm
          -o ${EMBERLANE_SITE}/emberlane.wasm
  COMMAND ${EMBERLANE_NODE} ${EMBERLANE_PACK_SITE} site ${EMBERLANE_SITE} ${EMBERLANE_BUILD_ID_HEADER}
  COMMENT "Copying the HTML shell, the single-file page and compressed copies into ${EMBERLANE_SITE}")
