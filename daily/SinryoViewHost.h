#pragma once
#include <QString>

// What the item picker needs of the item grid that owns it: the current
// row, the typed-name flag and the hand-back of a choice.
class TSinryoViewHost {
public:
    virtual ~TSinryoViewHost() = default;

    // Column 6 (Ｐコード) of the current row, and whether it holds an item.
    virtual QString PickerRowCode() const = 0;
    virtual bool PickerRowHasItem() const = 0;

    // The user typed the name (the picker's text then filters the list).
    virtual bool NameTyped() const = 0;
    virtual void SetNameTyped(bool typed) = 0;

    // The picker's choice is set: put it on the current row.
    virtual void PickerChosen() = 0;
    // The picker was cancelled: give the focus back to the row's editor.
    virtual void PickerCancelled() = 0;
    // The picker has been hidden.
    virtual void PickerHidden() = 0;
};
