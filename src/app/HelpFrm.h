#pragma once

#include "widgets/BaseFrm.h"

namespace Ui {
class TfrmHelp;
}

/// The help window "使用说明": the three kinds of user and what each may do.
/// A click anywhere on it, or Escape, closes it.
class TfrmHelp : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* parent = nullptr);
    ~TfrmHelp() override;

    /// The window of the run, made on first use as a window owned by @p owner,
    /// shown modeless and brought to the front.
    static TfrmHelp* ShowInstance(QWidget* owner);

    /// The text the window shows.
    static QString HelpText();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::TfrmHelp* ui;
};
