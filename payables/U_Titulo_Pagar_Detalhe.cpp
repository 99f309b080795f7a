/*
 * Shows one payable title for viewing or editing, directly on the record of the list's own query,
 * so what is typed, cancelled or reopened here happens to the list as well. The constructor builds
 * the controls and ties their events, FormCreate adds the child dialogs and the origin choices,
 * and each FormShow reopens the dependent queries by the title's key and then applies the business
 * rules to the controls. Saving runs through B_GravaClick into Grava or, for a goods return,
 * Gravar. FormClose settles unsaved changes, checks the due term and restores the controls,
 * because the same form serves the next title.
 */
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/TituloPagarColunas.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "core/FormatFloat.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "core/Exceptions.h"
#include "platform/data/TUpdateSQL.h"

TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

// The list moving under the shown detail (to a new instalment, to the search that follows it) is
// no choice of origin by the user: the origin's click rules stay out meanwhile.
struct SemEscolhaDeOrigem {
    explicit SemEscolhaDeOrigem(ui::TDBRadioGroup* rg) : rg_(rg), evento_(std::exchange(rg->OnClick, nullptr)) {}
    // The destructor gives the handler back also when a search or an Open throws inside the
    // guarded block; otherwise the origin group would stay deaf to the user's clicks for the rest
    // of the form's life.
    ~SemEscolhaDeOrigem() { rg_->OnClick = evento_; }
    ui::TDBRadioGroup* rg_;
    ui::TNotifyEvent evento_;
};

} // namespace

using namespace U_NORIX;

// Builds the form from code in a fixed order: buttons, value queries, header, page control, pages,
// and last the events. The pages need PageControl1, and the event lines dereference controls that
// the earlier calls created, so a control made later than its event line would be a null pointer
// there.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(core::TComponent* owner, TF_Titulo_Pagar* lista)
    : TF_DetailGrid2(owner), lista_(lista), fonte_(lista->DS_TituloPagar)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    SetCaption(QStringLiteral("Título Pagar Detalhe"));
    SetClientWidth(1000);
    SetClientHeight(660);

    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    b_parcela = CriaBotao(this, ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"),
                          QStringLiteral("Gera as parcelas do Título"), 100, 26);
    b_parcela->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_parcelaClick);

    CriaConsultasValores();
    CriaCabecalho();
    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    CriaPaginaDocumento();
    CriaPaginaDistribuicao();
    CriaPaginaFavorecido();
    CriaPaginaModalidade();
    CriaPaginaHistoricoPagamento();
    CriaPaginaOcorrencias();
    CriaPaginaAnexos();
    CriaPaginaNotaEntrada();
    CriaPaginasHistoricos();
    Q_Aux = CriaQuery(this, QStringLiteral("Q_Aux"), QStringLiteral(
        "SELECT /*PRG #4044*/ DECODE(:TIPO_ENTIDADE, 'J', MASCARA_CNPJ, 'F', MASCARA_CPF) MASCARA FROM NORIX.CONFIG_NORIX"));

    PageControl1->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe::PageControl1Change);
    DBEdit1->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit1Exit);
    DBDateEdit2->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit);
    DBDateEdit3->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit);
    RG_Origem->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe::RG_OrigemChange);
    RG_Origem->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::RG_OrigemClick);
    RG_Origem->OnEnter = ui::Method(this, &TF_Titulo_Pagar_Detalhe::RG_OrigemEnter);
    RG_Origem->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::RG_OrigemExit);

    dbMultaPerc->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::dbMultaPercExit);
    DBEdit8->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit8Exit);
    // The discount date and DBEdit8 share one exit handler, as DBEdit7 and DBEdit3 do further
    // down; a change in either handler has to suit both fields.
    DBDateEdit4->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit8Exit);
    dbMoraPerc->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::dbMoraPercExit);
    DBEdit9->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit9Exit);
    DBEdit12->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit12Exit);
    AdrockDBCalcEdit4->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit);
    DBComboBox1->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBComboBox1Exit);
    DBEdit16->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit16Exit);
    dbEdtTaxaBoleto->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit);
    DBEdit7->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit7Exit);
    DBEdit3->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit7Exit);
    DBEdit4->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit4Exit);

    b_Empresa->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_EmpresaClick);
    DBEdit20->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit20Exit);
    DBEdit20->OnKeyDown = ui::ClickOnF3(b_Empresa);
    B_Local->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_LocalClick);
    DBEdit13->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit13Exit);
    DBEdit13->OnKeyDown = ui::ClickOnF3(B_Local);
    B_Especie->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_EspecieClick);
    DBEdit15->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit15Exit);
    DBEdit15->OnKeyDown = ui::ClickOnF3(B_Especie);
    b_Fornecedor->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_FornecedorClick);
    DBEdit2->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit2Exit);
    DBEdit2->OnKeyDown = ui::ClickOnF3(b_Fornecedor);
    b_Banco->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_BancoClick);
    DBEdit10->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit10Exit);
    DBEdit10->OnKeyDown = ui::ClickOnF3(b_Banco);
    b_indice->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_indiceClick);
    DBEdit4->OnKeyDown = ui::ClickOnF3(b_indice);
    B_Contrato->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_ContratoClick);
    DBEdit18->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::DBEdit18Exit);
    DBEdit18->OnKeyDown = ui::ClickOnF3(B_Contrato);
    b_Matricula->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_MatriculaClick);
    dbdtDocumento->OnKeyDown = ui::ClickOnF3(b_Matricula, true);
    btnOrdemVenda->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::btnOrdemVendaClick);
    edtOrdemExp->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::edtOrdemExpExit);
    edtOrdemExp->OnKeyDown = ui::ClickOnF3(btnOrdemVenda, true);
    btnFavorecido->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::btnFavorecidoClick);
    edtFavorecido->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe::edtFavorecidoExit);
    edtFavorecido->OnKeyDown = ui::ClickOnF3(btnFavorecido, true);
    // Just a starting value: FormShow chooses the first field again on each show, by what is
    // enabled then.
    FirstTabField = DBEdit1;
}

