# The web build: the game client compiled with Emscripten into a page.
#
# Configured by scripts/build-web.sh (make web) with emcmake. The room server,
# the tests and the benchmarks are not part of it. What exists only natively
# is replaced by the browser's own (fetch for HTTP, the page's WebSocket,
# IndexedDB for the user data folder), chosen per folder by `EMSCRIPTEN`;
# header-only libraries come from Debian's packages, copied into the build so
# that no host header reaches the compiler; SDL2 was built for the web by
# scripts/web-sdl2.sh from Debian's source package.

set(ZIBBLE_TESTS OFF CACHE BOOL "" FORCE)
set(ZIBBLE_BENCH OFF CACHE BOOL "" FORCE)
set(ZIBBLE_FUZZ OFF CACHE BOOL "" FORCE)
set(ZIBBLE_CLIENT ON CACHE BOOL "" FORCE)
set(ZIBBLE_SANITIZE OFF CACHE BOOL "" FORCE)

set(ZIBBLE_WEB_SDL2 "" CACHE PATH "Where scripts/web-sdl2.sh installed SDL2")
set(ZIBBLE_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page and its files go")
if(NOT ZIBBLE_WEB_SDL2 OR NOT EXISTS "${ZIBBLE_WEB_SDL2}/lib/cmake/SDL2")
  message(FATAL_ERROR "ZIBBLE_WEB_SDL2 must name the SDL2 that scripts/web-sdl2.sh built")
endif()
# Ours, not the sysroot's own SDL2 package (which would fetch an SDL port).
set(SDL2_DIR "${ZIBBLE_WEB_SDL2}/lib/cmake/SDL2" CACHE PATH "" FORCE)

# Header-only libraries from the host's packages, in a folder of their own.
set(ZIBBLE_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
foreach(lib nlohmann stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} is missing (run scripts/install-deps.sh)")
  endif()
  file(COPY "/usr/include/${lib}" DESTINATION "${ZIBBLE_WEB_INCLUDE}")
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${ZIBBLE_WEB_INCLUDE}")

# Sound through Emscripten's OpenAL on the page's Web Audio, with the names
# of the OpenAL Soft extensions it implements (web/include).
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_include_directories(OpenAL::OpenAL SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/include")
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)

# pkg-config answers from the Emscripten sysroot (glesv2) and from here (stb).
# stb's folder is given with -I, which pkg_check_modules reads as an include
# folder (a system one, as for any imported target) on every configure; with
# -isystem it was an include folder on the first configure and a compile
# option on the next, so configuring again rebuilt all that includes stb.
set(ZIBBLE_WEB_PKGCONFIG "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(WRITE "${ZIBBLE_WEB_PKGCONFIG}/stb.pc"
     "Name: stb\nDescription: single-file libraries\nVersion: 0\n"
     "Cflags: -I${ZIBBLE_WEB_INCLUDE}/stb\n")
set(ENV{PKG_CONFIG_PATH} "${ZIBBLE_WEB_PKGCONFIG}")
set(ENV{PKG_CONFIG_LIBDIR} "${EMSCRIPTEN_SYSROOT}/lib/pkgconfig")

# Debian's Emscripten finds its JavaScript tools' modules only through
# NODE_PATH, which every link needs, also when ninja runs on its own.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs CACHE STRING "" FORCE)

# -O2 rather than -O3: nearly the same speed in the browser, a faster build.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)

# Links a script of web/lib (the page's side of a bridge) into every page
# that links `target`.
function(zibble_web_js_library target name)
  set(js "${CMAKE_SOURCE_DIR}/web/lib/${name}")
  target_link_options(${target} INTERFACE "SHELL:--js-library ${js}")
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS "${js}")
endfunction()

# The page: the executable's JavaScript and WebAssembly, the resources packed
# beside them, and the shell page that holds the canvas.
#   zibble_web_page(target [PAGE_DIR dir] [RESOURCES dir...])
function(zibble_web_page target)
  cmake_parse_arguments(ZW "" "PAGE_DIR" "RESOURCES" ${ARGN})
  if(NOT ZW_PAGE_DIR)
    set(ZW_PAGE_DIR "${ZIBBLE_WEB_PAGE_DIR}")
  endif()
  set(shell "${CMAKE_SOURCE_DIR}/web/index.html")
  set(pre_js "${CMAKE_SOURCE_DIR}/web/pre.js")
  set_target_properties(${target} PROPERTIES
      OUTPUT_NAME index
      SUFFIX ".html"
      RUNTIME_OUTPUT_DIRECTORY "${ZW_PAGE_DIR}"
      LINK_DEPENDS "${shell};${pre_js}")
  target_link_options(${target} PRIVATE
      -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
      -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
      -sFETCH=1 -lwebsocket.js -lidbfs.js -lopenal
      -sEXPORTED_RUNTIME_METHODS=ccall
      -sMINIFY_HTML=0
      --shell-file "${shell}" --pre-js "${pre_js}")
  # The default font the drawing layer falls back to, where it looks natively.
  set(dejavu "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  if(EXISTS "${dejavu}")
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${dejavu}@${dejavu}")
  endif()
  foreach(dir IN LISTS ZW_RESOURCES)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}")
      target_link_options(${target} PRIVATE "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/${dir}@/${dir}")
    endif()
  endforeach()
endfunction()
