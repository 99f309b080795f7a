/*
 * Sends parameterised statements to an ODBC data source inside a transaction that the caller ends.
 * Connecting turns autocommit off, so each execute adds to the open transaction until commit or
 * rollback. execute prepares a statement handle of its own, binds the values from local buffers,
 * runs it and frees the handle when it leaves, by exception too. A flag records that work may be
 * open, and the destructor rolls such work back before it disconnects.
 */
#include "platform/odbc/OdbcConnection.h"

#include "core/Exceptions.h"
#include "platform/odbc/Driver.h"

#include <QDate>
#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace odbc {

namespace {

// The diagnostics the driver left on a handle, one per line.
QString diagnostico(SQLSMALLINT tipo, SQLHANDLE handle)
{
    QStringList linhas;
    for (const Diagnostic& d : diagnostics(tipo, handle))
        linhas << d.state + u' ' + d.text;
    return linhas.join(u'\n');
}

// Reads the driver's records at once, because the next call on the handle discards them.
// SQL_NO_DATA is not a success for SQL_SUCCEEDED, so a caller that accepts it has to test for it
// first.
void verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE handle, const QString& acao)
{
    if (SQL_SUCCEEDED(r))
        return;
    const QString d = handle ? diagnostico(tipo, handle) : QString();
    throw core::Exception(acao + (d.isEmpty() ? QString() : QStringLiteral(": ") + d));
}

} // namespace

Connection::Connection(const QString& dataSource)
{
    SQLHENV env = environment();
    SQLHDBC dbc = SQL_NULL_HDBC;
    verifica(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, QStringLiteral("Falha ao iniciar o ODBC"));
    dbc_ = dbc;
    const QByteArray nome = dataSource.toUtf8();
    // The data source keeps its own login: nothing secret passes through here.
    verifica(SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>(nome.constData())), SQL_NTS, nullptr, 0,
                        nullptr, 0),
             SQL_HANDLE_DBC, dbc, QStringLiteral("Não foi possível conectar à fonte de dados ODBC \"") + dataSource + u'"');
    verifica(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
             SQL_HANDLE_DBC, dbc, QStringLiteral("Falha ao abrir a transação ODBC"));
}

Connection::~Connection()
{
    auto* dbc = static_cast<SQLHDBC>(dbc_);
    if (dbc) {
        // ODBC refuses to disconnect while a transaction is open, so the rollback has to come
        // first.
        if (pending_)
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
}

qint64 Connection::execute(const QString& sql, const QVariantList& parameters)
{
    auto* dbc = static_cast<SQLHDBC>(dbc_);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    verifica(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, QStringLiteral("Falha no comando ODBC"));
    struct Libera {
        SQLHSTMT s;
        ~Libera() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
    } libera{stmt};
    const QByteArray texto = sql.toUtf8();
    verifica(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(texto.constData())), SQL_NTS),
             SQL_HANDLE_STMT, stmt, QStringLiteral("Falha ao preparar o comando ODBC"));
    // The buffers stay alive until the statement ran.
    std::vector<QByteArray> textos(parameters.size());
    // Each vector has one slot per parameter and is sized before the loop: the driver keeps the
    // addresses it is given and reads them at SQLExecute, and a growing vector would move them.
    std::vector<SQLBIGINT> inteiros(parameters.size());
    std::vector<double> reais(parameters.size());
    std::vector<SQL_DATE_STRUCT> datas(parameters.size());
    std::vector<SQLLEN> tamanhos(parameters.size());
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant& v = parameters[i];
        const SQLUSMALLINT n = SQLUSMALLINT(i + 1);
        SQLRETURN r;
        if (v.isNull()) {
            // The indicator alone carries the NULL, so no value buffer is needed and the type
            // named is only nominal.
            tamanhos[i] = SQL_NULL_DATA;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &tamanhos[i]);
        } else if (v.typeId() == QMetaType::QDate) {
            const QDate d = v.toDate();
            datas[i] = SQL_DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            tamanhos[i] = sizeof(SQL_DATE_STRUCT);
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &datas[i], 0,
                                 &tamanhos[i]);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            inteiros[i] = v.toLongLong();
            tamanhos[i] = 0;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &inteiros[i], 0,
                                 &tamanhos[i]);
        } else if (v.typeId() == QMetaType::Double) {
            reais[i] = v.toDouble();
            tamanhos[i] = 0;
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &reais[i], 0, &tamanhos[i]);
        } else {
            textos[i] = v.toString().toUtf8();
            // The length is in UTF-8 bytes, not characters: "ação" gives 6. The declared size
            // below is at least 1, since a driver may refuse a size of 0 for an empty text.
            tamanhos[i] = textos[i].size();
            r = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, textos[i].size()),
                                 0, textos[i].data(), textos[i].size(), &tamanhos[i]);
        }
        verifica(r, SQL_HANDLE_STMT, stmt, QStringLiteral("Falha ao informar o parâmetro %1 do comando ODBC").arg(i + 1));
    }
    // Set before the run, so that work left by a statement that fails is rolled back by the
    // destructor too.
    pending_ = true;
    const SQLRETURN r = SQLExecute(stmt);
    if (r != SQL_NO_DATA)
        verifica(r, SQL_HANDLE_STMT, stmt, QStringLiteral("Falha ao executar o comando ODBC"));
    SQLLEN linhas = 0;
    SQLRowCount(stmt, &linhas);
    // A driver that does not know the count reports -1; the caller then sees 0, the same as for a
    // statement that changed nothing.
    return linhas < 0 ? 0 : linhas;
}

void Connection::commit()
{
    auto* dbc = static_cast<SQLHDBC>(dbc_);
    verifica(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, QStringLiteral("Falha ao confirmar no ODBC"));
    // Reached only when the commit succeeded; after a failure the flag stays up and the destructor
    // still rolls back.
    pending_ = false;
}

void Connection::rollback()
{
    auto* dbc = static_cast<SQLHDBC>(dbc_);
    verifica(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, dbc, QStringLiteral("Falha ao desfazer no ODBC"));
    pending_ = false;
}

} // namespace odbc
