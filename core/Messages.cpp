#include "core/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString g_title = QStringLiteral("Orvane");

class BoxBackend : public Messages::Backend {
public:
    void show(Messages::Icon icon, const QString &text, const QString &caption) override
    {
        QMessageBox::Icon qicon = QMessageBox::Information;
        if (icon == Messages::Icon::Warning)
            qicon = QMessageBox::Warning;
        else if (icon == Messages::Icon::Error)
            qicon = QMessageBox::Critical;
        QMessageBox box(qicon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton *yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(defaultNo ? no : yes);
        box.exec();
        return box.clickedButton() == yes;
    }
};

BoxBackend g_boxBackend;
Messages::Backend *g_backend = &g_boxBackend;

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? g_title : caption;
}

} // namespace

namespace Messages {

QString appTitle() { return g_title; }
void setAppTitle(const QString &title) { g_title = title; }

void show(Icon icon, const QString &text, const QString &caption)
{
    g_backend->show(icon, text, captionOr(caption));
}

bool question(const QString &text, const QString &caption, bool defaultNo)
{
    return g_backend->question(text, captionOr(caption), defaultNo);
}

Backend *setBackend(Backend *backend)
{
    Backend *old = g_backend;
    g_backend = backend ? backend : &g_boxBackend;
    return old == &g_boxBackend ? nullptr : old;
}

} // namespace Messages
