# The page: build/web/index.html with play.js, play.wasm and play.data (the assets, packed).
# The same program as the native game's; only how it is linked differs from the node one.
file(GLOB_RECURSE HB_WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
# SDL's web code calls these two by name; the names start with '$', kept out of the shell.
file(WRITE ${CMAKE_BINARY_DIR}/page_library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
add_executable(haybrook_page app/main.cpp)
target_link_libraries(haybrook_page PRIVATE haybrook_runner ${HB_DESKTOP_LIBS})
set_target_properties(haybrook_page PROPERTIES OUTPUT_NAME play HB_WEB_PAGE ON
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# ASYNCIFY lets the player's loop, the same as native, give each frame back to the browser
# (docs/web.md says why and what it costs).
file(WRITE ${CMAKE_BINARY_DIR}/page_async_imports.json "[\"hb_give_frame\", \"hb_store_sync\"]")
set(async -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=@${CMAKE_BINARY_DIR}/page_async_imports.json)
# The UI's font, the one the native game finds on the machine (fonts-dejavu-core): packed
# where the UI looks first, assets/fonts/, so the page's text is drawn as native, not in the
# UI's small built-in pixel font. About 0.4 MB of the download, gzipped. (SHELL: keeps
# CMake from folding the two --preload-file flags into one.)
find_file(HB_WEB_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          /usr/share/fonts/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT HB_WEB_FONT)
  message(FATAL_ERROR "the page packs the UI's font, DejaVuSans.ttf, and it is not on this machine "
                      "(Debian's fonts-dejavu-core has it; tools/web installs it)")
endif()
target_link_options(haybrook_page PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${HB_WEB_FONT}@/assets/fonts/DejaVuSans.ttf"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/page_library_funcs.json
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINITIAL_MEMORY=134217728
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"callMain\"]" -sINVOKE_RUN=0 ${async})
# The page's own files beside the program: the page, its option check, the manifest, icon
# and the worker that keeps it playable offline. Copied after the link, so a change to one
# of them links the page again (else build/web/ kept the old page).
set(HB_WEB_PAGE_FILES index.html page_options.js manifest.webmanifest sw.js icon.png)
list(TRANSFORM HB_WEB_PAGE_FILES PREPEND ${CMAKE_SOURCE_DIR}/web/ OUTPUT_VARIABLE HB_WEB_PAGE_PATHS)
set_property(TARGET haybrook_page APPEND PROPERTY LINK_DEPENDS ${HB_WEB_ASSET_FILES} ${HB_WEB_FONT}
             ${CMAKE_SOURCE_DIR}/web/library_haybrook.js ${HB_WEB_PAGE_PATHS})
foreach(f ${HB_WEB_PAGE_FILES})
  add_custom_command(TARGET haybrook_page POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f})
endforeach()
