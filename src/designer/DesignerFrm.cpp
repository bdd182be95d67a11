// The designer window: its parts, actions, menus and editing commands.
// DesignerFile.cpp holds opening, saving, closing and preview.
#include "designer/DesignerFrm.h"

#include "designer/CalibrationFrm.h"
#include "designer/DesignCanvas.h"
#include "designer/DesignDocument.h"
#include "designer/FieldTree.h"
#include "designer/ObjectFactory.h"
#include "designer/PropertyPanel.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace designer {

using namespace report;

namespace {

// The clipboard format that copy writes and paste looks for. Clipboard content without it is
// ignored by paste, so text copied from elsewhere never reaches pasteObjects.
const QString kClipMime = QStringLiteral("application/x-tallyquill-report-objects");
// Zoom steps in percent, in the order they fill the zoom box. zoomChosen reads a box index as an
// index into this array, so the two "fit" items must come right after these seven (indexes 7 and
// 8). Adding a step shifts them both.
const int kZooms[] = {50, 75, 100, 150, 200, 300, 400};

} // namespace

// The order of the steps matters. The document exists before setupUi because the canvas and panel
// take it. Actions are created before the menus and tool bar, which look them up by name. Signals
// are connected only after createToolBar has made the zoom and page boxes. updateActions runs last
// so the actions start out matching the empty selection.
TfrmDesigner::TfrmDesigner(const QList<DataFieldInfo>& fields, const QList<RowSet>& dataSets, QWidget* parent)
    : QDialog(parent), m_sets(dataSets)
{
    setObjectName(QStringLiteral("frmDesigner"));
    // Adds maximize and minimize buttons to the dialog's title bar, on top of the flags it already
    // has.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_doc = new DesignDocument(this);
    setupUi(fields);
    createActions();
    createMenus();
    createToolBar();
    connectSignals();
    // No button of the panels is pressed by Enter in a field.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    // Inside a QDialog a push button is auto-default unless told otherwise. Only buttons that
    // already exist at this point, which means those made in setupUi, are switched off.
    for (QPushButton* button : buttons)
        button->setAutoDefault(false);
    // A starting size that fits the three splitter panes' initial widths plus margins.
    resize(1280, 860);
    updateTitle();
    updateActions();
}

TfrmDesigner::~TfrmDesigner()
{
    // The document is a child, deleted after this window's own part is gone;
    // its history says "clean" once more as it goes, and nobody may hear it.
    m_doc->undoStack()->disconnect();
    // This also drops the document's changed and selectionChanged connections to updateTitle and
    // updateActions, which would otherwise reach a half-destroyed window.
    m_doc->disconnect();
}

void TfrmDesigner::setupUi(const QList<DataFieldInfo>& fields)
{
    // The canvas and the property panel share the one document, so a change made through either
    // shows in both once the document signals it.
    m_canvas = new DesignCanvas(m_doc, this);
    m_canvas->setDataSets(m_sets);
    m_fields = new FieldTree(fields, this);
    m_panel = new PropertyPanel(m_doc, fields, this);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(QStringLiteral("数据：把字段拖到区域中"), left);
    leftLayout->addWidget(hint);
    leftLayout->addWidget(m_fields);
    // Three panes: the field tree with its hint, the canvas and the property panel. Stretch factor
    // 1 on pane 1 gives the canvas any width the window gains, while setSizes only sets the
    // starting widths.
    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("splitter"));
    split->addWidget(left);
    split->addWidget(m_canvas);
    split->addWidget(m_panel);
    split->setStretchFactor(1, 1);
    split->setSizes({250, 760, 300});

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusBar"));
    status->setSizeGripEnabled(false);
    m_position = new QLabel(status);
    m_position->setObjectName(QStringLiteral("lblPosition"));
    m_message = new QLabel(status);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    status->addWidget(m_message, 1);
    status->addPermanentWidget(m_position);
    // Hidden until openFile has notes to show; openFile shows or hides it each time a template is
    // opened.
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("lblWarnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(QStringLiteral("color: #a15c00;"));
    m_warnings->hide();

    // From the top: menu bar, tool bar, warnings, the splitter (the only part with stretch), then
    // the status bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    // A QDialog has no menu bar of its own, so the layout holds one. createMenus finds it again
    // through layout()->menuBar(), so setupUi must run first.
    layout->setMenuBar(new QMenuBar(this));
    layout->menuBar()->setObjectName(QStringLiteral("menuBar"));
    layout->addWidget(m_toolBar);
    layout->addWidget(m_warnings);
    layout->addWidget(split, 1);
    layout->addWidget(status);
}

