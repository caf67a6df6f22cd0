/* The plain C reference of picture_bench.cpp: a picture's Save and reload
   as a plain C program does them, with the same lines in the same 512-byte
   system calls as the program. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

/* Whole-number frame bounds; the pixels strictly inside are the picture. */
struct plain_box {
  int min_x, max_x, min_y, max_y;
};

/* Writes the bounds and then each interior pixel of the 320x200 screen, row
   by row (-1 off the screen), as the program's lines (" 12 \r\n", "-1 \r\n"),
   their digits formatted by hand into a 512-byte buffer written with one
   write(2) per 512 bytes; each pixel written turns colour 9, as the
   program's Save marks it. The file is written under the name temporary,
   flushed with fsync(2) and renamed to path, as the program replaces a
   picture. Returns the number of write(2) calls. */
long plain_save(const char *path, const char *temporary, const struct plain_box *box, unsigned char *screen);

/* Clears the screen and reads path back 512 bytes per read(2), each value
   put on the screen where its place in the file says. Returns the number of
   read(2) calls. */
long plain_reload(const char *path, unsigned char *screen);

#ifdef __cplusplus
}
#endif
