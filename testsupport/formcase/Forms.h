#pragma once
#include "testsupport/ui/FormCase.h"

// The forms the runner knows: one entry per form, with the options it reads.
std::vector<FormCase::FormEntry> FormTable();
