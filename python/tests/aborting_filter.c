/* aborting_filter.c -- a library that passes for a Sprint filter until a document is opened,
 * then ends its process: a batch task that takes its worker down with it.
 *
 * Built twice more: with FAKE_STALL it waits for ever instead, so that a test can interrupt a
 * conversion whose output is open; with FAKE_ABORT_ONCE it ends its process only while the file
 * named by $SPRINTFILTER_ABORT_ONCE does not exist (and makes it), and is otherwise the real
 * filter at $SPRINTFILTER_REAL_FILTER, so that a task retried after its worker was lost converts. */
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define FAKE_EXPORT __attribute__((visibility("default")))

/* The few facts of the interface the fake needs; the real header's prototypes would clash with
 * the stubs below. */
typedef void (*FakeEntry)(void);
enum { kEntryCount = 22, kEntryGetInfo = 5, kEntryAllocProc = 10, kMarkerCode = 12 };
static const uint32_t kSprintMarker = 0x53505254u; /* "SPRT" */

static void Nothing(void) {}
static void Abort(void) {
#ifdef FAKE_STALL
  for (;;) pause();
#else
  abort();
#endif
}

static uint32_t Info(void *answer, uint16_t code) {
  if (code != kMarkerCode) return 0;
  memcpy(answer, &kSprintMarker, sizeof kSprintMarker);
  return 1;
}

FAKE_EXPORT void VwGetRtns(FakeEntry *table, uint16_t level) {
#ifdef FAKE_ABORT_ONCE
  const char *once = getenv("SPRINTFILTER_ABORT_ONCE");
  int fd = once != NULL ? open(once, O_CREAT | O_EXCL | O_WRONLY, 0600) : -1;
  if (fd < 0) { /* aborted once already: be the real filter */
    void *real = dlopen(getenv("SPRINTFILTER_REAL_FILTER"), RTLD_NOW | RTLD_LOCAL);
    void (*getRtns)(FakeEntry *, uint16_t) = NULL;
    if (real != NULL) *(void **)&getRtns = dlsym(real, "VwGetRtns");
    if (getRtns != NULL) {
      getRtns(table, level);
      return;
    }
  } else {
    close(fd);
  }
#endif
  (void)level;
  for (int i = 0; i < kEntryCount; ++i) table[i] = Nothing;
  table[kEntryGetInfo] = (FakeEntry)Info;
  table[kEntryAllocProc] = Abort;
}

#define FAKE_STUB(name) \
  FAKE_EXPORT void name(void) {}
FAKE_STUB(VwAllocProc)
FAKE_STUB(VwFreeProc)
FAKE_STUB(VwLocalUp)
FAKE_STUB(VwLocalDown)
FAKE_STUB(VwSetUser)
FAKE_STUB(VwSetSoRtn)
FAKE_STUB(VwGetData)
FAKE_STUB(VwSetData)
FAKE_STUB(VwStreamOpen)
FAKE_STUB(VwStreamSection)
FAKE_STUB(VwStreamRead)
FAKE_STUB(VwStreamTell)
FAKE_STUB(VwStreamSeek)
FAKE_STUB(VwGetInfo)
FAKE_STUB(VwStreamClose)
FAKE_STUB(VwStreamReadRecord)
FAKE_STUB(VwDoSpecial)
FAKE_STUB(VwGetSectionData)
FAKE_STUB(VwSetSectionData)
