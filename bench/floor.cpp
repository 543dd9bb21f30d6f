// floor.cpp -- the floor reader: a 2048-byte window over the host stream, one call per byte.
#include "floor.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kWindowSize = 2048;
constexpr int kTabStopCount = 30;
constexpr uint8_t kFirstText = 32;

// What a control byte costs at the floor: the one routine the filter calls for it.
enum class Kind : uint8_t { kSpecial, kBreak, kOpen, kClose };
struct Control {
  Kind kind;
  uint8_t id;  // the attribute a kOpen byte switches on
};
constexpr Control kControls[kFirstText] = {
    {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kOpen, 2},    {Kind::kSpecial, 0},  // 0-3
    {Kind::kSpecial, 0}, {Kind::kOpen, 3},    {Kind::kSpecial, 0}, {Kind::kSpecial, 0},  // 4-7
    {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0},  // 8-11
    {Kind::kSpecial, 0}, {Kind::kBreak, 0},   {Kind::kClose, 0},   {Kind::kSpecial, 0},  // 12-15
    {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0},  // 16-19
    {Kind::kSpecial, 0}, {Kind::kOpen, 4},    {Kind::kSpecial, 0}, {Kind::kOpen, 13},    // 20-23
    {Kind::kOpen, 12},   {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0},  // 24-27
    {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0}, {Kind::kSpecial, 0},  // 28-31
};

// The default layout's stops, made once: the floor builds nothing per chunk.
struct TabList {
  TabStopRecord stops[kTabStopCount];
  TabList() {
    for (int i = 0; i < kTabStopCount; ++i) stops[i] = {SF_TAB_PLAIN, 0, 0, (i + 1) * 720};
  }
};
const TabList kTabs;

// The state a boundary keeps: the attributes on, as a set and in order of opening.
struct State {
  uint32_t on;      // bit id: attribute id on
  uint8_t last[8];  // ids in order of opening, newest last
  uint8_t depth;
};
static_assert(sizeof(State) <= SF_SAVE_BLOCK_SIZE);

}  // namespace

struct FloorReader {
  HostStream* stream;
  FloorRoutines r;
  int chunkStart;
  State state;
  uint32_t bufStart, bufLen;
  const uint8_t* next;  // buf <= next <= buf + bufLen
  uint8_t buf[kWindowSize];
};

namespace {

// A new window where the last one ended; false at the end of the data.
bool Fill(FloorReader* f) {
  HostStream* s = f->stream;
  f->bufStart += f->bufLen;
  f->bufLen = 0;
  uint32_t at = 0;
  if (s->Tell(s, &at) != 0 || at != f->bufStart) s->Seek(s, 0, f->bufStart);
  uint32_t got = 0;
  if (s->Read(s, f->buf, kWindowSize, &got) != 0 || got > kWindowSize) got = 0;
  f->bufLen = got;
  f->next = f->buf;
  return got != 0;
}

void StartChunk(const FloorReader* f) {
  const FloorRoutines& r = f->r;
  r.setFormat(SF_FORMAT_TABS_BEGIN, 0, 0, 0, r.user1, r.user2);
  for (const TabStopRecord& stop : kTabs.stops) r.emitTabStop(&stop, r.user1, r.user2);
  r.setFormat(SF_FORMAT_TABS_END, 0, 0, 0, r.user1, r.user2);
  r.setFormat(SF_FORMAT_ALIGNMENT, 1, 0, 0, r.user1, r.user2);
  r.setSpacing(SF_SPACING_TWIPS, 240, 0, 0, r.user1, r.user2);
  for (uint32_t on = f->state.on, id = 0; on != 0; on >>= 1, ++id)
    if ((on & 1) != 0) r.setFormat(SF_FORMAT_ATTRIBUTE, static_cast<int32_t>(id), 1, 0, r.user1, r.user2);
}

}  // namespace

extern "C" {

FloorReader* FloorOpen(HostStream* stream, const FloorRoutines* routines, int chunkStart) {
  auto* f = static_cast<FloorReader*>(std::calloc(1, sizeof(FloorReader)));
  if (f == nullptr) return nullptr;
  f->stream = stream;
  f->r = *routines;
  f->chunkStart = chunkStart;
  f->next = f->buf;
  return f;
}

void FloorClose(FloorReader* reader) { std::free(reader); }

void FloorRewind(FloorReader* f) {
  f->state = State{};
  const uint32_t start = 0;
  FloorSeek(f, &start);
}

// Each run of text bytes goes with the cursor, the end, EmitChar and the user words in registers,
// as the tightest reader would send it.
int16_t FloorRead(FloorReader* f) {
  if (f->chunkStart != 0) StartChunk(f);
  const FloorRoutines& r = f->r;
  const uint8_t* p = f->next;
  const uint8_t* end = f->buf + f->bufLen;
  for (;;) {
    {
      const EmitCharRoutine emit = r.emitChar;
      const uint32_t user1 = r.user1, user2 = r.user2;
      for (; p != end && *p >= kFirstText; ++p) emit(*p, user1, user2);
    }
    if (p == end) {
      if (!Fill(f)) {
        f->next = f->buf;
        r.emitBreak(SF_BREAK_DOCUMENT, 0, r.user1, r.user2);
        return 0;
      }
      p = f->next;
      end = f->buf + f->bufLen;
      continue;
    }
    const uint8_t byte = *p++;
    const Control c = kControls[byte];
    State& st = f->state;
    switch (c.kind) {
      case Kind::kSpecial: r.emitSpecial(byte, r.user1, r.user2); break;
      case Kind::kBreak:
        if (r.emitBreak(SF_BREAK_PARAGRAPH, 0, r.user1, r.user2) == SF_BREAK_STOP) {
          f->next = p;
          return 0;
        }
        break;
      case Kind::kOpen:
        st.on |= 1u << c.id;
        if (st.depth < sizeof st.last) st.last[st.depth++] = c.id;
        r.setFormat(SF_FORMAT_ATTRIBUTE, c.id, 1, 0, r.user1, r.user2);
        break;
      case Kind::kClose: {
        const uint8_t id = st.depth > 0 ? st.last[--st.depth] : 0;
        st.on &= ~(1u << id);
        r.setFormat(SF_FORMAT_ATTRIBUTE, id, 0, 0, r.user1, r.user2);
        break;
      }
    }
  }
}

void FloorGetData(void* block, FloorReader* f) {
  std::memset(block, 0, SF_SAVE_BLOCK_SIZE);
  std::memcpy(block, &f->state, sizeof f->state);
}

void FloorSetData(const void* block, FloorReader* f) { std::memcpy(&f->state, block, sizeof f->state); }

int16_t FloorTell(FloorReader* f, uint32_t* offset) {
  *offset = f->bufStart + static_cast<uint32_t>(f->next - f->buf);
  return 0;
}

// Inside the window the position moves and the host is not asked; elsewhere the window empties.
int16_t FloorSeek(FloorReader* f, const uint32_t* offset) {
  if (*offset >= f->bufStart && *offset - f->bufStart <= f->bufLen) {
    f->next = f->buf + (*offset - f->bufStart);
    return 0;
  }
  f->bufStart = *offset;
  f->bufLen = 0;
  f->next = f->buf;
  return f->stream->Seek(f->stream, 0, *offset) == 0 ? 0 : -1;
}

}  // extern "C"
