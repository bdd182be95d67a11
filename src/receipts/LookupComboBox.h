#pragma once

#include <QComboBox>

/// A drop-down box that announces each opening of its list, so the list can
/// be bound anew just before it is shown (students added meanwhile appear).
class TLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit popupAboutToShow();
        QComboBox::showPopup();
    }

signals:
    void popupAboutToShow();
};
