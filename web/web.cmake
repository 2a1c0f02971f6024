# The browser build (emcmake): WebAssembly + WebGL 2. Libraries come from the
# prefix scripts/web builds from Debian's source packages; nothing is taken
# from the host's include or library folders.
set(GLINTORA_WEB_PREFIX "" CACHE PATH "Prefix with the libraries built for WebAssembly")
set(GLINTORA_WEB_OUTPUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is written to")
# For a profile of the page's frames only (e.g. --profiling-funcs keeps the
# functions' names); the page players get never has them.
set(GLINTORA_WEB_EXTRA_LINK_OPTIONS "" CACHE STRING "More link options for the page")
if(NOT GLINTORA_WEB_PREFIX OR NOT EXISTS "${GLINTORA_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "the browser build needs GLINTORA_WEB_PREFIX (scripts/web sets it up)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${GLINTORA_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${GLINTORA_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${GLINTORA_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The game catches exceptions (bad files, bad input); emscripten turns them off
# by default. The browser's own exceptions, not emscripten's JavaScript ones,
# with which every call that may throw past a destructor leaves the module and
# comes back through JavaScript: these cost nothing until one is thrown, and
# the module is 0.3 MB smaller. The prefix's libraries are built the same way
# (build_deps.sh): the two kinds do not link together.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Loops over vertices and pixels may use the browser's 128-bit vectors. Only
# what gives the same values lane by lane: nothing fuses or reorders float
# arithmetic, so seeded games stay the native build's.
add_compile_options(-msimd128)
if(EXISTS "${GLINTORA_WEB_PREFIX}/compat")
  include_directories(BEFORE SYSTEM "${GLINTORA_WEB_PREFIX}/compat")
  # That libc++ marks its own coroutine names as going away; we use them only there.
  add_compile_options(-Wno-deprecated-experimental-coroutine)
endif()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${GLINTORA_WEB_PREFIX}/include")
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${GLINTORA_WEB_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${GLINTORA_WEB_PREFIX}/include")
set(SQLite3_FOUND TRUE)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED CONFIG)
if(NOT TARGET GTest::gtest AND TARGET GTest::GTest)
  add_library(GTest::gtest ALIAS GTest::GTest)
endif()

# Unit tests run under node on the real file system (fixtures, temp folders).
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)
# The tests link at -O1: the code is already optimised when compiled, and the
# whole-module pass of -O3 takes half a minute per test program (a second at
# -O1) for no gain in how fast the tests run. The page keeps -O3.
set(GLINTORA_WEB_TEST_LINK_OPTIONS -O1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# The page's text faces, cut to the characters the game can draw (see
# web/subset_fonts.py); made again when a text of the game changes, and the
# step fails when one of them has no glyph. The page opens them where the
# native build finds Debian's whole fonts.
set(GLINTORA_WEB_FONTS "${CMAKE_BINARY_DIR}/page-fonts")
set(GLINTORA_WEB_FONT_SOURCES /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                              /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# Debian's python3-fonttools lives beside Debian's own interpreter.
find_program(GLINTORA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(GLINTORA_FONT_PYTHON python3)
file(GLOB_RECURSE glintora_drawn_texts CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp"
     "${PROJECT_SOURCE_DIR}/src/*.h" "${PROJECT_SOURCE_DIR}/assets/*.json")
add_custom_command(
  OUTPUT "${GLINTORA_WEB_FONTS}/DejaVuSans.ttf" "${GLINTORA_WEB_FONTS}/DejaVuSans-Bold.ttf"
  COMMAND "${GLINTORA_FONT_PYTHON}" "${PROJECT_SOURCE_DIR}/web/subset_fonts.py" --sources "${PROJECT_SOURCE_DIR}"
          --out "${GLINTORA_WEB_FONTS}" ${GLINTORA_WEB_FONT_SOURCES}
  DEPENDS "${PROJECT_SOURCE_DIR}/web/subset_fonts.py" ${GLINTORA_WEB_FONT_SOURCES} ${glintora_drawn_texts}
  COMMENT "Cutting the page's fonts to the game's characters")
add_custom_target(glintora_web_fonts DEPENDS "${GLINTORA_WEB_FONTS}/DejaVuSans.ttf" "${GLINTORA_WEB_FONTS}/DejaVuSans-Bold.ttf")

# The page: index.html, index.js, index.wasm and index.data beside the web
# app's manifest, icons and service worker.
function(glintora_web_page target)
  set(out "${GLINTORA_WEB_OUTPUT}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${out}")
  # The whole-module passes of the link optimise for speed as the code was
  # compiled; without Asyncify's instrumentation and JavaScript exceptions
  # that costs the first visit next to nothing over -Os (about 1 kB of brotli).
  target_link_options(${target} PRIVATE -O3
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sTOTAL_STACK=1048576
    -sMINIFY_HTML=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','callMain']" -sEXIT_RUNTIME=0
    "--shell-file=${PROJECT_SOURCE_DIR}/web/shell.html"
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
    "--preload-file=${GLINTORA_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "--preload-file=${GLINTORA_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    ${GLINTORA_WEB_EXTRA_LINK_OPTIONS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/shell.html")
  add_dependencies(${target} glintora_web_fonts)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${GLINTORA_WEB_FONTS}/DejaVuSans.ttf" "${GLINTORA_WEB_FONTS}/DejaVuSans-Bold.ttf")
  foreach(f manifest.webmanifest icon.svg page.css)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/${f}" "${out}/${f}")
  endforeach()
  # The install icons are drawn from icon.svg; then every file is stamped
  # into the worker and precompressed for the server.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/web/make_icons.py" "${PROJECT_SOURCE_DIR}/web/icon.svg" "${out}"
    COMMAND ${CMAKE_COMMAND} "-DSOURCE=${PROJECT_SOURCE_DIR}/web/sw.js" "-DOUT=${out}"
            -P "${PROJECT_SOURCE_DIR}/web/stamp_worker.cmake"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/web/precompress.py" "${out}")
endfunction()
