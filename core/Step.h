#pragma once
#include "core/Messages.h"

#include <QString>

// What a model's operation needs before it goes on. Models show no boxes:
// an operation that may be refused or must be confirmed first offers a
// step that returns this, and the window shows the refusal or asks the
// question (core/ui/AskStep.h) and calls the operation on after a Yes.
struct StepResult {
    enum class Kind {
        Done,     // nothing to say or ask: the window does nothing more
        Refused,  // text shown with icon (no text: a beep); nothing happens
        Confirm,  // text asked Yes/No; the operation goes on after a Yes
    };
    Kind kind = Kind::Done;
    QString text;
    Messages::Icon icon = Messages::Icon::Error;  // of a refusal
    bool defaultNo = false;                        // of a question: No is the default button

    static StepResult done() { return {}; }
    static StepResult refused(const QString &text, Messages::Icon icon = Messages::Icon::Error)
    {
        return {Kind::Refused, text, icon, false};
    }
    static StepResult beep() { return refused(QString()); }
    static StepResult confirm(const QString &text, bool defaultNo = false)
    {
        return {Kind::Confirm, text, Messages::Icon::None, defaultNo};
    }
};