// The query belongs to the list, not to this form. Closing it or changing its SQL here takes the
// list's rows away too, so whoever does that must open it again.
db::TQuery* TF_Titulo_Pagar_Detalhe::Titulo() const
{
    return lista_->Q_TituloPagar;
}

db::TField* TF_Titulo_Pagar_Detalhe::Campo(const char* nome) const
{
    return Titulo()->FieldByName(QLatin1String(nome));
}

// True for a changed record and for a new one, false while browsing or closed. Methods test it
// before writing to a field, because a title opened to be looked at stays out of edit state.
bool TF_Titulo_Pagar_Detalhe::Editando() const
{
    return Titulo()->State() == db::dsEdit || Titulo()->State() == db::dsInsert;
}

// Sets one parameter between the close and the open, so that the rows fetched are those of the new
// value. Other parameters keep what they had; a query that needs several set, such as Q_Resumo, is
// reopened by hand.
void TF_Titulo_Pagar_Detalhe::Reabre(db::TQuery* q, const char* parametro, const QVariant& valor)
{
    q->Close();
    q->ParamByName(QLatin1String(parametro))->SetValue(valor);
    q->Open();
}

// Runs the base creation first, then hooks the commit callbacks, so that AplicouTitulo follows a
// saved title but not a deleted one. The origin choices are filled here because one of them
// depends on the configuration.
void TF_Titulo_Pagar_Detalhe::FormCreate(core::TObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    nao_gravou = false;
    OnCommit = [this](bool exclusao) {
        if (!exclusao)
            AplicouTitulo();
    };
    // The child dialogs are owned by this form but kept in global pointers. Creating another
    // detail form would make those pointers lead to the new form's dialogs.
    F_Titulo_Pagar_Detalhe_Custo = core::Create<TF_Titulo_Pagar_Detalhe_Custo>(this, this);
    F_Titulo_Pagar_Detalhe_Modalidade = core::Create<TF_Titulo_Pagar_Detalhe_Modalidade>(this, this);
    F_Titulo_Pagar_Detalhe_Ocorrencia = core::Create<TF_Titulo_Pagar_Detalhe_Ocorrencia>(this, this);
    F_Titulo_Pagar_Detalhe_Anexos = core::Create<TF_Titulo_Pagar_Detalhe_Anexos>(this, this);
    F_GerarParcelasContasPagar = core::Create<TF_GerarParcelasContasPagar>(this, this);
    // The attachment's file is stored after its row is committed, and a deleted row has no file to
    // store.
    F_Titulo_Pagar_Detalhe_Anexos->OnCommit = [this](bool exclusao) {
        if (!exclusao)
            GravaArquivoAnexo();
    };
    // The origin choices: "Acadêmico" only where the academic titles are in use.
    const bool academico = LeConfiguracao(QStringLiteral("utiliza_academico")).toDouble() == 1;
    // Captions and values are two parallel lists matched by position: choosing the first caption,
    // \"Notas de Entradas\", stores \"M\". Both are emptied and filled together, and a skipped
    // choice must be missing from both, or the captions after it would store the wrong origin.
    RG_Origem->Items()->Clear();
    RG_Origem->Values()->Clear();
    const std::pair<const char*, const char*> origens[] = {
        {"Notas de Entradas", "M"}, {"Contratos", "T"}, {"Adiantamento", "A"}, {"Outras Despesas", "D"},
        {"Previsões", "P"}, {"Acadêmico", "C"}, {"Conversão", "O"}, {"Folha Pagamento", "L"}};
    for (const auto& [legenda, valor] : origens) {
        if (!academico && qstrcmp(valor, "C") == 0)
            continue;
        // The captions hold accented letters and are decoded as UTF-8; the codes are plain
        // letters, for which Latin-1 is enough.
        RG_Origem->Items()->Add(QString::fromUtf8(legenda));
        RG_Origem->Values()->Add(QLatin1String(valor));
    }
}

