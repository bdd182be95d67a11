#pragma once

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "grid/GridStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

/// The shared operations on students and charge items, used by their windows,
/// their imports and the saving of receipts. They are silent: each takes the
/// connection and the records it works on, and returns false with the
/// database's reason in @p error (empty when the statement simply touched no
/// row). Statements are built from StudentColumns() / ProductColumns() and
/// bind by name.

/// Sets @p exists when a student with @p student's School, Grade and
/// StudentName (without letter case) is stored.
bool StudentExists(QSqlDatabase db, const TStudent& student, bool* exists, QString* error);
/// Inserts the ten text columns of @p student as given (nothing trimmed).
bool InsertStudent(QSqlDatabase db, const TStudent& student, QString* error);
/// Writes the ten columns of @p student over the row whose Id is student.id;
/// false when no such row.
bool UpdateStudent(QSqlDatabase db, const TStudent& student, QString* error);
/// The student whose Id is @p id; nothing when there is none or on failure.
std::optional<TStudent> LoadStudent(QSqlDatabase db, const QString& id, QString* error);
/// Deletes the student whose Id is @p id; false when no row went.
bool DeleteStudent(QSqlDatabase db, const QString& id, QString* error);
/// Deletes every student; false when the table was empty.
bool DeleteAllStudents(QSqlDatabase db, QString* error);
/// The student grid (tvStudent): the hidden key Id, then the ten columns.
QList<GridColumnSpec> StudentGridColumns();
/// The statement of the student grid: every student, in stored order.
QString StudentListSql();

/// Sets @p exists when a charge item named @p name is stored (letter case
/// does not count).
bool ProductNameExists(QSqlDatabase db, const QString& name, bool* exists, QString* error);
/// Inserts Code, Name, ProUnit, Price and Remark of @p product as given.
bool InsertProduct(QSqlDatabase db, const TProduct& product, QString* error);
bool UpdateProduct(QSqlDatabase db, const TProduct& product, QString* error);
std::optional<TProduct> LoadProduct(QSqlDatabase db, const QString& id, QString* error);
bool DeleteProduct(QSqlDatabase db, const QString& id, QString* error);
bool DeleteAllProducts(QSqlDatabase db, QString* error);
/// The distinct units of the charge items, in the order the database gives
/// them; nothing on failure.
std::optional<QStringList> GetProductUnits(QSqlDatabase db, QString* error);
/// The price as it is stored: "0" for an empty (or blank) text, the number
/// without surrounding blanks, nothing when the text is not a number ("-",
/// ".", "1,000", "abc").
std::optional<QString> PriceForStore(const QString& typed);
/// The charge item grid (tvProduct): the hidden key Id, then the five columns.
QList<GridColumnSpec> ProductGridColumns();
QString ProductListSql();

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
