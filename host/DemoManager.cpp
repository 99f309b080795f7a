/*
 * Plays the outside services of a demo run with local peers and points the demo's database rows
 * and the process environment at them. The rows are committed and stay after the run, so a later
 * start writes the new ports and passwords over them; the environment variables go when the object
 * that set them is destroyed. Whatever a start function or constructor returns must therefore live
 * as long as the windows that use it. The functions that return null leave the installation's own
 * service in charge. DemoWebhooks and DemoCartao share NORIX_INTEGRACAO_CA, which makes their
 * order matter.
 */
#include "host/DemoManager.h"

#include "server/Session.h"
#include "core/Settings.h"
#include "tests/support/net/CartaoPeer.h"
#include "tests/support/net/ManagerPeer.h"
#include "tests/support/net/HttpPeer.h"
#include "tests/support/net/SeguradoraPeer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <sqlite3.h>

namespace host {

QString senhaDaExecucao()
{
    QString senha;
    // bounded(26) gives 0 to 25, so each of the 24 characters lies between 'a' (a + 0) and 'z' (a
    // + 25).
    for (int i = 0; i < 24; ++i)
        senha += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return senha;
}

// The peer comes first because its ports go into the rows; the caller keeps the returned peer
// alive, as the committed rows lead to it.
std::unique_ptr<support::ManagerPeer> startDemoManager(server::Session& session)
{
    auto peer = std::make_unique<support::ManagerPeer>();
    const QString senha = senhaDaExecucao();
    // Only dd, MM and yyyy are replaced and the time is copied as it stands: on 10/03/2025 the
    // text is "10/03/2026 23:59:59".
    peer->setValidadeCertificado(QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy 23:59:59")));
    session.execute(QStringLiteral("UPDATE NORIX_NFE.PARAMETROS SET EDOC_PORTA = :PORTA, EDOC_SENHA = :SENHA "
                                   "WHERE EDOC_HOST = '127.0.0.1'"),
                    {QString::number(peer->port()), senha});
    // The points of sale keep their own copy of the manager's settings, so the same port and
    // password are written twice.
    session.execute(QStringLiteral("UPDATE NORIX_PDV.PARAMETROS SET EDOC_PORTA = :PORTA, EDOC_SENHA = :SENHA "
                                   "WHERE EDOC_HOST = '127.0.0.1'"),
                    {QString::number(peer->port()), senha});
    // The tills' SAT instance, on a port of its own.
    session.execute(QStringLiteral("UPDATE NORIX_PDV.PDV SET SAT_PORTA = :PORTA WHERE SAT_IP = '127.0.0.1'"),
                    {QString::number(peer->instanciaPDV().port())});
    session.commit();
    // The manager knows the notes the demo rows say it authorised or cancelled, and has a DANFE
    // for them and for every note it authorises.
    auto notas = session.prepare(QStringLiteral(
        "SELECT N.CHAVE_ACESSO, N.NUMERO_PROTOCOLO, N.SITUACAO, TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'), "
        "       TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS'), N.NUMERO_DOCUMENTO, N.SERIE, "
        "       N.NUMERO_PROTOCOLO_CANCELAMENTO "
        "  FROM NORIX_NFE.NOTA_FISCAL N JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        " WHERE P.EDOC_HOST = '127.0.0.1' AND N.SITUACAO IN ('A', 'C') AND LENGTH(N.CHAVE_ACESSO) = 44"));
    notas->execute();
    while (notas->next()) {
        // The query lets through only 'A' and 'C', so a note that is not cancelled is an
        // authorised one.
        const bool cancelada = notas->value(2).toString() == QLatin1String("C");
        // The key is both the index and a field of the document. The values don't follow the order
        // of the SELECT: the cancellation date (4) goes in before the authorisation date (3).
        peer->setDocumento(notas->value(0).toString(),
                           {notas->value(1).toString(), notas->value(0).toString(),
                            cancelada ? QStringLiteral("135") : QStringLiteral("100"),
                            cancelada ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                      : QStringLiteral("Autorizado o uso da NF-e"),
                            cancelada ? QStringLiteral("CANCELADA") : QStringLiteral("AUTORIZADA"), QStringLiteral("0"),
                            QString(), notas->value(4).toString(), notas->value(3).toString(), notas->value(5).toString(),
                            notas->value(6).toString(), notas->value(7).toString()});
    }
    peer->setDanfeDasAutorizadas(true);
    return peer;
}

namespace {

// The SQLite ODBC driver as the package installs it, by its full path; else by the name the
// package registers it under.
QString driverSQLiteOdbc()
{
    // The folder between /usr/lib and odbc depends on the machine's architecture, for example
    // x86_64-linux-gnu, so each one is tried and the first that holds the driver wins.
    for (const QString& pasta : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString driver = QStringLiteral("/usr/lib/%1/odbc/libsqlite3odbc.so").arg(pasta);
        if (QFileInfo::exists(driver))
            return driver;
    }
    return QStringLiteral("SQLite3");
}

// Runs one statement that returns no rows, with `valores` bound as text to its question marks in
// order. Anything but SQLITE_DONE throws, so a SELECT that finds a row would count as a failure.
void executa(sqlite3* db, const char* sql, const QStringList& valores = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < valores.size(); ++i) {
        const QByteArray v = valores.at(i).toUtf8();
        // Parameters count from 1, the list from 0. SQLITE_TRANSIENT makes SQLite copy the text,
        // as `v` is gone before the statement runs.
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    const int r = sqlite3_step(st);
    // Finalized before the result is checked, so that the throw leaves no open statement, which
    // would keep sqlite3_close from closing the database.
    sqlite3_finalize(st);
    if (r != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

} // namespace

// Prepares the table, then the ODBC file that names it, and sets ODBCINI last: a constructor that
// throws gets no destructor call, so a failure on the way leaves the environment as it was.
DemoEdocNFSe::DemoEdocNFSe(server::Session& session, const QString& databasePath)
{
    // The absolute folder keeps the paths written to the ODBC file valid whatever the working
    // directory of their reader.
    const QDir pasta = QFileInfo(databasePath).absoluteDir();
    arquivo_ = pasta.filePath(QStringLiteral("norix-demo-edoc-nfse.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(arquivo_).constData(), &db) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed; the message belongs
        // to that handle, so it is copied first.
        const std::string erro = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("the demo's NFS-e table " + arquivo_.toStdString() + ": " + erro);
    }
    // Closes the database on each way out from here; a throw between BEGIN and COMMIT thus rolls
    // the rows back.
    struct Fecha { sqlite3* db; ~Fecha() { sqlite3_close(db); } } fecha{db};
    executa(db, "CREATE TABLE IF NOT EXISTS TspdNFSe (nrps TEXT, serierps TEXT, cnpj TEXT, situacao TEXT, "
                "nprotocolo TEXT, dtautorizacao DATE, nnota TEXT, codverificacao TEXT)");
    // An RPS whose note is in typing again has not reached the city hall since: its row starts over.
    auto notas = session.prepare(QStringLiteral(
        "SELECT TO_CHAR(N.NUMERO_DOCUMENTO), N.SERIE, NORIX.SO_NUMERO(E.CGC) "
        "  FROM NORIX_NFE.NOTA_FISCAL N JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        "  JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        " WHERE P.EDOC_HOST = '127.0.0.1' AND N.ESPECIE = 'NFSE' AND N.SITUACAO = 'D'"));
    notas->execute();
    executa(db, "BEGIN");
    while (notas->next()) {
        const QStringList rps{notas->value(0).toString(), notas->value(1).toString(), notas->value(2).toString()};
        // The table has no unique key, so without this delete each run would add another row for
        // the same RPS. Rows of notes no longer in typing are kept.
        executa(db, "DELETE FROM TspdNFSe WHERE nrps = ? AND serierps = ? AND cnpj = ?", rps);
        executa(db, "INSERT INTO TspdNFSe (nrps, serierps, cnpj, situacao) VALUES (?, ?, ?, 'REJEITADA')", rps);
    }
    executa(db, "COMMIT");
    // QSaveFile replaces the old file only on commit, which also reports a write that failed
    // earlier.
    QSaveFile ini(pasta.filePath(QStringLiteral("norix-demo-odbc.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("the demo's ODBC file " + ini.fileName().toStdString() + " cannot be written");
    ini.write("[EdocNFSe]\nDescription=The demo's document manager: its NFS-e table\nDriver=" + driverSQLiteOdbc().toUtf8()
              + "\nDatabase=" + arquivo_.toUtf8() + "\n");
    if (!ini.commit())
        throw std::runtime_error("the demo's ODBC file " + ini.fileName().toStdString() + " cannot be written");
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
}

DemoEdocNFSe::~DemoEdocNFSe()
{
    // The table and the ODBC file stay on disk for the next run.
    qunsetenv("ODBCINI");
}

// Null when the installation has a data source or an ODBC file of its own, so the destructor never
// removes an ODBCINI that was set before.
std::unique_ptr<DemoEdocNFSe> startDemoEdocNFSe(server::Session& session, const QString& databasePath)
{
    if (!core::InstallationSetting(QStringLiteral("NORIX_EDOC_NFSE_DSN")).trimmed().isEmpty()
        || !qEnvironmentVariableIsEmpty("ODBCINI"))
        return nullptr;
    return std::make_unique<DemoEdocNFSe>(session, databasePath);
}

DemoInsurer::DemoInsurer() : peer_(std::make_unique<support::SeguradoraPeer>())
{
    qputenv("NORIX_AVERBACAO_URL", peer_->url().toString().toUtf8());
    qputenv("NORIX_AVERBACAO_CA", QFile::encodeName(support::SeguradoraPeer::arquivoCA()));
}

// The settings go before the peer does, as members are destroyed after this body.
DemoInsurer::~DemoInsurer()
{
    qunsetenv("NORIX_AVERBACAO_URL");
    qunsetenv("NORIX_AVERBACAO_CA");
}

std::unique_ptr<DemoInsurer> startDemoInsurer()
{
    if (!core::InstallationSetting(QStringLiteral("NORIX_AVERBACAO_URL")).trimmed().isEmpty())
        return nullptr;
    return std::make_unique<DemoInsurer>();
}

DemoWebhooks::DemoWebhooks(server::Session& session)
    : peer_(std::make_unique<support::HttpPeer>(support::testTlsIdentity()))
{
    // The request is not looked at: any document gets the same 200.
    peer_->setHandler([](const support::PeerRequest&) {
        return support::PeerAnswer::text(R"({"status":"OK","message":"Documento recebido"})", 200, "application/json");
    });
    qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
    // Only an address already on the local machine is replaced; an API aimed elsewhere keeps its
    // URL.
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = :URL "
                                   "WHERE NOME = 'QuorvaneWebhooks' AND URL LIKE 'https://127.0.0.1:%'"),
                    {peer_->url(QStringLiteral("/webhooks")).toString()});
    session.commit();
}

DemoWebhooks::~DemoWebhooks()
{
    qunsetenv("NORIX_INTEGRACAO_CA");
}

std::unique_ptr<DemoWebhooks> startDemoWebhooks(server::Session& session)
{
    if (!core::InstallationSetting(QStringLiteral("NORIX_INTEGRACAO_CA")).trimmed().isEmpty())
        return nullptr;
    return std::make_unique<DemoWebhooks>(session);
}

DemoCartao::DemoCartao(server::Session& session)
{
    const QString senha = senhaDaExecucao();
    peer_ = std::make_unique<support::CartaoPeer>(QStringLiteral("norix.demo"), senha);
    // What the customer paid through the demo order's link: validity counts from when it finished.
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    // The amount is in cents, 130000 for 1.300,00, and the payment starts 600 seconds before it
    // finishes: 14:50 for one finished at 15:00.
    peer_->pagamento(QStringLiteral("ORD-4660"), QStringLiteral("PAID"), 130000,
                     ontem.addSecs(-600).toString(Qt::ISODate), ontem.toString(Qt::ISODate));
    // A token from an earlier run belongs to that run's peer, so it is cleared along with its
    // validity.
    session.execute(QStringLiteral("UPDATE NORIX_MAT.INTEGRACAO_API SET URL = :URL, USUARIO = 'norix.demo', SENHA = :SENHA, "
                                   "TOKEN = NULL, VALIDADE_TOKEN = NULL "
                                   "WHERE NOME = 'Checkout' AND URL LIKE 'https://127.0.0.1:%'"),
                    {peer_->url(), senha});
    session.commit();
    // When DemoWebhooks has set the variable it stays the owner and must outlive this object,
    // since its destructor removes the variable without asking.
    if (qEnvironmentVariableIsEmpty("NORIX_INTEGRACAO_CA")) {
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        confiaNoPeer_ = true;
    }
}

DemoCartao::~DemoCartao()
{
    if (confiaNoPeer_)
        qunsetenv("NORIX_INTEGRACAO_CA");
}

} // namespace host
