/* sprintfilter.h -- the C interface between a document-viewing host and the Sprint filter.
 *
 * A host loads the library by file name, asks VwGetRtns for the entry points, and drives one
 * document at a time: VwAllocProc, VwLocalUp, VwSetUser and VwSetSoRtn, VwStreamOpen,
 * VwStreamSection, VwStreamRead once per chunk, VwStreamClose, VwLocalDown, VwFreeProc.
 * Every function here, the host's stream operations and its output routines alike, uses the
 * C calling convention (cdecl on 32-bit Windows). Plain C: no C++ in this header.
 *
 * Threads: the filter starts none and shares nothing between instances, so separate documents
 * (each with its own ProcData and ReadBuffer) may be read on separate threads at once. One
 * instance, and one read window, is never used by two threads at once: the calls for one document
 * follow one another. A host that overlaps them races on the instance's own state, the guard that
 * refuses calls from inside its output routines among it (see "Calls from inside the output
 * routines"), and nothing detects it.
 */
#ifndef SPRINTFILTER_H
#define SPRINTFILTER_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define SF_CDECL __cdecl
#else
#define SF_CDECL
#endif

/* The library marks its exports with SF_API when it builds itself; to hosts it is empty. */
#if defined(SPRINTFILTER_BUILD) && defined(__GNUC__) && !defined(_WIN32)
#define SF_API __attribute__((visibility("default")))
#else
#define SF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records the filter owns; the host holds them as opaque pointers. ---- */

typedef struct ProcData ProcData;     /* one per document, VwAllocProc to VwFreeProc */
typedef struct ReadBuffer ReadBuffer; /* the read window over one stream, VwLocalUp to VwLocalDown */

/* ---- The host's stream object. ----
 * It begins with these five pointers, stored inline; the host keeps its own fields after them.
 * Each operation gets the object itself first and answers 0 for success. Offsets are the
 * stream's own, counted from its first byte, and 32-bit: the filter reads a stream up to offset
 * 0xFFFFFFFF (4 GiB less one byte) and no further. */

typedef struct HostStream HostStream;
typedef int32_t(SF_CDECL *HostStreamUnused)(HostStream *stream);
/* Reads up to count bytes into buffer and stores how many it read in *got, never more than count
 * (a larger *got counts as a failed Read). */
typedef int32_t(SF_CDECL *HostStreamRead)(HostStream *stream, void *buffer, uint32_t count, uint32_t *got);
/* Moves to offset, counted from the start (origin 0) or from the end (origin 2). */
typedef int32_t(SF_CDECL *HostStreamSeek)(HostStream *stream, int32_t origin, uint32_t offset);
/* Stores the current offset in *position. */
typedef int32_t(SF_CDECL *HostStreamTell)(HostStream *stream, uint32_t *position);

struct HostStream {
  HostStreamUnused unused0; /* never called */
  HostStreamRead Read;
  HostStreamUnused unused2; /* never called */
  HostStreamSeek Seek;
  HostStreamTell Tell;
};

/* ---- Records exchanged at the boundary. ---- */

/* One tab stop, lent to EmitTabStop for the length of that call only. */
typedef struct TabStopRecord {
  uint32_t kind;      /* SF_TAB_PLAIN or SF_TAB_ALIGNED */
  int32_t alignChar;  /* character an aligned stop aligns on (-1: the data ended there); 0 if plain */
  uint32_t fillChar;  /* 0, or 32 in the lists sent for aligned-tab marks */
  int32_t position;   /* twips from the left edge; a decreasing tab list can make it negative */
} TabStopRecord;

#define SF_TAB_PLAIN 1
#define SF_TAB_ALIGNED 4

#define SF_TYPE_NAME_SIZE 41

/* The host's record, filled by VwStreamOpen. */
typedef struct FilterFileInfo {
  uint32_t typeCode;                   /* 120 */
  uint32_t infoWord;                   /* 0x10100 */
  char typeName[SF_TYPE_NAME_SIZE];    /* "Sprint", NUL-terminated */
} FilterFileInfo;

/* The state carried across a chunk boundary: 36 bytes, little-endian, identical on every
 * platform. Hosts store it as an opaque block (VwGetData) beside the stream offset
 * (VwStreamTell) and hand it back (VwSetData, VwStreamSeek) to resume there. */
#define SF_SAVE_BLOCK_SIZE 36

