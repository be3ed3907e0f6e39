/*
 * Turns a model's step result into the window's answer: a refusal shows its message (or beeps) and
 * stops, a confirmation asks yes or no.
 */
#include "core/ui/AskStep.h"

#include <QApplication>

StepAnswer AskStep(const StepResult &step)
{
    switch (step.kind) {
    case StepResult::Kind::Refused:
        if (step.text.isEmpty())
            QApplication::beep();
        else
            Messages::show(step.icon, step.text);
        return StepAnswer::Stopped;
    case StepResult::Kind::Confirm:
        return Messages::question(step.text, QString(), step.defaultNo) ? StepAnswer::Yes : StepAnswer::No;
    case StepResult::Kind::Done:
        break;
    }
    return StepAnswer::Stopped;
}
