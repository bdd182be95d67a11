/*
 * Keeps the accounts of tb_User behind a few calls. AddUser, UpdateUser and DeleteUser each run
 * inside inTransaction(), which reads the whole account list first and hands it to a lambda that
 * checks the rules and prepares one write; LoadUsers reads the same list without a transaction.
 * Typed passwords are hashed by hashInto() or SetPassword() before any write, and listed reads
 * leave the Password column out. Results come back as an Outcome or bool plus an error text.
 */
#include "users/UserStore.h"

#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/RecordColumns.h"
#include "data/SqlDialect.h"
#include "data/SqlHelpers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace UserStore {

namespace {

const QString kTable = QStringLiteral("tb_User");
const QString kKey = QStringLiteral("ID");

// The columns that may leave the store: all but the password.
QStringList listedColumns()
{
    QStringList names = RecordSql::Names(UserColumns());
    names.removeAll(QStringLiteral("Password"));
    // The key is put first, which readUsers() relies on when it reads the ID from index 0.
    return QStringList{kKey} + names;
}

TUser fromForm(const TFUser& form)
{
    return TUser{form.Id, form.Realname, form.Password, form.Power, form.Status};
}

bool isActiveAdministrator(const TUser& user)
{
    return user.Power == kRoleAdmin && user.Status == kStatusActive;
}

// IDs are whole numbers; anything else names no account.
std::optional<qlonglong> idValue(const QString& id)
{
    bool ok = false;
    // The text is trimmed before parsing: " 12 " gives 12 and "007" gives 7, while "" or "12a"
    // give nothing.
    const qlonglong value = id.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

std::optional<QList<TUser>> readUsers(QSqlDatabase db, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Accounts are sorted by the pinyin reading of Realname, then by ID so that equal names keep a
    // fixed order.
    const QString sql = RecordSql::Select(kTable, listedColumns()) + QStringLiteral(" order by ") +
                        SqlDialect::PinyinOrder(QStringLiteral("Realname")) + QStringLiteral(", ID");
    if (!RunStatement(query, sql, {}, error))
        return std::nullopt;
    QList<TUser> users;
    while (query.next()) {
        TUser user;
        user.Id = RecordSql::FieldTextAt(query, 0);
        RecordSql::Read(query, UserColumns(), &user);
        users.append(user);
    }
    return users;
}

const TUser* findById(const QList<TUser>& users, const QString& id)
{
    const auto wanted = idValue(id);
    if (!wanted)
        return nullptr;
    for (const TUser& u : users) {
        // IDs are compared as numbers, so a stored ID "7" matches a form ID "07".
        if (idValue(u.Id) == wanted)
            return &u;
    }
    return nullptr;
}

// Whether another account has @p name, letter case aside; an account keeps
// its own name (@p ownName) in any letter case. Nothing when the check
// could not be made.
std::optional<bool> nameTaken(const QString& name, const QString& ownName, QString* error)
{
    // A null ownName, as AddUser passes, always runs the lookup. On a rename from "li" to "LI" the
    // lookup is skipped, since the account keeps its own name.
    if (!ownName.isNull() && name.toLower() == ownName.toLower())
        return false;
    QString reason;
    const bool taken = RecordExistsNoCase(kTable, QStringLiteral("RealName"), name, &reason);
    // Any reason text means the lookup failed, whatever taken says; the caller turns the empty
    // result into Failed.
    if (!reason.isEmpty()) {
        *error = reason;
        return std::nullopt;
    }
    return taken;
}

// True when @p before is an active administrator, @p after is not, and no
// other account is one: the office could no longer delete or restore.
bool removesLastAdministrator(const QList<TUser>& users, const TUser& before, const TUser* after)
{
    // Nothing is lost when the account was not an active administrator, or still is one after the
    // change; after is null for a delete.
    if (!isActiveAdministrator(before) || (after && isActiveAdministrator(*after)))
        return false;
    // Example: with two active administrators A and B, setting A inactive finds B and is allowed.
    // With A alone, the loop finds none and the change is refused.
    for (const TUser& u : users) {
        if (u.Id != before.Id && isActiveAdministrator(u))
            return false;
    }
    return true;
}

bool nameIsEmpty(const TUser& user)
{
    return user.Realname.trimmed().isEmpty();
}

// The columns a change writes: the password only when a new one was given.
RecordColumns<TUser> writtenColumns(bool withPassword)
{
    RecordColumns<TUser> out;
    for (const auto& column : UserColumns()) {
        // Columns are matched by member pointer: without a new password the Password column is
        // left out of the update, so the stored hash stays.
        if (withPassword || column.field != &TUser::Password)
            out << column;
    }
    return out;
}

bool hashInto(TUser* user, QString* error)
{
    user->Password = HashPassword(user->Password);
    // An empty hash counts as a failure, so no account is written with an empty password.
    if (user->Password.isEmpty()) {
        *error = QStringLiteral("无法生成密码散列");
        return false;
    }
    return true;
}

// Runs @p change inside one transaction with the accounts as they are now,
// so the checks and the write see the same table.
template <class Change> Outcome inTransaction(QString* error, Change change)
{
    QString ignored;
    // Callers may pass a null error, because the checks below always write through the pointer.
    if (!error)
        error = &ignored;
    QSqlDatabase db = Db::Connection();
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    const auto users = readUsers(db, error);
    if (!users)
        return Outcome::Failed;
    QSqlQuery query(db);
    const Outcome outcome = change(*users, query, error);
    // Any outcome other than Done, whether a refusal or a failure, returns before commit(), so
    // nothing the lambda wrote is committed.
    if (outcome != Outcome::Done)
        return outcome;
    if (!tx.commit()) {
        *error = tx.errorText();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool prepared(QSqlQuery& query, const QString& sql, QString* error)
{
    if (query.prepare(sql))
        return true;
    *error = query.lastError().text();
    return false;
}

Outcome runWrite(QSqlQuery& query, QString* error)
{
    if (!query.exec()) {
        *error = query.lastError().text();
        return Outcome::Failed;
    }
    // Zero affected rows means the ID matched nothing, so an update or delete of an account
    // removed in the meantime gives NotFound.
    return query.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
}

} // namespace

std::optional<QList<TUser>> LoadUsers(QString* error)
{
    QString ignored;
    return readUsers(Db::Connection(), error ? error : &ignored);
}

Outcome AddUser(const TFUser& form, QString* error)
{
    return inTransaction(error, [&](const QList<TUser>&, QSqlQuery& query, QString* error) {
        TUser user = fromForm(form);
        // The name checks run before hashing, so a refused add computes no hash.
        if (nameIsEmpty(user))
            return Outcome::EmptyName;
        const std::optional<bool> taken = nameTaken(user.Realname, QString(), error);
        if (!taken)
            return Outcome::Failed;
        if (*taken)
            return Outcome::DuplicateName;
        if (!hashInto(&user, error))
            return Outcome::Failed;
        if (!prepared(query, RecordSql::Insert(kTable, RecordSql::Names(UserColumns())), error))
            return Outcome::Failed;
        RecordSql::Bind(query, UserColumns(), user);
        return runWrite(query, error);
    });
}

Outcome UpdateUser(const TFUser& form, QString* error)
{
    return inTransaction(error, [&](const QList<TUser>& users, QSqlQuery& query, QString* error) {
        const TUser* stored = findById(users, form.Id);
        if (!stored)
            return Outcome::NotFound;
        TUser user = fromForm(form);
        // The stored ID replaces the form's text, so the key bound below parses the same way
        // findById() matched it.
        user.Id = stored->Id;
        // For kSuperAdmin only the password from the form survives. Name, role and state are taken
        // back from the stored row, so the checks below pass on unchanged values.
        if (stored->Realname == kSuperAdmin) {
            user.Realname = stored->Realname;
            user.Power = stored->Power;
            user.Status = stored->Status;
        } else if (nameIsEmpty(user)) {
            return Outcome::EmptyName;
        } else if (user.Realname == kSuperAdmin) {
            return Outcome::ReservedName;
        }
        const std::optional<bool> taken = nameTaken(user.Realname, stored->Realname, error);
        if (!taken)
            return Outcome::Failed;
        if (*taken)
            return Outcome::DuplicateName;
        if (removesLastAdministrator(users, *stored, &user))
            return Outcome::LastAdministrator;
        // An empty password means keep the stored one. For example, an edit with both boxes empty
        // writes only name, role and state.
        const bool newPassword = !user.Password.isEmpty();
        if (newPassword && !hashInto(&user, error))
            return Outcome::Failed;
        const RecordColumns<TUser> columns = writtenColumns(newPassword);
        if (!prepared(query, RecordSql::Update(kTable, RecordSql::Names(columns), kKey), error))
            return Outcome::Failed;
        RecordSql::Bind(query, columns, user);
        // idValue() has a value here because findById() matched this ID by its number.
        query.bindValue(RecordSql::Placeholder(kKey), *idValue(user.Id));
        return runWrite(query, error);
    });
}

Outcome DeleteUser(const QString& id, QString* error)
{
    return inTransaction(error, [&](const QList<TUser>& users, QSqlQuery& query, QString* error) {
        const TUser* stored = findById(users, id);
        if (!stored)
            return Outcome::NotFound;
        if (stored->Realname == kSuperAdmin)
            return Outcome::Protected;
        if (removesLastAdministrator(users, *stored, nullptr))
            return Outcome::LastAdministrator;
        if (!prepared(query, QStringLiteral("delete from tb_User where ID = ?"), error))
            return Outcome::Failed;
        query.addBindValue(*idValue(stored->Id));
        return runWrite(query, error);
    });
}

bool PasswordMatches(const QString& id, const QString& password, QString* error)
{
    const auto key = idValue(id);
    // A non-numeric ID returns false without touching the database or the error text.
    if (!key)
        return false;
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    QString ignored;
    if (!RunStatement(query, QStringLiteral("select Password from tb_User where ID = ?"), {*key},
                      error ? error : &ignored))
        return false;
    // No row, meaning an unknown ID, gives false just like a wrong password.
    return query.next() && VerifyPassword(password, FieldText(query.value(0)));
}

bool SetPassword(const QString& id, const QString& password, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const auto key = idValue(id);
    if (!key)
        return false;
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        *error = QStringLiteral("无法生成密码散列");
        return false;
    }
    QSqlQuery query(Db::Connection());
    if (!RunStatement(query, QStringLiteral("update tb_User set Password = ? where ID = ?"), {hash, *key},
                      error))
        return false;
    // Zero affected rows means no account has the ID.
    return query.numRowsAffected() > 0;
}

} // namespace UserStore
