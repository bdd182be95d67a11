/*
 * Builds the program's tables from statements spelt by a Db::Dialect: the first-version tables and
 * indexes, then every upgrade step up to the wanted version, so a new database ends up like one
 * that was upgraded. Db::Database::create runs those statements, inserts the preset rows and
 * writes the version. CreateSchema wraps that in a transaction and commits only when all of it
 * succeeded. DeclaredColumnName reads the column spellings once from a throwaway in-memory
 * database made by the same statements. ReadVersion and VersionRefusal let callers check a
 * database's version before working on it.
 */
#include "data/Schema.h"

#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/Records.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Nine column declarations counting down from 9 to 1, each led by a comma so it can follow another
// column directly; the prefix "TotalBig" gives ", TotalBig9 text not null default ''" through ",
// TotalBig1 text not null default ''".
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
QStringList tableStatements(const Db::Dialect& dialect)
{
    const QString key = dialect.keyType();
    const QString text = QStringLiteral(" text not null default ''");
    const QString nocase = QLatin1Char(' ') + dialect.noCaseTextType() + QStringLiteral(" not null default ''");
    // The receipt number: without letter case, never empty-defaulted.
    const QString number = QLatin1Char(' ') + dialect.noCaseTextType() + QStringLiteral(" not null");
    const QString studentCols = QStringLiteral("School") + nocase + QStringLiteral(", Grade") + nocase +
                                QStringLiteral(", StudentName") + nocase + QStringLiteral(", StudentPhone") +
                                text + QStringLiteral(", IDCard") + text + QStringLiteral(", Address") +
                                text + QStringLiteral(", Major") + text + QStringLiteral(", Teacher") + text +
                                QStringLiteral(", Classtime") + text + QStringLiteral(", Classroom") + text;
    QStringList out;
    // Placeholders here are %1 key, %2 nocase and %3 text, so only Realname compares without
    // letter case.
    out << QStringLiteral("create table tb_User (ID %1, Realname%2, Password%3, Power%3, Status%3)")
               .arg(key, nocase, text);
    // The arguments fill %1 to %5 in order, so %5 (ReceiptNO) takes number and %4 is the shared
    // student columns.
    out << QStringLiteral("create table tb_ReceiptMain (Id %1, ReceiptNO%5, "
                          "ReceiptDate text, Paytype%2, Accountant%2, Recheck%2, Cashier%2, Creater%2, "
                          "Total numeric not null default 0, TotalBig%2%3, Remark%2, "
                          "PrintTimes integer not null default 0, LastPrint text, %4, LastEditor%2, "
                          "LastEditTime text)")
               .arg(key, text, digitBoxes(QStringLiteral("TotalBig")), studentCols, number);
    out << QStringLiteral("create table tb_ReceiptDetail (Id %1, \"index\" integer not null default 0, "
                          "ReceiptNO%4, Code%2, Name%2, ProUnit%2, "
                          "Num numeric, Price numeric, SubTotal numeric%3, Remark%2)")
               .arg(key, text, digitBoxes(QStringLiteral("SubTotal")), number);
    out << QStringLiteral(
               "create table tb_ReceiptNO (Id %1, PreCustom%2, PreDate integer not null default 1, "
               "BeginNum%2)")
               .arg(key, text);
    // The id is a plain integer primary key rather than the dialect's key type, because
    // InsertPresetRows writes the single row with id 1 itself.
    out << QStringLiteral("create table tb_Setting (id integer primary key, Title%1, Label%1, Remark%1, "
                          "Logo %2, QRCode %2)")
               .arg(text, dialect.blobType());
    out << QStringLiteral("create table tb_Student (Id %1, %2)").arg(key, studentCols);
    out << QStringLiteral("create table tb_Product (Id %1, Code%2, Name%2, ProUnit%3, "
                          "Price numeric not null default 0, Remark%3)")
               .arg(key, nocase, text);
    // Every lookup table has the same two columns, and its Name compares without letter case.
    for (const QString& table : Schema::LookupTables())
        out << QStringLiteral("create table %1 (ID %2, Name%3)").arg(table, key, nocase);
    out << QStringLiteral("create table tb_Translate (ID %1, OldValue%2, NewValue%2)").arg(key, text);
    return out;
}

QStringList indexStatements()
{
    // The unique index makes a second receipt with an existing ReceiptNO fail. The version 2 step
    // drops ix_ReceiptDetail_ReceiptNO and builds an index on receipt and line position in its
    // place.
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

} // namespace