typedef struct SaveBlock {
  uint32_t formatLinePos;   /*  0: offset just after the latest byte 11; all ones: none yet */
  uint8_t attrFlags[7];     /*  4: on/off for attribute ids 2, 4, 13, 12, 11, 10, 3 */
  uint8_t endGuard;         /* 11: set by byte 15; the next byte 14 only clears it */
  uint8_t alignment;        /* 12: 1 left, 2 right, 3 centred, 4 justified */
  uint8_t attrStack[8];     /* 13: attribute ids in order of opening */
  uint8_t unused21;         /* 21 */
  int16_t attrDepth;        /* 22: entries of attrStack in use */
  int16_t alignedTabCount;  /* 24: aligned-tab marks seen in this paragraph */
  uint16_t lineHeight;      /* 26: twips */
  uint32_t firstIndent;     /* 28: twips */
  uint8_t unused32[4];      /* 32: written as 0 */
} SaveBlock;

/* ---- The host's output routines, installed by slot with VwSetSoRtn. ----
 * Every argument is a 32-bit word, and every call ends with the two userData words given
 * to VwSetUser. A slot the host leaves empty does nothing (and answers 0). */

typedef void(SF_CDECL *SoRoutine)(void); /* generic slot type; cast to the slot's own type */

#define SF_SLOT_EMIT_CHAR 1
#define SF_SLOT_EMIT_SPECIAL 2
#define SF_SLOT_EMIT_TAB_STOP 4
#define SF_SLOT_EMIT_BREAK 5
#define SF_SLOT_BEGIN_SECTION 18
#define SF_SLOT_SET_SPACING 33
#define SF_SLOT_SET_FORMAT 99
#define SF_SLOT_COUNT 102

/* ch: character code 0 to 255 (only the low 16 bits mean anything). */
typedef void(SF_CDECL *EmitCharRoutine)(uint32_t ch, uint32_t user1, uint32_t user2);
/* code: SF_SPECIAL_TAB, SF_SPECIAL_PAGE, 6 or 3. */
typedef void(SF_CDECL *EmitSpecialRoutine)(uint32_t code, uint32_t user1, uint32_t user2);
/* stop: valid only during the call; copy what you keep. */
typedef void(SF_CDECL *EmitTabStopRoutine)(const TabStopRecord *stop, uint32_t user1, uint32_t user2);
/* kind: SF_BREAK_PARAGRAPH or SF_BREAK_DOCUMENT; zero: always 0. Answer 1 to end the chunk. */
typedef int16_t(SF_CDECL *EmitBreakRoutine)(uint32_t kind, uint32_t zero, uint32_t user1, uint32_t user2);
/* Always (0, 0, 0). */
typedef void(SF_CDECL *BeginSectionRoutine)(uint32_t a, uint32_t b, uint32_t c, uint32_t user1, uint32_t user2);
/* (3, line height in twips, 0, 0). */
typedef void(SF_CDECL *SetSpacingRoutine)(uint32_t mode, uint32_t height, uint32_t a, uint32_t b, uint32_t user1,
                                          uint32_t user2);
/* sub is one of SF_FORMAT_*; see there for a, b, c. */
typedef void(SF_CDECL *SetFormatRoutine)(uint32_t sub, int32_t a, int32_t b, int32_t c, uint32_t user1,
                                         uint32_t user2);

#define SF_SPECIAL_TAB 1
#define SF_SPECIAL_PAGE 4
/* The two codes the filter leaves to the host, as sprintcat and its host layer read them. */
#define SF_SPECIAL_SOFT_HYPHEN 3 /* byte 30: a hyphen shown only where a line is broken */
#define SF_SPECIAL_HARD_SPACE 6  /* byte 28: a space at which no line is broken */

#define SF_BREAK_PARAGRAPH 1
#define SF_BREAK_DOCUMENT 2
#define SF_BREAK_STOP 1 /* the host's answer that ends the chunk */