// Prepares the form for the current title. The key is read once and reused for the dependent
// queries. The origin gets its default before the rule methods run, since they decide by it, and
// the rules come after the queries they may look at. Controls left disabled by these rules are
// enabled again in FormClose.
void TF_Titulo_Pagar_Detalhe::FormShow(core::TObject* Sender)
{
    db::TQuery* titulo = Titulo();
    const QVariant chave = Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    // A request to unlink notes that was left over from the previous title must not make the next
    // save reload the notes of this one.
    desvincularNotas_ = false;
    PageControl2->SetActivePage(tbObservacao);
    Reabre(Q_Total, "Chave", chave);

    // For origin \"A\" the page is shared: the notes take a fixed strip of 132 at the top and the
    // settlement types fill the rest. For other origins the notes fill the page alone. A blank
    // origin takes the second branch, which fits the \"M\" it may receive further down.
    if (Campo("ORIGEM")->AsString() == QLatin1String("A")) {
        p_Total->SetVisible(true);
        gbTipoBaixa->SetVisible(true);
        gbNotaEntrada->SetAlign(ui::alTop);
        gbNotaEntrada->SetHeight(132);
        gbTipoBaixa->SetAlign(ui::alClient);
        TabSheet6->SetCaption(QStringLiteral("Compensação"));
    } else {
        p_Total->SetVisible(false);
        gbTipoBaixa->SetVisible(false);
        gbNotaEntrada->SetAlign(ui::alClient);
        TabSheet6->SetCaption(QStringLiteral("Nota Entrada"));
    }

    aprovacao = false;
    sql_baixa = Q_Baixa->SQL.Text();
    if (LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C"))
        Label6->SetCaption(QStringLiteral("Movimento"));

    // The first enabled field of the chain gets the first focus; DBEdit15 is the last resort and
    // is taken untested. The choice is made before the base class's show runs.
    if (RG_Origem->Enabled())
        FirstTabField = RG_Origem;
    else if (DBEdit13->Enabled())
        FirstTabField = DBEdit13;
    else if (DBEdit20->Enabled())
        FirstTabField = DBEdit20;
    else
        FirstTabField = DBEdit15;
    TF_DetailGrid2::FormShow(Sender);

    plano_contas_unificado = int(LeConfiguracao(QStringLiteral("plano_contas_unificado")).toDouble());
    MainTable = titulo;
    PageControl1->SetActivePage(TabSheet1);
    // The amounts follow the format of VALOR, so a change of its decimals reaches these eight
    // fields without touching them here.
    const QString formatoValor = Campo("VALOR")->DisplayFormat;
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO",
                          "DESCONTO_DIARIO"})
        Campo(c)->DisplayFormat = formatoValor;

    MostraResumoPagamentos();
    MostraCotacaoDia();

    // The settlements must be open before the next line, which lets the user print only when the
    // title has at least one.
    ReabreBaixa(sql_baixa);
    b_imprimir->SetEnabled(!Q_Baixa->IsEmpty());
    // Q_ConfigNorix has to be open before Q_Resumo, which takes two of its three parameters, the
    // international currencies, from it.
    Reabre(Q_ConfigNorix, "sequencial", chave);
    Q_Resumo->Close();
    Q_Resumo->ParamByName(QStringLiteral("sequencial"))->SetValue(chave);
    Q_Resumo->ParamByName(QStringLiteral("moeda_internacional1"))
        ->SetAsFloat(Q_ConfigNorix->FieldByName(QStringLiteral("MOEDA_INTERNACIONAL1"))->AsFloat());
    Q_Resumo->ParamByName(QStringLiteral("moeda_internacional2"))
        ->SetAsFloat(Q_ConfigNorix->FieldByName(QStringLiteral("MOEDA_INTERNACIONAL2"))->AsFloat());
    Q_Resumo->Open();
    Q_Cotacao->Close();
    Q_Cotacao->Open();

    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", chave);
    ReabreTotalCusto();
    Reabre(Q_Titulo_Modalidade, "SEQUENCIAL_TITULO_PAGAR", chave);
    Reabre(Q_HistoricoOcorrencia, "sequencial_titulo_pagar", chave);
    Reabre(Q_TituloPagarAnexos, "SEQUENCIAL_TITULO_PAGAR", chave);
    Reabre(Q_HistoricoCancelamentoPagFor, "SEQUENCIAL_TITULO_PAGAR", chave);
    // The tab appears only for a title that has such cancellations. The other tabs tied to a query
    // here are likewise decided right after the reopening, when the query holds this title's rows.
    TabSheet7->SetTabVisible(!Q_HistoricoCancelamentoPagFor->IsEmpty());
    const double empresa = Campo("CODIGO_EMPRESA")->AsFloat();
    // The company's parameters are opened ahead of the tab test below: with one financial approval
    // the approval history stays hidden, with two it shows.
    Reabre(Q_Parametros, "codigo_empresa", empresa);
    Reabre(Q_HistoricoAprovacao, "SEQUENCIAL_TITULO_PAGAR", chave);
    tbsHistoricoAprovacao->SetTabVisible(Q_Parametros->FieldByName(QStringLiteral("QTDE_APROVACAO_FINANCEIRA"))->AsFloat() > 1);
    Reabre(Q_NotaEntrada, "SEQUENCIAL_TITULO_PAGAR", chave);
    Reabre(Q_TipoBaixa, "CHAVE", chave);

    // A record without an origin starts as \"M\", but only while it can be written. It is set here
    // because later calls read it: AplicaLocalCobrancaUsuario, for one, does nothing for other
    // origins.
    if (Editando() && Campo("ORIGEM")->AsString().isEmpty())
        Campo("ORIGEM")->SetAsString(QStringLiteral("M"));

    // The stored value is asked of the table, not of the open record. A missing or null value
    // converts to 0 and gives no message; the message itself informs and blocks nothing.
    if (BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_PAGAR"), QStringLiteral("PEDIDO_CHEQUE"),
                        QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(), chave)
            .toDouble()
        == 1)
        ui::Application->MessageBox(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"),
                                    QStringLiteral(".:: Informação ::."), ui::MB_OK | ui::MB_ICONINFORMATION);

    RegraNovoTitulo();
    RegraControleAprovacao();
    RegraTituloIntegrado();
    // Cleared for each title, since a 1 left here would make FormClose run the list's search again
    // although no instalment dialog was opened.
    gerou_parcela = 0;
    AtivaDesativaControle();
    RegrasMetodoC();

    if (lista_->utiliza_devolucao == 1) {
        // The values of the goods return go into a new title only. An existing one, shown again in
        // this mode, keeps its own supplier, amount and issue date; the locks below apply to both.
        if (titulo->State() == db::dsInsert) {
            Campo("codigo_empresa")->SetAsFloat(lista_->v_EmpresaDevolucao);
            Campo("codigo_fornecedor")->SetAsFloat(lista_->v_ClienteDevolucao);
            // The name shown beside the supplier code is fetched by hand, because setting the code
            // from here does not pass through the field's exit handler.
            Campo("Razao_Social_Fornecedor")
                ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                           QStringLiteral("codigo_fornecedor"), QString(), lista_->v_ClienteDevolucao));
            Campo("valor")->SetAsFloat(lista_->v_ValorDevolucao);
            Campo("DATA_EMISSAO")->SetAsDateTime(DataHoraServidor());
        }
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
        // The goods return chose the supplier, and its title is one title: neither changes here.
        DBEdit2->SetReadOnly(true);
        b_Fornecedor->SetEnabled(false);
        b_parcela->SetEnabled(false);
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
    }

    RegraMoedaComPagamentos();
    RegraEmpresaNaInclusao();
    AplicaLocalCobrancaUsuario();

    // The unified chart of accounts changes two places that must agree: the panel is shown, and
    // the third grid column (index 2) is titled \"Conta Contábil\" instead of \"Empenho\".
    Panel12->SetVisible(plano_contas_unificado == 1);
    DBGrid2->Columns()->Items(2)->Title()->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil")
                                                                                  : QStringLiteral("Empenho"));

    RegrasItensOrigem();
    RegraFolhaPagamento();
    AtualizaPainelCambio();
    RegrasAdiantamento();
    desabilita_origem_avulso();
    RegraAlteracaoPelaLista();
    RegraTributacaoEntrada();
    habilita_origem_previsao();

    MostraConversoes();
    Reabre(Q_TitulosAdiantamento, "SEQUENCIAL_TITULO_PAGAR", chave);
    tabTitulosAdiantamento->SetTabVisible(!Q_TitulosAdiantamento->IsEmpty());

    RegrasContratoNotaCores();
    RegraCapitalGiro();

    AjustaDataEmissao();
    Reabre(Q_HistoricoCancelamento, "sequencial_titulo", chave);
    MostraOrdemVenda();
    // Called as if the user had just left the field, so that what depends on the order is worked
    // out for the title being shown.
    edtOrdemExpExit(edtOrdemExp);
    // The payee is the modalities' once the title has one.
    const bool semModalidade = Q_Titulo_Modalidade->IsEmpty();
    edtFavorecido->SetEnabled(semModalidade);
    btnFavorecido->SetEnabled(semModalidade);
}