// Every action goes through here. It is owned by the window, named, and filed in m_actions under
// that name, which is how menus, the tool bar and updateActions find it. Adding it to the window
// makes its shortcut work even when it sits in no visible menu or tool bar.
QAction* TfrmDesigner::action(const char* name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // With WindowShortcut the key works whichever child of the designer has focus, the canvas
        // or a field of the panel.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(a);
    m_actions.insert(a->objectName(), a);
    return a;
}

void TfrmDesigner::createActions()
{
    connect(action("actSave", QStringLiteral("保存"), QKeySequence::Save), &QAction::triggered, this,
            &TfrmDesigner::save);
    connect(action("actSaveAs", QStringLiteral("另存为…"), QKeySequence::SaveAs), &QAction::triggered, this,
            &TfrmDesigner::saveAs);
    connect(action("actPreview", QStringLiteral("预览"), QKeySequence(Qt::Key_F5)), &QAction::triggered, this,
            &TfrmDesigner::preview);
    connect(action("actClose", QStringLiteral("关闭")), &QAction::triggered, this, &TfrmDesigner::close);
    connect(action("actCalibrate", QStringLiteral("打印机校准（套打）…")), &QAction::triggered, this,
            &TfrmDesigner::calibratePrinter);

    // Undo and redo keep short names on the tool bar; the step they take is in the tip.
    QUndoStack* history = m_doc->undoStack();
    QAction* undo = action("actUndo", QStringLiteral("撤销"), QKeySequence::Undo);
    QAction* redo = action("actRedo", QStringLiteral("重做"), QKeySequence::Redo);
    // This replaces the single shortcut set by action(). Ctrl+Y is added next to the platform's
    // own redo key.
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack only signals canUndoChanged and canRedoChanged when they change, so the starting
    // state is set here by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undo, &QAction::triggered, history, &QUndoStack::undo);
    connect(redo, &QAction::triggered, history, &QUndoStack::redo);
    connect(history, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(history, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(history, &QUndoStack::undoTextChanged, undo,
            [undo](const QString& text) { undo->setToolTip(QStringLiteral("撤销 ") + text); });
    connect(history, &QUndoStack::redoTextChanged, redo,
            [redo](const QString& text) { redo->setToolTip(QStringLiteral("重做 ") + text); });
    connect(action("actCut", QStringLiteral("剪切"), QKeySequence::Cut), &QAction::triggered, this,
            &TfrmDesigner::cut);
    connect(action("actCopy", QStringLiteral("复制"), QKeySequence::Copy), &QAction::triggered, this,
            &TfrmDesigner::copy);
    connect(action("actPaste", QStringLiteral("粘贴"), QKeySequence::Paste), &QAction::triggered, this,
            &TfrmDesigner::paste);
    // Duplicate and delete read the selection when triggered, not when connected.
    connect(action("actDuplicate", QStringLiteral("复制一份"), QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [this] { m_doc->duplicateObjects(m_doc->selection()); });
    connect(action("actDelete", QStringLiteral("删除"), QKeySequence::Delete), &QAction::triggered, this,
            [this] { m_doc->deleteObjects(m_doc->selection()); });
    connect(action("actSelectAll", QStringLiteral("全选"), QKeySequence::SelectAll), &QAction::triggered,
            this, [this] {
                // Select all takes every object of the current band, or of the page itself when
                // the current band is -1. For example, band 2 with three objects gives {2,0},
                // {2,1}, {2,2}.
                const int band = m_doc->currentBand();
                QList<ObjectRef> all;
                const int count =
                    int(band >= 0 ? m_doc->page().bands[band].objects.size() : m_doc->page().objects.size());
                for (int i = 0; i < count; ++i)
                    all.append({band, i});
                m_doc->setSelection(all);
            });

    // Arranging works on the selection; the first selected object leads.
    const auto arrange = [this](const char* name, const QString& text,
                                std::function<void(const QList<ObjectRef>&)> command) {
        // The command gets the selection at the moment the action fires. updateActions keeps these
        // actions off when too few objects are selected.
        connect(action(name, text), &QAction::triggered, this,
                [this, command] { command(m_doc->selection()); });
    };
    using Refs = const QList<ObjectRef>&;
    // Captions are UTF-8 source literals, turned into QString with fromUtf8 in the loop below.
    const struct
    {
        const char* name;
        const char* text;
        AlignMode mode;
    } aligns[] = {{"actAlignLeft", "左对齐", AlignMode::Left},
                  {"actAlignRight", "右对齐", AlignMode::Right},
                  {"actAlignTop", "顶端对齐", AlignMode::Top},
                  {"actAlignBottom", "底端对齐", AlignMode::Bottom},
                  {"actAlignHCenter", "水平居中对齐", AlignMode::HCenter},
                  {"actAlignVCenter", "垂直居中对齐", AlignMode::VCenter}};
    for (const auto& a : aligns)
        arrange(a.name, QString::fromUtf8(a.text),
                [this, mode = a.mode](Refs r) { m_doc->alignObjects(r, mode); });
    arrange("actSameWidth", QStringLiteral("相同宽度"),
            [this](Refs r) { m_doc->sameSize(r, SizeMode::Width); });
    arrange("actSameHeight", QStringLiteral("相同高度"),
            [this](Refs r) { m_doc->sameSize(r, SizeMode::Height); });
    arrange("actSameSize", QStringLiteral("相同大小"),
            [this](Refs r) { m_doc->sameSize(r, SizeMode::Both); });
    arrange("actBringToFront", QStringLiteral("置于顶层"), [this](Refs r) {
        m_doc->bringToFront(r);
        // Objects on the page itself print beneath the bands: said, not left to be found out.
        if (std::any_of(r.cbegin(), r.cend(), [](const ObjectRef& o) { return o.band == ObjectRef::NoBand; }))
            m_message->setText(QStringLiteral("放在页面上（不在区域中）的对象打印在各区域的内容之下，"
                                              "置于顶层只改变它们之间的前后。"));
    });
    arrange("actSendToBack", QStringLiteral("置于底层"), [this](Refs r) { m_doc->sendToBack(r); });

    // Both check states are read from the canvas so the action and the canvas agree from the
    // start. After that the toggled signal drives the canvas.
    QAction* grid = action("actGrid", QStringLiteral("显示网格"));
    grid->setCheckable(true);
    grid->setChecked(m_canvas->gridVisible());
    connect(grid, &QAction::toggled, m_canvas, &DesignCanvas::setGridVisible);
    QAction* snap = action("actSnap", QStringLiteral("对齐网格（0.5 mm）"));
    snap->setCheckable(true);
    snap->setChecked(m_canvas->snapToGrid());
    connect(snap, &QAction::toggled, m_canvas, &DesignCanvas::setSnapToGrid);
    // 1.25 and 0.8 undo each other, so zoom in then zoom out returns to about the zoom you started
    // with (100% → 125% → 100%).
    connect(action("actZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    connect(action("actZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut), &QAction::triggered, this,
            [this] { m_canvas->setZoom(m_canvas->zoom() * 0.8); });
    // Clearing both the band and the object selection makes the page the current item, so the
    // property panel shows page setup.
    connect(action("actPageSetup", QStringLiteral("页面设置")), &QAction::triggered, this, [this] {
        m_doc->selectBand(-1);
        m_doc->setSelection({});
    });

    // Adding a band goes through TfrmDesigner::addBand, which first refuses a second band of a
    // kind the page may hold only once.
    const auto band = [this](const char* name, const QString& text, BandKind kind) {
        connect(action(name, text), &QAction::triggered, this, [this, kind] { addBand(kind); });
    };
    band("actAddReportTitle", QStringLiteral("报表标题"), BandKind::ReportTitle);
    band("actAddPageHeader", QStringLiteral("页眉"), BandKind::PageHeader);
    band("actAddHeader", QStringLiteral("表头"), BandKind::Header);
    band("actAddMasterData", QStringLiteral("主数据（d）"), BandKind::MasterData);
    band("actAddFooter", QStringLiteral("表尾"), BandKind::Footer);
    band("actAddSummary", QStringLiteral("报表汇总"), BandKind::ReportSummary);
    band("actAddPageFooter", QStringLiteral("页脚"), BandKind::PageFooter);
    connect(action("actRemoveBand", QStringLiteral("删除所选区域")), &QAction::triggered, this, [this] {
        const int band = m_doc->currentBand();
        // With no current band (the page, or objects selected elsewhere) there is nothing to
        // remove.
        if (band < 0)
            return;
        const ReportBand& b = m_doc->page().bands[band];
        // Confirmation is asked only when the band holds objects; the message gives the band name
        // and how many objects go with it.
        if (!b.objects.isEmpty() &&
            !ShowConfirm(
                QStringLiteral(
                    "区域 %1 中有 %2 个对象，删除区域会一起删除。\r\r选【是(Y)】删除，选【否(N)】取消")
                    .arg(b.name)
                    .arg(b.objects.size())))
            return;
        m_doc->removeBand(band);
    });

    // Insertion: the object is placed where the next click lands.
    const auto insertAction = [this](const char* name, const QString& text,
                                     std::function<ReportObject()> make) {
        // The factory is handed to the canvas rather than called now, so the object is made when
        // it is placed. The Logo and QR code factories read the template at that later moment.
        connect(action(name, text), &QAction::triggered, this, [this, make] { insert(make); });
    };
    insertAction("actInsertText", QStringLiteral("文本"), [] { return makeText(); });
    insertAction("actInsertDate", QStringLiteral("日期"),
                 [] { return makeSystemText(QStringLiteral("[Date]")); });
    insertAction("actInsertTime", QStringLiteral("时间"),
                 [] { return makeSystemText(QStringLiteral("[Time]")); });
    insertAction("actInsertPage", QStringLiteral("页码"),
                 [] { return makeSystemText(QStringLiteral("[Page#]")); });
    insertAction("actInsertPageOfPages", QStringLiteral("第 N 页 共 M 页"),
                 [] { return makeSystemText(QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页")); });
    insertAction("actInsertLogo", QStringLiteral("设置中的 Logo（s.Logo）"), [this] {
        return makeField(m_doc->report(), QStringLiteral("s"), QStringLiteral("Logo"), true);
    });
    insertAction("actInsertQRCodePicture", QStringLiteral("设置中的二维码图片（s.QRCode）"), [this] {
        return makeField(m_doc->report(), QStringLiteral("s"), QStringLiteral("QRCode"), true);
    });
    insertAction("actInsertLine", QStringLiteral("横线"), [] { return makeLine(false); });
    insertAction("actInsertVLine", QStringLiteral("竖线"), [] { return makeLine(true); });
    insertAction("actInsertRect", QStringLiteral("矩形"), [] { return makeShape(ShapeKind::Rectangle); });
    insertAction("actInsertRoundRect", QStringLiteral("圆角矩形"),
                 [] { return makeShape(ShapeKind::RoundRectangle); });
    insertAction("actInsertEllipse", QStringLiteral("椭圆"), [] { return makeShape(ShapeKind::Ellipse); });
    insertAction("actInsertBarcode", QStringLiteral("条形码"), [] { return makeBarcode(); });
    insertAction("actInsertQRCode", QStringLiteral("二维码"), [] { return makeQrCode(); });
    connect(action("actInsertPicture", QStringLiteral("图片文件…")), &QAction::triggered, this,
            &TfrmDesigner::insertPictureFile);
    connect(action("actInsertField", QStringLiteral("数据字段（左边所选）")), &QAction::triggered, this,
            [this] {
                const DataFieldInfo field = m_fields->fieldOf(m_fields->currentItem());
                // An empty field name means the current item of the tree is not a field, or
                // nothing is current.
                if (field.field.isEmpty()) {
                    ShowInfo(QStringLiteral("请先在左边的数据列表中选择一个字段。"));
                    return;
                }
                insertField(field);
            });
}

QMenu* TfrmDesigner::createInsertMenu()
{
    auto* menu = new QMenu(QStringLiteral("插入(&I)"), this);
    menu->setObjectName(QStringLiteral("mniInsert"));
    menu->addAction(m_actions.value("actInsertText"));
    menu->addAction(m_actions.value("actInsertField"));
    QMenu* system = menu->addMenu(QStringLiteral("系统变量"));
    for (const char* name : {"actInsertDate", "actInsertTime", "actInsertPage", "actInsertPageOfPages"})
        system->addAction(m_actions.value(QString::fromLatin1(name)));
    QMenu* picture = menu->addMenu(QStringLiteral("图片"));
    for (const char* name : {"actInsertPicture", "actInsertLogo", "actInsertQRCodePicture"})
        picture->addAction(m_actions.value(QString::fromLatin1(name)));
    menu->addSeparator();
    for (const char* name :
         {"actInsertLine", "actInsertVLine", "actInsertRect", "actInsertRoundRect", "actInsertEllipse"})
        menu->addAction(m_actions.value(QString::fromLatin1(name)));
    menu->addSeparator();
    menu->addAction(m_actions.value("actInsertBarcode"));
    menu->addAction(m_actions.value("actInsertQRCode"));
    return menu;
}

void TfrmDesigner::createMenus()
{
    // The menu bar comes from the layout that setupUi built; the cast gives the QMenuBar the menus
    // are added to.
    QMenuBar* bar = layout()->menuBar() ? qobject_cast<QMenuBar*>(layout()->menuBar()) : nullptr;
    // In the name lists a nullptr stands for a separator; each other name is looked up in
    // m_actions.
    const auto fill = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!n)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(QString::fromLatin1(n)));
        }
    };
    fill(bar->addMenu(QStringLiteral("文件(&F)")),
         {"actSave", "actSaveAs", nullptr, "actPreview", nullptr, "actCalibrate", nullptr, "actClose"});
    fill(bar->addMenu(QStringLiteral("编辑(&E)")),
         {"actUndo", "actRedo", nullptr, "actCut", "actCopy", "actPaste", "actDuplicate", "actDelete",
          nullptr, "actSelectAll"});
    fill(bar->addMenu(QStringLiteral("排列(&A)")),
         {"actAlignLeft", "actAlignRight", "actAlignHCenter", nullptr, "actAlignTop", "actAlignBottom",
          "actAlignVCenter", nullptr, "actSameWidth", "actSameHeight", "actSameSize", nullptr,
          "actBringToFront", "actSendToBack"});
    bar->addMenu(createInsertMenu());
    fill(bar->addMenu(QStringLiteral("区域(&B)")),
         {"actAddReportTitle", "actAddPageHeader", "actAddHeader", "actAddMasterData", "actAddFooter",
          "actAddSummary", "actAddPageFooter", nullptr, "actRemoveBand"});
    fill(bar->addMenu(QStringLiteral("视图(&V)")),
         {"actZoomIn", "actZoomOut", nullptr, "actGrid", "actSnap", nullptr, "actPageSetup"});
}

void TfrmDesigner::createToolBar()
{
    // As in the menus, nullptr entries become separators. The last one divides the buttons from
    // the zoom box that follows.
    const char* const tools[] = {"actSave",          "actPreview",      nullptr,         "actUndo",
                                 "actRedo",          nullptr,           "actCut",        "actCopy",
                                 "actPaste",         "actDelete",       nullptr,         "actInsertText",
                                 "actInsertField",   "actInsertLine",   "actInsertRect", "actInsertPicture",
                                 "actInsertBarcode", "actInsertQRCode", nullptr,         "actAlignLeft",
                                 "actAlignTop",      "actSameSize",     nullptr};
    for (const char* n : tools) {
        if (n)
            m_toolBar->addAction(m_actions.value(QString::fromLatin1(n)));
        else
            m_toolBar->addSeparator();
    }
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cbbZoom"));
    for (int z : kZooms)
        m_zoom->addItem(QStringLiteral("%1%").arg(z));
    m_zoom->addItem(QStringLiteral("适合宽度"));
    m_zoom->addItem(QStringLiteral("整页"));
    // Index 2 of the box is 100%.
    m_zoom->setCurrentIndex(2);
    // The box shows the zoom reached by any way (keys, wheel, fitting) and
    // takes one typed; its list stays as it is.
    m_zoom->setEditable(true);
    // With NoInsert, a typed zoom never becomes a list item. Box indexes therefore stay lined up
    // with kZooms and the two fit items that zoomChosen expects.
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_toolBar->addWidget(m_zoom);
    m_toolBar->addAction(m_actions.value("actGrid"));
    m_toolBar->addAction(m_actions.value("actSnap"));
    // Filled by openFile, one item per page, and hidden there when the template has only one page.
    m_pages = new QComboBox(this);
    m_pages->setObjectName(QStringLiteral("cbbPage"));
    m_toolBar->addWidget(m_pages);
}

void TfrmDesigner::connectSignals()
{
    connect(m_doc, &DesignDocument::changed, this, &TfrmDesigner::updateTitle);
    // Saving marks the history clean without emitting changed, so the title's "*" is also updated
    // on cleanChanged.
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &TfrmDesigner::updateTitle);
    connect(m_doc, &DesignDocument::selectionChanged, this, &TfrmDesigner::updateActions);
    // activated comes only from a choice in the list, not from the edit text that showZoom sets.
    connect(m_zoom, &QComboBox::activated, this, &TfrmDesigner::zoomChosen);
    // The chosen index is passed straight to the document as the page index, so list items must
    // stay in page order.
    connect(m_pages, &QComboBox::activated, m_doc, &DesignDocument::setPageIndex);
    // Runs when the user presses Enter in the box's text or leaves it.
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, &TfrmDesigner::zoomTyped);
    connect(m_canvas, &DesignCanvas::zoomChanged, this, &TfrmDesigner::showZoom);
    connect(m_canvas, &DesignCanvas::pointerMoved, this, [this](const QPointF& mm) {
        // Shown to one decimal: a pointer at 12.345 mm reads "12.3 mm".
        m_position->setText(QStringLiteral("%1 mm, %2 mm").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    connect(m_canvas, &DesignCanvas::message, m_message, &QLabel::setText);
    connect(m_canvas, &DesignCanvas::editRequested, m_panel, &PropertyPanel::editText);
    connect(m_fields, &FieldTree::fieldChosen, this, &TfrmDesigner::insertField);
}

void TfrmDesigner::zoomChosen(int index)
{
    // Indexes 0 to 6 pick a step, so index 3 gives 1.5. Index 7 fits the width and index 8 the
    // whole page. The canvas's zoom is then written back, so "适合宽度" turns into the percent it
    // reached.
    if (index < int(std::size(kZooms)))
        m_canvas->setZoom(kZooms[index] / 100.0);
    else if (index == int(std::size(kZooms)))
        m_canvas->zoomToWidth();
    else
        m_canvas->zoomToPage();
    showZoom(m_canvas->zoom());
}

void TfrmDesigner::zoomTyped()
{
    // "150 %" becomes "150 " once the percent sign is removed, then 150 after the second trim,
    // then a zoom of 1.5.
    QString text = m_zoom->currentText().trimmed();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    // Text that is not a number, or gives zero, a negative value or infinity, leaves the zoom as
    // it was. showZoom below puts the current zoom back into the box.
    if (ok && std::isfinite(percent) && percent > 0)
        m_canvas->setZoom(percent / 100);
    showZoom(m_canvas->zoom());
}

void TfrmDesigner::showZoom(double zoom)
{
    // Signals of the box are held while its text is replaced and released when the blocker goes
    // out of scope.
    const QSignalBlocker block(m_zoom);
    // Rounded to a whole percent: a zoom of 1.5625 shows as "156%".
    m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
}

void TfrmDesigner::updateActions()
{
    // Runs on every selection change and once at start. Copy-like commands need one selected
    // object. Aligning and same-size need two, because the first one leads.
    const int selected = int(m_doc->selection().size());
    for (const char* n :
         {"actCut", "actCopy", "actDuplicate", "actDelete", "actBringToFront", "actSendToBack"})
        m_actions.value(QString::fromLatin1(n))->setEnabled(selected > 0);
    for (const char* n : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "actAlignHCenter",
                          "actAlignVCenter", "actSameWidth", "actSameHeight", "actSameSize"})
        m_actions.value(QString::fromLatin1(n))->setEnabled(selected > 1);
    // A band can be removed only while it, and no object, is the selection.
    m_actions.value("actRemoveBand")->setEnabled(selected == 0 && m_doc->currentBand() >= 0);
}

void TfrmDesigner::cut()
{
    // The clipboard is written before the objects are deleted, since copyObjects reads them from
    // the document.
    copy();
    m_doc->deleteObjects(m_doc->selection());
}

void TfrmDesigner::copy()
{
    const QByteArray data = m_doc->copyObjects(m_doc->selection());
    if (data.isEmpty())
        return;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(kClipMime, data);
    QApplication::clipboard()->setMimeData(mime);
}

void TfrmDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kClipMime))
        return;
    const QList<ObjectRef> selection = m_doc->selection();
    // The target band is the first selected object's band if there is a selection, otherwise the
    // current band.
    int band = selection.isEmpty() ? m_doc->currentBand() : selection.first().band;
    // With nothing selected and the page current, the first band receives the paste. A page
    // without bands takes it on the page itself. A selection whose first object is on the page
    // keeps NoBand.
    if (band < 0 && selection.isEmpty())
        band = m_doc->page().bands.isEmpty() ? ObjectRef::NoBand : 0;
    m_doc->pasteObjects(mime->data(kClipMime), band);
}

