/*
 * Shows one customer return on a tabbed window: a header strip with the order, invoice, title and
 * agent, three read-only grids, and a footer with the commission totals. The constructor builds
 * the queries, data sources and controls but opens nothing; FormShow opens the queries from
 * sequencial_titulo_receber and sequencial_pedido, so the caller must fill both fields before
 * showing the window. Two buttons lead on from there: one reopens the title in the receivable
 * windows, the other the order in the order entry window, both with their controls disabled first.
 */
#include "customer_returns/U_AprovacaoTituloPagarDetalhe.h"

#include "customer_returns/U_DevolucaoDigitacaoPedido.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

namespace {

const QString FormatoValor = QStringLiteral("##,###,##0.00");

// A field name that the dataset does not have is skipped, because FindField's result is tested
// before use. The names are decoded as UTF-8 since some of them, such as "Desc. Comissão", carry
// accents that must match the column alias in the SQL.
void Formata(db::TDataSet& d, std::initializer_list<const char*> campos)
{
    for (const char* c : campos)
        if (db::TField* f = d.FindField(QString::fromUtf8(c)))
            f->DisplayFormat = FormatoValor;
}

} // namespace

// The base form's detail and print buttons are reused here for the title and the order, so the
// handlers named after them no longer do what those names say. Components are created in
// dependency order: queries, then data sources, then the controls bound to them.
TF_AprovacaoTituloPagarDetalhe::TF_AprovacaoTituloPagarDetalhe(core::TComponent* owner) : TF_Consult_Form5(owner)
{
    SetName(QStringLiteral("F_AprovacaoTituloPagarDetalhe"));
    SetCaption(QStringLiteral("Detalhes da Devolução"));
    SetClientWidth(760);
    SetClientHeight(440);

    b_detalhe->SetCaption(QStringLiteral("&Título Receber"));
    b_detalhe->OnClick = ui::Method(this, &TF_AprovacaoTituloPagarDetalhe::b_detalheClick);
    b_imprime->SetCaption(QStringLiteral("&Pedido"));
    b_imprime->OnClick = ui::Method(this, &TF_AprovacaoTituloPagarDetalhe::b_imprimeClick);
    // The search and the chart of the consultation base have nothing to show here.
    B_Localiza->SetVisible(false);
    b_grafico->SetVisible(false);
    TtuloReceber1 = CriaComponente<ui::TMenuItem>(this, nullptr, QStringLiteral("TtuloReceber1"));
    TtuloReceber1->SetCaption(QStringLiteral("Título Receber"));
    TtuloReceber1->SetShortCut(QStringLiteral("Ctrl+T"));
    TtuloReceber1->OnClick = [this](core::TObject* s) { b_detalheClick(s); };
    Pedido1 = CriaComponente<ui::TMenuItem>(this, nullptr, QStringLiteral("Pedido1"));
    Pedido1->SetCaption(QStringLiteral("Pedido"));
    Pedido1->SetShortCut(QStringLiteral("Ctrl+P"));

    // The subquery x is a bare MAX, so it yields exactly one row even when the title is linked to
    // no order; the title then still appears, with a blank order number. With links to orders 101
    // and 105, order 105 is shown.
    Q_Detalhes = CriaQuery(this, QStringLiteral("Q_Detalhes"), QStringLiteral(
        R"(SELECT t.sequencial_titulo_receber, t.numero_titulo, x.sequencial_pedido,
       TO_CHAR(t.codigo_representante, '00000000') || ' - ' ||
       (SELECT r.razao_social FROM norix_fin.representante r
         WHERE r.codigo_representante = t.codigo_representante) representante,
       SUBSTR(norix_ven.notas_pedido(x.sequencial_pedido), 1, 100) nota_saida
  FROM norix_fin.titulo_receber t,
       (SELECT MAX(rt.sequencial_pedido) sequencial_pedido FROM norix_fin.relacionamento_titulo_receber rt
         WHERE rt.sequencial_titulo_receber = :sequencial_titulo_receber) x
 WHERE t.sequencial_titulo_receber = :sequencial_titulo_receber)"));
    // The note is fetched twice: whole as observacao, and cut to its first 250 characters as
    // observacao_mostrar, which is the column the grid shows.
    Q_Instrucao = CriaQuery(this, QStringLiteral("Q_Instrucao"), QStringLiteral(
        R"(SELECT i.data, i.codigo_instrucao_cobranca, c.descricao, i.usuario_criacao username, i.complemento,
       i.observacao, SUBSTR(i.observacao, 1, 250) observacao_mostrar
  FROM norix_fin.instrucao_titulo i, norix_fin.instrucao_cobranca c
 WHERE c.codigo_instrucao_cobranca = i.codigo_instrucao_cobranca
   AND i.sequencial_titulo_receber = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY i.data)"));
    // Items with a zero or null discount are left out by ip.desconto <> 0. The (+) outer join
    // keeps an item that has no return reason, with an empty "Motivo". The commission debit is
    // summed per order and product, and NVL turns "no entry" into 0.
    Q_Comissao = CriaQuery(this, QStringLiteral("Q_Comissao"), QStringLiteral(
        R"(SELECT pr.codigo_produto "Produto", ip.quantidade_devolvida "Qtd Devolvida", ip.desconto "Desconto",
       (SELECT SUM(x.desconto) FROM norix_ven.item_pedido x
         WHERE x.sequencial_pedido = ip.sequencial_pedido AND x.desconto <> 0) total_desconto,
       m.descricao "Motivo",
       NVL((SELECT SUM(cc.valor) FROM norix_fin.conta_corrente_agente cc
             WHERE cc.sequencial_pedido = ip.sequencial_pedido
               AND cc.sequencial_produto = ip.sequencial_produto
               AND cc.tipo_lancamento = 'D'), 0) "Desc. Comissão",
       decode(ip.tipo_devolucao,'D','Devolução','B','Bonificação','Q','Quebra de Peso','R','Refaturamento') tipo
  FROM norix_ven.item_pedido ip, norix_ven.produto pr, norix_ven.motivo_devolucao_venda m
 WHERE pr.sequencial_produto = ip.sequencial_produto
   AND m.codigo_motivo_devolucao_venda(+) = ip.codigo_motivo_devolucao
   AND ip.desconto <> 0
   AND ip.sequencial_pedido = :sequencial_pedido
 ORDER BY pr.codigo_produto)"));
    // The three order totals are subqueries, so they repeat on each row and the footer can read
    // them from whichever row is current. An entry type other than 'D', null included, counts as a
    // credit: with credits of 100 and 50 and a debit of 30, each row carries a valor_comissao of
    // 150 and an extorno_comissao of 30.
    Q_ContaCorrente = CriaQuery(this, QStringLiteral("Q_ContaCorrente"), QStringLiteral(
        R"(SELECT DECODE(c.tipo_lancamento, 'D', 'D', 'C') tipo, c.data_criacao, c.usuario_criacao, c.data, c.documento,
       c.valor, c.valor_base, c.aliquota_comissao,
       (SELECT NVL(SUM(x.valor_base), 0) FROM norix_fin.conta_corrente_agente x
         WHERE x.sequencial_pedido = c.sequencial_pedido AND NVL(x.tipo_lancamento, 'C') <> 'D') valor_pedido,
       (SELECT NVL(SUM(x.valor), 0) FROM norix_fin.conta_corrente_agente x
         WHERE x.sequencial_pedido = c.sequencial_pedido AND NVL(x.tipo_lancamento, 'C') <> 'D') valor_comissao,
       (SELECT NVL(SUM(x.valor), 0) FROM norix_fin.conta_corrente_agente x
         WHERE x.sequencial_pedido = c.sequencial_pedido AND x.tipo_lancamento = 'D') extorno_comissao
  FROM norix_fin.conta_corrente_agente c
 WHERE c.sequencial_pedido = :sequencial_pedido
 ORDER BY c.data_criacao)"));
    // The formats are set after opening because they belong to the fields of the opened result,
    // and FormShow closes and reopens the queries on each show.
    Q_Comissao->AfterOpen = [](db::TDataSet& d) { Formata(d, {"Qtd Devolvida", "Desconto", "Desc. Comissão"}); };
    Q_ContaCorrente->AfterOpen = [](db::TDataSet& d) {
        Formata(d, {"VALOR", "VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_PEDIDO", "VALOR_COMISSAO", "EXTORNO_COMISSAO"});
    };
    DS_Detalhes = CriaFonte(this, QStringLiteral("DS_Detalhes"), Q_Detalhes);
    DS_Instrucao = CriaFonte(this, QStringLiteral("DS_Instrucao"), Q_Instrucao);
    DS_Comissao = CriaFonte(this, QStringLiteral("DS_Comissao"), Q_Comissao);
    DS_ContaCorrente = CriaFonte(this, QStringLiteral("DS_ContaCorrente"), Q_ContaCorrente);

    // Places a caption at the top of the panel and a data-bound text 16 pixels below it, at the
    // same left edge. The returned control is kept in the member that names it.
    const auto texto = [this](ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte, const char* campo,
                              const char* legenda, int left, int width) {
        CriaLabel(this, pai, QStringLiteral("Lb_") + nome, QString::fromUtf8(legenda), left, 6);
        auto* t = CriaComponente<ui::TDBText>(this, pai, nome);
        t->SetBounds(left, 22, width, 17);
        t->SetDataSource(fonte);
        t->SetDataField(QLatin1String(campo));
        return t;
    };
    Panel3 = CriaPainel(this, this, QStringLiteral("Panel3"), ui::alTop, 44);
    DBText_Pedido = texto(Panel3, QStringLiteral("DBText_Pedido"), DS_Detalhes, "SEQUENCIAL_PEDIDO", "Pedido", 8, 80);
    DBText_NotaSaida = texto(Panel3, QStringLiteral("DBText_NotaSaida"), DS_Detalhes, "NOTA_SAIDA", "Nota Fiscal", 96, 150);
    DBText_Titulo = texto(Panel3, QStringLiteral("DBText_Titulo"), DS_Detalhes, "NUMERO_TITULO", "Título", 254, 120);
    DBText_Agente = texto(Panel3, QStringLiteral("DBText_Agente"), DS_Detalhes, "REPRESENTANTE", "Agente", 382, 370);

    Panel2 = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alBottom, 44);
    DBText_ValorBase = texto(Panel2, QStringLiteral("DBText_ValorBase"), DS_ContaCorrente, "VALOR_PEDIDO", "Total Valor Base", 8, 120);
    DBText_Comissao = texto(Panel2, QStringLiteral("DBText_Comissao"), DS_ContaCorrente, "VALOR_COMISSAO", "Comissão", 140, 120);
    DBText_Extorno = texto(Panel2, QStringLiteral("DBText_Extorno"), DS_ContaCorrente, "EXTORNO_COMISSAO", "Extorno Comissão", 272, 120);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabInstrucoes = CriaAba(this, PageControl1, QStringLiteral("TabInstrucoes"), QStringLiteral("Instruções"));
    TabItens = CriaAba(this, PageControl1, QStringLiteral("TabItens"), QStringLiteral("Itens Devolvidos"));
    TabContaCorrente = CriaAba(this, PageControl1, QStringLiteral("TabContaCorrente"), QStringLiteral("Conta Corrente"));
    // Builds a grid that fills its tab and cannot be edited. Each pair is a field name followed by
    // its column title, and the list order is the column order.
    const auto grade = [this](ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte,
                              std::initializer_list<std::pair<const char*, const char*>> colunas) {
        auto* g = CriaComponente<ui::TDBGrid>(this, pai, nome);
        g->SetAlign(ui::alClient);
        g->SetReadOnly(true);
        g->SetDataSource(fonte);
        for (auto [campo, titulo] : colunas)
            CriaColuna(g, QString::fromUtf8(campo), QString::fromUtf8(titulo));
        return g;
    };
    DBGrid3 = grade(TabInstrucoes, QStringLiteral("DBGrid3"), DS_Instrucao,
                    {{"DATA", "Data"}, {"USERNAME", "Usuário"}, {"DESCRICAO", "Descrição"}, {"COMPLEMENTO", "Complemento"},
                     {"OBSERVACAO_MOSTRAR", "Observação"}});
    // Oracle keeps the case of quoted aliases and turns unquoted ones to upper case. That is why
    // "Produto" and "Motivo" are spelled as in the SQL while the unquoted alias tipo is bound as
    // TIPO.
    DBGrid1 = grade(TabItens, QStringLiteral("DBGrid1"), DS_Comissao,
                    {{"Produto", "Produto"}, {"Qtd Devolvida", "Qtde Devolvida"}, {"Desconto", "Desconto"},
                     {"Motivo", "Motivo"}, {"TIPO", "Tipo"}});
    DBGrid2 = grade(TabContaCorrente, QStringLiteral("DBGrid2"), DS_ContaCorrente,
                    {{"TIPO", "Tipo"}, {"DATA_CRIACAO", "Data Criação"}, {"USUARIO_CRIACAO", "Usuário"}, {"DATA", "Liberação"},
                     {"DOCUMENTO", "Documento"}, {"VALOR", "Comissão"}, {"VALOR_BASE", "Valor Base"},
                     {"ALIQUOTA_COMISSAO", "Alíquota"}});
}

void TF_AprovacaoTituloPagarDetalhe::FormCreate(core::TObject* Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    // Cleared here, so a caller that wants the history case must set the flag after this handler
    // has run and before the window is shown.
    titulo_historico = false;
}

void TF_AprovacaoTituloPagarDetalhe::FormShow(core::TObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Closes before setting the parameter so that a window shown again reads the rows of the new
    // key rather than keeping the earlier result.
    const auto abre = [](db::TQuery* q, const char* parametro, double valor) {
        q->Close();
        q->ParamByName(QLatin1String(parametro))->SetAsFloat(valor);
        q->Open();
    };
    // The title and its instructions are looked up by the title key; the items and the commission
    // account by the order key passed by the caller, not by the order found in Q_Detalhes.
    abre(Q_Detalhes, "sequencial_titulo_receber", sequencial_titulo_receber);
    abre(Q_Instrucao, "SEQUENCIAL_TITULO_RECEBER", sequencial_titulo_receber);
    abre(Q_Comissao, "sequencial_pedido", sequencial_pedido);
    abre(Q_ContaCorrente, "sequencial_pedido", sequencial_pedido);
    PageControl1->SetActivePage(TabInstrucoes);
    // Showing the return order needs the order entry window, which the history case leaves off.
    b_imprime->SetEnabled(!titulo_historico);
    Pedido1->SetEnabled(false);
}

// The title, read-only: no new title, no instalments, no saving.
void TF_AprovacaoTituloPagarDetalhe::b_detalheClick(core::TObject* Sender)
{
    // The list window is created as a carrier for the title and is not shown by this method. Owned
    // releases it when the method ends, after the click on B_Altera has returned.
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(this));
    lista->MainTable->Close();
    lista->MainTable->ParamByName(QStringLiteral("EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    lista->MainTable->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(sequencial_titulo_receber);
    // The three status switches all go in as S, so the title is requested by company and key
    // whatever its status.
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        lista->MainTable->ParamByName(QLatin1String(p))->SetAsString(QStringLiteral("S"));
    lista->MainTable->Open();
    TF_Titulo_Receber_Novo_Detalhe* d = F_Titulo_Receber_Novo_Detalhe;
    // Everything is switched off first and the exit button switched back on afterwards; in the
    // opposite order the user would have no enabled button to leave with.
    U_NORIX::HabilitaControles(*d, false);
    d->B_Sair->SetEnabled(true);
    d->Novo1->SetVisible(false);
    d->b_parcela->SetVisible(false);
    d->Grava1->SetVisible(false);
    d->AdrockDBRadioGroup1->SetReadOnly(true);
    // The detail window must already be locked and its commands hidden when this click runs, since
    // the click is what takes the title further.
    lista->B_Altera->Click();
}

void TF_AprovacaoTituloPagarDetalhe::b_imprimeClick(core::TObject* Sender)
{
    // No goods return runs here: the assistant only lends its order record.
    TContextoDevolucaoMercadoria semDevolucao;
    // The declaration order matters: locals are destroyed in reverse, so the entry window goes
    // before the assistant. Its destructor still writes to the assistant's rules and would
    // otherwise touch an object that is gone.
    core::Owned<TF_DevolucaoMercadoriaAssistente> assistente(
        core::Create<TF_DevolucaoMercadoriaAssistente>(this, semDevolucao));
    core::Owned<TF_DevolucaoDigitacaoPedido> digitacao(core::Create<TF_DevolucaoDigitacaoPedido>(this, *assistente));
    // The order found through the title is preferred; the key given by the caller serves when the
    // title query returned no row.
    assistente->AbrePedido(Q_Detalhes->IsEmpty() ? sequencial_pedido
                                                 : Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat());
    // Disabled before AlteraRegistro, because the entry window's FormShow takes disabled save and
    // new buttons as the sign of a read-only order and locks itself again at its end.
    U_NORIX::HabilitaControles(*digitacao, false);
    digitacao->B_Sair->SetEnabled(true);
    digitacao->AlteraRegistro(assistente->Q_Pedido);
}
