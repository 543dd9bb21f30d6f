// info_report.h -- the filter's answers to the information queries, as readable text.
#ifndef SPRINTFILTER_HOST_INFO_REPORT_H
#define SPRINTFILTER_HOST_INFO_REPORT_H

#include <string>

#include "hosting/library_loader.h"

namespace sprintcat {

using sprinthosting::FilterEntries;
using sprinthosting::FilterLibrary;

// One line per query code 1 to 13: the code, what it asks, and the filter's answer.
std::string InfoReport(const sprinthosting::FilterLibrary& filter);

}  // namespace sprintcat

#endif
