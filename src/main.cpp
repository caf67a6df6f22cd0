// pentra2: the program in a window. It takes no arguments.
#include "host/sdl_host.h"

int main() {
  SdlHost host;
  return host.run();
}
