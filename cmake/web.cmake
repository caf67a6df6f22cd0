# The web page: the program's device, storage and editor libraries with the
# web host, built by Emscripten into one .js and one .wasm, and the page's
# static files beside them in PENTRA2_WEB_OUT.
set(PENTRA2_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the static page is written to")

# Older Emscripten C++ libraries lack <source_location>; the program's
# error sites need it.
include(CheckIncludeFileCXX)
check_include_file_cxx(source_location HAVE_SOURCE_LOCATION -std=c++20)
if(NOT HAVE_SOURCE_LOCATION)
  target_include_directories(device SYSTEM BEFORE PUBLIC "${CMAKE_SOURCE_DIR}/web/compat")
endif()

add_executable(pentra2-web
  src/web_main.cpp
  src/host/web_host.cpp
  src/host/web_keys.cpp
  src/host/web_pictures.cpp
  src/convert/colour_set.cpp
  src/convert/conversion.cpp
  src/convert/default_palette_png.cpp
  src/convert/floyd_steinberg.cpp
  src/convert/host_data_file.cpp
  src/convert/number_lines.cpp
  src/convert/picture_png.cpp
  src/convert/screen_fit.cpp
  src/host/key_journal.cpp
  src/host/key_map.cpp
  src/host/key_script.cpp)
target_link_libraries(pentra2-web PRIVATE editor)
# The program blocks in its waits: Asyncify turns them into yields to the
# browser; the stop is a C++ exception. key_map.cpp needs only SDL's key
# names, which Emscripten ships as headers.
target_compile_options(pentra2-web PRIVATE -fexceptions)
target_compile_options(device PRIVATE -fexceptions)
target_compile_options(storage PRIVATE -fexceptions)
target_compile_options(editor PRIVATE -fexceptions)
set(WEB_JS_LIBRARY "${CMAKE_SOURCE_DIR}/web/host_library.js")
target_link_options(pentra2-web PRIVATE
  -fexceptions
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['web_wait']"
  -sMODULARIZE
  -sEXPORT_NAME=createPentra2
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sFILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=['_pentra2_run','_pentra2_no_space','_pentra2_picture_pixels','_pentra2_image_width','_pentra2_image_height','_pentra2_image_pixels','_pentra2_default_colours','_pentra2_picture_from_png','_pentra2_loadable_name','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','HEAPU8','UTF8ToString','stringToUTF8']"
  "--js-library=${WEB_JS_LIBRARY}")
set_target_properties(pentra2-web PROPERTIES
  OUTPUT_NAME pentra2
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${PENTRA2_WEB_OUT}"
  LINK_DEPENDS "${WEB_JS_LIBRARY}")

# The page's own files and the title image.
foreach(page_file index.html page.js pictures.js journals.js screen.js terminal.js keys.js sound.js drive.js lists.js page.css)
  configure_file(web/${page_file} "${PENTRA2_WEB_OUT}/${page_file}" COPYONLY)
endforeach()
configure_file(pxdat/PENTRA2.DAT "${PENTRA2_WEB_OUT}/PENTRA2.DAT" COPYONLY)