// Returns false at the first failing insert, with the error text left by RunStatement. Rows
// already inserted are undone only by the caller's transaction, as in CreateSchema.
bool Schema::InsertPresetRows(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // Both preset accounts start with the empty password, each with a salt of its own.
    for (const QString& name : {kSuperAdmin, QStringLiteral("系统管理员")}) {
        const QString hash = HashPassword(QString());
        // An empty hash means hashing failed, so no account is stored without a usable password
        // hash.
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
    // The receipt numbering starts with no custom prefix, PreDate 1 and first number "001".
    if (!RunStatement(
            q, QStringLiteral("insert into tb_ReceiptNO (PreCustom, PreDate, BeginNum) values (?, ?, ?)"),
            {QString(), 1, QStringLiteral("001")}, error))
        return false;
    const QStringList payTypes = {QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("支付宝"),
                                  QStringLiteral("银行转账"), QStringLiteral("刷卡")};
    for (const QString& name : payTypes) {
        // tb_Paytype is one of LookupTables, so it exists before this insert runs.
        if (!RunStatement(q, QStringLiteral("insert into tb_Paytype (Name) values (?)"), {name}, error))
            return false;
    }
    return true;
}

namespace Schema {

QStringList LookupTables()
{
    return {QStringLiteral("tb_School"),  QStringLiteral("tb_Grade"),      QStringLiteral("tb_Major"),
            QStringLiteral("tb_Teacher"), QStringLiteral("tb_Classtime"),  QStringLiteral("tb_Classroom"),
            QStringLiteral("tb_Paytype"), QStringLiteral("tb_Accountant"), QStringLiteral("tb_Recheck"),
            QStringLiteral("tb_Cashier"), QStringLiteral("tb_Remark")};
}

QStringList CreateStatements(const Db::Dialect& dialect, int version)
{
    // Order matters: the preamble first, then the first version, then steps after 1 up to version.
    // With version 1 no step statements are added.
    return dialect.preamble() + tableStatements(dialect) + indexStatements() +
           StepStatements(dialect, 1, version);
}

bool CreateSchema(QSqlDatabase db, QString* error, int version)
{
    const Db::DatabasePtr database = Db::DatabaseOf(db);
    // Preset to the text used when db has no database object; later failures overwrite it with the
    // transaction's or the statements' own error.
    QString err = QStringLiteral("数据库未打开");
    if (database) {
        TransactionGuard tx(db);
        if (!tx.isActive()) {
            err = tx.errorText();
        } else if (database->create(db, version, &err)) {
            // True only once the commit succeeds; a failed commit reports the transaction's error
            // instead.
            if (tx.commit())
                return true;
            err = tx.errorText();
        }
    }
    // error may be null here, unlike in InsertPresetRows.
    if (error)
        *error = err;
    return false;
}

QString DeclaredColumnName(const QString& name)
{
    // The columns as a new SQLite database has them, read once.
    static const QHash<QString, QString> declared = [] {
        QHash<QString, QString> out;
        const Db::DatabasePtr memory = Db::LocalFile(QStringLiteral(":memory:"));
        Db::ScopedConnection connection(*memory);
        // If the in-memory database cannot open, the map stays empty for the life of the program
        // and every name comes back unchanged.
        if (!connection.isOpen())
            return out;
        QSqlQuery q(connection.database());
        for (const QString& sql : CreateStatements(memory->dialect()))
            q.exec(sql);
        q.exec(QStringLiteral("select p.name from sqlite_master m, pragma_table_info(m.name) p "
                              "where m.type = 'table'"));
        while (q.next()) {
            // "id" of tb_Setting and "ID" of the other tables: a name
            // declared as it is given stays as it is.
            const QString column = q.value(0).toString();
            // An exact spelling always maps to itself. The lower-case key is added only when free,
            // so tb_Setting's "id" keeps its own spelling.
            out.insert(column, column);
            if (!out.contains(column.toLower()))
                out.insert(column.toLower(), column);
        }
        return out;
    }();
    // Exact match first, then the lower-case key, else the name as given: "receiptno" gives
    // "ReceiptNO", while "Foo" stays "Foo".
    if (const auto exact = declared.constFind(name); exact != declared.constEnd())
        return *exact;
    return declared.value(name.toLower(), name);
}

bool ReadVersion(QSqlDatabase db, int* version, QString* error)
{
    const Db::DatabasePtr database = Db::DatabaseOf(db);
    if (!database) {
        if (error)
            *error = QStringLiteral("数据库未打开");
        return false;
    }
    return database->readVersion(db, version, error);
}

QString VersionRefusal(int version)
{
    // With kVersion 3, version 4 is refused as newer and 0 as unknown; 1 to 3 give the empty text.
    if (version > kVersion)
        return QStringLiteral("数据库版本 %1 比本程序新，请使用新版程序").arg(version);
    if (version < 1)
        return QStringLiteral("数据库版本 %1 无法识别").arg(version);
    return QString();
}

} // namespace Schema

bool Db::Database::create(QSqlDatabase db, int version, QString* error) const
{
    QSqlQuery q(db);
    // Statements run in order and the first failure stops with the driver's error text. Nothing is
    // rolled back here, so a partial schema is undone only by an enclosing transaction.
    for (const QString& sql : Schema::CreateStatements(dialect(), version)) {
        // Run as it stands: a server's function body is no place for placeholders.
        if (!q.exec(sql)) {
            *error = q.lastError().text();
            return false;
        }
    }
    // Short-circuit order: the version is written only after the preset rows are all in.
    return Schema::InsertPresetRows(db, error) && writeVersion(db, version, error);
}

bool EnsureDatabase(QString* error)
{
    // Collected locally so a null error is allowed; it is copied out only on failure.
    QString err;
    const bool ok = Db::Current()->ensure(&err);
    if (!ok && error)
        *error = err;
    return ok;
}
