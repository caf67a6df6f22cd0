/*
 * Turns whole numbers into text lines packed into fixed blocks, and parses such lines back into
 * pixels. Saving passes each number through write_line, which calls flush whenever a block fills;
 * plain_save flushes the remainder. No pixel carries its position in the file, so plain_reload
 * recovers it by counting values from the bounds, and both functions must walk the interior in the
 * same order.
 */
#include "plain_picture.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kWidth = 320, kHeight = 200, kBlock = 512 };

static int on_screen(int x, int y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

struct writer {
  int fd;
  char buffer[kBlock];
  size_t used;
  long calls;
};

static void flush(struct writer *w) {
  ++w->calls;
  if (write(w->fd, w->buffer, w->used) != (ssize_t)w->used) abort();
  w->used = 0;
}

/* " 12 \r\n" for 12, "-1 \r\n" for -1: the sign place, the digits, a
   blank, CR LF. */
static void write_line(struct writer *w, int value) {
  char text[16];
  char *end = text + sizeof text;
  char *p = end;
  /* Negating as unsigned keeps INT_MIN from overflowing. */
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  *--p = '\n';
  *--p = '\r';
  *--p = ' ';
  do {
    *--p = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--p = value < 0 ? '-' : ' ';
  const size_t n = (size_t)(end - p);
  /* A line may straddle two blocks: with 510 bytes used, a 6-byte line splits into 2 and 4. */
  if (w->used + n > kBlock) {
    const size_t first = kBlock - w->used;
    memcpy(w->buffer + w->used, p, first);
    w->used = kBlock;
    flush(w);
    p += first;
  }
  const size_t rest = (size_t)(end - p);
  memcpy(w->buffer + w->used, p, rest);
  w->used += rest;
  /* Flushing a full block at once keeps used below kBlock between calls. */
  if (w->used == kBlock) flush(w);
}

long plain_save(const char *path, const char *temporary, const struct plain_box *box, unsigned char *screen) {
  struct writer w = {.fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
  if (w.fd < 0) abort();
  write_line(&w, box->min_x);
  write_line(&w, box->max_x);
  write_line(&w, box->min_y);
  write_line(&w, box->max_y);
  for (int y = box->min_y + 1; y < box->max_y; ++y) {
    for (int x = box->min_x + 1; x < box->max_x; ++x) {
      if (on_screen(x, y)) {
        unsigned char *pixel = &screen[y * kWidth + x];
        write_line(&w, *pixel);
        *pixel = 9;
      } else {
        write_line(&w, -1);
      }
    }
  }
  if (w.used > 0) flush(&w);
  /* The data must reach the disk before the rename, or a crash could leave path naming an
     incomplete file. */
  if (fsync(w.fd) != 0) abort();
  if (close(w.fd) != 0) abort();
  if (rename(temporary, path) != 0) abort();
  return w.calls;
}

long plain_reload(const char *path, unsigned char *screen) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) abort();
  memset(screen, 0, kWidth * kHeight);
  int bounds[4] = {0};
  long count = 0, calls = 0;
  int x = 0, y = 0, value = 0, digits = 0, negative = 0;
  char buffer[kBlock];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    ++calls;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        digits = 1;
        continue;
      }
      if (c == '-') {
        negative = 1;
        continue;
      }
      /* Only the first character after the digits stores a value; CR and LF then find digits
         cleared. */
      if (digits) {
        const int v = negative ? -value : value;
        if (count < 4) {
          bounds[count++] = v;
          x = bounds[0];
          y = bounds[2] + 1;
        } else {
          ++count;
          /* x starts on the left bound, so the increment comes first: bounds 10, 13, 20 give
             (11,21), (12,21), then 13 wraps to (11,22). */
          if (++x >= bounds[1]) {
            x = bounds[0] + 1;
            ++y;
          }
          if (v >= 0 && on_screen(x, y)) screen[y * kWidth + x] = (unsigned char)v;
        }
      }
      value = 0;
      digits = negative = 0;
    }
  }
  close(fd);
  return calls;
}
