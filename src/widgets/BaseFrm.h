#pragma once

#include "widgets/KeptWindow.h"

#include <QDialog>

/// Base class of the program's dialogs: caption "frmBase" (every dialog sets
/// its own), font "新宋体" at 15 pixels, centred on its parent window, and
/// Escape closes it whatever control has the focus.
class TfrmBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);
    ~TfrmBase() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// Closes the dialog on Escape; every other key passes on unchanged.
    /// Returns true when the key was handled.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
};
