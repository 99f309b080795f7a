/*
 * Brings a plug-in to life inside a host process, attaches it to the host's database connection,
 * shows its window and takes it down again. The load step creates the shared forms and the data
 * module; DBSync needs those objects, and a module window comes after DBSync. A failed load cannot
 * be reported at once, so its text is kept in falhaAoCarregar, where the DBSync and module exports
 * look before doing anything. The functions ending in Exportado wrap the C++ ones and turn
 * exceptions into return codes or log lines.
 */
#include "frame/U_Biblioteca.h"

#include "frame/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "globals/U_NORIX.h"
#include "core/TDateTime.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/siLang.h"

#include <QApplication>
#include <cmath>
#include <cstring>

namespace U_Biblioteca {

namespace {

// Why the start procedure failed while the library was loading; every export then refuses.
QString& falhaAoCarregar()
{
    // A function-local static is built on first use, so the text can be stored even while the
    // library's own globals are being initialised.
    static QString falha;
    return falha;
}

// Marks the hand-over rows and is stripped from their names: "*BDE*LANGUAGE" with C_VALUE 2
// becomes the line "LANGUAGE=2".
const QString MarcaParametro = QStringLiteral("*BDE*");

} // namespace

void IniciarBiblioteca()
{
    // The units' own initialisations ran as the library was loaded, before this block.
    CriarFormulariosGlobais();
}

void CriarFormulariosGlobais()
{
    // CreateForm fills the global pointers that the rest relies on: DBSync installs F_Erro as the
    // exception handler and attaches the connection to DataModule_Library's Database1.
    ui::Application->CreateForm(F_PesquisaGlobal);
    ui::Application->CreateForm(F_PesquisaGlobal2);
    ui::Application->CreateForm(F_PesquisaGlobal5);
    ui::Application->CreateForm(F_PesquisaGlobal5Report);
    ui::Application->CreateForm(F_Erro);
    ui::Application->CreateForm(DataModule_Library);
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

QString LeParametrosSessaoBDE()
{
    core::Owned<db::TQuery> query(new db::TQuery);
    query->SetDatabaseName(QStringLiteral("data_base"));
    query->SQL.SetText(QStringLiteral(
        "select * from norix.norix_session where name like '*BDE*%' order by n_value"));
    query->Open();
    core::TStringList linhas;
    for (; !query->Eof(); query->Next()) {
        QString nome = query->FieldByName(QStringLiteral("NAME"))->AsString();
        nome.remove(MarcaParametro);
        linhas.Add(nome + QLatin1Char('=') + query->FieldByName(QStringLiteral("C_VALUE"))->AsString());
    }
    query->Close();
    // Deleted once read, so a later DBSync sees only rows written since. In LIKE the asterisks are
    // plain characters; only the percent sign is a wildcard.
    query->SQL.SetText(QStringLiteral("delete norix.norix_session where name like '*BDE*%'"));
    query->ExecSQL();
    return linhas.Text();
}

void DBSync(std::shared_ptr<db::Connection> conexao)
{
    ui::Application->CreateHandle();
    ui::Application->OnException = ui::Method(F_Erro, &TF_Erro::Translate);
    db::TDatabase* database = DataModule_Library->Database1;
    // A repeated DBSync starts from a closed database, with no data set left open on the previous
    // connection.
    database->CloseDataSets();
    database->Close();
    // The connection is attached twice. The parameters lie in the database itself, so a first
    // attachment is needed to read them; it is then dropped, Params is filled and the connection
    // attached again. Database1AfterConnect takes DEFAULT COMPANY from Params and would find no
    // hand-over value without this order.
    database->SetHandle(conexao);
    const QString parametros = LeParametrosSessaoBDE();
    database->SetHandle(std::shared_ptr<db::Connection>());
    database->Params.SetText(parametros);
    database->SetHandle(conexao);

    bool numero = false;
    // "2" selects language 2; a missing, empty or non-numeric value selects 1.
    const int idioma = database->Params.Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&numero);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(numero ? idioma : 1);
}

void ExibirFormularioModulo(ui::TForm*& form, bool modal)
{
    const core::TDateTime servidor = U_NORIX::DataHoraServidor();
    const core::TDateTime local = core::Now();
    if (!modal) {
        form->Show();
        return;
    }
    // From here on the window is freed on each way out: closed by the user, refused by the clock
    // check or left by an exception. As form is a reference, the caller's pointer is cleared too.
    struct LiberaJanela {
        ui::TForm*& form;
        ~LiberaJanela() { core::FreeAndNil(form); }
    } libera{form};
    // More than 0.125 day (three hours) apart either way. Compared in whole milliseconds: day
    // fractions from two clocks would otherwise put the exact boundary on either side.
    const double limite = 0.125 * 86400000.0;
    // The limit is 10,800,000 ms. A server at 08:00:00.000 and a local clock at 11:00:00.000 still
    // open the window; one millisecond more gives the warning. A refusal returns normally, so the
    // export reports NORIX_OK.
    if (std::abs(std::round((local.value - servidor.value) * 86400000.0)) > limite)
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::mtWarning, {ui::mbOK}, 0);
    else
        form->ShowModal();
}

