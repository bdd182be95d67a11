/*
 * Sets up the common dialog look and routes every key press inside the dialog to FormKeyDown().
 * The application-wide filter is added in the constructor and removed in the destructor.
 */
#include "widgets/BaseFrm.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QScreen>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("frmBase"));
    QFont f(QStringLiteral("新宋体"));
    f.setPixelSize(15);
    setFont(f);
    // Key preview: the dialog sees a key before the focused control does.
    qApp->installEventFilter(this);
}

TfrmBase::~TfrmBase()
{
    qApp->removeEventFilter(this);
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys meant for this dialog or its own child widgets count; a hidden dialog, or a
        // separate window even if this dialog owns it, is skipped.
        if (widget && (widget == this || isAncestorOf(widget)) && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (FormKeyDown(key->key(), key->modifiers()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmBase::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

void TfrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // The dialog is centred on the owner's top-level frame: a 794 by 607 dialog over a frame
        // centred at (500, 400) moves to (104, 97).
        move(area.center() - rect().center());
    }
}
