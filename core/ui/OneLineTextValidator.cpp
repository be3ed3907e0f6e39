#include "core/ui/OneLineTextValidator.h"

#include "core/TextChecks.h"

#include <QLineEdit>

TOneLineTextValidator::TOneLineTextValidator(QObject *parent) : QValidator(parent) {}

QValidator::State TOneLineTextValidator::validate(QString &input, int &pos) const
{
    if (HasControlCharacters(input)) {
        // The caret stays after what was put before it.
        pos = int(OneLineText(input.left(pos)).size());
        input = OneLineText(input);
    }
    return Acceptable;
}

void InstallOneLineTextValidator(QLineEdit *field)
{
    field->setValidator(new TOneLineTextValidator(field));
    // The line edit takes a text its validator put right as if it were
    // set, not edited; it was typed or pasted all the same.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setModified(true); });
}
