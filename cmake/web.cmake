# The web page: what the Emscripten build needs before the libraries are
# made (the output folder, exceptions for the stop), and the page's static
# files beside the program in PENTRA2_WEB_OUT.
set(PENTRA2_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the static page is written to")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page's own files, the title image, the key card and the icon.
set(page_files index.html page.css manifest.webmanifest)
foreach(page_file ${page_files})
  configure_file(web/${page_file} "${PENTRA2_WEB_OUT}/${page_file}" COPYONLY)
endforeach()
configure_file(pxdat/PENTRA2.DAT "${PENTRA2_WEB_OUT}/PENTRA2.DAT" COPYONLY)
configure_file(src/host/help/key_card.txt "${PENTRA2_WEB_OUT}/key_card.txt" COPYONLY)
configure_file(packaging/pentra2.png "${PENTRA2_WEB_OUT}/pentra2.png" COPYONLY)

# The page's scripts as one file, pentra2-page.js, in the order they run
# (each uses those before it): one request in place of twelve, which a
# browser would otherwise fetch a few at a time.
set(page_scripts pictures.js journals.js screen.js terminal.js keys.js sound.js drive.js lists.js go_on.js help.js
    keypad.js page.js)
set(page_bundle "")
foreach(script ${page_scripts})
  file(READ web/${script} text)
  string(APPEND page_bundle "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS web/${script})
endforeach()
file(WRITE "${PENTRA2_WEB_OUT}/pentra2-page.js.new" "${page_bundle}")
configure_file("${PENTRA2_WEB_OUT}/pentra2-page.js.new" "${PENTRA2_WEB_OUT}/pentra2-page.js" COPYONLY)
file(REMOVE "${PENTRA2_WEB_OUT}/pentra2-page.js.new")

# The service worker keeps all of them and the program's two files.
set(site_files ${page_files} pentra2-page.js PENTRA2.DAT key_card.txt pentra2.png pentra2.js pentra2.wasm)
list(TRANSFORM site_files PREPEND "'")
list(TRANSFORM site_files APPEND "'")
list(JOIN site_files ", " PENTRA2_SITE_FILES)
configure_file(web/sw.js "${PENTRA2_WEB_OUT}/sw.js" @ONLY)