// Opens the due dates of the current entry note. Without an open query, a row or a positive note
// number there is nothing to show, and a null number reads as 0 and is stopped by the same test.
void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(core::TObject*)
{
    if (!Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    const int nota = Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger();
    if (nota < 1)
        return;
    // The window is created without an owner, so the holder is what frees it, after the modal loop
    // ends or if it throws.
    core::Owned<TF_Titulo_Pagar_Vencimentos_Notas_Entrada> janela(core::Create<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(nullptr));
    janela->pb_Sequencial_Nota_Entrada = nota;
    janela->ShowModal();
}

// The base class saves first. If it throws, neither gravou nor the unlink request changes, so a
// second attempt still reloads the notes. The exchange reads and clears the request in one step,
// and the notes are reopened after the save so that the page shows what is stored.
void TF_Titulo_Pagar_Detalhe::Grava()
{
    TF_DetailGrid2::Grava();
    gravou = true;
    if (std::exchange(desvincularNotas_, false))
        Reabre(Q_NotaEntrada, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
}

// Saves the title without going through the base class's Grava, which is why it calls
// AplicouTitulo itself. The exit handlers run before the try: if one of them aborts, nothing has
// been posted yet.
void TF_Titulo_Pagar_Detalhe::Gravar(db::TQuery* Tabela)
{
    ExecutaOnExit();
    try {
        if (Tabela->State() == db::dsEdit || Tabela->State() == db::dsInsert)
            Tabela->Post();
        Tabela->ApplyUpdates();
        // Runs between applying and committing the cached updates. If it throws, CommitUpdates is
        // not reached, the change log is kept and the record still counts as having pending
        // changes.
        AplicouTitulo();
        desvincularNotas_ = false;
        Tabela->CommitUpdates();
        // Puts the record back into edit so that the user can go on typing after the save; the
        // catch below does the same after a failure and then passes the error on, leaving gravou
        // as it was.
        Tabela->Edit();
    } catch (...) {
        if (Tabela->State() != db::dsEdit && Tabela->State() != db::dsInsert)
            Tabela->Edit();
        throw;
    }
    gravou = true;
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick(core::TObject* Sender)
{
    if (!AtivaOuDesativa)
        core::Abort();   // opened to be looked at: its shortcut saves nothing either
    db::TQuery* titulo = Titulo();
    // What is typed counts, also in the field that still has the focus.
    ExecutaOnExit();
    // Moves what is still only in the edit controls into the record, so that the checks below see
    // it.
    titulo->UpdateRecord();
    // Trimmed before the test, so a number made of spaces is refused like an empty one. The abort
    // ends the click before anything is saved.
    if (Campo("NUMERO_TITULO")->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    if (Campo("CODIGO_ESPECIE")->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A due date never typed is refused as leaving it empty is.
    DBDateEdit3Exit(DBDateEdit3);
    if (!Editando())
        titulo->Edit();
    // The title of a goods return is saved and the form closed at once; the return keeps the base
    // class's save from running as well.
    if (lista_->utiliza_devolucao == 1) {
        Gravar(titulo);
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

// Finishes the current title before starting another: its costs are generated and its
// apportionment checked, and an abort from that check keeps the user on this title. The controls
// are reopened afterwards because the rules of the previous title may have locked them.
void TF_Titulo_Pagar_Detalhe::B_NovoClick(core::TObject* Sender)
{
    GeraCustoTituloPagar();
    Verifica_Rateio();
    if (!Editando())
        Titulo()->Edit();
    TF_DetailGrid2::B_NovoClick(Sender);
    b_parcela->SetEnabled(true);
    if (B_Novo->Enabled() && RG_Origem->CanFocus())
        RG_Origem->SetFocus();
    DBEdit20->SetReadOnly(false);
    DBEdit20->SetColor(ui::clWhite);
    DBEdit20->SetEnabled(true);
    b_Empresa->SetEnabled(true);
    AdrockDBCalcEdit4->SetEnabled(true);
    DBDateEdit4->SetEnabled(true);
    edmObservacao->SetReadOnly(false);
    edmObservacaoPagEletronico->SetReadOnly(false);
}

// Works in three stages. Unsaved changes are settled first; then, for an editable title, the
// apportionment and the due term are checked, and either may keep the form open; last, the
// captions and controls are restored. Setting Action to caNone and returning is what keeps the
// form open, and it skips the restoring, so the title's locks stay as they were.
void TF_Titulo_Pagar_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    db::TQuery* titulo = Titulo();
    // Two kinds of change count: those already posted to the cache and waiting to be applied, and
    // those still in the record being edited.
    const bool alterado = titulo->Active() && (titulo->UpdatesPending() || DataSetAlterado(titulo));
    if (!AtivaOuDesativa) {
        // Nothing of a title opened to be looked at is offered for saving.
        if (alterado)
            Cancela();
        fonte_->AutoEdit = true;
    } else if (lista_->utiliza_devolucao == 1) {
        // A goods return has no third answer: with anything but yes the form goes on closing, and
        // an edit still open is cancelled at the end.
        if (alterado && ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation,
                                       ui::mbYesNo) == ui::mrYes) {
            if (Editando())
                titulo->Post();
            titulo->ApplyUpdates();
            AplicouTitulo();
            desvincularNotas_ = false;
        }
    } else if (!NO_Update && alterado) {
        // Yes saves and no discards, both going on to the checks below. The third answer, which is
        // also what the default branch catches, leaves the form open with the changes untouched.
        switch (ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation,
                               ui::mbYesNoCancel)) {
        case ui::mrYes:
            Grava();
            break;
        case ui::mrNo:
            Cancela();
            nao_gravou = true;
            break;
        default:
            Action = ui::caNone;
            return;
        }
    }

    if (AtivaOuDesativa) {
        try {
            // The check reports a refusal by aborting. It is caught here and turned into a refused
            // close; other errors pass through to the caller.
            Verifica_Rateio();
        } catch (const core::EAbort&) {
            Action = ui::caNone;
            return;
        }
        // After the instalment dialog the list's query stands on a single title, so the filters
        // are reset and the list's search is run for the title's number. The origin's click
        // handler is out for the whole block, because the records move under the radio group.
        if (gerou_parcela == 1) {
            const SemEscolhaDeOrigem semEscolha(RG_Origem);
            db::TQuery* q = lista_->Q_TituloPagar;
            q->Close();
            q->ParamByName(QStringLiteral("chave"))->SetAsFloat(0);
            lista_->Combo_Empresa->SetKeyValue(0);
            lista_->CheckBox1->SetChecked(true);
            lista_->CheckBox2->SetChecked(false);
            lista_->CheckBox3->SetChecked(false);
            lista_->ComboBox1->SetItemIndex(0);
            // The change handler is called by hand so that whatever depends on this combo is
            // brought in line before the search fields after it are filled.
            lista_->ComboBox1Change(lista_->ComboBox1);
            lista_->ComboBox2->SetItemIndex(0);
            lista_->Word_Search->SetText(numero);
            lista_->B_Pesquisa->Click();
        }
        if (!aprovacao && titulo->Active() && !titulo->IsEmpty()) {
            // The days are counted by the database on truncated dates, so the time of day does not
            // matter: issued on the 10th at 14:00 and due on the 15th at 09:00 gives 5.
            core::Owned<db::TQuery> prazo(CriaQuery(nullptr, QStringLiteral("Q_Prazo"), QStringLiteral(
                "SELECT /*PRG #4044*/ NVL(DIAS_VENCIMENTO_FUTURO_PAGAR, 0) DIAS_VENCIMENTO_FUTURO_PAGAR,\n"
                "       NVL(DIAS_MINIMO_VENCIMENTO, 0) DIAS_MINIMO_VENCIMENTO,\n"
                "       TRUNC(:DATA_VENCIMENTO) - TRUNC(:DATA_EMISSAO) DIAS\n"
                "  FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA_LOCAL")));
            prazo->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->SetValue(Campo("DATA_VENCIMENTO")->Value());
            // The type is stated outright so that the bind does not depend on what the value
            // carries, as when a date is null; TRUNC and the subtraction need dates on both sides.
            prazo->ParamByName(QStringLiteral("DATA_VENCIMENTO"))->DataType = db::ftDateTime;
            prazo->ParamByName(QStringLiteral("DATA_EMISSAO"))->SetValue(Campo("DATA_EMISSAO")->Value());
            prazo->ParamByName(QStringLiteral("DATA_EMISSAO"))->DataType = db::ftDateTime;
            prazo->ParamByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->SetValue(Campo("CODIGO_EMPRESA_LOCAL")->Value());
            prazo->Open();
            // A company without a parameter row gets a minimum of 0, which switches the check
            // below off.
            double minimo = prazo->IsEmpty() ? 0 : prazo->FieldByName(QStringLiteral("DIAS_MINIMO_VENCIMENTO"))->AsFloat();
            const double dias = prazo->IsEmpty() ? 0 : prazo->FieldByName(QStringLiteral("DIAS"))->AsFloat();
            const bool pendente = titulo->UpdatesPending() || DataSetAlterado(titulo);
            // With changes pending, the commitments of the title's costs may replace the company's
            // minimum. The smallest one wins: a company's 10 with commitments of 5 and 7 gives 5.
            // The -1 stands for none found, so that a real 0 can still replace the 10 and switch
            // the check off.
            if (pendente) {
                core::Owned<db::TQuery> empenho(CriaQuery(nullptr, QStringLiteral("Q_PrazoEmpenho"), QStringLiteral(
                    "SELECT /*PRG #4044*/ NVL(MIN(P.DIAS_MINIMO_VENCIMENTO), -1) DIAS_MINIMO_VENCIMENTO\n"
                    "  FROM NORIX_FIN.CUSTO_TITULO_PAGAR C, NORIX_FIN.PARAMETROS_EMPENHO P\n"
                    " WHERE P.CODIGO_EMPENHO = C.CODIGO_EMPENHO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                    "   AND C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")));
                empenho->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
                empenho->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
                    ->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
                empenho->Open();
                if (const double d = empenho->Fields(0)->AsFloat(); d != -1)
                    minimo = d;
            }
            Reabre(Q_Conversao, "SEQUENCIAL_TITULO_PAGAR", Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
            // With a minimum of 10, a term of 7 days keeps the form open and one of 10 lets it
            // close. A title that has conversions is exempt.
            if (minimo > 0 && dias < minimo && Q_Conversao->IsEmpty() && !DataSetAlterado(titulo)) {
                ui::Application->MessageBox(QStringLiteral("O prazo de vencimento deve ser maior que ")
                                                + QString::number(minimo, 'f', 0) + QStringLiteral(" dias!"),
                                            QStringLiteral(".:: Informação ::."), ui::MB_OK | ui::MB_ICONINFORMATION);
                PageControl1->SetActivePage(TabSheet1);
                if (DBDateEdit2->CanFocus())
                    DBDateEdit2->SetFocus();
                Action = ui::caNone;
                return;
            }
        }
    }

    LbNacional->SetCaption(QStringLiteral("Liquidado"));
    LbEstrangeira1->SetCaption(QStringLiteral("Liquidado"));
    LbEstrangeira2->SetCaption(QStringLiteral("Liquidado"));
    lbMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional"));
    // Undoes what the show, its rules and RecarregaTitulo disabled; a control that a new rule
    // disables belongs in this list too. The list's type is written out because the controls are
    // of different classes and no common type would be deduced.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit18, DBEdit20, DBEdit4, DBEdit7, dbMultaPerc, dbMoraPerc,
             DBEdit12, DBEdit8, DBEdit9, DBEdit14, DBEdit11, DBEdit16, DBEdit10, dbEdtTaxaBoleto, dbdtDocumento,
             B_Local, b_Empresa, B_Especie, b_Fornecedor, B_Contrato, b_Matricula, b_indice, b_Banco, DBDateEdit2,
             DBDateEdit3, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico, DBComboBox1, AdrockDBCalcEdit4,
             RG_Origem})
        c->SetEnabled(true);
    // What the show made read-only (a return's supplier, the locked header of a tax entry) is
    // writable again for the next title.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit18, DBEdit20,
                                                                 DBEdit4, DBEdit7, dbMultaPerc, dbMoraPerc, DBEdit12,
                                                                 DBEdit8, DBEdit9, DBEdit14, DBEdit11, DBEdit16, DBEdit10,
                                                                 dbEdtTaxaBoleto, dbdtDocumento})
        static_cast<ui::TDBEdit*>(c)->SetReadOnly(false);
    // Left to the end because the checks above read the fields of the record being edited.
    if (Editando())
        titulo->Cancel();
}

// Brings the title's stored row back into the open record, then reloads its costs and locks the
// main header fields until the form closes. If the row is no longer found, the record is left as
// it is but the costs and the locks still follow.
void TF_Titulo_Pagar_Detalhe::RecarregaTitulo()
{
    db::TQuery* titulo = Titulo();
    const QVariant chave = Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    try {
        // The columns come from the shared table of title columns, so a column added there is also
        // refreshed here. The prefix keeps them apart from those of the joined kind table.
        QStringList colunas;
        for (const payables::ColunaTituloPagar& c : payables::ColunasTituloPagar)
            colunas << QStringLiteral("T.") + QLatin1String(c.nome);
        // The kind's code is taken through the join because the title stores its sequence number.
        // The net and the updated amounts are worked out by the database as of today, not copied
        // from columns.
        core::Owned<db::TQuery> armazenado(CriaQuery(nullptr, QStringLiteral("Q_Recarrega"), QStringLiteral(
            "SELECT /*PRG #4043*/ %1, ET.CODIGO_ESPECIE,\n"
            "       NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_LIQUIDO,\n"
            "       NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_ATUALIZADO\n"
            "  FROM NORIX_FIN.TITULO_PAGAR T\n"
            "  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
            " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR").arg(colunas.join(QStringLiteral(", ")))));
        armazenado->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
        armazenado->Open();
        if (!armazenado->IsEmpty()) {
            // The stored row becomes the record's own without being written back: the copy is
            // posted out of the posting rules and its change log forgotten, not applied.
            const auto antesPost = std::exchange(titulo->BeforePost, nullptr);
            const auto depoisPost = std::exchange(titulo->AfterPost, nullptr);
            const auto depoisEdit = std::exchange(titulo->AfterEdit, nullptr);
            // Puts the three events back when the block ends, also through an exception; without
            // it a failed copy would leave the list's query working without its posting rules.
            struct Restaura {
                db::TQuery* q;
                db::TDataSetNotifyEvent antesPost, depoisPost, depoisEdit;
                ~Restaura()
                {
                    q->BeforePost = antesPost;
                    q->AfterPost = depoisPost;
                    q->AfterEdit = depoisEdit;
                }
            } restaura{titulo, antesPost, depoisPost, depoisEdit};
            if (!Editando())
                titulo->Edit();
            // Fields are matched by name, and a column that the list's query does not have is
            // passed over, so the two statements need not list the same columns.
            for (int i = 0; i < armazenado->FieldCount(); ++i) {
                const db::TField* origem = armazenado->Fields(i);
                if (db::TField* destino = titulo->FindField(origem->FieldName()))
                    destino->SetValue(origem->Value());
            }
            titulo->Post();
            // Marks the posted copy as already applied; otherwise the next ApplyUpdates would
            // write the stored values back to the database.
            titulo->CommitUpdates();
            // Still inside the block, while AfterEdit is detached: reopening the record for typing
            // does not set off the rules of a user's edit.
            titulo->Edit();
        }
    } catch (...) {
        // The costs are reloaded on failure as well, so the grid shows stored rows whichever way
        // the refresh ends; the error then goes on to the caller.
        Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", chave);
        throw;
    }
    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", chave);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{RG_Origem, DBEdit20, b_Empresa, DBEdit15, B_Especie,
                                                                 DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice,
                                                                 DBEdit7, DBEdit2, b_Fornecedor})
        c->SetEnabled(false);
    // Read after the copy, so that the issue date and the note tab follow the stored origin and
    // not the one shown before. Both belong to origins \"M\", \"T\" and \"A\".
    const QString origem = Campo("ORIGEM")->AsString();
    const bool nota = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    MostraEmissaoDaNota(nota);
    TabSheet6->SetTabVisible(nota);
}

// Returns quietly when the company is among the permitted ones and throws otherwise, so a caller
// needs no test of its own. The focus is moved before the throw, as nothing after it runs; a null
// control just leaves the focus where it is.
void TF_Titulo_Pagar_Detalhe::VerificaEmpresaPermitida(double codigoEmpresa, ui::TWinControl* controle)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EmpresaPermitida"), QStringLiteral(
        "select * from norix.empresas_permitidas where codigo_empresa = :codigo_empresa")));
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(int(codigoEmpresa));
    q->Open();
    if (!q->IsEmpty())
        return;
    if (controle && controle->CanFocus())
        controle->SetFocus();
    throw core::Exception(QStringLiteral("Empresa não permitida!"));
}

