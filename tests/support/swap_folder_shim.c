/* swap_folder_shim.c -- a library preloaded into sprintcat or Python (LD_PRELOAD) that, at the first
 * output made (the first open of an unnamed file), swaps the folder SPRINTFILTER_SWAP_FOLDER for a
 * link to SPRINTFILTER_SWAP_TARGET: the folder is moved to its name with ".real" added, and the link
 * put in its place. A folder replaced by a link mid-batch, at the one moment that matters, every run. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef int (*OpenAt)(int, const char*, int, ...);

static void SwapOnce(void) {
  static int swapped = 0;
  if (__atomic_exchange_n(&swapped, 1, __ATOMIC_SEQ_CST)) return;
  const char* folder = getenv("SPRINTFILTER_SWAP_FOLDER");
  const char* target = getenv("SPRINTFILTER_SWAP_TARGET");
  if (folder == NULL || target == NULL) return;
  char moved[4096];
  snprintf(moved, sizeof moved, "%s.real", folder);
  if (rename(folder, moved) != 0 || symlink(target, folder) != 0) perror("swap_folder_shim");
}

static int Forward(const char* name, int dir, const char* path, int flags, mode_t mode) {
  void* found = dlsym(RTLD_NEXT, name);
  OpenAt next;
  memcpy(&next, &found, sizeof next); /* ISO C converts no object pointer to a function's */
#ifdef O_TMPFILE
  if ((flags & O_TMPFILE) == O_TMPFILE) SwapOnce();
#endif
  return next(dir, path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return Forward("openat", dir, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return Forward("openat64", dir, path, flags, mode);
}
