/* A preloadable library that makes one allocation of a process fail: the N-th call
 * of malloc, calloc, realloc or an aligned allocation, counted from the start of the process, with N taken
 * from GRIDTALLY_FAIL_ALLOCATION. That call returns a null pointer with errno set
 * to ENOMEM, as the C library does when memory is exhausted; every other call is
 * served by the C library's own allocator.
 *
 * When the failure is injected, the file named by GRIDTALLY_FAIL_ALLOCATION_MARK
 * (if set) is created, so that a driver can tell a run that met its failure from
 * one that made fewer than N allocations. Nothing is written to the process's
 * streams. glibc only: the allocator's own entry points are __libc_malloc and
 * friends, which avoids looking them up (and allocating) through dlsym. */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static long calls;
static long failing = -1; /* not read yet; 0 when no failure is asked for */

/* Parses the variable by hand: strtol and getenv do not allocate, but the parse
 * must not depend on the locale either. */
static long FailingCall(void) {
  if (failing < 0) {
    const char* text = getenv("GRIDTALLY_FAIL_ALLOCATION");
    long n = 0;
    for (; text != NULL && *text >= '0' && *text <= '9'; ++text) n = 10 * n + (*text - '0');
    failing = n;
  }
  return failing;
}

static int ShouldFail(void) {
  long n = FailingCall();
  if (n == 0 || __atomic_add_fetch(&calls, 1, __ATOMIC_SEQ_CST) != n) return 0;
  const char* mark = getenv("GRIDTALLY_FAIL_ALLOCATION_MARK");
  if (mark != NULL) {
    int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) close(fd);
  }
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return ShouldFail() ? NULL : __libc_malloc(size); }

void* calloc(size_t count, size_t size) { return ShouldFail() ? NULL : __libc_calloc(count, size); }

void* realloc(void* block, size_t size) { return ShouldFail() ? NULL : __libc_realloc(block, size); }

void* memalign(size_t alignment, size_t size) { return ShouldFail() ? NULL : __libc_memalign(alignment, size); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *block = p;
  return 0;
}
