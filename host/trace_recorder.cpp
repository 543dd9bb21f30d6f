// trace_recorder.cpp -- the seven output routines of a tracing host, and how they find their recorder.
#include "trace_recorder.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace sprintcat {

namespace {

// userData is two 32-bit words, too small for a pointer on every platform: the first word is the
// recorder's number, the second that number mixed with a cookie, so that a wrong word is seen.
constexpr uint32_t kCookie = 0x5A17C0DEu;

// Guards the slot table only: Find gives the lock up before its caller uses the recorder, so a
// recorder must outlive the filter calls that carry its words.
std::mutex registryLock;
// Built on first use, so a recorder constructed during static initialization finds it ready.
// Callers hold registryLock.
std::vector<TraceRecorder*>& Registry() {
  static std::vector<TraceRecorder*> registry;
  return registry;
}

// Words that match no live recorder are reported on stderr and give null, on which the routines
// record nothing.
TraceRecorder* Check(uint32_t user1, uint32_t user2) {
  TraceRecorder* r = TraceRecorder::Find(user1, user2);
  if (r == nullptr) std::fprintf(stderr, "sprintcat: an output routine got unknown userData %u %u\n", user1, user2);
  return r;
}

// The printable test and its line use the low 16 bits, the other line the whole argument: 0x10041
// gives 65 'A', 0x100E9 gives 65769.
void SF_CDECL OnEmitChar(uint32_t ch, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2)) {
    uint32_t c = ch & 0xFFFF;
    if (c >= 32 && c < 127)
      r->Line("EmitChar %u '%c'", c, static_cast<char>(c));
    else
      r->Line("EmitChar %u", ch);
  }
}

void SF_CDECL OnEmitSpecial(uint32_t code, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2)) r->Line("EmitSpecial %u", code);
}

void SF_CDECL OnEmitTabStop(const TabStopRecord* stop, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2))
    r->Line("EmitTabStop %u %d %u %d", stop->kind, stop->alignChar, stop->fillChar, stop->position);
}

// The answer is fetched before the line is written, since the line shows it. Unknown words answer
// 0, which lets the filter go on.
int16_t SF_CDECL OnEmitBreak(uint32_t kind, uint32_t zero, uint32_t user1, uint32_t user2) {
  TraceRecorder* r = Check(user1, user2);
  if (r == nullptr) return 0;
  int16_t answer = r->AnswerBreak(kind);
  r->Line("EmitBreak %u %u -> %d", kind, zero, answer);
  return answer;
}

void SF_CDECL OnBeginSection(uint32_t a, uint32_t b, uint32_t c, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2)) r->Line("BeginSection %u %u %u", a, b, c);
}

void SF_CDECL OnSetSpacing(uint32_t mode, uint32_t height, uint32_t a, uint32_t b, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2)) r->Line("SetSpacing %u %u %u %u", mode, height, a, b);
}

void SF_CDECL OnSetFormat(uint32_t sub, int32_t a, int32_t b, int32_t c, uint32_t user1, uint32_t user2) {
  if (TraceRecorder* r = Check(user1, user2)) r->Line("SetFormat %u %d %d %d", sub, a, b, c);
}

}  // namespace

TraceRecorder::TraceRecorder() {
  std::lock_guard<std::mutex> hold(registryLock);
  auto& registry = Registry();
  user1_ = static_cast<uint32_t>(registry.size());
  // Takes the lowest slot a destroyed recorder left empty: with slots 0 and 2 in use, the new
  // number is 1. With none empty, user1_ stays at the size and the table grows by one.
  for (uint32_t i = 0; i < registry.size(); ++i)
    if (registry[i] == nullptr) {
      user1_ = i;
      break;
    }
  if (user1_ == registry.size()) registry.push_back(nullptr);
  registry[user1_] = this;
  user2_ = user1_ ^ kCookie;
}

// The slot is emptied, not erased, because erasing would shift the numbers other recorders have
// already installed.
TraceRecorder::~TraceRecorder() {
  std::lock_guard<std::mutex> hold(registryLock);
  Registry()[user1_] = nullptr;
}

TraceRecorder* TraceRecorder::Find(uint32_t user1, uint32_t user2) {
  std::lock_guard<std::mutex> hold(registryLock);
  auto& registry = Registry();
  // The range test guards the index below. Number 3 passes only with 0x5A17C0DD as its second
  // word; an emptied slot still passes and yields null.
  if (user1 >= registry.size() || (user1 ^ kCookie) != user2) return nullptr;
  return registry[user1];
}

// The cast drops each routine's signature, so slot and routine must match: the compiler cannot
// catch a mixed-up pair.
void TraceRecorder::Install(VwSetUserFn setUser, VwSetSoRtnFn setSoRtn, ProcData* proc) const {
  setUser(user1_, user2_, proc);
  setSoRtn(SF_SLOT_EMIT_CHAR, reinterpret_cast<SoRoutine>(OnEmitChar), proc);
  setSoRtn(SF_SLOT_EMIT_SPECIAL, reinterpret_cast<SoRoutine>(OnEmitSpecial), proc);
  setSoRtn(SF_SLOT_EMIT_TAB_STOP, reinterpret_cast<SoRoutine>(OnEmitTabStop), proc);
  setSoRtn(SF_SLOT_EMIT_BREAK, reinterpret_cast<SoRoutine>(OnEmitBreak), proc);
  setSoRtn(SF_SLOT_BEGIN_SECTION, reinterpret_cast<SoRoutine>(OnBeginSection), proc);
  setSoRtn(SF_SLOT_SET_SPACING, reinterpret_cast<SoRoutine>(OnSetSpacing), proc);
  setSoRtn(SF_SLOT_SET_FORMAT, reinterpret_cast<SoRoutine>(OnSetFormat), proc);
}

std::string TraceRecorder::Take() {
  std::string taken;
  taken.swap(text_);
  return taken;
}

void TraceRecorder::Line(const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf returns the untruncated length, so a 200-character line is cut to the 127 that fit
  // before the terminator.
  if (n > 0) text_.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
  text_ += '\n';
}

int16_t TraceRecorder::AnswerBreak(uint32_t kind) {
  // Calling an empty std::function would throw, hence the test.
  int16_t answer = breakAnswer_ ? breakAnswer_(kind) : int16_t{0};
  lastBreakKind_ = kind;
  return answer;
}

}  // namespace sprintcat
