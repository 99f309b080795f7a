// The information tabs of the receivable title detail: "Negociação" (the bordero the title was
// negotiated in, with a bank, a factoring company or an associated company), "Lucros e Perdas"
// (the exchange gain or loss of the title), "Observações" (the cooperative's observation lines,
// kept with the title), "Comissão" (the agents' commission entries of the title and the titles a
// conversion moved its commission to) and "Hist. Cancelamento Baixa" (its cancelled settlements).
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TUpdateSQL.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

namespace {

// The zeros force a unit digit and two decimals, so an amount of 0 shows as 0.00 and not as a
// blank. Being at namespace scope, it can be used in handlers that capture nothing.
const QString FormatoValor = QStringLiteral("##,###,##0.00");

} // namespace

// Builds the controls, queries and handlers of the five tabs; the bordero, observation and
// commission rows are read later by the Abre methods. The tab sheets and lista_ must exist before
// the call. Handlers capture this and read members when they run, so one may name a control
// created further down, as long as its query is not opened before that control exists. The list's
// OnDataChange is set last because AbreComissao uses two queries created here.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbasInformacoes()
{
    // "Negociação": only a bordero of a portfolio the system knows.
    Q_Bordero = CriaQuery(this, QStringLiteral("Q_Bordero"), QStringLiteral(R"(SELECT /*PRG #4050*/ B.SEQUENCIAL_BORDERO,
       DECODE(B.CODIGO_BANCO, NULL, '', B.CODIGO_BANCO || ' - ' || BC.NOME) NOME_BANCO,
       CA.CODIGO_CARTEIRA || ' - ' || CA.DESCRICAO CARTEIRA,
       (SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER X WHERE X.SEQUENCIAL_BORDERO = B.SEQUENCIAL_BORDERO) QTD_TITULOS,
       DECODE(AG.CODIGO_AGENCIA, NULL, '', 'Agência: ' || AG.CODIGO_AGENCIA || ' ' || CC.NOME) CONTA_CORRENTE,
       DECODE(PF.ID_PRODUTO_FINANCEIRO, NULL, '', PF.ID_PRODUTO_FINANCEIRO || ' - ' || PF.DESCRICAO) PRODUTO_FINANCEIRO,
       DECODE(F.CODIGO_FACTORING, NULL, '', F.CODIGO_FACTORING || ' - ' || F.NOME) FACTORING,
       B.TAXA, B.DATA, NVL(B.CUSTO_REGISTRO, 0) CUSTO_REGISTRO, 0 VALOR_TAXA_BANCO, NVL(B.VALOR_BRUTO, 0) VALOR_BRUTO,
       NVL(B.VALOR_JUROS, 0) VALOR_JUROS, NVL(B.VALOR_TARIFA, 0) VALOR_TARIFA, NVL(B.RECOMPRA, 0) RECOMPRA,
       NVL(B.OUTRAS_TAXAS, 0) OUTRAS_TAXAS, NVL(B.VALOR_LIQUIDO, 0) VALOR_LIQUIDO,
       B.CODIGO_EMPRESA_COLIGADA, B.CODIGO_FACTORING, B.CODIGO_BANCO, B.CODIGO_REPRESENTANTE
  FROM NORIX_FIN.BORDERO B
  JOIN NORIX_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = NORIX_FIN.CARTEIRA_ATUAL(:SEQUENCIAL_TITULO_RECEBER)
  LEFT JOIN NORIX_FIN.BANCO BC ON BC.CODIGO_BANCO = B.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  LEFT JOIN NORIX_FIN.PRODUTO_FINANCEIRO PF ON PF.ID_PRODUTO_FINANCEIRO = B.ID_PRODUTO_FINANCEIRO
  LEFT JOIN NORIX_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING
 WHERE B.SEQUENCIAL_BORDERO = :SEQUENCIAL)"));
    // The kind of the negotiation: none for an associated company, else the bank, else the factoring.
    Q_Bordero->AfterOpen = [this](db::TDataSet& d) {
        // FieldByName looks these names up in the opened result, so they must match the aliases of
        // the SELECT. VALOR_TAXA_BANCO is a literal 0 there, so its box shows 0.00 for any
        // bordero.
        for (const char* c : {"CUSTO_REGISTRO", "VALOR_TAXA_BANCO", "VALOR_BRUTO", "VALOR_JUROS", "VALOR_TARIFA", "RECOMPRA",
                              "OUTRAS_TAXAS", "VALOR_LIQUIDO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = FormatoValor;
        // An empty result counts as null before a field value is asked for, so a title without a
        // bordero leaves both buttons unmarked.
        const auto nulo = [&](const char* c) { return d.IsEmpty() || d.FieldByName(QLatin1String(c))->IsNull(); };
        const bool coligada = !nulo("CODIGO_EMPRESA_COLIGADA");
        // The two tests exclude each other. With CODIGO_BANCO 1 and CODIGO_FACTORING 7 both
        // filled, only RB_Banco is marked; with CODIGO_EMPRESA_COLIGADA filled as well, neither
        // is.
        RB_Banco->SetChecked(!coligada && !nulo("CODIGO_BANCO"));
        RB_Factoring->SetChecked(!coligada && nulo("CODIGO_BANCO") && !nulo("CODIGO_FACTORING"));
    };
    DS_Bordero = CriaFonte(this, QStringLiteral("DS_Bordero"), Q_Bordero);
    {
        ui::TWinControl* aba = TabSheet4;
        // Each row gives the control's name, its column in Q_Bordero, its legend, then left, top
        // and width. Neighbours keep a gap of 8: the first box starts at 8 and is 80 wide, so the
        // next starts at 96. A renamed alias in the SELECT must be renamed here too.
        CriaCamposSomenteLeitura(this, aba, DS_Bordero, {
            {"DBEdit_Bordero", "SEQUENCIAL_BORDERO", "Borderô", 8, 22, 80},
            {"DBEdit_DataBordero", "DATA", "Data", 96, 22, 90},
            {"DBEdit_QtdTitulos", "QTD_TITULOS", "Qtd. Títulos", 194, 22, 70},
            {"DBEdit_Carteira", "CARTEIRA", "Carteira", 272, 22, 220},
            {"DBEdit_BancoBordero", "NOME_BANCO", "Banco", 8, 62, 240},
            {"DBEdit_ContaBordero", "CONTA_CORRENTE", "Conta Corrente", 256, 62, 240},
            {"DBEdit_ProdutoFinanceiro", "PRODUTO_FINANCEIRO", "Produto Financeiro", 504, 62, 240},
            {"DBEdit_Factoring", "FACTORING", "Factoring", 8, 102, 240},
            {"DBEdit_Taxa", "TAXA", "Taxa", 256, 102, 80},
            {"DBEdit_ValorBruto", "VALOR_BRUTO", "Valor Bruto", 8, 150, 100},
            {"DBEdit_ValorJuros", "VALOR_JUROS", "Juros", 116, 150, 100},
            {"DBEdit_ValorTarifa", "VALOR_TARIFA", "Tarifa", 224, 150, 100},
            {"DBEdit_CustoRegistro", "CUSTO_REGISTRO", "Custo Registro", 332, 150, 100},
            {"DBEdit_TaxaBanco", "VALOR_TAXA_BANCO", "Taxa Banco", 440, 150, 100},
            {"DBEdit_Recompra", "RECOMPRA", "Recompra", 548, 150, 100},
            {"DBEdit_OutrasTaxas", "OUTRAS_TAXAS", "Outras Taxas", 656, 150, 100},
            {"DBEdit_ValorLiquidoBordero", "VALOR_LIQUIDO", "Valor Líquido", 764, 150, 100},
        }, false);
        // What kind of negotiation it was, shown, not chosen.
        RB_Banco = CriaComponente<ui::TRadioButton>(this, aba, QStringLiteral("RB_Banco"));
        RB_Banco->SetText(QStringLiteral("Banco"));
        RB_Banco->SetBounds(504, 100, 80, 21);
        RB_Factoring = CriaComponente<ui::TRadioButton>(this, aba, QStringLiteral("RB_Factoring"));
        RB_Factoring->SetText(QStringLiteral("Factoring"));
        RB_Factoring->SetBounds(590, 100, 90, 21);
        CB_RetornadoCarteira = CriaCheckBox(this, aba, QStringLiteral("CB_RetornadoCarteira"),
                                            QStringLiteral("Título retornado para a Carteira de Cobrança"), 8, 188, 320);
        // Disabling stops the user's clicks but not SetChecked from code, so the query's AfterOpen
        // can still move the marks.
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{RB_Banco, RB_Factoring, CB_RetornadoCarteira})
            c->SetEnabled(false);
    }

    // "Lucros e Perdas": the date, the index and the amount of the title's exchange gain or loss.
    db::TDataSource* titulo = lista_->DS_Titulo_Receber;
    Q_IndiceLucroPerda = CriaQuery(this, QStringLiteral("Q_IndiceLucroPerda"), QStringLiteral(
        "SELECT /*PRG #4050*/ CODIGO_INDICE, DESCRICAO FROM NORIX_FIN.INDICE ORDER BY DESCRICAO"));
    // The fields of this tab are bound to the list's own data source, so what is typed here goes
    // straight into the current row of Q_Titulo_Receber and is not held apart by the detail.
    DBDate_LucroPerda = CriaCampoRotulado<ui::TDBDateEdit>(this, TabSheet7, QStringLiteral("DBDate_LucroPerda"),
                                                           QStringLiteral("Data"), titulo,
                                                           QStringLiteral("DATA_LUCRO_PERDA"), 8, 22, 105);
    CriaLabel(this, TabSheet7, QStringLiteral("Lb_IndiceLucroPerda"), QStringLiteral("Índice"), 121, 6);
    // The combo shows DESCRICAO but stores CODIGO_INDICE in the title's CODIGO_INDICE_LUCRO_PERDA,
    // the field the exit handler reads back.
    DBLookupComboBox3 = CriaLookupCombo(this, TabSheet7, QStringLiteral("DBLookupComboBox3"), 121, 22, 180, titulo,
                                        QStringLiteral("CODIGO_INDICE_LUCRO_PERDA"),
                                        CriaFonte(this, QStringLiteral("DS_IndiceLucroPerda"), Q_IndiceLucroPerda),
                                        QStringLiteral("CODIGO_INDICE"), QStringLiteral("DESCRICAO"));
    // Leaving the combo works the amount out again even if the index did not change, so it
    // replaces an amount typed by hand in the next field.
    DBLookupComboBox3->OnExit = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::DBLookupComboBox3Exit);
    DBEdit_ValorLucroPerda = CriaCampoRotulado<ui::TDBEdit>(this, TabSheet7, QStringLiteral("DBEdit_ValorLucroPerda"),
                                                            QStringLiteral("Valor"), titulo,
                                                            QStringLiteral("VALOR_LUCRO_PERDA"), 309, 22, 110);

    // "Observações": one line per delivery, typed in the grid and kept when the title is saved.
    Q_Observacao = CriaQuery(this, QStringLiteral("Q_Observacao"), QStringLiteral(R"(SELECT /*PRG #4050*/ ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER,
       OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4
  FROM NORIX_FIN.TITULO_RECEBER_OBSERVACAO
 WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
 ORDER BY ID_TITULO_RECEBER_OBSERVACAO)"));
    // Posted lines stay in memory until ApplyUpdates sends them through the statements below. The
    // sort on the grid's title depends on this when it asks for UpdatesPending.
    Q_Observacao->CachedUpdates = true;
    Upd_Observacao = new db::TUpdateSQL(this);
    Upd_Observacao->SetName(QStringLiteral("Upd_Observacao"));
    // Parameters are filled from the fields of the same name, so a column added here must also be
    // in the SELECT and in the UPDATE.
    Upd_Observacao->InsertSQL.SetText(QStringLiteral(R"(INSERT /*PRG #4050*/ INTO NORIX_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO,
  SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)
VALUES (:ID_TITULO_RECEBER_OBSERVACAO, :SEQUENCIAL_TITULO_RECEBER, :OBSERVACAO1, :OBSERVACAO2, :OBSERVACAO3, :OBSERVACAO4))"));
    // The OLD_ prefix binds the value the field had when it was read, so the stored row is found
    // by its original key.
    Upd_Observacao->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4050*/ NORIX_FIN.TITULO_RECEBER_OBSERVACAO
   SET SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1 = :OBSERVACAO1, OBSERVACAO2 = :OBSERVACAO2,
       OBSERVACAO3 = :OBSERVACAO3, OBSERVACAO4 = :OBSERVACAO4
 WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO)"));
    Upd_Observacao->DeleteSQL.SetText(QStringLiteral(R"(DELETE /*PRG #4050*/ FROM NORIX_FIN.TITULO_RECEBER_OBSERVACAO
 WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO)"));
    Q_Observacao->SetUpdateObject(Upd_Observacao);
    // Throwing ends the apply at the first line that fails and hands the database's message to the
    // caller, rather than choosing an action and going on with the next line.
    Q_Observacao->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    Q_Observacao->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("OBSERVACAO4"))->DisplayFormat = FormatoValor;
    };
    Q_Observacao->AfterInsert = [this](db::TDataSet& d) {
        // The key is drawn from the sequence when the line is inserted, not when it is saved, so a
        // line given up leaves a gap in the numbers.
        d.FieldByName(QStringLiteral("ID_TITULO_RECEBER_OBSERVACAO"))
            ->SetAsFloat(ProximaSequencia(QStringLiteral("norix_fin.sq_titulo_receber_observacao")));
        // The line takes the key of the current title at this moment, which is why
        // b_add_pagarClick deals with an unsaved title before it appends.
        d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetValue(Campo("CHAVE")->Value());
    };
    // A line needs its day and its value.
    Q_Observacao->AfterPost = [](db::TDataSet& d) {
        // The check runs after the post and removes the line without a message: day 10 with no
        // value disappears as soon as it is posted. It also holds for a stored line whose day or
        // value is cleared in an edit; that deletion waits in the cache like other changes.
        if (d.FieldByName(QStringLiteral("OBSERVACAO1"))->IsNull() || d.FieldByName(QStringLiteral("OBSERVACAO4"))->IsNull())
            d.Delete();
    };
    DS_Observacao = CriaFonte(this, QStringLiteral("DS_Observacao"), Q_Observacao);
    auto* botoes = CriaPainel(this, TabSheet3, QStringLiteral("pnlBotoesObservacao"), ui::alTop, 34);
    b_add_pagar = CriaSpeedButton(this, botoes, QStringLiteral("b_add_pagar"), QStringLiteral("Adiciona"), 4, 4, 90, 26);
    b_add_pagar->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_add_pagarClick);
    b_modifica_pagar = CriaSpeedButton(this, botoes, QStringLiteral("b_modifica_pagar"), QStringLiteral("Modifica"), 98, 4, 90, 26);
    b_modifica_pagar->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_modifica_pagarClick);
    b_exclui_pagar = CriaSpeedButton(this, botoes, QStringLiteral("b_exclui_pagar"), QStringLiteral("Exclui"), 192, 4, 90, 26);
    b_exclui_pagar->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_exclui_pagarClick);
    grdObservacao = CriaComponente<ui::TDBGrid>(this, TabSheet3, QStringLiteral("grdObservacao"));
    grdObservacao->SetAlign(ui::alClient);
    grdObservacao->SetDataSource(DS_Observacao);
    // The four numbered columns get their meaning here: day, invoice number, series and value.
    // That is why OBSERVACAO4 takes the amount format and why 1 and 4 are the required ones.
    CriaColuna(grdObservacao, QStringLiteral("OBSERVACAO1"), QStringLiteral("Dia"), 100);
    CriaColuna(grdObservacao, QStringLiteral("OBSERVACAO2"), QStringLiteral("Nota Nº"), 120);
    CriaColuna(grdObservacao, QStringLiteral("OBSERVACAO3"), QStringLiteral("Série"), 60);
    CriaColuna(grdObservacao, QStringLiteral("OBSERVACAO4"), QStringLiteral("Valor"), 110);
    // Sorting reads the lines again: not while typed lines wait for the title's save.
    grdObservacao->OnTitleClick = [this](ui::TColumn* coluna) {
        // The state is tested as well because a line still being typed is not posted yet and so
        // does not count as a pending update.
        if (!Q_Observacao->UpdatesPending() && Q_Observacao->State() == db::dsBrowse)
            OrdenaGridPorColuna(grdObservacao, coluna);
    };

    // "Comissão": the title's commission entries, following the list's row.
    Q_Comissao = CriaQuery(this, QStringLiteral("Q_Comissao"), QStringLiteral(R"(SELECT /*PRG #4050*/ V.*, R.RAZAO_SOCIAL
  FROM NORIX_FIN.V_TITULO_CONTA_CORRENTE_AGENTE V
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = V.CODIGO_REPRESENTANTE
 WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE
 ORDER BY V.ID_CONTA_CORRENTE_AGENTE)"));
    Q_Comissao->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BASE", "VALOR_COMISSAO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_Comissao = CriaFonte(this, QStringLiteral("DS_Comissao"), Q_Comissao);
    // The titles of the conversions that took this title's commission with them.
    Q_Comissao_Transferida = CriaQuery(this, QStringLiteral("Q_Comissao_Transferida"), QStringLiteral(R"(SELECT /*PRG #4050*/ DISTINCT D.NUMERO_TITULO, D.SEQUENCIAL_TITULO_RECEBER
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER O
  JOIN NORIX_FIN.RECEBIMENTO_FATURA F ON F.SEQUENCIAL_TITULO_RECEBER = O.SEQUENCIAL_TITULO_ORIGEM
  JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
  JOIN NORIX_FIN.ITEM_CONVERSAO_RECEBER I ON I.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO
  JOIN NORIX_FIN.V_TITULO_RECEBER D ON D.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_DESTINO
 WHERE O.SEQUENCIAL_TITULO_ORIGEM = :p_sequencial_titulo_origem
   AND B.GERAR_ESTORNO_COMISSAO = 2
   AND D.SEQUENCIAL_TITULO_RECEBER <> :p_sequencial_titulo_origem
 ORDER BY D.SEQUENCIAL_TITULO_RECEBER)"));
    // This panel shares the tab with the commission grid and takes space only between
    // MostraComissaoTransferida and RecolheComissaoTransferida.
    pnlComissaoTransferida = CriaComponente<ui::TPanel>(this, TabSheet8, QStringLiteral("pnlComissaoTransferida"));
    CriaLabel(this, pnlComissaoTransferida, QStringLiteral("Lb_ComissaoTransferida"),
              QStringLiteral("Comissão transferida para o(s) Título(s)"), 8, 8);
    Lb_TitulosTransferidos = CriaLabel(this, pnlComissaoTransferida, QStringLiteral("Lb_TitulosTransferidos"), QString(), 8, 30);
    grdComissao = CriaComponente<ui::TDBGrid>(this, TabSheet8, QStringLiteral("grdComissao"));
    grdComissao->SetAlign(ui::alClient);
    grdComissao->SetReadOnly(true);
    grdComissao->SetDataSource(DS_Comissao);
    // The order of the pairs is the order of the columns in the grid. All the names come from the
    // view behind Q_Comissao except RAZAO_SOCIAL, which the join with REPRESENTANTE adds; it is
    // null for an entry whose agent is not found.
    const std::pair<const char*, const char*> colunas[] = {
        {"ID_CONTA_CORRENTE_AGENTE", "Conta Corrente Agente"}, {"CODIGO_EMPRESA", "Empresa"}, {"DATA_CRIACAO", "Criação"},
        {"DATA_LIBERACAO", "Liberação"}, {"STATUS", "Status"}, {"CODIGO_REPRESENTANTE", "Agente"},
        {"RAZAO_SOCIAL", "Razão Social"}, {"CODIGO_ESPECIE_COMISSAO", "Cód. Especie Comissão"},
        {"DESCRICAO_ESPECIE_COMISSAO", "Descrição Espec. Comissão"}, {"DOCUMENTO", "Documento"},
        {"VALOR_BASE", "Valor Base"}, {"VALOR_COMISSAO", "Comissão"}, {"ALIQUOTA_COMISSAO", "Aliquota"},
        {"CODIGO_TIPO_COMISSAO", "Tipo Comissão"}, {"DESCRICAO_TIPO_COMISSAO", "Descrição Tipo Comissão"},
        {"OPERACAO", "Operação"}, {"SEQUENCIAL_PEDIDO", "Pedido"}, {"CODIGO_INSTRUCAO_COBRANCA", "Cód. Instrução"},
        {"DESCRICAO_INSTRUCAO", "Descrição Instrução"}, {"SEQUENCIAL_TITULO_PAGAR", "Titulo Pagar"},
        {"DATA_EMISSAO_TITULO_PAGAR", "Emissão Titulo Pagar"}, {"DATA_VENCIMENTO_TITULO_PAGAR", "Vencimento Titulo Pagar"}};
    // Legends carry accents and need fromUtf8, while field names are plain ASCII. The comparison
    // goes through string_view because == on two const char pointers would compare addresses and
    // not text.
    for (const auto& [campo, legenda] : colunas)
        CriaColuna(grdComissao, QLatin1String(campo), QString::fromUtf8(legenda),
                   std::string_view(campo) == "STATUS" || std::string_view(campo) == "OPERACAO" ? 80 : 0);
    // The tab starts with the panel folded; the call needs pnlComissaoTransferida to be created
    // already.
    RecolheComissaoTransferida();

    // "Hist. Cancelamento Baixa": the title's settlements that were cancelled, newest first.
    Q_HistCancelamentoBaixa = CriaQuery(this, QStringLiteral("Q_HistCancelamentoBaixa"), QStringLiteral(R"(SELECT /*PRG #4050*/ SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, USUARIO, DATA, VALOR
  FROM NORIX_FIN.V_CANCELAMENTO_TIT_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE
 ORDER BY DATA_CRIACAO DESC, ID_HISTORICO_CANCELAMENTO_LIQ DESC)"));
    // The query above breaks ties in DATA_CRIACAO by ID_HISTORICO_CANCELAMENTO_LIQ, which it does
    // not select. Oracle accepts that only while the SELECT has no DISTINCT.
    Q_HistCancelamentoBaixa->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_HistCancelamentoBaixa = CriaFonte(this, QStringLiteral("DS_HistCancelamentoBaixa"), Q_HistCancelamentoBaixa);
    grdHistCancelamentoBaixa = CriaComponente<ui::TDBGrid>(this, TabSheet9, QStringLiteral("grdHistCancelamentoBaixa"));
    grdHistCancelamentoBaixa->SetAlign(ui::alClient);
    grdHistCancelamentoBaixa->SetReadOnly(true);
    grdHistCancelamentoBaixa->SetDataSource(DS_HistCancelamentoBaixa);
    CriaColuna(grdHistCancelamentoBaixa, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Título"), 0)->SetVisible(false);
    // The two dates are easily mixed up: DATA_CRIACAO, which orders the rows, is shown as the
    // cancellation, and DATA as the settlement.
    CriaColuna(grdHistCancelamentoBaixa, QStringLiteral("DATA_CRIACAO"), QStringLiteral("Cancelamento"), 140);
    CriaColuna(grdHistCancelamentoBaixa, QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 120);
    CriaColuna(grdHistCancelamentoBaixa, QStringLiteral("DATA"), QStringLiteral("Baixa"), 100);
    CriaColuna(grdHistCancelamentoBaixa, QStringLiteral("VALOR"), QStringLiteral("Valor"), 110);

    // Both follow the list's current title, also while the detail is not shown.
    lista_->DS_Titulo_Receber->OnDataChange = [this](db::TDataSource&, db::TField* campo) {
        // A null field means that the row as a whole may have changed, as on a move or a reopen. A
        // change to a single field passes that field and does not reload the entries.
        if (!campo)
            AbreComissao();
    };
}

// Reads the bordero of the current title and shows or hides the tab by the result. AfterOpen runs
// inside Open, so formats and radio buttons are set before EnableControls lets the controls paint.
void TF_Titulo_Receber_Novo_Detalhe::AbreBordero()
{
    // The amounts show once their formats are set.
    Q_Bordero->DisableControls();
    Q_Bordero->Close();
    // A title that was not negotiated passes null here. In SQL nothing equals null, so no row
    // comes back and the tab is hidden below.
    Q_Bordero->ParamByName(QStringLiteral("SEQUENCIAL"))->SetValue(Campo("SEQUENCIAL_BORDERO")->Value());
    Q_Bordero->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetValue(Campo("CHAVE")->Value());
    Q_Bordero->Open();
    Q_Bordero->EnableControls();
    TabSheet4->SetTabVisible(!Q_Bordero->IsEmpty());
}

// Reads the lines of the current title afresh. Closing drops changes still in the cache, so apply
// them before calling this for a dataset that is already open.
void TF_Titulo_Receber_Novo_Detalhe::AbreObservacoes()
{
    Q_Observacao->Close();
    Q_Observacao->ParamByName(QStringLiteral("SEQUENCIAL"))->SetValue(Campo("CHAVE")->Value());
    Q_Observacao->Open();
}

// Brings the commission entries and the cancelled settlements to the list's current title. It runs
// on each row change of the list, so it has to cope with a closed or empty list and avoid needless
// queries.
void TF_Titulo_Receber_Novo_Detalhe::AbreComissao()
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // With an open but empty list the key is null: both queries still open, match nothing and show
    // empty grids. Campo is not asked for a value in that case.
    const QVariant chave = t->Active() && !t->IsEmpty() ? Campo("CHAVE")->Value() : QVariant();
    for (db::TQuery* q : {Q_Comissao, Q_HistCancelamentoBaixa}) {
        db::TParam* p = q->ParamByName(QStringLiteral("CHAVE"));
        // Once the list itself is closed there is no title to follow, so the old rows must not
        // stay on show.
        if (!t->Active()) {
            q->Close();
            continue;
        }
        // The same key on an open query means the rows are already there. To read the same title
        // again, after its commission changed for example, the query must be closed first.
        if (q->Active() && p->Value() == chave)
            continue;
        q->Close();
        p->SetValue(chave);
        q->Open();
    }
}

// Folds the panel away. The alignment goes first, because a client-aligned control takes its
// height from its parent and would not keep the 0.
void TF_Titulo_Receber_Novo_Detalhe::RecolheComissaoTransferida()
{
    pnlComissaoTransferida->SetAlign(ui::alNone);
    pnlComissaoTransferida->SetHeight(0);
}

// Lists the titles that took over this title's commission. The query goes from the title as origin
// to its conversions, and from those to the other titles they produced, but only if a settlement
// type with GERAR_ESTORNO_COMISSAO 2 settled it. DISTINCT is needed because the joins multiply:
// two such settlements and three destination titles give at least six rows for three titles.
void TF_Titulo_Receber_Novo_Detalhe::MostraComissaoTransferida()
{
    Q_Comissao_Transferida->Close();
    Q_Comissao_Transferida->ParamByName(QStringLiteral("p_sequencial_titulo_origem"))->SetValue(Campo("CHAVE")->Value());
    Q_Comissao_Transferida->Open();
    // With no rows the panel is left as it was, so a caller that changes title must call
    // RecolheComissaoTransferida first or the former title's list would remain.
    if (Q_Comissao_Transferida->IsEmpty())
        return;
    QString titulos;
    // Each title becomes one line of the label, ended by a carriage return: number 1234 with key
    // 98765 reads "1234, chave 98765". The text is built from empty on each call, so nothing piles
    // up.
    for (Q_Comissao_Transferida->First(); !Q_Comissao_Transferida->Eof(); Q_Comissao_Transferida->Next())
        titulos += Q_Comissao_Transferida->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QStringLiteral(", chave ")
                   + Q_Comissao_Transferida->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsString()
                   + QLatin1Char('\r');
    Lb_TitulosTransferidos->SetCaption(titulos);
    pnlComissaoTransferida->SetAlign(ui::alClient);
}

// The open value at the stored due date's rate of the chosen index.
void TF_Titulo_Receber_Novo_Detalhe::DBLookupComboBox3Exit(core::TObject*)
{
    // Built without an owner and held by Owned, so the query is freed on the early return and on
    // an exception too. An open value of 1000.10 at a rate of 5.1234 gives 5123.91234, rounded to
    // 5123.91.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ValorLucroPerda"), QStringLiteral(R"(SELECT /*PRG #4050*/
       ROUND(NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER)
             * NORIX_FIN.VALOR_INDICE(:INDICE, T.DATA_VENCIMENTO), 2) VALOR
  FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE)")));
    q->ParamByName(QStringLiteral("INDICE"))->SetValue(Campo("CODIGO_INDICE_LUCRO_PERDA")->Value());
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Campo("CHAVE")->Value());
    q->Open();
    // A title not yet stored has no row to calculate from; the amount is then left as it is.
    if (q->IsEmpty())
        return;
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // A field can only be written while its row is in edit or insert. A title being browsed
    // therefore goes into edit by merely leaving the combo; one already in edit or insert is used
    // as it stands.
    if (t->State() == db::dsBrowse)
        t->Edit();
    Campo("VALOR_LUCRO_PERDA")->SetValue(q->FieldByName(QStringLiteral("VALOR"))->Value());
}

