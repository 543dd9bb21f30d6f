// default_layout.h -- the layout in force until a document's first format line (internal).
#ifndef SPRINTFILTER_CONVERT_DEFAULT_LAYOUT_H
#define SPRINTFILTER_CONVERT_DEFAULT_LAYOUT_H

#include "proc_data.h"

namespace sprint {

// No indents, right margin 9360, a stop every 5 columns, left alignment: stored and announced
// (tab list, then alignment). The caller sends the line spacing after it.
void ApplyDefaultLayout(ProcData* pd);

}  // namespace sprint

#endif
