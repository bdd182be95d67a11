#include "data/Schema.h"

#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString digitBoxes(const QString& prefix)
{
    QString out;
    for (int i = 9; i >= 1; --i)
        out += QStringLiteral(", %1%2 text not null default ''").arg(prefix).arg(i);
    return out;
}

// The tables of the first version, as databases of that version have them:
// never changed here, later versions change them by an upgrade step.
// Identity texts compare without letter case; amounts are NUMERIC; dates are
// "yyyy-MM-dd HH:mm:ss" text.
QStringList tableStatements()
{
    const QString text = QStringLiteral(" text not null default ''");
    const QString nocase = QStringLiteral(" text collate nocase not null default ''");
    const QString key = QStringLiteral("integer primary key autoincrement");
    const QString studentCols = QStringLiteral("School") + nocase + QStringLiteral(", Grade") + nocase +
                                QStringLiteral(", StudentName") + nocase + QStringLiteral(", StudentPhone") +
                                text + QStringLiteral(", IDCard") + text + QStringLiteral(", Address") +
                                text + QStringLiteral(", Major") + text + QStringLiteral(", Teacher") + text +
                                QStringLiteral(", Classtime") + text + QStringLiteral(", Classroom") + text;
    QStringList out;
    out << QStringLiteral("create table tb_User (ID %1, Realname%2, Password%3, Power%3, Status%3)")
               .arg(key, nocase, text);
    out << QStringLiteral("create table tb_ReceiptMain (Id %1, ReceiptNO text collate nocase not null, "
                          "ReceiptDate text, Paytype%2, Accountant%2, Recheck%2, Cashier%2, Creater%2, "
                          "Total numeric not null default 0, TotalBig%2%3, Remark%2, "
                          "PrintTimes integer not null default 0, LastPrint text, %4, LastEditor%2, "
                          "LastEditTime text)")
               .arg(key, text, digitBoxes(QStringLiteral("TotalBig")), studentCols);
    out << QStringLiteral("create table tb_ReceiptDetail (Id %1, \"index\" integer not null default 0, "
                          "ReceiptNO text collate nocase not null, Code%2, Name%2, ProUnit%2, "
                          "Num numeric, Price numeric, SubTotal numeric%3, Remark%2)")
               .arg(key, text, digitBoxes(QStringLiteral("SubTotal")));
    out << QStringLiteral(
               "create table tb_ReceiptNO (Id %1, PreCustom%2, PreDate integer not null default 1, "
               "BeginNum%2)")
               .arg(key, text);
    out << QStringLiteral("create table tb_Setting (id integer primary key, Title%1, Label%1, Remark%1, "
                          "Logo blob, QRCode blob)")
               .arg(text);
    out << QStringLiteral("create table tb_Student (Id %1, %2)").arg(key, studentCols);
    out << QStringLiteral("create table tb_Product (Id %1, Code%2, Name%2, ProUnit%3, "
                          "Price numeric not null default 0, Remark%3)")
               .arg(key, nocase, text);
    for (const QString& table : Schema::LookupTables())
        out << QStringLiteral("create table %1 (ID %2, Name%3)").arg(table, key, nocase);
    out << QStringLiteral("create table tb_Translate (ID %1, OldValue%2, NewValue%2)").arg(key, text);
    return out;
}

QStringList indexStatements()
{
    return {
        QStringLiteral("create unique index ux_ReceiptMain_ReceiptNO on tb_ReceiptMain (ReceiptNO)"),
        QStringLiteral("create index ix_ReceiptMain_ReceiptDate on tb_ReceiptMain (ReceiptDate)"),
        QStringLiteral("create index ix_ReceiptDetail_ReceiptNO on tb_ReceiptDetail (ReceiptNO)"),
        QStringLiteral("create index ix_Student_Identity on tb_Student (School, Grade, StudentName)"),
        QStringLiteral("create index ix_Student_GradeName on tb_Student (Grade, StudentName)"),
        QStringLiteral("create index ix_Product_Name on tb_Product (Name)"),
        QStringLiteral("create index ix_User_Realname on tb_User (Realname)"),
    };
}

