#pragma once

#include "custom/TranslateStore.h"
#include "widgets/BaseFrm.h"

#include <QList>

namespace Ui {
class TfrmTranslate;
}

/// The window "改变软件界面文字": pairs of an interface text and the text
/// shown instead are added and edited here; they take effect when the
/// windows are next made (the main window at the next start).
///
/// The grid of pairs is edited in place: Enter moves to the next text cell,
/// a double-click left of the new text undoes the replacement (the new text
/// becomes the old one again), rows whose texts differ are red. "保存"
/// stores every row.
class TfrmTranslate : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmTranslate(QWidget* parent = nullptr);
    ~TfrmTranslate() override;

    /// The window of the run, made on first use as a window owned by @p owner,
    /// shown modeless and brought to the front; for an administrator only
    /// (others get the role message and nothing).
    static TfrmTranslate* ShowInstance(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EnterDelegate;

    void FormCreate();
    void connectSignals();
    void LoadGrid(const QList<TranslateStore::Pair>& keptEdits = {});
    QList<TranslateStore::Pair> gridPairs() const;
    void colourRow(int row);
    void moveToNextCell();
    void sgDblClick(int row, int column);
    void btnAddClick();
    void btnSaveClick();

    Ui::TfrmTranslate* ui;
};
