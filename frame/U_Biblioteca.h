#pragma once
// The start-up of a plug-in, shared by devplug and matplug: the start procedure run when the
// library is loaded, DBSync, LibExit and the showing of the module's main window.
#include "frame/HostHandle.h"

#include <QString>
#include <functional>
#include <memory>

namespace db { class Connection; }
namespace ui { class TForm; }

namespace U_Biblioteca {

// The library's main block: unit initialisations, then CriarFormulariosGlobais. Run once, when
// the library is loaded (after the host created its Qt application).
void IniciarBiblioteca();
void CriarFormulariosGlobais();

// Attaches Database1 to the host's connection, takes the hand-over parameters and sets the language.
void DBSync(std::shared_ptr<db::Connection> conexao);
// The hand-over rows as "NAME=value" lines, in N_VALUE order; the rows are deleted.
QString LeParametrosSessaoBDE();
void LibExit();

// The module's main window, just created: modal, after the clock check, then freed (and its
// reference cleared); non-modal, shown and left open.
void ExibirFormularioModulo(ui::TForm*& form, bool modal);
template <class T> void ExibirFormularioModulo(T*& form, bool modal)
{
    ui::TForm* shown = form;
    ExibirFormularioModulo(shown, modal);
    form = static_cast<T*>(shown);
}

// The C side of the exports: no exception leaves them (see frame/HostHandle.h).
void IniciarBibliotecaAoCarregar();
int DBSyncExportado(NorixHostHandle* handle);
int ExibirModuloExportado(const std::function<void()>& abreJanela);
void LibExitExportado();

} // namespace U_Biblioteca
