# nlohmann-json for the web build. The host's package points at /usr/include, which an
# Emscripten compile must not see (its C library headers would shadow the browser's),
# so the header tree alone is copied into the build folder and offered from there.
# Used through -Dnlohmann_json_DIR=<this folder> (the web preset sets it).
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(EMBERLANE_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT EMBERLANE_HOST_JSON_DIR)
    set(nlohmann_json_FOUND FALSE)
    set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
    return()
  endif()
  file(COPY ${EMBERLANE_HOST_JSON_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-deps/include)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/web-deps/include)
endif()
set(nlohmann_json_FOUND TRUE)
