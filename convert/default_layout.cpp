// default_layout.cpp -- the layout of a chunk that starts before any format line.
#include "default_layout.h"

#include <cstring>

#include "output.h"
#include "tab_list.h"

namespace sprint {

void ApplyDefaultLayout(ProcData* pd) {
  pd->leftIndent = 0;
  pd->rightMargin = kDefaultRightMargin;
  SetDefaultTabColumns(pd);
  std::memset(pd->alignedTabBits, 0, sizeof pd->alignedTabBits);  // ends the aligned stops of an earlier chunk
  SendPlainTabList(pd);
  SetFormat(pd, SF_FORMAT_ALIGNMENT, kAlignLeft, 0, 0);  // firstIndent, lineHeight and alignment stay
}

}  // namespace sprint