// Gives a title of origin \"M\" the collection place set for the database user and locks the
// field. USER is the name of the Oracle session, compared without regard to case. With no row for
// the company and user, the field is left open for typing.
void TF_Titulo_Pagar_Detalhe::AplicaLocalCobrancaUsuario()
{
    if (Campo("ORIGEM")->AsString() != QLatin1String("M"))
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LocalCobranca"), QStringLiteral(
        "SELECT /*PRG #4044*/ P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL\n"
        "  FROM NORIX_FIN.PARAMETRO_LOCAL_COBRANCA P\n"
        "  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL\n"
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND UPPER(P.USUARIO) = UPPER(USER)")));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
    q->Open();
    if (q->IsEmpty()) {
        DBEdit13->SetEnabled(true);
        B_Local->SetEnabled(true);
        DBEdit13->SetColor(ui::clWhite);
        return;
    }
    // Only a new title or one whose place is 0 is filled. A title stored with place 3 keeps it
    // when the user's parameter says 7, although the field is locked in both cases.
    if (Editando() && (Titulo()->State() == db::dsInsert || Campo("CODIGO_EMPRESA_LOCAL")->AsFloat() == 0)) {
        Campo("CODIGO_EMPRESA_LOCAL")->SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))->Value());
        Campo("RAZAO_SOCIAL_LOCAL")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
    }
    DBEdit13->SetEnabled(false);
    B_Local->SetEnabled(false);
    DBEdit13->SetColor(ui::clMenu);
}

