/* fake_filter.c -- libraries that look like a filter but are not, for sprintcat's refusals.
 * Built twice: with FAKE_ONLY_GET_RTNS it exports VwGetRtns alone; without, it exports all twenty
 * names and a table that works, but answers a marker that is not a Sprint filter's. */
#include <stdint.h>
#include <string.h>

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

/* The few facts of the interface a fake needs; the real filter's header would clash with the
 * stub signatures below. */
typedef void (*FakeEntry)(void);
enum { kEntryCount = 22, kEntryGetInfo = 5, kMarkerCode = 12 };
static const uint32_t kWrongMarker = 0x57524F4Eu; /* "WRON" */

static void Nothing(void) {}

static uint32_t WrongInfo(void *answer, uint16_t code) {
  if (code != kMarkerCode) return 0;
  memcpy(answer, &kWrongMarker, sizeof kWrongMarker);
  return 1;
}

FAKE_EXPORT void VwGetRtns(FakeEntry *table, uint16_t level) {
  (void)level;
  for (int i = 0; i < kEntryCount; ++i) table[i] = Nothing;
  table[kEntryGetInfo] = (FakeEntry)WrongInfo;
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
