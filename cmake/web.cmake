# The web page: what the Emscripten build needs before the libraries are
# made (the output folder, exceptions for the stop), and the page's static
# files beside the program in PENTRA2_WEB_OUT.
set(PENTRA2_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the static page is written to")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page's own files, the title image, the key card, the icon; the
# service worker keeps them and the program's two files.
set(page_files index.html page.js pictures.js journals.js screen.js terminal.js keys.js sound.js drive.js
    lists.js help.js keypad.js page.css manifest.webmanifest)
foreach(page_file ${page_files})
  configure_file(web/${page_file} "${PENTRA2_WEB_OUT}/${page_file}" COPYONLY)
endforeach()
configure_file(pxdat/PENTRA2.DAT "${PENTRA2_WEB_OUT}/PENTRA2.DAT" COPYONLY)
configure_file(src/host/help/key_card.txt "${PENTRA2_WEB_OUT}/key_card.txt" COPYONLY)
configure_file(packaging/pentra2.png "${PENTRA2_WEB_OUT}/pentra2.png" COPYONLY)
set(site_files ${page_files} PENTRA2.DAT key_card.txt pentra2.png pentra2.js pentra2.wasm)
list(TRANSFORM site_files PREPEND "'")
list(TRANSFORM site_files APPEND "'")
list(JOIN site_files ", " PENTRA2_SITE_FILES)
configure_file(web/sw.js "${PENTRA2_WEB_OUT}/sw.js" @ONLY)