void TfrmDesigner::insert(std::function<ReportObject()> make)
{
    // Placing needs a band to click into, so nothing is armed on a page without bands.
    if (m_doc->page().bands.isEmpty()) {
        ShowInfo(QStringLiteral("页面上还没有区域：请先在“区域”菜单中添加一个区域。"));
        return;
    }
    m_canvas->armInsertion(std::move(make));
    // Focus moves to the canvas so the placing click, or Escape to let go of the insertion, goes
    // there and not to a panel field.
    m_canvas->setFocus();
}

void TfrmDesigner::insertPictureFile()
{
    const std::optional<QByteArray> file = askForPicture(QStringLiteral("插入图片"));
    QString error;
    // A cancelled choice or an unreadable file gives no picture, and nothing is armed.
    const std::optional<ReportObject> picture = file ? makePicture(*file, &error) : std::nullopt;
    if (picture)
        insert([picture] { return *picture; });
}

void TfrmDesigner::insertField(const DataFieldInfo& field)
{
    // The field is captured by value, so the factory keeps working after the tree's item has
    // changed.
    insert([this, field] { return makeField(m_doc->report(), field.dataSet, field.field, field.picture); });
}

void TfrmDesigner::addBand(BandKind kind)
{
    // Master data, header and footer bands may repeat on a page. Every other kind is refused when
    // the current page already has one, and the message names that band.
    const bool single = kind != BandKind::MasterData && kind != BandKind::Header && kind != BandKind::Footer;
    for (const ReportBand& b : m_doc->page().bands) {
        if (single && b.kind == kind) {
            ShowInfo(QStringLiteral("这一页已经有这种区域（%1）了。").arg(b.name));
            return;
        }
    }
    m_doc->addBand(kind);
}

void TfrmDesigner::calibratePrinter()
{
    const report::ReportPage& page = m_doc->page();
    // The calibration dialog gets the paper size of the current page only. It is modal, and
    // nothing of it is written back to the template here.
    TfrmCalibration calibration(QSizeF(page.paperWidth, page.paperHeight), this);
    calibration.exec();
}

} // namespace designer
