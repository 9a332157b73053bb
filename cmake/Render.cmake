# The renderer and the windowed game.
#
#   emberlane_render_core     what the renderer reads from a scene and lays out, on the
#                             CPU: meshes, the baked font, draw lists, frame pacing.
#                             Always built, so that the unit tests (and the sanitizer
#                             build, which has no GL) cover it.
#   emberlane_render          the OpenGL ES 3.0 / WebGL2 renderer (EMBERLANE_RENDER).
#   emberlane_render_desktop  the GLFW front end behind `emberlane play` (not for the web).
#
# These are static libraries that take the engine's headers but not its objects: the
# engine, game and app objects are linked once, into each executable.

# stb_truetype is one header from Debian's libstb-dev. It is copied into the build tree
# so that the web build can include it without seeing the rest of the host's headers.
find_path(EMBERLANE_STB_HOST_DIR stb/stb_truetype.h PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT EMBERLANE_STB_HOST_DIR)
  message(FATAL_ERROR "stb_truetype.h not found (Debian: libstb-dev)")
endif()
set(EMBERLANE_STB_TRUETYPE ${CMAKE_BINARY_DIR}/stb-include)
configure_file(${EMBERLANE_STB_HOST_DIR}/stb/stb_truetype.h ${EMBERLANE_STB_TRUETYPE}/stb/stb_truetype.h COPYONLY)

file(GLOB RENDER_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/render/*.cpp)
add_library(emberlane_render_core STATIC ${RENDER_CORE_SOURCES})
target_include_directories(emberlane_render_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(emberlane_render_core SYSTEM PRIVATE ${EMBERLANE_STB_TRUETYPE})
target_link_libraries(emberlane_render_core PUBLIC nlohmann_json::nlohmann_json)
emberlane_warnings(emberlane_render_core)
# Code that links the app core (the executables, the tests) can use the render core.
target_link_libraries(emberlane_app_core INTERFACE emberlane_render_core)

if(NOT EMBERLANE_RENDER)
  return()
endif()

if(EMSCRIPTEN)
  set(EMBERLANE_GL_LIBRARIES "")
else()
  find_library(EMBERLANE_GLES GLESv2)
  find_package(glfw3 3.3 QUIET)
  if(NOT EMBERLANE_GLES OR NOT glfw3_FOUND)
    message(WARNING "GLFW 3.3 or GLESv2 missing (Debian: libglfw3-dev libgles-dev): no window in this build")
    return()
  endif()
  set(EMBERLANE_GL_LIBRARIES ${EMBERLANE_GLES})
endif()

file(GLOB RENDER_GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/render/gl/*.cpp)
add_library(emberlane_render STATIC ${RENDER_GL_SOURCES})
target_link_libraries(emberlane_render PUBLIC emberlane_render_core ${EMBERLANE_GL_LIBRARIES})
emberlane_warnings(emberlane_render)

if(EMSCRIPTEN)
  return()
endif()

# The window plays its sound through OpenAL Soft (Debian: libopenal-dev).
find_package(OpenAL REQUIRED)
file(GLOB RENDER_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/desktop/*.cpp
     ${CMAKE_SOURCE_DIR}/src/app/openal/*.cpp)
add_library(emberlane_render_desktop STATIC ${RENDER_DESKTOP_SOURCES})
target_link_libraries(emberlane_render_desktop PUBLIC emberlane_render glfw OpenAL::OpenAL)
target_include_directories(emberlane_render_desktop SYSTEM PRIVATE ${EMBERLANE_STB_TRUETYPE})
target_compile_definitions(emberlane_render_desktop INTERFACE EMBERLANE_HAS_WINDOW=1)
emberlane_warnings(emberlane_render_desktop)

# The desktop front end provides RunPlay, so the app core's headless fallback steps
# aside; everything that links the app core (the game, the tests) gets the front end.
target_compile_definitions(emberlane_app_core PRIVATE EMBERLANE_HAS_WINDOW=1)
target_link_libraries(emberlane_app_core INTERFACE emberlane_render_desktop)
