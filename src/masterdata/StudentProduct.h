#pragma once

#include "data/RecordColumns.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "masterdata/RecordStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

/// Students and charge items: their declarations (what their store and
/// their window work from) and the shared operations their windows, their
/// imports and the saving of receipts use. Silent: each returns false with
/// the database's reason in @p error (empty when the statement simply
/// touched no row). All run on this thread's connection.

/// tb_Student: School, Grade, StudentName, StudentPhone, IDCard, Address,
/// Major, Teacher, Classtime, Classroom, shown in the grid tvStudent.
const RecordDeclaration& StudentRecord();
/// tb_Product: Code, Name, ProUnit, Price, Remark, shown in tvProduct.
const RecordDeclaration& ProductRecord();

/// When a student is the same student. There are two rules, on purpose:
/// the register and the receipts know the school, an imported class list
/// often does not.
/// - SameStudent: School, Grade and StudentName. 学生信息 refuses a second
///   one, and saving a receipt adds its student only when none is the same.
/// - SameImportedStudent: Grade and StudentName, in any school. An imported
///   row is taken as present already when a stored student matches it.
/// Both compare without letter case (the columns' collation).
const QStringList& SameStudent();
const QStringList& SameImportedStudent();
/// Charge items: 收费项目 refuses a Name stored already, letter case aside
/// (ProductNameExists); an imported row is present when an item has its
/// Code and Name (SameImportedProduct).
const QStringList& SameImportedProduct();

/// Sets @p exists when a stored student is the same as @p student (SameStudent).
bool StudentExists(const TStudent& student, bool* exists, QString* error = nullptr);
/// Inserts the ten text columns of @p student as given (nothing trimmed).
bool InsertStudent(const TStudent& student, QString* error = nullptr);

/// Sets @p exists when a charge item named @p name is stored (letter case
/// does not count).
bool ProductNameExists(const QString& name, bool* exists, QString* error = nullptr);
/// Inserts Code, Name, ProUnit, Price and Remark of @p product as given.
bool InsertProduct(const TProduct& product, QString* error = nullptr);
/// The distinct units of the charge items, in the order the database gives
/// them; nothing on failure.
std::optional<QStringList> GetProductUnits(QString* error = nullptr);
/// The price as it is stored: "0" for an empty (or blank) text, the number
/// without surrounding blanks, nothing when the text is not a number ("-",
/// ".", "1,000", "abc").
std::optional<QString> PriceForStore(const QString& typed);

/// The charge items whose Code or Name contains @p text (trimmed; letter case
/// ignored; "%" and "_" are plain characters), or whose name's pinyin
/// initials contain it (IsInitialsText), newest first (Id descending);
/// every item for an empty text. At most @p limit items when it is above 0.
/// Price comes with two decimals. A failing query gives nothing, with the
/// reason in @p error.
std::optional<QList<TProduct>> SearchProducts(const QString& text, int limit = 0, QString* error = nullptr);

/// The students for the editor's picker: those with @p text (trimmed, letter
/// case ignored) in any of the ten shown columns (StudentName, StudentPhone,
/// School, Grade, IDCard, Address, Major, Teacher, Classtime, Classroom),
/// newest first; every student for an empty text. At most @p limit students
/// when it is above 0. A failing query gives nothing, with the reason in
/// @p error.
std::optional<QList<TStudent>> SearchStudents(const QString& text, int limit = 0, QString* error = nullptr);

/// The students' columns as the editor's picker lists them: StudentName,
/// StudentPhone, School, Grade, IDCard, Address, Major, Teacher, Classtime,
/// Classroom. The searches give them in this order, after the Id.
const RecordColumns<TStudent>& StudentListColumns();

/// The statement behind SearchStudents (its rows have kStudentSearchColumns
/// texts, turned into a student by StudentFromSearchRow), for readers on
/// other connections.
QString StudentSearchSql(const QString& text, int limit, SqlParams* params);
inline constexpr int kStudentSearchColumns = 11;
/// The columns of those rows whose texts repeat from student to student
/// (School, Grade, Major, Teacher, Classtime, Classroom), for ReadTextRows.
inline constexpr quint64 kStudentRepeatingColumns =
    (1 << 3) | (1 << 4) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 10);
TStudent StudentFromSearchRow(const QString* values);
/// The number of students, so that a reader of the whole list can make room
/// for it at once (a list grown step by step costs more than the count).
qsizetype StudentCount(QSqlDatabase db);
qsizetype StudentCount();
