#pragma once

class QWidget;

// A window that shows a record it may not change (held by another
// program) disables its panels; their texts should still read. Gives w,
// and every control in it that takes no colour of its own for it, the
// captions' colour for its texts while disabled: labels, the values in
// fields and grid cells, a grid's column captions and the value shown in a
// drop-down list. Grounds, frames and push buttons keep their disabled
// look, so that what cannot be used still looks so.
void KeepTextsReadableWhenDisabled(QWidget *w);
