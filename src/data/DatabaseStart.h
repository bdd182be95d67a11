#pragma once

#include "data/Database.h"

#include <QString>

/// The one way the program comes to its database, the same for the SQLite
/// file and a server and for every mode (the windows, --pdf, --design):
/// choose the database from the settings of "远程连接", open it (making it
/// when there is none, where the mode wants that), upgrade an older one
/// (with its progress) or refuse a newer one. The login follows where the
/// mode has one.
struct StartOutcome
{
    enum Result
    {
        Ready,       ///< open and of this program's version
        Unreachable, ///< could not be opened (error says why): the settings may mend it
        Stop,        ///< refused (newer) or the upgrade failed: the program must not go on
    };
    Result result = Unreachable;
    QString error;
};

/// Step one, on the interface thread (the password may come from the
/// desktop's keyring): points the program at the database the settings
/// name. False with the reason when the server's settings cannot be used;
/// the program is then on that server all the same, and opening says why.
bool ChooseDatabase(QString* error);

/// Steps two and three on the chosen database (Db::Current()), on any
/// thread: with @p create a missing database is made (tables and preset
/// rows); then it must answer, and an older one is backed up into the
/// backup folder and upgraded with @p progress.
StartOutcome OpenDatabase(bool create, const UpgradeProgress& progress = {});
