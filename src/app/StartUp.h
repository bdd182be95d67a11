#pragma once

#include "data/DatabaseStart.h"

#include <functional>

/// The start of the program's database with windows (DatabaseStart.h):
/// opening and upgrading run in the background while a progress bar shows
/// how far an upgrade has come (it appears only when there is one).

/// The windowed program's start, before the login: choose, open (making a
/// new database when there is none), upgrade. False when the program must
/// not go on (a database of a newer version, an upgrade that could not be
/// made): the reason has been shown then. A database that cannot be
/// opened lets the program go on to the login, which says why.
///
/// @p meanwhile runs on this thread while the database is opened (and
/// before any upgrade shows): the start's own work, done instead of waiting.
bool StartProgramDatabase(const std::function<void()>& meanwhile = {});

/// The same steps again: with @p choose after "远程连接" was saved, without
/// it when the login finds the database not started yet. Shows nothing.
StartOutcome RestartDatabase(bool choose);

/// The steps with a bar for any mode: @p choose, then open (@p create) and
/// upgrade. Shows nothing but the bar.
StartOutcome StartDatabaseWithProgress(bool choose, bool create, const std::function<void()>& meanwhile = {});

/// True once a start in this run found the database ready.
bool DatabaseStarted();