// The list decides whether the issue date may change, so both forms follow one rule; the colour
// shows the user the same answer.
void TF_Titulo_Pagar_Detalhe::AjustaDataEmissao()
{
    const bool habilita = lista_->habilitarDataEmissao(*Titulo());
    DBDateEdit1->SetEnabled(habilita);
    DBDateEdit1->SetColor(habilita ? ui::clWhite : ui::clBtnFace);
}

// Shows the sales order panel only for a title with at least one settlement of type \"CD\" tied to
// a receipt. The inner GROUP BY gathers the rows that the joins multiply, so a transaction with
// two receipts counts once.
void TF_Titulo_Pagar_Detalhe::MostraOrdemVenda()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Compensacoes"), QStringLiteral(R"(SELECT /*PRG #4044*/ COUNT(*) COMPENSACOES FROM (
SELECT TP.ID_TRANSACAO_TITULO_PAGAR
  FROM NORIX_FIN.TRANSACAO_TITULO_PAGAR TP
  JOIN NORIX_FIN.TRANSACAO_LIQUIDACAO L ON L.ID_TRANSACAO_LIQUIDACAO = TP.ID_TRANSACAO_LIQUIDACAO
  JOIN NORIX_FIN.TRANSACAO_RECEBER_PAGAR RP ON RP.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO
  JOIN NORIX_FIN.RECEBIMENTO_FATURA RF ON RF.ID_RECEBIMENTO_FATURA = RP.ID_RECEBIMENTO_FATURA
  JOIN NORIX_FIN.TRANSACAO_TIPO_BAIXA TB ON TB.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = TB.CODIGO_TIPO_BAIXA
 WHERE B.TIPO = 'CD' AND TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 GROUP BY TP.ID_TRANSACAO_TITULO_PAGAR))")));
    q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Campo("SEQUENCIAL_TITULO_PAGAR")->Value());
    q->Open();
    // A COUNT without grouping returns one row even when nothing matches, so the field can be read
    // without testing for an empty result.
    const QVariant compensacoes = q->Fields(0)->Value();
    pnlOrdemVenda->SetVisible(compensacoes.toDouble() > 0);
}

