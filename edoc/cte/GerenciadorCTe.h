#pragma once
// The manager window's CT-e: the send (in one batch, or one by one on layout 4.00) with the tag
// text and its checks (EnvioCTe.cpp), the manager's answers applied to NORIX_FIS.CTE, the query by
// key, resolve and discard, the service status and the emission mode (SituacaoCTe.cpp). Owned by
// the window (TF_eDoc::cte()); it works on the CT-e ticked on the CT-e or trip tab.
#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/cte/TagsCTe.h"
#include "edoc/manager/ManagerAPI.h"
#include "core/TComponent.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"

class TF_eDoc;

namespace edoc {

// The colour of a CT-e's result line for its situation and emission mode.
ui::TColor corResultadoCTe(const QString& situacao, const QString& descricaoFormaEmissao);
// The CT-e's status answer read as the window shows it: environment, the mode word ("Normal",
// "FSDA", "SVCRS", "SVCSP" or another text), the contingency service and the authority.
struct StatusCTe {
    QString ambiente, modo, scan, sefaz;
};
StatusCTe lerStatusServicoCTe(const QString& retorno);
// The mode combo's item for the mode word of a CT-e status answer; -1 leaves the combo.
int itemModoCTe(const QString& modo);

class GerenciadorCTe : public core::TComponent {
    NORIX_CLASS(GerenciadorCTe, core::TComponent)
public:
    explicit GerenciadorCTe(TF_eDoc& janela);

    // ---- send ----
    void gerenciaEnvioCTe(db::TQuery* selecao);
    bool verificaSelecaoEnvioResolveCTe(const QString& operacao);
    TRetornoManager enviarLoteCTe(db::TQuery* selecao);
    double gerarNumeroLoteCTe(QStringList& lista);
    void gerarTX2CTe(TCTe& cte);
    bool validarTagsCTe(const QString& numero, double id_cte);
    void setarFormaEmissaoCTe(TCTe& cte);
    void adicionarEmailsCTe(TCTe& cte);
    void gravarArquivoTX2CTe(const TCTe& cte);

    // ---- situations, resolve, status and mode ----
    TRetornoManager consultarCTe(const QString& chave_acesso, double id_cte);
    void gerenciaRetornoCTe(const TRetornoManager& retorno, bool descartar);
    void setarSituacaoCTeAutorizada(const TRetornoManager& retorno);
    void setarSituacaoCTeDigitacao(double id_cte);
    void setarSituacaoCTeDenegado(double id_cte);
    void descartarCTe(const QString& chave_acesso);
    void consultarStatusCTe();
    void lerStatusCTe(const QString& retorno);
    void gravarXmlCTe(const TRetornoManager& retorno);
    void remarcarSelecaoCTe(db::TDataSet* selecao);
    void exibirResultadoCTe(const TRetornoManager& retorno);
    void resolverCTeFacade(db::TQuery* selecao);
    TRetornoManager resolverCTe(double id_cte, const QString& chave_acesso);
    void alterarModoCTe(const QString& modo);
    QString retornaModoCTe();

    // ---- insurance endorsement ----
    // "Averbar Seguro" on the CT-e or trip tab: the run over the ticked CT-e.
    void averbarSeguroSelecionados();
    // Endorses the authorised CT-e of `lista` and cancels the endorsement of its cancelled ones,
    // then retries the pending cancellations; the list's CT-e are marked again in the grid. A
    // failure ends the run and is logged in red. `consultarStatus`: the service status first.
    void ProcessaAverbacaoSeguro(db::TQuery* lista, bool consultarStatus);
    // The cancelled CT-e whose endorsement cancellation is pending and may still be retried, as
    // the manager's CT-e selection (key list 1).
    db::TQuery* selecionarCTeAverbacaoPendente();

    TagsCTe& tags() { return tags_; }

private:
    // One anonymous block on "Data_Base" with its own COMMIT; a failure is raised again with
    // `prefixo` before the database's text.
    void executa(const QString& bloco, const QVariantMap& valores, const QString& prefixo);
    // The CT-e's answer line of a query, applied and written to the log; `descartar` as the
    // dispatcher takes it.
    void aplicaResposta(db::TQuery* selecao, const QString& linha, const QString& chave, bool descartar);
    // Builds, marks and appends one CT-e to `texto`; false when its checks failed.
    bool adicionaAoTexto(db::TQuery* selecao, const QString& numero, QStringList& texto);

    void averbarListaCTe(db::TQuery* lista);
    void gravarAverbacaoCTe(double id_cte, int operacao, const TXMLAverbacao& r);

    TF_eDoc& e_;
    TagsCTe tags_;
};

} // namespace edoc
