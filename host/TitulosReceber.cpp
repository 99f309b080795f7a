/*
 * Opens one of three receivables windows: the titles list, the collection instructions or the
 * settlement. Each function hands runLibraryWindow a callback that creates its form and shows it
 * modally, so no form exists until runLibraryWindow calls back. The exit code is whatever
 * runLibraryWindow returns.
 */
#include "host/TitulosReceber.h"

#include "host/LibraryWindow.h"
#include "platform/ui/Application.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo.h"

namespace host {

int runReceivables(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                   QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        // The form is held by a local of the lambda, so it stays alive until ShowModal has
        // returned.
        core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(ui::Application.operator->()));
        lista->ShowModal();
    });
}

int runCollectionInstructions(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                              QTextStream& out, QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        core::Owned<TF_Instrucao_Titulo> janela(core::Create<TF_Instrucao_Titulo>(ui::Application.operator->()));
        janela->ShowModal();
    });
}

int runSettlement(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, QTextStream& out,
                  QTextStream& err)
{
    return runLibraryWindow(connection, options, out, err, [] {
        core::Owned<TF_Recebimento_Titulo> baixa(core::Create<TF_Recebimento_Titulo>(ui::Application.operator->()));
        baixa->ShowModal();
    });
}

} // namespace host