// Replaces accented letters by plain ones and a few signs by dots when the title number is left:
// \"NÃO 12º\" becomes \"NAO 12.\". Characters outside the list, such as Ç, stay as typed.
void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    // The two strings work by position and must have the same length: the eight signs stand over
    // eight dots, then each accented letter over its plain one. A character added to one alone
    // would shift the replacements after it or read past the end of the other.
    static const QString De = QStringLiteral("$@^`~ª´ºÀÁÂÃÄÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜàáâãäèéêëìíîïòóôõöùúûü");
    static const QString Para = QStringLiteral("........AAAAAEEEEIIIIOOOOOUUUUaaaaaeeeeiiiiooooouuuu");
    QString numero = Campo("NUMERO_TITULO")->AsString();
    for (QChar& c : numero)
        if (const qsizetype i = De.indexOf(c); i >= 0)
            c = Para.at(i);
    // Written only when something was replaced, so that merely passing through the field does not
    // mark the title as changed.
    if (numero != Campo("NUMERO_TITULO")->AsString())
        Campo("NUMERO_TITULO")->SetAsString(numero);
}

// Proposes the original due date as the due date. It fills an empty one and never replaces: with
// the original on the 10th, an empty due date becomes the 10th and one of the 12th stays. A due
// date field that cannot take the focus is left alone.
void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(core::TObject* Sender)
{
    if (!Editando() || !DBDateEdit3->CanFocus() || !Campo("Data_Vencimento")->IsNull())
        return;
    // The text compared is the date mask with nothing typed in it, which is how an empty date
    // looks in this control.
    if (DBDateEdit2->Text() == QLatin1String("  /  /    ") || Campo("DATA_VENCIMENTO_ORIGINAL")->IsNull())
        return;
    Campo("Data_Vencimento")->SetValue(Campo("DATA_VENCIMENTO_ORIGINAL")->Value());
}

