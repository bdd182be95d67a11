#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
struct SettingKey;
class TfrmEdit;
class TfrmList;

namespace Ui {
class TfrmMain;
}

/// The main window: the editor and list tabs, the menus from which every
/// other window opens, and the status bar.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The menu entry or submenu with this object name (tests, other windows).
    QAction* menuAction(const QString& objectName) const;

    /// The receipt editor of the first tab.
    TfrmEdit* editor() const { return m_edit; }
    TfrmList* list() const { return m_list; }

public Q_SLOTS:
    void mniSystemClick(int tag);
    void mniMainClick(int tag);
    void mniBaseDataClick(int tag);
    void mniHelperClick(int tag);
    void StatusBar1DblClick();
    void mniTemplateClick(int tag);

Q_SIGNALS:
    /// The window was closed (its close button or the system's close
    /// command): the database is backed up once the program has let go of it.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void setupMenuVisibility();
    void connectMenus();
    void setupStatusBar();
    void openHelpAddress(const SettingKey& key);
    void createPages();
    void showNumberingDialog();
    void showLookupList(int tag);
    void editorModeChanged(bool editing);
    void fillTemplateMenu(const QStringList& names, int current);
    void markTemplateEntry(int index);
    void FormClose();
    void showRestoreWindow();
    void calibratePrinter();
    void endAfterRestore();

    std::unique_ptr<Ui::TfrmMain> ui;
    TfrmEdit* m_edit = nullptr;
    TfrmList* m_list = nullptr;
    QActionGroup* m_templateGroup = nullptr;
};
