/* window_capture WINDOW OUT.ppm: what a window shows, as an 8-bit binary
   PPM, read from the X server as another client sees it (not the program's
   own screenshot). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

/* The channel of a pixel under a visual's mask, as 8 bits. */
static unsigned channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return mask ? (unsigned)(((pixel >> shift) & mask) * 255 / mask) : 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: window_capture WINDOW OUT.ppm\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 1;
  FILE* out = fopen(argv[2], "wb");
  if (!out) return 1;
  fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      fputc(channel(pixel, image->red_mask), out);
      fputc(channel(pixel, image->green_mask), out);
      fputc(channel(pixel, image->blue_mask), out);
    }
  }
  fclose(out);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
