#pragma once
// The manager window's service invoices (NFS-e): the batch send of the ticked notes with their
// RPS tag texts, the manager's answers found again (by handle, by integration id, by RPS number
// and series) and applied to NORIX_NFE.NOTA_FISCAL, the key the city hall did not return typed
// by the user, resolve, discard and the tab's status. Owned by the window (TF_eDoc::nfse()); it
// works on the selected-notes query (TF_eDoc::selecionarNFSe).
#include "edoc/manager/ManagerAPI.h"
#include "edoc/nfse/TagsNFSe.h"
#include "core/TComponent.h"

class TF_eDoc;
namespace db {
class TQuery;
}

namespace edoc {

class GerenciadorNFSe : public core::TComponent {
    NORIX_CLASS(GerenciadorNFSe, core::TComponent)
public:
    explicit GerenciadorNFSe(TF_eDoc& janela);

    // The tag text of one RPS, stored in its row.
    QStringList gerarNFSe(int id_nota);
    // "Envia" of the tab on the selected notes.
    void enviarNFSeFacade(db::TQuery* selecao);
    void enviarLoteNFSe(db::TQuery* selecao);
    // "Resolve" of the tab: each note in processing looked for at the manager.
    void resolverNFSeFacade(db::TQuery* selecao);
    void resolverNFSe(db::TQuery* selecao);
    // The tab's status: the manager keeps no NFS-e service status, so the group shows production
    // in normal mode.
    void atualizarStatusNFSe();

    // One answer line of an NFS-e query read as a manager answer (the integration id is the note).
    TRetornoManager lerRetornoNFSe(const QString& linha) const;
    void aplicarSituacaoNFSe(const TRetornoManager& r);
    // Discards the note's RPS at the manager (found by its handle).
    void descartarNFSe(double id_nota);
    static bool nfseEncontrada(const QString& retorno);

    // The three queries of an RPS.
    QString consultarNFSePorHandle(const QString& handle);
    QString consultarNFSePorIntegracao(double id_nota);
    // Refuses a number or series that no RPS can have (they may come from an error text).
    QString consultarNFSePorRPS(const QString& numero, const QString& serie);

private:
    QString cidade() const;
    QString cnpj() const;
    QString consulta(const QString& visao, const QString& filtro);
    // An answer line that says the RPS is already at the manager, replaced by the query of that RPS.
    QString respostaJaExiste(const QString& linha);
    // A line naming a handle: the user may type the key the city hall did not send; then the
    // RPS is resolved and read again by its handle.
    QString respostaPorHandle(const QString& handle);
    // `id_nota`: the note a resolve looks for; 0: the note the answer names.
    void aplicaLinha(const QString& linha, double id_nota = 0);

    TF_eDoc& e_;
    TagsNFSe tags_;
};

} // namespace edoc
