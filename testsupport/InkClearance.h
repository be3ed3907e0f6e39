#pragma once
// Clearance of printed text from the rules around it, measured by the ink
// a text leaves on paper (not by its font box): each character of a text
// near a rule is drawn alone at 600 dpi to find the box of its dark pixels,
// placed where the text sets it, and the rules are taken, with their
// widths, from the page as it paints.
#include "core/report/ReportPage.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace TestSupport {

// The least ink distance a text keeps from a rule beside it, in mm.
inline constexpr double InkClearanceMm = 1.0;

// Every text of the page with a character whose ink comes closer than
// InkClearanceMm (and a little more, for what a PDF's render moves) to a
// rule above, below, left or right of it, or is crossed by one, described
// ("字" of "text" ... 0.30 mm from the rule below); empty when all keep
// clear. A rule counts for a side of a character when it runs along at
// least 60 % of that character's ink, as a rule seen on paper beside it
// does.
QStringList inkClearanceFaults(const ReportPage &page);

// The first fault over the pages, with its page (from 1) and how many more
// there are; empty when every text of every page keeps clear.
QString inkClearanceFault(const std::vector<ReportPage> &pages);

} // namespace TestSupport
