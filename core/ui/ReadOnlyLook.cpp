#include "core/ui/ReadOnlyLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPalette>
#include <QWidget>

namespace {

void captionsColour(QWidget *w, const QColor &text, bool buttonText)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, text);
    p.setColor(QPalette::Disabled, QPalette::Text, text);
    if (buttonText)
        p.setColor(QPalette::Disabled, QPalette::ButtonText, text);
    w->setPalette(p);
}

} // namespace

void KeepTextsReadableWhenDisabled(QWidget *w)
{
    const QColor text = w->palette().color(QPalette::Active, QPalette::WindowText);
    // Labels, fields and grid cells take the colour from w; a drop-down
    // list draws its value, and a grid its column captions, in the
    // buttons' text colour, which push buttons keep.
    captionsColour(w, text, qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w));
    for (QComboBox *c : w->findChildren<QComboBox *>())
        captionsColour(c, text, true);
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        captionsColour(v, text, true);
}
