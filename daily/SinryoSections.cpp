#include "daily/SinryoSections.h"

#include "core/CodeTables.h"

static bool inTable(int section) { return section >= 0 && section < int(SinryoCodeList.size()); }

int TCodeTableSections::IndexOf(int code) const { return GetSinryoIndex(code); }
int TCodeTableSections::CodeOf(int section) const { return inTable(section) ? SinryoCodeList[section].Code : 0; }
bool TCodeTableSections::Marked(int section) const { return inTable(section) && !SinryoCodeList[section].Mark.isEmpty(); }
QString TCodeTableSections::Unit(int section) const { return inTable(section) ? SinryoCodeList[section].Unit : QString(); }

const TSinryoSections &DefaultSinryoSections()
{
    static const TCodeTableSections sections;
    return sections;
}
