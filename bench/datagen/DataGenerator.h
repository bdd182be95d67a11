#pragma once

#include <QSqlDatabase>
#include <QString>

namespace DataGen {

struct Options
{
    qint64 receipts = 200000;
    int students = 100000;
    int products = 10000;
};

struct Counts
{
    qint64 receipts = 0;
    qint64 lines = 0;
    qint64 students = 0;
    qint64 products = 0;
    qint64 lookupEntries = 0;
};

/// Fills a database made by the program's schema with the eleven lookup
/// lists, students, charge items and receipts over the five years 2014-2018,
/// in one transaction with prepared statements. The same options give the
/// same data every time (fixed seed).
bool FillDatabase(QSqlDatabase db, const Options& options, Counts* counts, QString* error);

} // namespace DataGen
