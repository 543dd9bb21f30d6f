// latest_columns.h -- a paragraph's columns (tab_grid.h), worked out again only when its layout
// number differs from the latest paragraph's.
//
// Internal to the host side. Most paragraphs of a document have the layout of the one before,
// so the forms that start each paragraph on its columns keep the latest columns.
#ifndef SPRINTFILTER_RENDER_SHARED_LATEST_COLUMNS_H
#define SPRINTFILTER_RENDER_SHARED_LATEST_COLUMNS_H

#include <cstdint>

#include "layout/paragraph.h"
#include "render/shared/tab_grid.h"

namespace sprintrender {

class LatestColumns {
 public:
  // The columns of the paragraph's layout; a paragraph not numbered has its own worked out.
  const ParagraphColumns& Of(const sprintlayout::Paragraph& paragraph) {
    if (paragraph.layoutNumber == 0 || paragraph.layoutNumber != layoutNumber_) {
      columns_ = ParagraphColumns(paragraph.layout);
      layoutNumber_ = paragraph.layoutNumber;
    }
    return columns_;
  }

 private:
  ParagraphColumns columns_{sprintlayout::ParagraphLayout{}};
  uint32_t layoutNumber_ = 0;  // of the layout columns_ was made from (0: none kept)
};

}  // namespace sprintrender

#endif
