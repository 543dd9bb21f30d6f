// entry_points.cpp -- the twenty exported entry points and the EntryTable that lists them.
#include <cstring>

#include "format_table.h"
#include "output.h"
#include "proc_data.h"
#include "read_buffer.h"
#include "reader.h"
#include "sprintfilter.h"

using namespace sprint;

namespace {

constexpr uint16_t kLevelWithDoSpecial = 19;
constexpr uint16_t kLevelWithNullTail = 22;
constexpr int16_t kFailed = -1;  // the status result of a call that did nothing

// While VwStreamRead runs, its instance and window are its own: the reader keeps the window's
// cursor and the routines in registers, so its routines' calls that would change or release
// them do nothing (sprintfilter.h says which).
bool Reading(const ProcData* pd) { return pd->reading != 0; }
bool Reading(const ReadBuffer* rb) { return rb->reading != 0; }

template <typename Fn>
VwEntry Entry(Fn fn) {
  return reinterpret_cast<VwEntry>(fn);
}

// The document state as a new document starts it. Routines, userData, the stack's entries and
// the tab columns are kept.
void ResetDocumentState(ProcData* pd) {
  SaveBlock& s = pd->save;
  s.formatLinePos = kNoFormatLine;
  std::memset(s.attrFlags, 0, sizeof s.attrFlags);
  s.endGuard = 0;
  s.alignment = kAlignLeft;
  s.attrDepth = 0;
  s.alignedTabCount = 0;
  s.lineHeight = kDefaultLineHeight;
  s.firstIndent = 0;
  pd->leftIndent = 0;
  pd->rightMargin = kDefaultRightMargin;
  pd->tabInterval = kDefaultTabInterval;
  std::memset(pd->alignedTabBits, 0, sizeof pd->alignedTabBits);
}

}  // namespace

