#pragma once

#include "data/Records.h"

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemView;
class QCompleter;
class QLabel;
class QWidget;
class StudentListModel;
class StudentListCache;
class TLookupComboBox;

/// The student name box of the receipt editor as a lookup box: its drop-down
/// lists every student with ten columns, typing searches the names without
/// regard to letter case, also by the pinyin initials of the names ("zs"
/// finds 张三), and choosing a student fills the nine further
/// student and course fields. Free text is allowed for new students.
class StudentPicker : public QObject
{
    Q_OBJECT
public:
    /// Field order of the drop-down: StudentName, StudentPhone, School, Grade,
    /// IDCard, Address, Major, Teacher, Classtime, Classroom.
    static constexpr int kColumnCount = 10;
    /// The column widths of the drop-down; it is as wide as their sum.
    static const QList<int>& ColumnWidths();

    /// @param captions  the editor's ten caption labels in drop-down order;
    ///                  their texts (after interface text replacement) head the columns
    /// @param targets   the nine fields filled on a choice: phone, school,
    ///                  class, ID card, address, course, teacher, class time, class place
    StudentPicker(TLookupComboBox* box, const QList<QLabel*>& captions, const QList<QWidget*>& targets,
                  QObject* parent = nullptr);
    ~StudentPicker() override;

    /// Binds the list anew from tb_Student with the current captions; the
    /// text in the box stays. Runs on every opening of the drop-down.
    void LoadStudentList();

    /// Forgets a former choice, so that later typing leaves the other fields
    /// alone (after the editor's fields were cleared or loaded).
    void resetChoice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumns(QAbstractItemView* view) const;
    QStringList currentCaptions() const;
    void choose(int row);
    void forgetChoice();
    void nameEdited(const QString& text);

    TLookupComboBox* m_box;
    QList<QLabel*> m_captions;
    QList<QWidget*> m_targets;
    StudentListModel* m_model;
    StudentListCache* m_cache;
    QCompleter* m_completer;
    bool m_loaded = false;
    bool m_filledByChoice = false;
    QString m_chosenName;
};
