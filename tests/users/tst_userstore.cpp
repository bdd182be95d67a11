/*
 * Tests UserStore and login directly against the database, without any window. Each test starts a
 * fresh TestWorkspace. The checks cover hashing of added passwords, the list order, name checks
 * that ignore case and blanks, the rules for updates and deletes that protect the super
 * administrator and the last active administrator, password checks, and how database errors are
 * reported. Data-driven tests pass UserStore::Outcome through QTest columns, and most then read
 * the stored row or the account count back to confirm what changed.
 */
#include "TestSupport.h"
#include "UserFixture.h"

#include "data/PasswordHash.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "users/Login.h"
#include "users/UserStore.h"

#include <QSqlQuery>
#include <QTest>

using UserStore::Outcome;

// Lets Outcome be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(UserStore::Outcome)

namespace {

TFUser form(const QString& id, const QString& name, const QString& password, const QString& power,
            const QString& status)
{
    // Fields in order: id, name, password, role, state. An empty id is used for new accounts.
    return TFUser{id, name, password, power, status};
}

void addOrdinary(const QString& name)
{
    QString error;
    QCOMPARE(UserStore::AddUser(form({}, name, QStringLiteral("pw"), kRoleUser, kStatusActive), &error),
             Outcome::Done);
}

} // namespace

class TestUserStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_work.start()); }
    void cleanup() { m_work.stop(); }

    void addedAccountLogsInWithItsHashedPassword()
    {
        QString error;
        // The password ends in a quote so that the store must pass it through intact, not only
        // plain text.
        QCOMPARE(UserStore::AddUser(
                     form({}, QStringLiteral("张三"), QStringLiteral("s3cret'"), kRoleUser, kStatusActive),
                     &error),
                 Outcome::Done);
        const QString id = IdOf(QStringLiteral("张三"));
        QCOMPARE(StoredUser(id), QStringList({"张三", "普通用户", "有效"}));
        const QString hash = StoredPasswordHash(id);
        // The stored value is an argon2id hash and contains no copy of the clear text.
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!hash.contains(QStringLiteral("s3cret")));
        QVERIFY(Login::FindActiveUser(QStringLiteral("张三"), QStringLiteral("s3cret'")).has_value());
        // Login needs the exact password; dropping the trailing quote fails.
        QVERIFY(!Login::FindActiveUser(QStringLiteral("张三"), QStringLiteral("s3cret")).has_value());
    }

    void listIsOrderedByNameWithoutPasswords()
    {
        addOrdinary(QStringLiteral("王五"));
        addOrdinary(QStringLiteral("李四"));
        addOrdinary(QStringLiteral("艾米"));
        QString error;
        const auto users = UserStore::LoadUsers(&error);
        QVERIFY2(users.has_value(), qPrintable(error));
        QStringList names;
        for (const TUser& u : *users) {
            names << u.Realname;
            // Listed accounts never carry a password, but each has an id for later edits.
            QVERIFY(u.Password.isEmpty());
            QVERIFY(!u.Id.isEmpty());
        }
        // Pinyin order: ai(艾) < chao(超) < li(李) < wang(王) < xi(系).
        QCOMPARE(names, QStringList({"艾米", "超级管理员", "李四", "王五", "系统管理员"}));
    }

    void namesAreCheckedWithoutLetterCase_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("added");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("other letter case") << "admin"
                                           << "Admin" << Outcome::DuplicateName;
        QTest::newRow("accented letters") << "Émile"
                                          << "émile" << Outcome::DuplicateName;
        // No existing account is added first. The super administrator already exists in the
        // workspace, so its name is refused.
        QTest::newRow("super administrator again") << ""
                                                   << "超级管理员" << Outcome::DuplicateName;
        // Quotes are stored as part of the name, and the two names differ, so both are kept.
        QTest::newRow("quotes are a name like any other") << "O'Brien"
                                                          << "O\"Brien'" << Outcome::Done;
        QTest::newRow("different names") << "admin"
                                         << "admin2" << Outcome::Done;
        // A 10000-character name is accepted, and the check below confirms it is stored whole.
        QTest::newRow("10,000 characters") << "" << QString(10000, QLatin1Char('x')) << Outcome::Done;
    }
    void namesAreCheckedWithoutLetterCase()
    {
        QFETCH(QString, existing);
        QFETCH(QString, added);
        QFETCH(Outcome, outcome);
        if (!existing.isEmpty())
            addOrdinary(existing);
        const int before = UserCount();
        QString error;
        QCOMPARE(UserStore::AddUser(form({}, added, {}, kRoleUser, kStatusActive), &error), outcome);
        // A refused add leaves the count unchanged; a successful one adds exactly one row.
        QCOMPARE(UserCount(), before + (outcome == Outcome::Done ? 1 : 0));
        if (outcome == Outcome::Done)
            QCOMPARE(StoredUser(IdOf(added)).value(0), added);
    }

    void updateRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("superIsOrdinary");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("after");
        // The workspace's two starting accounts are both administrators. "系统管理员" is the one that
        // can be disabled while the super administrator remains.
        const QString sys = QStringLiteral("系统管理员");
        const QString a = kRoleAdmin;
        const QString u = kRoleUser;
        const QString on = kStatusActive;
        const QString off = kStatusDisabled;
        QTest::newRow("ordinary change")
            << "张三"
            << "张三丰" << a << off << false << Outcome::Done << QStringList{"张三丰", a, off};
        // Renaming an account to its own name in other letter case is not a duplicate.
        QTest::newRow("own name in other letter case")
            << "ann"
            << "Ann" << u << on << false << Outcome::Done << QStringList{"Ann", u, on};
        QTest::newRow("name of another account")
            << "张三"
            << "ANN" << u << on << false << Outcome::DuplicateName << QStringList{"张三", u, on};
        QTest::newRow("renamed to the super administrator")
            << "张三"
            << "超级管理员" << a << on << false << Outcome::ReservedName << QStringList{"张三", u, on};
        // The update reports Done, but the super administrator's name, role and state are kept as
        // they were. Its password still changes, as checked below.
        QTest::newRow("super administrator keeps name, role and state")
            << "超级管理员"
            << "root" << u << off << false << Outcome::Done << QStringList{"超级管理员", a, on};
        QTest::newRow("one administrator disabled while another remains")
            << sys << sys << a << off << false << Outcome::Done << QStringList{sys, a, off};
        QTest::newRow("last active administrator disabled")
            << sys << sys << a << off << true << Outcome::LastAdministrator << QStringList{sys, a, on};
        QTest::newRow("last active administrator made ordinary")
            << sys << sys << u << on << true << Outcome::LastAdministrator << QStringList{sys, a, on};
        // Renaming is allowed; only losing the role or the active state is refused for the last
        // active administrator.
        QTest::newRow("last active administrator renamed")
            << sys << "新管理员" << a << on << true << Outcome::Done << QStringList{"新管理员", a, on};
    }
    void updateRules()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QString, power);
        QFETCH(QString, status);
        QFETCH(bool, superIsOrdinary);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, after);
        addOrdinary(QStringLiteral("张三"));
        addOrdinary(QStringLiteral("ann"));
        // Demoting the super administrator leaves "系统管理员" as the only active administrator.
        if (superIsOrdinary)
            QVERIFY(ExecSql(QStringLiteral("update tb_User set Power = ? where Realname = ?"),
                            {kRoleUser, kSuperAdmin}));
        const QString id = IdOf(target);
        // Kept so that a refused update can be shown to leave the hash byte for byte the same.
        const QString hashBefore = StoredPasswordHash(id);
        QString error;
        QCOMPARE(UserStore::UpdateUser(form(id, name, QStringLiteral("new pw"), power, status), &error),
                 outcome);
        QCOMPARE(StoredUser(id), after);
        // The password is replaced exactly when the change was stored.
        QCOMPARE(VerifyPassword(QStringLiteral("new pw"), StoredPasswordHash(id)), outcome == Outcome::Done);
        if (outcome != Outcome::Done)
            QCOMPARE(StoredPasswordHash(id), hashBefore);
    }

    // An empty new password leaves the stored one; the password change
    // still gives an account an empty password.
    void emptyNewPasswordKeepsTheStoredOne()
    {
        // The workspace account starts with an empty password, as passwordCheckAndChange also
        // shows.
        const QString id = IdOf(QStringLiteral("系统管理员"));
        QString error;
        QVERIFY(UserStore::SetPassword(id, QStringLiteral("x"), &error));
        QCOMPARE(UserStore::UpdateUser(
                     form(id, QStringLiteral("系统管理员"), {}, kRoleAdmin, kStatusDisabled), &error),
                 Outcome::Done);
        QCOMPARE(StoredUser(id), QStringList({"系统管理员", kRoleAdmin, kStatusDisabled}));
        QVERIFY(UserStore::PasswordMatches(id, QStringLiteral("x"), &error));
        // The update with an empty password kept "x"; only SetPassword can set an empty one.
        QVERIFY(!UserStore::PasswordMatches(id, QString(), &error));
        QVERIFY(UserStore::SetPassword(id, QString(), &error));
        QVERIFY(UserStore::PasswordMatches(id, QString(), &error));
    }

    void emptyNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void emptyNameIsRefused()
    {
        QFETCH(QString, name);
        const int before = UserCount();
        QString error;
        // Both an empty name and a blank one are refused on add, and nothing is inserted.
        QCOMPARE(UserStore::AddUser(form({}, name, {}, kRoleAdmin, kStatusActive), &error),
                 Outcome::EmptyName);
        QCOMPARE(UserCount(), before);
        const QString id = IdOf(QStringLiteral("系统管理员"));
        // Update refuses them too and keeps the account's stored name.
        QCOMPARE(UserStore::UpdateUser(form(id, name, {}, kRoleAdmin, kStatusActive), &error),
                 Outcome::EmptyName);
        QCOMPARE(StoredUser(id).value(0), QStringLiteral("系统管理员"));
    }

    void deleteRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("superIsOrdinary");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("ordinary account") << "张三" << false << Outcome::Done;
        QTest::newRow("an administrator while another remains") << "系统管理员" << false << Outcome::Done;
        QTest::newRow("the last active administrator") << "系统管理员" << true << Outcome::LastAdministrator;
        // The super administrator cannot be deleted, whatever other administrators exist.
        QTest::newRow("the super administrator") << "超级管理员" << false << Outcome::Protected;
        QTest::newRow("no row in hand") << "" << false << Outcome::NotFound;
        QTest::newRow("an account deleted meanwhile") << "999" << false << Outcome::NotFound;
    }
    void deleteRules()
    {
        QFETCH(QString, target);
        QFETCH(bool, superIsOrdinary);
        QFETCH(Outcome, outcome);
        addOrdinary(QStringLiteral("张三"));
        if (superIsOrdinary)
            QVERIFY(ExecSql(QStringLiteral("update tb_User set Power = ? where Realname = ?"),
                            {kRoleUser, kSuperAdmin}));
        // The empty id and "999" are passed as given; neither names a stored account, so both give
        // NotFound.
        const QString id = target.isEmpty() || target == QLatin1String("999") ? target : IdOf(target);
        const int before = UserCount();
        QString error;
        QCOMPARE(UserStore::DeleteUser(id, &error), outcome);
        // Only Done removes a row; every refusal leaves the count as it was.
        QCOMPARE(UserCount(), before - (outcome == Outcome::Done ? 1 : 0));
    }

    void passwordCheckAndChange()
    {
        const QString id = IdOf(QStringLiteral("系统管理员"));
        QString error;
        // The workspace account starts with an empty password, so the empty string matches.
        QVERIFY(UserStore::PasswordMatches(id, QString(), &error));
        QVERIFY(UserStore::SetPassword(id, QStringLiteral("它's new"), &error));
        QVERIFY(UserStore::PasswordMatches(id, QStringLiteral("它's new"), &error));
        QVERIFY(!UserStore::PasswordMatches(id, QString(), &error));
        QVERIFY(!UserStore::PasswordMatches(QStringLiteral("999"), QString(), &error));
        QVERIFY(!UserStore::PasswordMatches(QString(), QString(), &error));
        // An unknown id is refused without any database error.
        QVERIFY(!UserStore::SetPassword(QStringLiteral("999"), QStringLiteral("x"), &error));
        // error was never cleared, so none of the calls above wrote an error.
        QVERIFY(error.isEmpty());
        // Another account keeps its own password.
        QVERIFY(UserStore::PasswordMatches(IdOf(kSuperAdmin), QString(), &error));
    }

    void databaseErrorsComeBackAsFailures()
    {
        // Renaming the table makes every later query fail for the rest of the test.
        QVERIFY(GetQuery(QStringLiteral("alter table tb_User rename to tb_UserGone")).isActive());
        QString error;
        QVERIFY(!UserStore::LoadUsers(&error).has_value());
        QVERIFY(!error.isEmpty());
        // Cleared between calls so that each call is shown to write its own error text.
        error.clear();
        QCOMPARE(UserStore::AddUser(form({}, QStringLiteral("x"), {}, kRoleUser, kStatusActive), &error),
                 Outcome::Failed);
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!UserStore::PasswordMatches(QStringLiteral("1"), QString(), &error));
        QVERIFY(!error.isEmpty());
    }

private:
    TestWorkspace m_work;
};

// No window is used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
