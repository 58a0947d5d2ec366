# The WebAssembly build (Emscripten): the third-party libraries come from the folder scripts/setup-web.sh
# builds, found through their pkg-config files as on the desktop.

set(ASTRAL_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/current" CACHE PATH
    "The web libraries built by scripts/setup-web.sh")
if(NOT EXISTS "${ASTRAL_WEB_DEPS}/done")
    message(FATAL_ERROR "No web libraries in ${ASTRAL_WEB_DEPS}: run scripts/setup-web.sh first")
endif()
get_filename_component(ASTRAL_WEB_PREFIX "${ASTRAL_WEB_DEPS}/prefix" REALPATH)
list(APPEND CMAKE_FIND_ROOT_PATH "${ASTRAL_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ASTRAL_WEB_PREFIX}")
# New library versions come in a new folder: what pkg-config found in the old one is looked up again.
if(NOT ASTRAL_WEB_PREFIX STREQUAL "$CACHE{ASTRAL_WEB_PREFIX_FOUND}")
    get_cmake_property(cached CACHE_VARIABLES)
    list(FILTER cached INCLUDE REGEX "^(__pkg_config_checked_|pkgcfg_lib_)")
    foreach(variable ${cached})
        unset(${variable} CACHE)
    endforeach()
    set(ASTRAL_WEB_PREFIX_FOUND "${ASTRAL_WEB_PREFIX}" CACHE INTERNAL "")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${ASTRAL_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(YAMLCPP REQUIRED IMPORTED_TARGET yaml-cpp)
# SDL2_ttf installs no pkg-config file for this build: it is linked beside SDL2 and freetype.
pkg_check_modules(WEB_SDL2 REQUIRED IMPORTED_TARGET sdl2 freetype2)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE "${ASTRAL_WEB_PREFIX}/lib/libSDL2_ttf.a" PkgConfig::WEB_SDL2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

# Emscripten's JavaScript step (at link time) finds Debian's acorn only through NODE_PATH, whatever the shell has.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# yaml-cpp reports faults in the content files by exceptions, which the loaders catch.
add_compile_options(-fexceptions)
# clang 14 warns that the coroutine types of libc++ 13 (engine/core/coroutine.h) will move.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The JavaScript written inside EM_JS and EM_ASM names its arguments $0, $1, ...
add_compile_options(-Wno-dollar-in-identifier-extension)
# Sound is Emscripten's OpenAL, HTTP the browser's fetch.
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -lopenal -sFETCH=1)

# Node runs the tests and headless games with the machine's files; its fetch is left out, since the generated
# code takes it for a browser's.
set(ASTRAL_NODE_OPTIONS --no-experimental-fetch)

# Links `target` to run under Node, reading and writing the machine's own files.
function(astral_node_program target)
    target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endfunction()

# The game for the browser (astral.js, astral.wasm, astral.data with the content and fonts, and index.html in
# build/web/page/), and the same game headless under Node (astral-node.js).
function(astral_web_executables)
    set(page "${PROJECT_BINARY_DIR}/page")
    set_target_properties(astral PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page}")
    target_sources(astral PRIVATE "${PROJECT_SOURCE_DIR}/src/app/web/page_hooks.cpp")
    set(fonts /usr/share/fonts/truetype/dejavu)
    target_link_options(astral PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
        -sEXPORTED_RUNTIME_METHODS=[ccall]
        "--preload-file=${PROJECT_SOURCE_DIR}/content@/content"
        "--preload-file=${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
        "--preload-file=${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
    # The content and the page are packed at link time: a change to them links again.
    file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/content/*")
    set_property(TARGET astral APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/index.html" ${content_files})
    # Each file also gzipped beside it (FILE.gz), which astral-scores sends to browsers that accept it.
    add_custom_command(TARGET astral POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/web/index.html" "${page}/index.html"
        COMMAND gzip -9 -k -f -n index.html astral.js astral.wasm astral.data
        WORKING_DIRECTORY "${page}")

    add_executable(astral-node "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
    target_link_libraries(astral-node PRIVATE astral_app)
    astral_node_program(astral-node)
endfunction()