extern "C" {

void SF_CDECL VwGetRtns(EntryTable table, uint16_t level) {
  if (table == nullptr) return;
  table[SF_ENTRY_STREAM_OPEN] = Entry(VwStreamOpen);
  table[SF_ENTRY_STREAM_SECTION] = Entry(VwStreamSection);
  table[SF_ENTRY_STREAM_READ] = Entry(VwStreamRead);
  table[SF_ENTRY_STREAM_TELL] = Entry(VwStreamTell);
  table[SF_ENTRY_STREAM_SEEK] = Entry(VwStreamSeek);
  table[SF_ENTRY_GET_INFO] = Entry(VwGetInfo);
  table[SF_ENTRY_GET_DATA] = Entry(VwGetData);
  table[SF_ENTRY_SET_DATA] = Entry(VwSetData);
  table[SF_ENTRY_LOCAL_UP] = Entry(VwLocalUp);
  table[SF_ENTRY_LOCAL_DOWN] = Entry(VwLocalDown);
  table[SF_ENTRY_ALLOC_PROC] = Entry(VwAllocProc);
  table[SF_ENTRY_FREE_PROC] = Entry(VwFreeProc);
  table[SF_ENTRY_SET_USER] = Entry(VwSetUser);
  table[SF_ENTRY_SET_SO_RTN] = Entry(VwSetSoRtn);
  table[SF_ENTRY_STREAM_CLOSE] = Entry(VwStreamClose);
  table[15] = nullptr;
  table[16] = nullptr;
  table[SF_ENTRY_STREAM_READ_RECORD] = Entry(VwStreamReadRecord);
  if (level >= kLevelWithDoSpecial) table[SF_ENTRY_DO_SPECIAL] = Entry(VwDoSpecial);
  if (level >= kLevelWithNullTail) table[19] = table[20] = table[21] = nullptr;
}

ProcData* SF_CDECL VwAllocProc(void) {
  MemHandle handle = nullptr;
  auto* pd = static_cast<ProcData*>(AllocLockedBlock(sizeof(ProcData), &handle));
  if (pd != nullptr) pd->blockHandle = handle;
  return pd;
}

void SF_CDECL VwFreeProc(ProcData* proc) {
  if (proc != nullptr && !Reading(proc) && proc->blockHandle != nullptr) FreeLockedBlock(proc->blockHandle);
}

void SF_CDECL VwLocalUp(HostStream* stream, ReadBuffer** out, ProcData* proc) {
  if (out == nullptr) return;
  if (stream == nullptr || proc == nullptr || Reading(proc)) {
    *out = nullptr;  // no window, as when memory runs out
    return;
  }
  *out = CreateReadBuffer(stream);
  for (SoRoutine& slot : proc->routines) slot = nullptr;  // the default routine
}

void SF_CDECL VwLocalDown(ReadBuffer* buffer, HostStream** out) {
  if (out == nullptr) return;  // the window stays: the host cannot take its stream back
  *out = buffer == nullptr || Reading(buffer) ? nullptr : ReleaseReadBuffer(buffer);
}

void SF_CDECL VwSetUser(uint32_t user1, uint32_t user2, ProcData* proc) {
  if (proc == nullptr || Reading(proc)) return;
  proc->userData[0] = user1;
  proc->userData[1] = user2;
}

void SF_CDECL VwSetSoRtn(int16_t slot, SoRoutine routine, ProcData* proc) {
  if (slot < 1 || slot > SF_SLOT_COUNT || proc == nullptr || Reading(proc)) return;
  proc->routines[slot - 1] = routine;  // null stands for the default routine
}

void SF_CDECL VwGetData(void* block, ProcData* proc) {
  if (block == nullptr || proc == nullptr) return;
  std::memcpy(block, &proc->save, sizeof(SaveBlock));
}

// The block is host data: it is copied whole and kept as given. Every reader of these fields
// guards its own indexing, so no value here can reach outside the records.
void SF_CDECL VwSetData(const void* block, ProcData* proc) {
  if (block == nullptr || proc == nullptr || Reading(proc)) return;
  std::memcpy(&proc->save, block, sizeof(SaveBlock));
}

int16_t SF_CDECL VwStreamOpen(void*, void*, void*, FilterFileInfo* info, ProcData* proc) {
  if (info == nullptr || proc == nullptr || Reading(proc)) return kFailed;
  const FormatEntry& format = kFormatTable[0];
  info->typeCode = format.typeCode;
  info->infoWord = kFileInfoWord;
  std::memcpy(info->typeName, format.typeName, std::strlen(format.typeName) + 1);
  ResetDocumentState(proc);
  proc->opened = 1;
  return 0;
}

int16_t SF_CDECL VwStreamSection(void*, ProcData* proc) {
  if (proc == nullptr) return kFailed;
  BeginSection(proc);
  return 0;
}

// Misuse reads nothing and sends nothing: no instance or window, no document opened yet, or a
// call from inside one of this instance's own routines (which would read on under the caller).
int16_t SF_CDECL VwStreamRead(ReadBuffer* buffer, ProcData* proc) {
  if (buffer == nullptr || proc == nullptr || proc->opened == 0 || Reading(proc) || Reading(buffer))
    return SF_READ_FAILED;
  proc->reading = buffer->reading = 1;
  const int16_t result = ReadChunk(buffer, proc);
  proc->reading = buffer->reading = 0;
  return result;
}

int16_t SF_CDECL VwStreamTell(ReadBuffer* buffer, uint32_t* offset) {
  if (buffer == nullptr || offset == nullptr || Reading(buffer)) return kFailed;
  *offset = TellBuffer(buffer);
  return 0;
}

int16_t SF_CDECL VwStreamSeek(ReadBuffer* buffer, const uint32_t* offset) {
  if (buffer == nullptr || offset == nullptr || Reading(buffer)) return kFailed;
  return SeekBuffer(buffer, *offset, kSeekFromStart);
}

void SF_CDECL VwStreamClose(void) {}
void SF_CDECL VwStreamReadRecord(void) {}
void SF_CDECL VwDoSpecial(void) {}
void SF_CDECL VwGetSectionData(void) {}
void SF_CDECL VwSetSectionData(void) {}

}  // extern "C"
