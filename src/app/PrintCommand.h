#pragma once

/// Printing without a window, for batches and for template authors:
///   tallyquill --pdf OUT.pdf --receipt NO [--template NAME]
///   tallyquill --pdf OUT.pdf --template-file FILE.fr3
/// The first renders a stored receipt with the chosen (or the named)
/// template; the second renders any template with sample data. Nothing is
/// written to the database; warnings go to standard error.

/// True when the command line asks for it (its first argument is --pdf).
bool IsPrintCommand(int argc, char** argv);

/// Runs it; the exit status is 0 when the PDF was written, 1 otherwise
/// (with the reason on standard error), 2 for a command line it cannot
/// follow.
int RunPrintCommand(int argc, char** argv);
