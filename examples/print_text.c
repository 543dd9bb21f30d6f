/* print_text.c -- the smallest host: prints the text of a document held in memory, calling the
   library's exports directly. Built and run by the tests; the README shows it. */
#include <sprintfilter.h>
#include <stdio.h>
#include <string.h>

/* The host's stream: the five operation pointers first, then the host's own fields. */
typedef struct {
  HostStream ops;
  const unsigned char *data;
  uint32_t size, pos;
} MemStream;

static int32_t SF_CDECL Read(HostStream *s, void *buf, uint32_t count, uint32_t *got) {
  MemStream *m = (MemStream *)s;
  uint32_t left = m->pos < m->size ? m->size - m->pos : 0;
  *got = count < left ? count : left;
  memcpy(buf, m->data + m->pos, *got);
  m->pos += *got;
  return 0;
}
static int32_t SF_CDECL Seek(HostStream *s, int32_t origin, uint32_t offset) {
  MemStream *m = (MemStream *)s;
  m->pos = origin == 2 ? m->size + offset : offset;
  return 0;
}
static int32_t SF_CDECL Tell(HostStream *s, uint32_t *pos) {
  *pos = ((MemStream *)s)->pos;
  return 0;
}
static int32_t SF_CDECL Unused(HostStream *s) {
  (void)s;
  return -1;
}

/* Two output routines; every slot left empty does nothing. */
static void SF_CDECL Char(uint32_t ch, uint32_t u1, uint32_t u2) {
  (void)u1, (void)u2;
  putchar((int)(ch & 0xFF));
}
static int16_t SF_CDECL Break(uint32_t kind, uint32_t zero, uint32_t u1, uint32_t u2) {
  (void)zero, (void)u1, (void)u2;
  if (kind == SF_BREAK_PARAGRAPH) putchar('\n');
  return 0; /* go on: one VwStreamRead reads the whole document */
}

int main(void) {
  static const unsigned char doc[] = "Hello,\r\n\002world\016.\r\n";
  MemStream stream = {{Unused, Read, Unused, Seek, Tell}, doc, sizeof doc - 1, 0};
  FilterFileInfo info;
  ReadBuffer *buffer = NULL;
  HostStream *back = NULL;

  ProcData *proc = VwAllocProc();
  VwLocalUp(&stream.ops, &buffer, proc); /* empties every routine slot: install after it */
  VwSetUser(0, 0, proc);
  VwSetSoRtn(SF_SLOT_EMIT_CHAR, (SoRoutine)Char, proc);
  VwSetSoRtn(SF_SLOT_EMIT_BREAK, (SoRoutine)Break, proc);
  VwStreamOpen(NULL, NULL, NULL, &info, proc);
  VwStreamSection(NULL, proc);
  VwStreamRead(buffer, proc);
  VwStreamClose();
  VwLocalDown(buffer, &back);
  VwFreeProc(proc);
  return 0;
}