void LibExit()
{
    core::FreeAndNil(F_PesquisaGlobal);
    core::FreeAndNil(F_PesquisaGlobal2);
    core::FreeAndNil(F_PesquisaGlobal5);
    core::FreeAndNil(F_Erro);
    // Freed after the forms, since Database1 belongs to it.
    core::FreeAndNil(DataModule_Library);
    // F_PesquisaGlobal5Report stays: it goes with the application object when the library unloads.
}

// ---------------------------------------------------------------- the C side of the exports

void IniciarBibliotecaAoCarregar()
{
    // The cast is null both without an application object and with a console-only one; the forms
    // need a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        falhaAoCarregar() = QStringLiteral("A biblioteca foi carregada sem a aplicação do hospedeiro.");
        return;
    }
    try {
        IniciarBiblioteca();
    } catch (const core::Exception& e) {
        falhaAoCarregar() = e.message();
    } catch (const std::exception& e) {
        falhaAoCarregar() = QString::fromUtf8(e.what());
    }
    if (!falhaAoCarregar().isEmpty())
        qCritical("%s", qPrintable(falhaAoCarregar()));
}

int DBSyncExportado(NorixHostHandle* handle)
{
    // Checked before the first write: in a structure of another kind or version, error may not lie
    // where this code expects it.
    if (!handle || handle->magic != NORIX_HOST_HANDLE_MAGIC || handle->version != NORIX_HOST_HANDLE_VERSION)
        return NORIX_FOREIGN_HANDLE;
    const auto falhou = [handle](QString mensagem) {
        QByteArray texto = mensagem.toUtf8();
        // The text must leave room for the closing NUL, so at most 1023 bytes stay. A text of 1024
        // bytes ending in "ã" (two bytes) is cut to 1022, and 1023 are copied with the NUL.
        while (texto.size() >= NORIX_ERROR_SIZE) {   // cut whole characters only
            mensagem.chop(1);
            texto = mensagem.toUtf8();
        }
        std::memcpy(handle->error, texto.constData(), std::size_t(texto.size()) + 1);
        return int(NORIX_FAILED);
    };
    handle->error[0] = '\0';
    if (!falhaAoCarregar().isEmpty())
        return falhou(falhaAoCarregar());
    if (!handle->session)
        return falhou(QStringLiteral("DBSync sem sessão de banco de dados."));
    // Needed because the choice below takes whatever is not ODBC as an embedded session.
    if (handle->kind != NORIX_SESSION_EMBEDDED && handle->kind != NORIX_SESSION_ODBC)
        return falhou(QStringLiteral("DBSync com um tipo de conexão desconhecido."));
    try {
        DBSync(db::lentConnection(handle->kind == NORIX_SESSION_ODBC ? db::LentHandle::OdbcConnection
                                                                      : db::LentHandle::EmbeddedSession,
                                  handle->session));
        return NORIX_OK;
    } catch (const core::Exception& e) {
        return falhou(e.message());
    } catch (const std::exception& e) {
        return falhou(QString::fromUtf8(e.what()));
    } catch (...) {
        return falhou(QStringLiteral("Erro desconhecido"));
    }
}

int ExibirModuloExportado(const std::function<void()>& abreJanela)
{
    if (!falhaAoCarregar().isEmpty()) {
        qCritical("%s", qPrintable(falhaAoCarregar()));
        return NORIX_FAILED;
    }
    try {
        abreJanela();
        return NORIX_OK;
    } catch (...) {
        try {
            // Called inside the handler, while the exception is still the current one. Once DBSync
            // has run, OnException leads to F_Erro.
            ui::Application->HandleException(nullptr);
        } catch (const std::exception& e) {
            // The error window failed as well: the host's log is the last place left to tell.
            qCritical("%s", e.what());
        }
        return NORIX_FAILED;
    }
}

void LibExitExportado()
{
    try {
        LibExit();
    } catch (const std::exception& e) {
        // Nothing can be done about it at this point; the host goes on unloading.
        qCritical("%s", e.what());
    }
}

} // namespace U_Biblioteca
