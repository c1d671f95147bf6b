# The browser build of the game: marivo.js and marivo.wasm, and beside them the page, its
# script, the help and the packs, all in one folder of static files (VM_WEB_SITE).
set(VM_WEB_PACKS "" CACHE PATH "Folder holding marivo.gfx and marivo.snd from a native build")
set(VM_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder the static files are written to")
if(NOT EXISTS "${VM_WEB_PACKS}/marivo.gfx" OR NOT EXISTS "${VM_WEB_PACKS}/marivo.snd" OR
   NOT EXISTS "${VM_WEB_PACKS}/webicons/icon-192.png")
  message(FATAL_ERROR "VM_WEB_PACKS must name a folder with marivo.gfx, marivo.snd and webicons/")
endif()

# The display's fatal error reaches the page's message through an exception.
target_compile_options(vm_options INTERFACE -fexceptions)
target_link_options(vm_options INTERFACE -fexceptions)

set_target_properties(marivo PROPERTIES SUFFIX ".js")
target_link_options(marivo PRIVATE
  # The loops wait inside nested calls: Asyncify lets those waits hand the browser its turn.
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")

# The rules alone for Node: the browser build's computation of a recorded game, checked against
# the desktop's (scripts/web.sh test).
add_executable(marivo-verify ${CMAKE_SOURCE_DIR}/tools/verify/main.cpp)
target_link_libraries(marivo-verify PRIVATE marivo_rules)
set_target_properties(marivo-verify PROPERTIES SUFFIX ".js")
target_link_options(marivo-verify PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                                          -sWASM_ASYNC_COMPILATION=0
                                          -sALLOW_MEMORY_GROWTH=1)

set(vm_web_page ${CMAKE_SOURCE_DIR}/data/web)
# The favicon and the manifest's icons, drawn by the native generator beside the packs.
set(vm_web_icons icon-32.png icon-192.png icon-512.png icon-maskable-512.png)
list(TRANSFORM vm_web_icons PREPEND ${VM_WEB_PACKS}/webicons/)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE_DIR:marivo>/marivo.js $<TARGET_FILE_DIR:marivo>/marivo.wasm
          ${vm_web_page}/index.html ${vm_web_page}/page.js ${vm_web_page}/page.css
          ${vm_web_page}/touch.js ${vm_web_page}/touch.css
          ${vm_web_page}/audio-worklet.js
          ${vm_web_page}/failures.js ${vm_web_page}/offline.js
          ${vm_web_page}/manifest.webmanifest ${vm_web_icons}
          ${vm_web_page}/replay.js
          ${vm_web_page}/board.js ${vm_web_page}/board.css
          ${CMAKE_SOURCE_DIR}/data/marivo.html
          ${VM_WEB_PACKS}/marivo.gfx ${VM_WEB_PACKS}/marivo.snd
          ${VM_WEB_SITE}/
  DEPENDS marivo ${vm_web_page}/index.html ${vm_web_page}/page.js ${vm_web_page}/page.css
          ${vm_web_page}/touch.js ${vm_web_page}/touch.css
          ${vm_web_page}/audio-worklet.js
          ${vm_web_page}/replay.js
          ${vm_web_page}/board.js ${vm_web_page}/board.css
  COMMENT "Writing the page's static files")

# The service worker's list of every file in the site folder, with this version's cache name.
# A target that writes more files into the folder must come before it:
# add_dependencies(site_cache <that target>).
add_custom_target(site_cache ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${VM_WEB_SITE} -DVERSION=${PROJECT_VERSION}
          -DTEMPLATE=${vm_web_page}/sw.js -P ${CMAKE_SOURCE_DIR}/cmake/webcache.cmake
  COMMENT "Listing the page's files for the service worker")
add_dependencies(site_cache site)
