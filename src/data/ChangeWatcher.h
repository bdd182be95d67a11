#pragma once

#include <QObject>

namespace Db {

/// Tells when the receipts changed through another connection: another desk
/// (or another program on the same file) stored, corrected, voided or
/// deleted one. Made by Database::watchChanges(); it works through the
/// event loop of the thread that made it, so a window can follow the other
/// desks without a click. Several changes in a row may be told once.
class ChangeWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ChangeWatcher() override;

Q_SIGNALS:
    void changed();
};

} // namespace Db
