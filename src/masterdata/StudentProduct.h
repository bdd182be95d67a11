#pragma once

#include "data/Records.h"

#include <QSqlDatabase>
#include <QStringList>

/// The shared operations on students and charge items. They work on the
/// program-wide records CurrentStudent and CurrentProduct.

/// True when a student with CurrentStudent's School, Grade and StudentName
/// (without letter case) exists.
bool StudentExists();
/// Inserts CurrentStudent (all ten text columns, nothing trimmed).
bool InsertStudent();

/// The same two inside the caller's transaction on @p db (receipt saving);
/// errors are returned in @p error instead of reported.
bool StudentExists(QSqlDatabase db, const TStudent& student, bool* exists, QString* error);
bool InsertStudent(QSqlDatabase db, const TStudent& student, QString* error);

/// True when a charge item named CurrentProduct.Name exists (without letter case).
bool ProductNameExists();
/// Inserts CurrentProduct.
bool InsertProduct();
/// The distinct units of the charge items.
QStringList GetProductUnits();