/* The end of the document. The last call of a document is the last routine call of the
 * VwStreamRead that reaches the end of the data: the reader's own EmitBreak(SF_BREAK_DOCUMENT, 0),
 * whose answer is not read, or an EmitBreak(SF_BREAK_PARAGRAPH, 0) the host stopped at. Keep what
 * the routines need until that VwStreamRead returns, for an EmitBreak(SF_BREAK_DOCUMENT, 0) can
 * come earlier in the same call:
 * - When the data ends inside a format line, the line sends it first. Unless the host answers
 *   SF_BREAK_STOP, the line's layout follows (SetSpacing, SetFormat 13, the tab list, SetFormat 12).
 *   Then, always, EmitBreak(SF_BREAK_PARAGRAPH, 0) for the line and, unless the host answers
 *   SF_BREAK_STOP to that, the reader's EmitBreak(SF_BREAK_DOCUMENT, 0).
 * - A call made at the end of the data (after the end, or resumed there) whose format line runs to
 *   the end within its SF_FORMAT_LINE_MAX bytes that count sends it while reading the line again;
 *   the layout as above, the attributes that are on (SetFormat 8) and the reader's
 *   EmitBreak(SF_BREAK_DOCUMENT, 0) follow. A longer line is read again only as far as those
 *   bytes, and its layout is announced without the break.
 * So a host that answers SF_BREAK_STOP to every break gets, after the first end-of-document
 * break, no more than the line's EmitBreak(SF_BREAK_PARAGRAPH, 0), or the attributes and the
 * reader's EmitBreak(SF_BREAK_DOCUMENT, 0) when the call started at the end. Only a save block
 * whose format-line offset lies past the end of the data, or a stream that fails during the read
 * again (SF_READ_FAILED), can make a chunk start meet the end before the chunk's own text. */

#define SF_FORMAT_ATTRIBUTE 8  /* (attribute id, 1 on / 0 off, 0) */
#define SF_FORMAT_ALIGNMENT 12 /* (1 left, 2 right, 3 centred, 4 justified, 0, 0) */
#define SF_FORMAT_INDENTS 13   /* (left indent, right indent, first-line indent), twips */
#define SF_FORMAT_TABS_BEGIN 21 /* (0, 0, 0); exactly 30 EmitTabStop calls follow */
#define SF_FORMAT_TABS_END 23  /* (0, 0, 0) */

/* The attribute ids of SF_FORMAT_ATTRIBUTE, with the meaning sprintcat and its host layer give
 * them (the filter itself knows them only as numbers). 10 and 11 are a pair: at most one is on. */
#define SF_ATTR_BOLD 2             /* byte 2 */
#define SF_ATTR_UNDERLINE 3        /* byte 5 */
#define SF_ATTR_ITALIC 4           /* byte 21 */
#define SF_ATTR_SUPERSCRIPT 10     /* byte 17 steps toward it */
#define SF_ATTR_SUBSCRIPT 11       /* byte 19 steps toward it */
#define SF_ATTR_HIGHLIGHT 12       /* byte 24: marked text */
#define SF_ATTR_DOUBLE_UNDERLINE 13 /* byte 23 */

/* The first argument of SetSpacing: the height that follows is the line's height in twips, the
 * distance from one baseline to the next. */
#define SF_SPACING_TWIPS 3

/* ---- Information queries (VwGetInfo). ---- */

#define SF_INFO_SAVE_BLOCK_SIZE 1 /* 16-bit: 36 */
#define SF_INFO_FILE_IDS 7        /* one 16-bit file id per format served: 1022 */
#define SF_INFO_BUILD_DATE 8      /* 12 bytes: "Mmm dd yyyy" and its NUL */
#define SF_INFO_BUILD_TIME 9      /* 9 bytes: "hh:mm:ss" and its NUL */
#define SF_INFO_MARKER 12         /* 32-bit: SF_FILTER_MARKER */
#define SF_INFO_ANSWER_MIN 12     /* bytes the answer buffer must hold */

/* The value a Sprint filter answers to SF_INFO_MARKER; hosts refuse a filter without it. */
#define SF_FILTER_MARKER 0x53505254u /* "SPRT" */

