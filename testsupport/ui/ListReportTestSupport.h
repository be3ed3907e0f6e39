#pragma once
// Printing list reports in tests, through the frame's own print run.
#include "testsupport/ReportTestSupport.h"

class TListReport;

namespace TestSupport {

// Runs a list report's print run on the PDF printer for pages first..last,
// without the print dialog; the report must have been built (Build()) or
// at least have its data open. A cancelled run gives ok == false and no file.
PrintedReport printListReportToPdf(TListReport &report, int first = 1,
                                   int last = std::numeric_limits<int>::max());

} // namespace TestSupport
