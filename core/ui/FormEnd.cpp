/*
 * Builds the end dialog in code: a question, two radio choices with the general menu checked
 * first, and Yes and No buttons that end it with mrYes or mrNo. After the dialog returns, EndMode
 * reads which radio button was left checked. Typing Y or N presses the matching button, and any
 * other key goes on to the dialog's own handling.
 */
#include "core/ui/FormEnd.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmEnd::TfrmEnd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("システムの終了"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Orvaneを次の方法で終了してもよろしいですか？"), this));
    MenuRadio = new QRadioButton(QStringLiteral("総合ﾒﾆｭｰを起動する"), this);
    IryoEndRadio = new QRadioButton(QStringLiteral("Orvaneを終了する"), this);
    MenuRadio->setChecked(true);
    layout->addWidget(MenuRadio);
    layout->addWidget(IryoEndRadio);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("はい(&Y)"), this);
    btnNo = new QPushButton(QStringLiteral("いいえ(&N)"), this);
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnNo);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
}

int TfrmEnd::EndMode() const
{
    return IryoEndRadio->isChecked() ? 1 : 0;
}

void TfrmEnd::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    // The typed text is compared, not the key code, so y and Y both count; a key that produces no
    // such text falls through below.
    if (t == QLatin1String("Y") || t == QLatin1String("y")) {
        btnOk->click();
        return;
    }
    if (t == QLatin1String("N") || t == QLatin1String("n")) {
        btnNo->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
