# The web page: what the Emscripten build needs before the libraries are
# made (the output folder, exceptions for the stop), and the page's static
# files beside the program in PENTRA2_WEB_OUT.
set(PENTRA2_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the static page is written to")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page's own files and the title image.
foreach(page_file index.html page.js pictures.js journals.js screen.js terminal.js keys.js sound.js drive.js lists.js page.css)
  configure_file(web/${page_file} "${PENTRA2_WEB_OUT}/${page_file}" COPYONLY)
endforeach()
configure_file(pxdat/PENTRA2.DAT "${PENTRA2_WEB_OUT}/PENTRA2.DAT" COPYONLY)
