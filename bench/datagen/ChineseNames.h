#pragma once

#include <QString>
#include <QStringList>

#include <random>

/// Word lists and makers of realistic Chinese names and texts for the
/// benchmark database. Everything draws from the one generator handed in,
/// so a fixed seed gives the same database every time.
namespace DataGen {

using Random = std::mt19937_64;

/// A whole number in [low, high].
int Between(Random& random, int low, int high);
/// One element of @p list.
const QString& Pick(Random& random, const QStringList& list);

/// A person's name: a common surname and one or two given characters.
QString PersonName(Random& random);
/// A mobile number: 11 digits starting with 13-19.
QString MobileNumber(Random& random);
/// An 18-character identity card number with a valid check character.
QString IdentityCardNumber(Random& random);
/// A street address: city, district, road, number, building and room.
QString Address(Random& random);

/// The lookup lists.
QStringList Schools();
QStringList Classes();
QStringList CourseContents();
QStringList ClassTimes();
QStringList ClassRooms();
QStringList PaymentTypes();
QStringList ReceiptRemarks();
/// @p count distinct person names (teachers, accountants ...).
QStringList DistinctPeople(Random& random, int count);

/// One charge item.
struct ChargeItem
{
    QString code;
    QString name;
    QString unit;
    qint64 priceFen = 0;
};

/// @p count charge items with distinct names and codes ("P00001" ...).
QList<ChargeItem> ChargeItems(Random& random, int count);

} // namespace DataGen
