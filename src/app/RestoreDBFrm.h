#pragma once

#include "widgets/BaseFrm.h"

#include <memory>

namespace Ui {
class TfrmRestoreDB;
}

/// The window "还原数据": an administrator chooses a backup file and puts it
/// in the place of the database; the program must then start again.
///
/// One instance lives for the run (ShowInstance), shown modeless from the
/// main menu. The file is checked before the confirmation and the restore
/// itself is Backup's RestoreDatabase; after a restore the window emits
/// databaseRestored(), on which the program ends.
class TfrmRestoreDB : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmRestoreDB(QWidget* parent = nullptr);
    ~TfrmRestoreDB() override;

    /// The window of the run, created on first use as a window owned by
    /// @p owner, shown modeless and brought to the front.
    static TfrmRestoreDB* ShowInstance(QWidget* owner);

Q_SIGNALS:
    /// The database file has been replaced; nothing may use the old data.
    void databaseRestored();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectSignals();
    void btnSelectClick();
    void btnOpenClick();
    void btnRestoreClick();
    void restoreFailed(const QString& reason);

    std::unique_ptr<Ui::TfrmRestoreDB> ui;
};
