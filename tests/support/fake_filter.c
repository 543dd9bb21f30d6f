/* fake_filter.c -- libraries that pass for a Sprint filter, or nearly, for the hosts' refusals and
 * for batch tasks that take their process down with them. One define picks the fake:
 *
 *   FAKE_ONLY_GET_RTNS  exports VwGetRtns alone (a library that lacks the other entry points);
 *   FAKE_WRONG_MARKER   exports all twenty names and a table that works, but answers a marker that
 *                       is not a Sprint filter's;
 *   FAKE_ABORTING       is a Sprint filter until a document is opened, then ends its process;
 *   FAKE_STALLING       waits for ever there instead, so that a test can interrupt a conversion
 *                       whose output is open;
 *   FAKE_ABORTING_ONCE  ends its process only while the file named by $SPRINTFILTER_ABORT_ONCE
 *                       does not exist (and makes it), and is otherwise the real filter at
 *                       $SPRINTFILTER_REAL_FILTER, so that a task retried after its worker was
 *                       lost converts.
 *
 * The last three are POSIX only. */
#include <stdint.h>
#include <string.h>

#if defined(FAKE_ABORTING) || defined(FAKE_STALLING) || defined(FAKE_ABORTING_ONCE)
#define FAKE_ENDS_AT_FIRST_DOCUMENT
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#elif !defined(FAKE_ONLY_GET_RTNS) && !defined(FAKE_WRONG_MARKER)
#error "define one of FAKE_ONLY_GET_RTNS, FAKE_WRONG_MARKER, FAKE_ABORTING, FAKE_STALLING, FAKE_ABORTING_ONCE"
#endif

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

/* The few facts of the interface a fake needs; the real filter's header would clash with the
 * stub signatures below. */
typedef void (*FakeEntry)(void);
enum { kEntryCount = 22, kEntryGetInfo = 5, kEntryAllocProc = 10, kMarkerCode = 12 };
#ifdef FAKE_ENDS_AT_FIRST_DOCUMENT
static const uint32_t kMarker = 0x53505254u; /* "SPRT", a Sprint filter's */
#else
static const uint32_t kMarker = 0x57524F4Eu; /* "WRON" */
#endif

static void Nothing(void) {}

static uint32_t Info(void *answer, uint16_t code) {
  if (code != kMarkerCode) return 0;
  memcpy(answer, &kMarker, sizeof kMarker);
  return 1;
}

#ifdef FAKE_ENDS_AT_FIRST_DOCUMENT
/* The table's allocating entry, which a host calls before it reads any document. */
static void EndAtFirstDocument(void) {
#ifdef FAKE_STALLING
  for (;;) pause();
#else
  abort();
#endif
}
#endif

#ifdef FAKE_ABORTING_ONCE
/* Whether the real filter filled table: once the fake has aborted, it is that filter. */
static int RealFilterFilled(FakeEntry *table, uint16_t level) {
  const char *once = getenv("SPRINTFILTER_ABORT_ONCE");
  int fd = once != NULL ? open(once, O_CREAT | O_EXCL | O_WRONLY, 0600) : -1;
  if (fd >= 0) { /* the first time: abort */
    close(fd);
    return 0;
  }
  void *real = dlopen(getenv("SPRINTFILTER_REAL_FILTER"), RTLD_NOW | RTLD_LOCAL);
  void (*getRtns)(FakeEntry *, uint16_t) = NULL;
  if (real != NULL) *(void **)&getRtns = dlsym(real, "VwGetRtns");
  if (getRtns == NULL) return 0;
  getRtns(table, level);
  return 1;
}
#endif

FAKE_EXPORT void VwGetRtns(FakeEntry *table, uint16_t level) {
#ifdef FAKE_ABORTING_ONCE
  if (RealFilterFilled(table, level)) return;
#endif
  (void)level;
  for (int i = 0; i < kEntryCount; ++i) table[i] = Nothing;
  table[kEntryGetInfo] = (FakeEntry)Info;
#ifdef FAKE_ENDS_AT_FIRST_DOCUMENT
  table[kEntryAllocProc] = EndAtFirstDocument;
#endif
}

#ifndef FAKE_ONLY_GET_RTNS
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
#endif
