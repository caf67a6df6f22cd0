/*
 * Points standard error at /dev/null for an object's lifetime, then restores the saved duplicate;
 * flushing before each switch sends buffered text to the right side.
 */
#include "host/window/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

StandardErrorSilenced::StandardErrorSilenced() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
  std::fflush(stderr);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}