/* ---- Failures, misuse and bounded work. ----
 *
 * VwStreamRead answers SF_READ_FAILED for a chunk in which
 * - a host stream operation failed: a Read, Seek or Tell that answered other than 0, or a Read
 *   that reported more bytes than it was asked for;
 * - the data stopped at the offset limit, 0xFFFFFFFF, while the stream had more;
 * - the call was misuse: a null argument, no VwStreamOpen on the instance yet, or a call from
 *   inside one of that instance's own output routines while its VwStreamRead runs. Such a call
 *   reads nothing and sends nothing.
 * A failed Read or Seek ends the data where it happened, as the end of the stream would: the
 * chunk still ends with the end-of-document break, and nothing read from elsewhere in the stream
 * reaches the host. A failed Tell does not: the window then cannot know where the stream stands,
 * so it seeks to where it reads next, and reads on when that Seek succeeds (the chunk still
 * answers SF_READ_FAILED). The next call asks the stream again (a failed Seek is asked for again).
 *
 * Every other pointer argument may be null too: the call then does nothing; a status result is
 * -1, VwGetInfo answers 0, VwLocalUp and VwLocalDown store null in a non-null out-parameter.
 * Records used after VwFreeProc or VwLocalDown are the host's fault and are not detected.
 *
 * Work is bounded by the document's size. Every chunk start reads the most recent format line
 * again, so only the first SF_FORMAT_LINE_MAX bytes of a format line count, from the byte after
 * its 11. The end of the data is none of them: once they are read, the stream is asked for the
 * byte after them before anything else is sent, and where the data ends there, or within them,
 * the line reads as the data ends it, call for call. In a longer line the bytes after them, up to
 * its next byte 10, are skipped: not
 * echoed, not read as keys (a key that they cut ends as at the end of the data); the line's layout
 * is then announced as at its byte 10. Where the data ends before such a byte 10, the line sends
 * EmitBreak(SF_BREAK_DOCUMENT, 0) where it stands in the text, as a line that the data ends does;
 * if the host stops there, nothing of its layout is announced, but its margins and tabs are those
 * it announces when a chunk start reads it again. The line reads the same in the text and at every
 * chunk start, but for that break, and a chunk start reads no more than SF_FORMAT_LINE_MAX bytes
 * of it and one more. So, whatever the document and however the host splits its reads, reading a
 * document in one call, or chunk by chunk, costs at most 64 host calls (output routines and
 * stream operations together) and 16 bytes read per byte of the document, plus 6,000 host calls
 * and 8 KiB read per VwStreamRead call. */

/* A VwStreamRead result: the host's stream failed the chunk, or the call was misuse. */
#define SF_READ_FAILED (-1)
/* The bytes of a format line that count, from the byte after its 11. */
#define SF_FORMAT_LINE_MAX 1024

/* ---- Calls from inside the output routines. ----
 *
 * While VwStreamRead runs, its instance and its read window are its own. A routine it calls may
 * call VwGetData (the state as it stands at that call), VwGetInfo and the entry points of other
 * instances and windows; the calls that would move, change or release this instance or window do
 * nothing: VwStreamSeek and VwStreamTell answer -1 (the window does not move; *offset is not
 * written), VwStreamRead answers SF_READ_FAILED (on this window, through any instance),
 * VwStreamOpen answers -1, VwSetUser, VwSetSoRtn, VwSetData and VwFreeProc do nothing, and
 * VwLocalUp and VwLocalDown store null. So the routines and userData words in force when a
 * VwStreamRead begins are those of all its calls. Take boundaries, seek and change routines
 * between VwStreamRead calls. */

/* ---- Entry points. ---- */

typedef void(SF_CDECL *VwEntry)(void); /* generic entry type; cast to the entry's own type */
typedef VwEntry *EntryTable;           /* the host's array of at least SF_ENTRY_COUNT entries */

#define SF_ENTRY_COUNT 22

/* Indexes into the EntryTable. */
enum {
  SF_ENTRY_STREAM_OPEN = 0,
  SF_ENTRY_STREAM_SECTION = 1,
  SF_ENTRY_STREAM_READ = 2,
  SF_ENTRY_STREAM_TELL = 3,
  SF_ENTRY_STREAM_SEEK = 4,
  SF_ENTRY_GET_INFO = 5,
  SF_ENTRY_GET_DATA = 6,
  SF_ENTRY_SET_DATA = 7,
  SF_ENTRY_LOCAL_UP = 8,
  SF_ENTRY_LOCAL_DOWN = 9,
  SF_ENTRY_ALLOC_PROC = 10,
  SF_ENTRY_FREE_PROC = 11,
  SF_ENTRY_SET_USER = 12,
  SF_ENTRY_SET_SO_RTN = 13,
  SF_ENTRY_STREAM_CLOSE = 14,
  SF_ENTRY_STREAM_READ_RECORD = 17,
  SF_ENTRY_DO_SPECIAL = 18
};

/* Fills entries 0 to 17; entry 18 too when level >= 19, and the null entries 19 to 21 when
 * level >= 22. Entries the level does not reach are left as they are. A null pointer argument to
 * any entry point makes it do nothing: see "Failures, misuse and bounded work" above. */
SF_API void SF_CDECL VwGetRtns(EntryTable table, uint16_t level);
/* A new instance, or null when memory runs out. */
SF_API ProcData *SF_CDECL VwAllocProc(void);
/* Releases the instance; a call that uses it afterwards is the host's fault, not detected. */
SF_API void SF_CDECL VwFreeProc(ProcData *proc);
/* Binds a stream: *out receives the new read window (null when memory runs out). Empties every
 * output-routine slot, so routines are installed after this call. */
