// libpq, loaded on first use rather than at start (core/OnDemandLibrary.h).
//
// The program reaches a PostgreSQL server through Qt's driver, which loads
// libpq when it connects; its own calls (bulk reads, copies, the state of a
// transaction) go through the functions below. Started on its SQLite file,
// the program never loads libpq and the libraries it brings (LDAP, SASL,
// TLS, Kerberos …).
//
// Every libpq function the program calls is defined here, one line each:
// a call of one that is missing fails to link (undefined reference), and
// adding it is a line of the same form with its parameters as in
// libpq-fe.h and what it answers without libpq.
#include "core/OnDemandLibrary.h"

#include <libpq-fe.h>

namespace {

OnDemandLibrary& libpq()
{
    static OnDemandLibrary library(TQ_LIBPQ_SONAME);
    return library;
}

// What a call answers when libpq cannot be loaded (never on a working
// connection, which needs it): a failed result, no data.
char kMissing[] = "libpq is not installed";
char kEmpty[] = "";

} // namespace

TQ_ON_DEMAND(libpq(), ConnStatusType, PQstatus, (const PGconn* conn), (conn), CONNECTION_BAD)
TQ_ON_DEMAND(libpq(), PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn),
             PQTRANS_UNKNOWN)
TQ_ON_DEMAND(libpq(), char*, PQerrorMessage, (const PGconn* conn), (conn), kMissing)
TQ_ON_DEMAND(libpq(), PGresult*, PQexecParams,
             (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
              const char* const* paramValues, const int* paramLengths, const int* paramFormats,
              int resultFormat),
             (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat),
             nullptr)
TQ_ON_DEMAND(libpq(), PGresult*, PQgetResult, (PGconn * conn), (conn), nullptr)
TQ_ON_DEMAND(libpq(), int, PQputCopyData, (PGconn * conn, const char* buffer, int nbytes),
             (conn, buffer, nbytes), -1)
TQ_ON_DEMAND(libpq(), int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg), -1)
TQ_ON_DEMAND(libpq(), ExecStatusType, PQresultStatus, (const PGresult* res), (res), PGRES_FATAL_ERROR)
TQ_ON_DEMAND(libpq(), char*, PQresultErrorMessage, (const PGresult* res), (res), kMissing)
TQ_ON_DEMAND(libpq(), char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode),
             nullptr)
TQ_ON_DEMAND(libpq(), char*, PQcmdTuples, (PGresult * res), (res), kEmpty)
TQ_ON_DEMAND(libpq(), int, PQntuples, (const PGresult* res), (res), 0)
TQ_ON_DEMAND(libpq(), int, PQnfields, (const PGresult* res), (res), 0)
TQ_ON_DEMAND(libpq(), char*, PQfname, (const PGresult* res, int field_num), (res, field_num), nullptr)
TQ_ON_DEMAND(libpq(), Oid, PQftype, (const PGresult* res, int field_num), (res, field_num), InvalidOid)
TQ_ON_DEMAND(libpq(), char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num),
             (res, tup_num, field_num), kEmpty)
TQ_ON_DEMAND(libpq(), int, PQgetlength, (const PGresult* res, int tup_num, int field_num),
             (res, tup_num, field_num), 0)
TQ_ON_DEMAND(libpq(), int, PQgetisnull, (const PGresult* res, int tup_num, int field_num),
             (res, tup_num, field_num), 1)
TQ_ON_DEMAND_VOID(libpq(), PQclear, (PGresult * res), (res))
