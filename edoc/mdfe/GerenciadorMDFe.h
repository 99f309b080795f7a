#pragma once
// The manager window's cargo manifests (MDF-e): the batch send with its tag text, the manager's
// answer applied to NORIX_FIS.MDFE, resolve and discard, the service status and the emission mode
// (EnvioMDFe.cpp, SituacaoMDFe.cpp), and the events of an authorised manifest, closing and a
// driver included, with the observations of one in typing (EventosMDFe.cpp). Owned by the window
// (TF_eDoc::mdfe()); it works on the rows ticked on the MDF-e tab.
#include "edoc/manager/ManagerAPI.h"
#include "edoc/mdfe/TagsMDFe.h"
#include "core/TComponent.h"
#include "platform/data/TQuery.h"

class TF_eDoc;

namespace edoc {

class GerenciadorMDFe : public core::TComponent {
    NORIX_CLASS(GerenciadorMDFe, core::TComponent)
public:
    explicit GerenciadorMDFe(TF_eDoc& janela);

    // ---- send ----
    // The send of the MDF-e tab ("Envia"): `selecao` is what selecionarMDFe returned.
    void enviarMDFeFacade(db::TQuery* selecao);
    // The checks before a send ('E') or a resolve ('R'), each failing one told; false when any failed.
    bool verificaSelecaoMDFe(const QString& operacao);
    // The mode of the combo: 1 "NORMAL" or 2 "CONTINGENCIA", with the contingency reason.
    TFormaEmissao retornaModoMDFe() const;
    TRetornoManager enviarLoteMDFe(db::TQuery* selecao);
    double gerarNumeroLoteMDFe();
    void setarFormaEmissaoMDFe(TMDFe& mdfe);
    void setarSituacaoMDFeProcessamento(double id_mdfe);
    // The manifest's tag text, with the technical notes in force for it, stored in its row.
    void gerarTagsMDFe(TMDFe& mdfe, double lote);
    void gravarTX2MDFe(const TMDFe& mdfe);
    // The tag-line rule on a query of the point-of-sale connection (the same rule as every
    // document's).
    static void adicionarTagsFD(QStringList& linhas, db::TDataSet* query);

    // ---- situations, resolve, status and mode ----
    // The MDF-e list reopened, the rows of `processados` ticked again.
    void reselecionarMDFe(db::TDataSet* processados);
    void processarSituacaoMDFe(TRetornoManager& r, int flagResolve);
    void gravarXMLMDFe(const TRetornoManager& r);
    void setarSituacaoMDFeAutorizado(const TRetornoManager& r);
    void setarSituacaoMDFeCancelado(double id_mdfe, const QString& chave_acesso);
    void setarSituacaoMDFeDenegado(double id_mdfe);
    void setarSituacaoMDFeDigitacao(double id_mdfe);
    void setarSituacaoMDFeEncerrado(const TRetornoManager& r);
    TRetornoManager consultarMDFePorChave(const QString& chave, double id_mdfe);
    void exibirResultadoMDFe(const TRetornoManager& r);
    void gerenciaResolveMDFe(db::TQuery* selecao);
    TRetornoManager resolverMDFe(int id_mdfe, const QString& chave);
    void descartarMDFe(const QString& chave);
    void atualizarStatusMDFe();
    void lerStatusMDFe(const QString& retorno);
    void alterarModoMDFe(const QString& modo);

    // ---- events and observations ----
    void encerrarFacade();
    void gerenciaEncerramentoMDFe(db::TQuery* selecao);
    void encerrarMDFe(double id_mdfe);
    // A driver included in the ticked authorised manifests (in key list 1, as selecionarMDFe
    // leaves it): the one the user picks among the company's drivers.
    void inserirCondutorMDFe();
    QVariant pesquisarCondutor();
    void gravarCondutorMDFe(db::TQuery* condutor, double id_mdfe);
    bool verificaSelecaoObservacaoMDFe(db::TQuery* selecao);
    void observacaoMDFe();

    db::TQuery* Q_EncerramentoMDFe;
    db::TQuery* Q_DadosCondutorMDFe;

private:
    // One anonymous block on "Data_Base" with its own COMMIT; a failure is raised again with
    // `prefixo` before the database's text.
    void executa(const QString& bloco, const QVariantMap& valores, const QString& prefixo);
    // The block's update between switching the replication mode on and off (off on failure too).
    void executaReplicando(const QString& update, const QVariantMap& valores, const QString& prefixo);
    // The event form's moment and keys of one authorised manifest.
    void abreEncerramento(double id_mdfe);
    QString numeroSelecionado() const;

    TF_eDoc& e_;
    TagsMDFe tags_;
};

} // namespace edoc