SF_API void SF_CDECL VwLocalUp(HostStream *stream, ReadBuffer **out, ProcData *proc);
/* Releases the read window and hands back the stream it was made over. */
SF_API void SF_CDECL VwLocalDown(ReadBuffer *buffer, HostStream **out);
/* The two words that end every output-routine call. */
SF_API void SF_CDECL VwSetUser(uint32_t user1, uint32_t user2, ProcData *proc);
/* Installs routine in slot 1 to SF_SLOT_COUNT; null empties the slot; other slots are ignored. */
SF_API void SF_CDECL VwSetSoRtn(int16_t slot, SoRoutine routine, ProcData *proc);
/* Copies the SF_SAVE_BLOCK_SIZE bytes of the save block out of / into the instance. */
SF_API void SF_CDECL VwGetData(void *block, ProcData *proc);
SF_API void SF_CDECL VwSetData(const void *block, ProcData *proc);
/* Fills *info and sets the document state to its opening values; returns 0 (-1 for a null info
 * or proc). The first three arguments are not read. */
SF_API int16_t SF_CDECL VwStreamOpen(void *unused1, void *unused2, void *unused3, FilterFileInfo *info, ProcData *proc);
/* Announces the section (BeginSection); returns 0 (-1 for a null proc). */
SF_API int16_t SF_CDECL VwStreamSection(void *unused, ProcData *proc);
/* Converts the next chunk: returns 0, or SF_READ_FAILED (see there). The document has ended when
 * a call has sent EmitBreak(SF_BREAK_DOCUMENT, 0); the end of the document above says which call
 * is its last. */
SF_API int16_t SF_CDECL VwStreamRead(ReadBuffer *buffer, ProcData *proc);
/* Stores the offset of the next byte to read; returns 0 (-1 for a null argument). */
SF_API int16_t SF_CDECL VwStreamTell(ReadBuffer *buffer, uint32_t *offset);
/* Moves to *offset from the start of the stream; returns 0, or -1 when the stream failed (the
 * next VwStreamRead asks for the Seek again) or an argument is null. */
SF_API int16_t SF_CDECL VwStreamSeek(ReadBuffer *buffer, const uint32_t *offset);
/* Writes the answer to query code at the start of answer (at least SF_INFO_ANSWER_MIN bytes);
 * returns 1, or 0 for a code it does not answer, leaving the buffer alone. */
SF_API uint32_t SF_CDECL VwGetInfo(void *answer, uint16_t code);
/* These do nothing. */
SF_API void SF_CDECL VwStreamClose(void);
SF_API void SF_CDECL VwStreamReadRecord(void);
SF_API void SF_CDECL VwDoSpecial(void);
SF_API void SF_CDECL VwGetSectionData(void);
SF_API void SF_CDECL VwSetSectionData(void);

/* The signatures of the entries, for hosts that call through the EntryTable. */
typedef void(SF_CDECL *VwGetRtnsFn)(EntryTable, uint16_t);
typedef ProcData *(SF_CDECL *VwAllocProcFn)(void);
typedef void(SF_CDECL *VwFreeProcFn)(ProcData *);
typedef void(SF_CDECL *VwLocalUpFn)(HostStream *, ReadBuffer **, ProcData *);
typedef void(SF_CDECL *VwLocalDownFn)(ReadBuffer *, HostStream **);
typedef void(SF_CDECL *VwSetUserFn)(uint32_t, uint32_t, ProcData *);
typedef void(SF_CDECL *VwSetSoRtnFn)(int16_t, SoRoutine, ProcData *);
typedef void(SF_CDECL *VwGetDataFn)(void *, ProcData *);
typedef void(SF_CDECL *VwSetDataFn)(const void *, ProcData *);
typedef int16_t(SF_CDECL *VwStreamOpenFn)(void *, void *, void *, FilterFileInfo *, ProcData *);
typedef int16_t(SF_CDECL *VwStreamSectionFn)(void *, ProcData *);
typedef int16_t(SF_CDECL *VwStreamReadFn)(ReadBuffer *, ProcData *);
typedef int16_t(SF_CDECL *VwStreamTellFn)(ReadBuffer *, uint32_t *);
typedef int16_t(SF_CDECL *VwStreamSeekFn)(ReadBuffer *, const uint32_t *);
typedef uint32_t(SF_CDECL *VwGetInfoFn)(void *, uint16_t);
typedef void(SF_CDECL *VwNothingFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* SPRINTFILTER_H */
