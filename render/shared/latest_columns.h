// latest_columns.h -- a paragraph's columns (tab_grid.h), worked out again only when its indents
// differ from the latest paragraph's.
//
// Internal to the host side. Most paragraphs of a document have the layout of the one before,
// so the mark-up forms, which write one paragraph header each, keep the latest columns.
#ifndef SPRINTFILTER_RENDER_LATEST_COLUMNS_H
#define SPRINTFILTER_RENDER_LATEST_COLUMNS_H

#include "layout/paragraph.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

class LatestColumns {
 public:
  // The columns of layout, which depend on its indents alone.
  const ParagraphColumns& Of(const sprintlayout::ParagraphLayout& layout) {
    if (layout.leftIndent != leftIndent_ || layout.rightIndent != rightIndent_ || layout.firstIndent != firstIndent_) {
      columns_ = ParagraphColumns(layout);
      leftIndent_ = layout.leftIndent, rightIndent_ = layout.rightIndent, firstIndent_ = layout.firstIndent;
    }
    return columns_;
  }

 private:
  // Made for the default layout's indents, which the first paragraph most often has.
  ParagraphColumns columns_{sprintlayout::ParagraphLayout{}};
  int32_t leftIndent_ = sprintlayout::ParagraphLayout{}.leftIndent;
  int32_t rightIndent_ = sprintlayout::ParagraphLayout{}.rightIndent;
  int32_t firstIndent_ = sprintlayout::ParagraphLayout{}.firstIndent;
};

}  // namespace sprintrender

#endif
