#include "receipts/StudentPicker.h"

#include "masterdata/StudentCache.h"
#include "masterdata/StudentProduct.h"
#include "receipts/LookupComboBox.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WidgetText.h"

#include <QAbstractTableModel>
#include <QCompleter>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

/// The students of the drop-down, ten text columns headed by the editor's captions.
class StudentListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    /// The role under which a row gives its search key (name and initials).
    static constexpr int kSearchRole = Qt::UserRole + 1;

    void reset(QList<TStudent> students, QStringList keys, QStringList captions)
    {
        beginResetModel();
        m_students = std::move(students);
        m_keys = std::move(keys);
        m_captions = std::move(captions);
        endResetModel();
    }

    const TStudent& student(int row) const { return m_students.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_students.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : StudentPicker::kColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == kSearchRole)
            return index.row() < m_keys.size() ? m_keys.at(index.row())
                                               : field(m_students.at(index.row()), 0);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return field(m_students.at(index.row()), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_captions.size())
            return m_captions.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    static QString field(const TStudent& s, int column)
    {
        const RecordColumns<TStudent>& columns = StudentListColumns();
        return column >= 0 && column < columns.size() ? s.*(columns.at(column).field) : QString();
    }

private:
    QList<TStudent> m_students;
    QStringList m_keys;
    QStringList m_captions;
};

/// Searches the students' keys (name and initials) but puts only the name
/// into the box when a student is chosen from its list.
class StudentCompleter : public QCompleter
{
public:
    using QCompleter::QCompleter;
    QString pathFromIndex(const QModelIndex& index) const override
    {
        return index.data(Qt::DisplayRole).toString();
    }
};

namespace {

// A key that may change the text in the box: anything but moving on (Tab),
// leaving (Esc, Enter) or a modifier alone.
bool mayEdit(const QEvent* event)
{
    switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        return true;
    }
}

QTableView* newListView(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(26);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

} // namespace

const QList<int>& StudentPicker::ColumnWidths()
{
    static const QList<int> widths = {150, 150, 150, 150, 150, 150, 200, 200, 200, 200};
    return widths;
}

StudentPicker::StudentPicker(TLookupComboBox* box, const QList<QLabel*>& captions,
                             const QList<QWidget*>& targets, QObject* parent)
    : QObject(parent), m_box(box), m_captions(captions), m_targets(targets),
      m_model(new StudentListModel(this)), m_cache(new StudentListCache(this))
{
    Q_ASSERT(captions.size() == kColumnCount && targets.size() == kColumnCount - 1);
    m_box->setEditable(true);
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setMaxVisibleItems(20);
    QTableView* view = newListView(m_box);
    m_box->setModel(m_model);
    m_box->setView(view);
    m_box->setModelColumn(0);

    // Typing shows the students whose name, or the pinyin initials of it,
    // contains the text, in any letter case ("zs" and "ZS" find 张三).
    m_completer = new StudentCompleter(m_model, m_box);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionRole(StudentListModel::kSearchRole);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCompletionColumn(0);
    m_completer->setMaxVisibleItems(12);
    m_completer->setPopup(newListView(nullptr));
    m_box->setCompleter(m_completer);
    // Filtering resets the completion model, and with it the popup's columns.
    connect(m_completer->completionModel(), &QAbstractItemModel::modelReset, this,
            [this] { applyColumns(m_completer->popup()); });

    connect(m_box, &TLookupComboBox::popupAboutToShow, this, &StudentPicker::LoadStudentList);
    connect(m_box, &QComboBox::activated, this, &StudentPicker::choose);
    connect(m_box->lineEdit(), &QLineEdit::textEdited, this, &StudentPicker::nameEdited);
    m_box->installEventFilter(this);
    m_box->lineEdit()->installEventFilter(this);
    // Read the students now, in the background, so the first opening is quick.
    m_cache->prefetch();
}

StudentPicker::~StudentPicker() = default;

void StudentPicker::LoadStudentList()
{
    const QString text = m_box->currentText();
    const QSignalBlocker block(m_box);
    QString error;
    std::optional<QList<TStudent>> students = m_cache->students(&error);
    if (!students)
        ShowMethodError(QStringLiteral("SearchStudents"), error);
    m_model->reset(students ? std::move(*students) : QList<TStudent>(),
                   students ? m_cache->searchKeys() : QStringList(), currentCaptions());
    m_box->setCurrentIndex(-1);
    m_box->setEditText(text);
    applyColumns(m_box->view());
    applyColumns(m_completer->popup());
    m_loaded = true;
}

void StudentPicker::resetChoice()
{
    forgetChoice();
    // After a save the students may have changed: the next key typed binds
    // the list anew, and it is read again ahead of that.
    m_loaded = false;
    m_cache->prefetch();
}

void StudentPicker::forgetChoice()
{
    m_filledByChoice = false;
    m_chosenName.clear();
}

void StudentPicker::applyColumns(QAbstractItemView* view) const
{
    auto* table = qobject_cast<QTableView*>(view);
    if (!table)
        return;
    int total = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        table->setColumnWidth(c, ColumnWidths().at(c));
        total += ColumnWidths().at(c);
    }
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
}

QStringList StudentPicker::currentCaptions() const
{
    QStringList captions;
    for (const QLabel* label : m_captions)
        captions << label->text();
    return captions;
}

void StudentPicker::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const TStudent& student = m_model->student(row);
    m_box->setEditText(student.StudentName);
    for (int c = 1; c < kColumnCount; ++c)
        SetWidgetText(m_targets.at(c - 1), StudentListModel::field(student, c));
    m_filledByChoice = true;
    m_chosenName = student.StudentName;
}

// A name typed over a chosen student must not keep that student's phone,
// ID card and address; a name typed into an empty form leaves alone what the
// user (or the school preset) already put into the other fields.
void StudentPicker::nameEdited(const QString& text)
{
    if (!m_filledByChoice || text == m_chosenName)
        return;
    for (QWidget* target : m_targets)
        SetWidgetText(target, QString());
    forgetChoice();
}

// The first key typed after entering the box (or after a save or a clear)
// binds the list anew, so the search runs over the current students;
// passing through the box with Tab costs nothing.
bool StudentPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The box has the keyboard focus and hands its keys and focus events
    // straight on to its line edit, past any filter there: both are watched.
    const bool ours = watched == m_box || watched == m_box->lineEdit();
    if (event->type() == QEvent::FocusOut && ours) {
        m_loaded = false;
    } else if (event->type() == QEvent::FocusIn && watched == m_box) {
        m_loaded = false;
        m_cache->prefetch();
    }
    else if (event->type() == QEvent::KeyPress && ours && !m_loaded && mayEdit(event))
        LoadStudentList();
    return QObject::eventFilter(watched, event);
}