// Checks the due date when its field is left and again from B_GravaClick. A missing date aborts,
// which also stops that save. A discount limit after the due date does not abort: it is cleared,
// and the save goes on without it.
void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(core::TObject* Sender)
{
    if (Campo("Data_Vencimento")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        if (DBDateEdit3->CanFocus())
            DBDateEdit3->SetFocus();
        core::Abort();
    }
    // Only the days are compared, so a time stored with either date has no effect. Due on the 10th
    // with a limit on the 12th is refused; both on the 10th is accepted.
    if (!Campo("DATA_DESCONTO")->IsNull()
        && Campo("Data_Vencimento")->AsDateTime().dateOnly().value < Campo("DATA_DESCONTO")->AsDateTime().dateOnly().value) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de "
                                      "Vencimento do Título!"),
                       ui::mtInformation, {ui::mbOK});
        if (Editando())
            Campo("DATA_DESCONTO")->Clear();
        if (DBDateEdit4->CanFocus())
            DBDateEdit4->SetFocus();
    }
}

// Brings a page up to date when it is entered, since what it shows may have changed on the other
// pages.
void TF_Titulo_Pagar_Detalhe::PageControl1Change(core::TObject* Sender)
{
    ui::TTabSheet* pagina = PageControl1->ActivePage();
    if (pagina == TabSheet4) {
        Q_Titulo_Modalidade->Close();
        Q_Titulo_Modalidade->Open();
    }
    if (pagina == TabSheet2)
        GeraCustoTituloPagar();
    desabilita_origem_avulso();
    if (pagina == TabSheet3) {
        // The currency panels depend on whether the title's index differs from the national
        // currency of the configuration.
        ExibePaineisMoeda(Campo("CODIGO_INDICE")->AsFloat()
                          != LeConfiguracao(QStringLiteral("MOEDA_NACIONAL")).toDouble());
        // The quotation of a title with nothing open is kept only where the record may change:
        // a title opened for view is not put into edit for it.
        if (Campo("VALOR_ABERTO")->AsFloat() == 0 && Editando())
            Campo("COTACAO_HOJE")->SetAsFloat(0);
    }
    if (pagina == tbFavorecido) {
        const QString tipo = Campo("TIPO_PESSOA_FAVORECIDO_CCE")->AsString();
        lblCNPJ->SetCaption(tipo == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
        // Asked again at each entry because the payee's type may have changed. DECODE gives null
        // for a type other than \"J\" or \"F\", and the field is then left without a mask.
        Reabre(Q_Aux, "TIPO_ENTIDADE", tipo);
        Campo("CGC_FAVORECIDO")->EditMask = Q_Aux->IsEmpty() ? QString() : Q_Aux->FieldByName(QStringLiteral("MASCARA"))->AsString();
    }
}

// Filled in by FormCreate, which makes the detail form its owner; b_parcelaClick relies on that
// having run.
TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;

// Saves the title if it may be changed, lets the dialog generate the instalments, and then reopens
// the list's query on the resulting title. The steps keep this order because the dialog should
// find the costs and the title already stored.
void TF_Titulo_Pagar_Detalhe::b_parcelaClick(core::TObject*)
{
    // The text of the control is tested, so an amount typed but not yet moved to the record counts
    // as filled in.
    if (DBEdit7->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, {ui::mbOK});
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        return;
    }
    GeraCustoTituloPagar();
    // A title opened for viewing, or one already settled, goes to the dialog without being saved.
    // A goods return takes its own save path, as in B_GravaClick.
    if (AtivaOuDesativa && Campo("DATA_BAIXA")->IsNull() && Editando()) {
        if (Devolucao())
            Gravar(Titulo());
        else
            Grava();
    }
    TF_GerarParcelasContasPagar* dialogo = F_GerarParcelasContasPagar;
    dialogo->Edit1->SetText(QStringLiteral("1"));
    dialogo->Label7->SetCaption(core::FormatFloat(QStringLiteral("##,###,##0.00"), Campo("VALOR")->AsFloat()));
    dialogo->cxDateEdit1->SetDate(Campo("DATA_VENCIMENTO_ORIGINAL")->AsDateTime());
    dialogo->AdrockRadioGroup1->SetItemIndex(2);
    dialogo->ShowModal();

    // The dialog reports a new title by a sequence number other than 0; with 0 the same title is
    // shown again. The key must be taken before the query below is closed, since it is read from
    // that query's record.
    const QVariant chave = dialogo->v_new_sequencial != 0 ? QVariant(dialogo->v_new_sequencial)
                                                          : Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    db::TQuery* q = Titulo();
    const SemEscolhaDeOrigem semEscolha(RG_Origem);
    if (Editando())
        q->Cancel();
    q->Close();
    // The list's kept statement, when there is one, replaces whatever its last search left in the
    // query, so that the parameters set below exist in it.
    if (!lista_->sql_titulo_pagar.isEmpty())
        q->SQL.SetText(lista_->sql_titulo_pagar);
    // The company is passed as 0 and the open, settled and overdue filters all as \"S\", so that
    // the title is looked up by its key whatever its situation.
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(0);
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(UsuarioBanco());
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        q->ParamByName(QLatin1String(p))->SetAsString(QStringLiteral("S"));
    q->Open();
    if (AtivaOuDesativa)
        q->Edit();
    Reabre(Q_Custo_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", chave);
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit2->Enabled() && DBDateEdit2->CanFocus())
        DBDateEdit2->SetFocus();
    // Set after any return from the dialog, even one that generated nothing: the list's query now
    // holds a single title, and this flag is what makes FormClose run the list's search again.
    gerou_parcela = 1;
}
