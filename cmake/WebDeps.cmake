# The web build's libraries (built from Debian's sources by tools/web-deps into HB_WEB_DEPS),
# under the target names the native build finds them by, so that CMakeLists.txt and
# tests/CMakeLists.txt link the same targets on both.
if(NOT HB_WEB_DEPS OR NOT EXISTS ${HB_WEB_DEPS}/include/sqlite3.h)
  message(FATAL_ERROR "the web build needs HB_WEB_DEPS, the libraries tools/web-deps builds (run tools/web build)")
endif()

# Native finds every header under /usr/include; src/bot reaches yaml-cpp's that way too.
include_directories(SYSTEM ${HB_WEB_DEPS}/include)

function(hb_web_library name)
  cmake_parse_arguments(LIB "" "" "ARCHIVES;INCLUDES;LINKS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(a ${LIB_ARCHIVES})
    list(APPEND files ${HB_WEB_DEPS}/lib/lib${a}.a)
  endforeach()
  set(includes)
  foreach(i ${LIB_INCLUDES})
    list(APPEND includes ${HB_WEB_DEPS}/include/${i})
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files};${LIB_LINKS}"
                        INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_LINK_OPTIONS "${LIB_OPTIONS}")
endfunction()

hb_web_library(yaml-cpp ARCHIVES yaml-cpp)
hb_web_library(SQLite::SQLite3 ARCHIVES sqlite3)
hb_web_library(PkgConfig::STB ARCHIVES stb INCLUDES stb)
hb_web_library(TinyGLTF::TinyGLTF ARCHIVES tinygltf LINKS PkgConfig::STB)
hb_web_library(PkgConfig::BULLET ARCHIVES BulletSoftBody BulletDynamics BulletCollision LinearMath INCLUDES bullet)
hb_web_library(SDL2::SDL2 ARCHIVES SDL2 INCLUDES SDL2)
hb_web_library(SDL2_mixer::SDL2_mixer ARCHIVES SDL2_mixer LINKS SDL2::SDL2)
# WebGL 2 is OpenGL ES 3.0: the renderer asks for that context on the web.
hb_web_library(OpenGL::GL OPTIONS -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1)
hb_web_library(PkgConfig::IMGUI ARCHIVES imgui INCLUDES imgui LINKS SDL2::SDL2)
hb_web_library(GTest::gtest ARCHIVES gtest)
hb_web_library(GTest::gtest_main ARCHIVES gtest_main LINKS GTest::gtest)
hb_web_library(GTest::gmock ARCHIVES gmock LINKS GTest::gtest)
hb_web_library(GTest::gmock_main ARCHIVES gmock_main LINKS GTest::gmock)

# Every program takes glibc's float functions (sinf, atan2f, hypotf...) before emscripten's
# own, so that the physics and the autopilot compute what native computes (tools/web-deps).
if(NOT EXISTS ${HB_WEB_DEPS}/lib/libglibc_float.a)
  message(FATAL_ERROR "${HB_WEB_DEPS}/lib/libglibc_float.a is missing: the web libraries predate it (run tools/web build)")
endif()
add_link_options(${HB_WEB_DEPS}/lib/libglibc_float.a)

# yaml-cpp and the game catch exceptions; emscripten leaves catching out unless asked.
add_compile_options(-fexceptions)
# clang 14 reminds at every co_await that libc++ 13's coroutines are the experimental ones
# (src/platform/coroutine.hpp brings them in on purpose).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 --js-library ${CMAKE_SOURCE_DIR}/web/library_haybrook.js)
# The programs run under node (the tests, and the console with its autopilot) read and write
# the machine's files directly; the page gets its own link options (cmake/WebPage.cmake).
set(not_page $<NOT:$<BOOL:$<TARGET_PROPERTY:HB_WEB_PAGE>>>)
add_link_options("$<${not_page}:-sNODERAWFS=1;-sEXIT_RUNTIME=1;-sWASM_ASYNC_COMPILATION=0>")
