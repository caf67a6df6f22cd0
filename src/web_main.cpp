// The program in a web page: the page calls pentra2_run once per start, in
// the drive folder it has prepared (web/host_library.js).
#include <emscripten.h>

#include <cerrno>

#include "device/program.h"
#include "editor/editor.h"
#include "host/web_host.h"

extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_run() {
  WebHost host;
  return runProgram(host, runEditor);
}

// The error the page's drive gives for a write beyond the browser's storage.
extern "C" EMSCRIPTEN_KEEPALIVE int pentra2_no_space() { return ENOSPC; }
