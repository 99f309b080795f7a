/*
 * Prepares a demo run for meat traceability and takes back its environment changes at the end. The
 * constructor supplies, as environment variables, the settings the installation left empty,
 * creates the library's folder and the database of the plant of origin, links that database to the
 * session and stores a fresh service password. The names of the variables it sets go into
 * definidas_, which the destructor walks to unset them, so the object has to live as long as the
 * windows that depend on those settings. The link comes after the origin database because it reads
 * back the path that may just have been defined.
 */
#include "host/Rastreabilidade.h"

#include "host/DemoDatabase.h"
#include "core/Settings.h"
#include "server/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace host {

namespace {

// The slaughter the plant of origin keeps: carcass 98816, whose second side came to the demo's
// plant as a quarter.
const char* const kOrigem[] = {
    "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE, CGC, SIF) "
    "VALUES (9871, 'Frigorífico Vale do Ivaí S.A.', 'PR', 'Ivaiporã', '33.444.555/0001-66', '3321')",
    "INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE, LATITUDE, LONGITUDE) "
    "VALUES (98801, 'Ivaiporã', 'PR', 4111506, '-24.2485', '-51.6849')",
    "INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('86870-000', 98801)",
    "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, ATIVA) VALUES (98802, 'Agropecuária Ivaí Ltda', "
    "'22.333.444/0001-55', 1)",
    "INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE, CNPJ_PROPRIEDADE, NIRF, "
    "NUMERO_CAR) VALUES (98804, 'Estância Ivaí', '86870-000', 98802, '22.333.444/0001-55', '7.654.321-0', 'PR-4111506-9Z8Y')",
    "INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL, "
    "ID_ENTIDADE_PROPRIETARIO) VALUES (98805, 9871, 98804, 98802)",
    "INSERT INTO NORIX_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (98806, 98805)",
    "INSERT INTO NORIX_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, NUMERO_NOTA_FISCAL_PRODUTOR) "
    "VALUES (98807, 98806, '5501')",
    "INSERT INTO NORIX_PEC.GTA (ID_GTA, ID_RECEBIMENTO_GADO, NUMERO_GTA) VALUES (98809, 98806, 'PR-112233')",
    "INSERT INTO NORIX_PEC.GRUPO_ESPECIE (ID_GRUPO_ESPECIE, DESCRICAO) VALUES (98810, 'Bovino')",
    "INSERT INTO NORIX_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, ID_GRUPO_ESPECIE, DESCRICAO) VALUES (98811, 98810, 'Angus')",
    "INSERT INTO NORIX_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO) "
    "VALUES (98812, 98806, 98811)",
    "INSERT INTO NORIX_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA) "
    "VALUES (98813, 98805, TRUNC(SYSDATE) - 4 + 0.25, 7)",
    "INSERT INTO NORIX_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (98814, 'Mediana')",
    "INSERT INTO NORIX_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_QUALIDADE_CARCACA, PESO1, PESO2) "
    "VALUES (98815, 98814, 131.2, 129.8)",
    "INSERT INTO NORIX_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, ID_CARCACA_PESAGEM, "
    "SEQUENCIA_ABATE, SEXO, NUMERO_DENTES) VALUES (98816, 9871, 98813, 98815, 9, 'M', 2)",
};

} // namespace

// Only the directory and base name of the database path are used, to place companions beside it.
// The rows are reached through the session, which must be writable because of the password update.
DemoRastreabilidade::DemoRastreabilidade(server::Session& session, const QString& database)
{
    const QFileInfo arquivo(database);
    // A setting that already has a value is kept and not noted, so the destructor will not unset
    // it.
    const auto define = [this](const char* nome, const QByteArray& valor) {
        if (!core::InstallationSetting(QString::fromLatin1(nome)).isEmpty())
            return;
        qputenv(nome, valor);
        definidas_ << nome;
    };
#ifdef NORIX_SAFETRACE_STANDIN
    QFile biblioteca(QStringLiteral(NORIX_SAFETRACE_STANDIN));
    // The file is opened before anything is defined, so an unreadable library leaves both settings
    // untouched.
    if (core::InstallationSetting(QStringLiteral("NORIX_SAFETRACE_BIBLIOTECA")).isEmpty() && biblioteca.open(QIODevice::ReadOnly)) {
        define("NORIX_SAFETRACE_BIBLIOTECA", QFile::encodeName(biblioteca.fileName()));
        // Hashed from the bytes on disk at each run, so a rebuilt library needs no constant
        // changed here.
        define("NORIX_SAFETRACE_BIBLIOTECA_SHA256", QCryptographicHash::hash(biblioteca.readAll(), QCryptographicHash::Sha256).toHex());
    }
#endif
    pasta_ = core::InstallationSetting(QStringLiteral("NORIX_SAFETRACE_STANDIN_PASTA"));
    if (pasta_.isEmpty()) {
        // For /tmp/demo.db this gives /tmp/demo-rastreio.
        pasta_ = arquivo.dir().filePath(arquivo.completeBaseName() + QStringLiteral("-rastreio"));
        define("NORIX_SAFETRACE_STANDIN_PASTA", QFile::encodeName(pasta_));
    }
    // Runs for a configured folder too; mkpath also creates missing parents and accepts a folder
    // that exists.
    QDir().mkpath(pasta_);

    // The plant of origin's database, made once beside the demo's.
    if (core::InstallationSetting(QStringLiteral("NORIX_DBLINK_ORIGEM")).isEmpty()) {
        const QString origem = arquivo.dir().filePath(arquivo.completeBaseName() + QStringLiteral("-origem.db"));
        // An origin database already there is used as it is, so an edit to kOrigem shows only once
        // the old file is removed.
        if (!QFileInfo::exists(origem)) {
            // Written whole from a cached image: a fresh demo starts without building a database.
            QCryptographicHash digest(QCryptographicHash::Md5);
            // The key covers the text of the statements, so changing one asks for a different
            // cached image.
            for (const char* sql : kOrigem)
                digest.addData(QByteArrayView(sql));
            server::Session::createFile(origem, cachedDemoImage(QStringLiteral("origem"), digest.result(),
                                                                [](server::Session& planta) {
                                                                    // Array order matters: a row precedes those that
                                                                    // refer to it, as entity 98802, then property 98804,
                                                                    // then purchase order 98805.
                                                                    for (const char* sql : kOrigem)
                                                                        planta.execute(QString::fromUtf8(sql));
                                                                    planta.commit();
                                                                }),
                                       true);
        }
        define("NORIX_DBLINK_ORIGEM", QFile::encodeName(origem));
    }
    // Done for a configured origin database as well as for the one made above.
    session.attachLink(QStringLiteral("ORIGEM"), core::InstallationSetting(QStringLiteral("NORIX_DBLINK_ORIGEM")));

    QString senha;
    // bounded(26) yields 0 to 25, so the characters run from 'a' to 'z'.
    for (int i = 0; i < 24; ++i)
        senha += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    // Only parameters whose service address is on the loopback host get the made-up password;
    // others keep their own.
    session.execute(QStringLiteral("UPDATE NORIX_VEN.PARAMETROS SET SENHA_SAFE_TRACE = :SENHA "
                                   "WHERE URL_SAFE_TRACE LIKE 'https://127.0.0.1%'"),
                    {senha});
    session.commit();
}

DemoRastreabilidade::~DemoRastreabilidade()
{
    // The folder, the origin database and the stored password stay behind for the next run.
    for (const QByteArray& nome : definidas_)
        qunsetenv(nome.constData());
}

} // namespace host
