/* aborting_filter.c -- a library that passes for a Sprint filter until a document is opened,
 * then ends its process: a batch task that takes its worker down with it. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define FAKE_EXPORT __attribute__((visibility("default")))

/* The few facts of the interface the fake needs; the real header's prototypes would clash with
 * the stubs below. */
typedef void (*FakeEntry)(void);
enum { kEntryCount = 22, kEntryGetInfo = 5, kEntryAllocProc = 10, kMarkerCode = 12 };
static const uint32_t kSprintMarker = 0x53505254u; /* "SPRT" */

static void Nothing(void) {}
static void Abort(void) { abort(); }

static uint32_t Info(void *answer, uint16_t code) {
  if (code != kMarkerCode) return 0;
  memcpy(answer, &kSprintMarker, sizeof kSprintMarker);
  return 1;
}

FAKE_EXPORT void VwGetRtns(FakeEntry *table, uint16_t level) {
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
