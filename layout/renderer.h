// renderer.h -- an output form: it receives the document one paragraph at a time.
//
// Internal to the host side. Each form (text, HTML, RTF) is one renderer over the paragraph
// builder; none looks at the filter's calls itself.
#ifndef SPRINTFILTER_LAYOUT_RENDERER_H
#define SPRINTFILTER_LAYOUT_RENDERER_H

#include <cstdint>

#include "layout/paragraph.h"

namespace sprintlayout {

// What the calls told of the whole document besides its paragraphs, known at its end: the format
// lines read (not a chunk start's re-reading of the latest), and the attribute switches (the
// SetFormat 8 calls, not those by which a chunk start announces the attributes on again). A host
// hears no more: bytes that switch nothing (a second opening, a guard byte 15) send no call.
// Besides, what became of the characters: the pieces handed on (text, tabs, breaks, spaces; a
// piece of text counts once), and the characters dropped as format lines' echo, with whatever text
// the same paragraph held before its byte 11 (never a chunk start's re-reading); and whether any
// of those held text: a lower-case letter or a byte above 127, which no key's echo has.
struct ReadingCounts {
  uint64_t formatLines = 0;
  uint64_t attributeSwitches = 0;
  uint64_t piecesShown = 0;
  uint64_t formatLineBytes = 0;
  bool formatLinesHeldText = false;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Begin() {}
  // The attributes this form reads from a paragraph's pieces. The builder gives pieces only these
  // and starts no new piece where only others switch, as a form that shows none of them would
  // read the joined piece as it reads the two.
  virtual AttributeSet AttributesRead() const { return kAllAttributes; }
  virtual void Render(const Paragraph& paragraph) = 0;
  // Just before End.
  virtual void Counted(const ReadingCounts&) {}
  virtual void End() {}
};

}  // namespace sprintlayout

#endif
