#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

/// Reaching a window's controls by their object names, as a user's clicks would.

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("missing control %s", name);
    return c;
}

inline void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

/// The text of the window's status label lblMsg.
inline QString message(QWidget* w)
{
    return child<QLabel>(w, "lblMsg")->text();
}
