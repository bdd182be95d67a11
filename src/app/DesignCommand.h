#pragma once

/// The report designer on its own, for template authors:
///   tallyquill --design FILE.fr3
/// opens the designer on any file (a new report when it does not exist)
/// without login, with the sample receipt as its data. Nothing is read from
/// or written to the database.

/// True when the command line asks for it (its first argument is --design).
bool IsDesignCommand(int argc, char** argv);

/// Runs it; the exit status is 0 when the designer was closed, 1 when the
/// file could not be opened, 2 for a command line it cannot follow.
int RunDesignCommand(int argc, char** argv);
