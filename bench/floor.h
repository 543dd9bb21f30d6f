/* floor.h -- the floor of the filter's interface: what any reader of a host stream must do for a
 * host, and nothing more; the benchmarks measure the filter against it.
 *
 * The floor reads the same host stream the same way (Tell, a Seek when the stream stands
 * elsewhere, Read into a 2048-byte window) and makes one indirect call per byte: EmitChar for a
 * byte from 32 up, and for a control byte the one routine the filter calls for it (EmitBreak at
 * 13, SetFormat 8 at the attribute bytes, EmitSpecial for the others, 10 included). One compare
 * per byte tells the two apart. A host answering SF_BREAK_STOP at a byte 13 ends the chunk.
 *
 * The chunk floor adds what the interface asks of every chunk start: the layout (SetFormat 21,
 * thirty EmitTabStop, SetFormat 23, SetFormat 12, SetSpacing) and SetFormat(8, id, 1, 0) for every
 * attribute on. It knows nothing of format lines, aligned-tab marks or their re-reading: those the
 * filter's own cost.
 *
 * Built as a shared object of its own, with the library's flags, and called as a host calls the
 * library: through the dynamic linker, with the same trivial routines. */
#ifndef SPRINTFILTER_BENCH_FLOOR_H
#define SPRINTFILTER_BENCH_FLOOR_H

#include <stdint.h>

#include "sprintfilter.h"

#if defined(__GNUC__) && !defined(_WIN32)
#define FLOOR_API __attribute__((visibility("default")))
#else
#define FLOOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FloorReader FloorReader;

typedef struct FloorRoutines {
  EmitCharRoutine emitChar;
  EmitSpecialRoutine emitSpecial;
  EmitTabStopRoutine emitTabStop;
  EmitBreakRoutine emitBreak;
  SetSpacingRoutine setSpacing;
  SetFormatRoutine setFormat;
  uint32_t user1, user2;
} FloorRoutines;

/* chunkStart: 0 for the plain floor, 1 for the chunk floor. Null when memory runs out. */
FLOOR_API FloorReader *FloorOpen(HostStream *stream, const FloorRoutines *routines, int chunkStart);
FLOOR_API void FloorClose(FloorReader *reader);
/* Back to offset 0 with nothing on, as VwStreamOpen and a seek to 0 leave the filter. */
FLOOR_API void FloorRewind(FloorReader *reader);
/* One chunk: up to a byte 13 the host stops at, or the end of the data (EmitBreak(2, 0)). */
FLOOR_API int16_t FloorRead(FloorReader *reader);
/* A boundary as the filter's host keeps one: a state block of SF_SAVE_BLOCK_SIZE bytes and the offset. */
FLOOR_API void FloorGetData(void *block, FloorReader *reader);
FLOOR_API void FloorSetData(const void *block, FloorReader *reader);
FLOOR_API int16_t FloorTell(FloorReader *reader, uint32_t *offset);
FLOOR_API int16_t FloorSeek(FloorReader *reader, const uint32_t *offset);

#ifdef __cplusplus
}
#endif

#endif
