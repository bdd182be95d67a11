#pragma once

#include "core/RowSet.h"
#include "report/DataFields.h"
#include "report/ReportTemplate.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;

namespace designer {

class DesignCanvas;
class DesignDocument;
class FieldTree;
class PropertyPanel;

/// The report designer: a template on the canvas, the data tree on the
/// left, the properties on the right, menus and a tool bar for editing,
/// inserting, bands, zoom, saving and preview. It works on the model only;
/// its caller hands it the data (the receipt in hand or sample data) and the
/// fields the data tree lists.
class TfrmDesigner : public QDialog
{
    Q_OBJECT
public:
    TfrmDesigner(const QList<report::DataFieldInfo>& fields, const QList<RowSet>& dataSets,
                 QWidget* parent = nullptr);
    ~TfrmDesigner() override;

    /// Opens @p path; a missing file starts a new A4 report that saving
    /// writes under that name. False (with the reason shown) when the file
    /// cannot be read.
    bool openFile(const QString& path);
    QString fileName() const { return m_path; }

    DesignDocument* document() const { return m_doc; }
    DesignCanvas* canvas() const { return m_canvas; }

    /// Saves to the file it came from; a read-only file or a failed write
    /// offers "Save As". True when the template is on disk.
    bool save();
    bool saveAs();
    /// Lays the template out with the data and shows the preview.
    void preview();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi(const QList<report::DataFieldInfo>& fields);
    void createActions();
    QMenu* createInsertMenu();
    void createMenus();
    void createToolBar();
    void connectSignals();
    QAction* action(const char* name, const QString& text, const QKeySequence& key = {});
    void updateTitle();
    void updateActions();
    void zoomChosen(int index);
    void zoomTyped();
    void showZoom(double zoom);
    /// Asks about unsaved changes; false keeps the designer open.
    bool mayClose();
    /// Writes to the designer's own file; a failure offers "Save As".
    bool writeTo(const QString& path);
    /// Writes the template to @p path; false with the reason.
    bool write(const QString& path, QString* error);

    void cut();
    void copy();
    void paste();
    void insert(std::function<report::ReportObject()> make);
    void insertPictureFile();
    void insertField(const report::DataFieldInfo& field);
    void addBand(report::BandKind kind);
    void calibratePrinter();

    DesignDocument* m_doc = nullptr;
    DesignCanvas* m_canvas = nullptr;
    FieldTree* m_fields = nullptr;
    PropertyPanel* m_panel = nullptr;
    QList<RowSet> m_sets;
    QString m_path;
    bool m_readOnly = false;

    QToolBar* m_toolBar = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_pages = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_warnings = nullptr;
    QHash<QString, QAction*> m_actions;
};

} // namespace designer