// Starts a new observation line and puts the cursor in the grid. Append fires AfterInsert, which
// fills both keys, so the title has to be settled first.
void TF_Titulo_Receber_Novo_Detalhe::b_add_pagarClick(core::TObject*)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // A line belongs to a stored title.
    if (t->State() == db::dsInsert) {
        if (!titulo_devolucao)
            Grava();
        // The new line waits for the title's save, so a title that came back to browse after being
        // stored is put into edit again.
        if (t->State() == db::dsBrowse)
            t->Edit();
    }
    // Opens the lines only if they are not open yet, since reading them again would lose the ones
    // typed before.
    if (!Q_Observacao->Active())
        AbreObservacoes();
    Q_Observacao->Append();
    if (grdObservacao->CanFocus())
        grdObservacao->SetFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_modifica_pagarClick(core::TObject*)
{
    if (!Q_Observacao->Active() || Q_Observacao->IsEmpty())
        return;
    Q_Observacao->Edit();
    if (grdObservacao->CanFocus())
        grdObservacao->SetFocus();
}

// Deletes the current line in the database at once, unlike adding and changing, which wait for the
// title's save.
void TF_Titulo_Receber_Novo_Detalhe::b_exclui_pagarClick(core::TObject*)
{
    if (!Q_Observacao->Active() || Q_Observacao->IsEmpty())
        return;
    Q_Observacao->Delete();
    // ApplyUpdates sends the whole cache and not just this deletion, so other lines typed and not
    // yet saved are written along with it.
    Q_Observacao->Database()->RunInTransaction([&] { Q_Observacao->ApplyUpdates(); });
    // CommitUpdates empties the cache once the database has the changes. With titulo_devolucao set
    // it is not called, and the cache goes on counting them as pending.
    if (!titulo_devolucao)
        Q_Observacao->CommitUpdates();
}
