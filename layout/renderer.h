// renderer.h -- an output form: it receives the document one paragraph at a time.
//
// Internal to the host side. Each form (text, HTML, RTF) is one renderer over the paragraph
// builder; none looks at the filter's calls itself.
#ifndef SPRINTFILTER_LAYOUT_RENDERER_H
#define SPRINTFILTER_LAYOUT_RENDERER_H

#include "paragraph.h"

namespace sprintlayout {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Begin() {}
  virtual void Render(const Paragraph& paragraph) = 0;
  virtual void End() {}
};

}  // namespace sprintlayout

#endif
