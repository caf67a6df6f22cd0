// pentra2: the program in a window. It takes no arguments.
#include "device/program.h"
#include "editor/editor.h"
#include "host/sdl_host.h"

int main() {
  SdlHost host;
  return host.run([&host] { return runProgram(host, runEditor); });
}