bool insertPresetRows(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // Both preset accounts start with the empty password, each with a salt of its own.
    for (const QString& name : {kSuperAdmin, QStringLiteral("系统管理员")}) {
        const QString hash = HashPassword(QString());
        if (hash.isEmpty()) {
            *error = QStringLiteral("无法生成密码散列");
            return false;
        }
        if (!RunStatement(
                q,
                QStringLiteral("insert into tb_User (Realname, Password, Power, Status) values (?, ?, ?, ?)"),
                {name, hash, kRoleAdmin, kStatusActive}, error))
            return false;
    }
    if (!RunStatement(q,
                      QStringLiteral("insert into tb_Setting (id, Title, Label, Remark) values (1, ?, ?, ?)"),
                      {QStringLiteral("Venmarro软件收据"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
                       QStringLiteral("此处文字内容可在菜单的[抬头设置]修改")},
                      error))
        return false;
    if (!RunStatement(
            q, QStringLiteral("insert into tb_ReceiptNO (PreCustom, PreDate, BeginNum) values (?, ?, ?)"),
            {QString(), 1, QStringLiteral("001")}, error))
        return false;
    const QStringList payTypes = {QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("支付宝"),
                                  QStringLiteral("银行转账"), QStringLiteral("刷卡")};
    for (const QString& name : payTypes) {
        if (!RunStatement(q, QStringLiteral("insert into tb_Paytype (Name) values (?)"), {name}, error))
            return false;
    }
    return true;
}

} // namespace

namespace Schema {

QStringList LookupTables()
{
    return {QStringLiteral("tb_School"),  QStringLiteral("tb_Grade"),      QStringLiteral("tb_Major"),
            QStringLiteral("tb_Teacher"), QStringLiteral("tb_Classtime"),  QStringLiteral("tb_Classroom"),
            QStringLiteral("tb_Paytype"), QStringLiteral("tb_Accountant"), QStringLiteral("tb_Recheck"),
            QStringLiteral("tb_Cashier"), QStringLiteral("tb_Remark")};
}

QStringList CreateStatements(int version)
{
    return tableStatements() + indexStatements() + StepStatements(1, version);
}

bool CreateSchema(QSqlDatabase db, QString* error, int version)
{
    QString err;
    {
        TransactionGuard tx(db);
        if (!tx.isActive()) {
            err = tx.errorText();
        } else {
            QSqlQuery q(db);
            bool ok = true;
            for (const QString& sql : CreateStatements(version)) {
                if (!RunStatement(q, sql, {}, &err)) {
                    ok = false;
                    break;
                }
            }
            ok = ok && insertPresetRows(db, &err) && SqlDialect::WriteSchemaVersion(db, version, &err);
            q.finish();
            if (ok && tx.commit())
                return true;
            if (ok)
                err = tx.errorText();
        }
    }
    if (error)
        *error = err;
    return false;
}

} // namespace Schema

bool EnsureDatabase(QString* error)
{
    const QString path = DatabaseFile();
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建目录: ") + QFileInfo(path).absolutePath();
        return false;
    }
    // Build the database beside its final name and move it in place whole, so
    // an interrupted start never leaves a half-made Data.db.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    QString err;
    bool ok = false;
    {
        Db::ScopedConnection::Options options;
        options.create = true;
        Db::ScopedConnection connection(building, options);
        ok = connection.isOpen() && Schema::CreateSchema(connection.database(), &err);
        if (!connection.isOpen())
            err = connection.errorText();
    }
    if (ok && !QFile::rename(building, path)) {
        ok = false;
        err = QStringLiteral("无法创建数据库文件: ") + path;
    }
    if (!ok) {
        QFile::remove(building);
        if (error)
            *error = err;
    }
    Db::CloseConnections();
    return ok;
}
