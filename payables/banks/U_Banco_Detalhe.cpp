/*
 * Builds and drives the detail form of one bank. The header, payment and cheque controls are bound
 * straight to the list form's bank query, while three child queries, opened with the bank's code
 * when the form is shown, feed the grids of barcode types, statement mappings and financial
 * products. Child changes are cached in their query and written through its update object. Adding
 * a mapping or a product first saves the bank, so the child row has a stored parent, then puts the
 * bank back into edit. Financial products are written as soon as they are posted or deleted.
 */
#include "payables/banks/U_Banco_Detalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "payables/banks/U_Banco.h"
#include "payables/banks/U_Banco_Detalhe_Extrato_Bancario.h"
#include "payables/banks/U_Detalhe_Banco_Cheque.h"
#include "payables/banks/U_TipoCodBar.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

namespace {

// The field is bound when it is created, so the data source must already exist. Positions are
// relative to `pai`, the panel or tab that holds the field.
ui::TDBEdit* CampoBanco(TF_Banco_Detalhe* f, ui::TWinControl* pai, const QString& nome, const QString& legenda,
                        db::TDataSource* fonte, const QString& campo, int left, int top, int width)
{
    return CriaCampoRotulado<ui::TDBEdit>(f, pai, nome, legenda, fonte, campo, left, top, width);
}

// The grids only show rows; changes go through buttons and dialogs, which is why typing in a cell
// is turned off. The bounds end at x = 508 (8 + 500), which leaves the column starting at x = 520
// free for the buttons on each tab that uses this.
ui::TDBGrid* GradeSomenteLeitura(TF_Banco_Detalhe* f, ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte)
{
    auto* g = CriaComponente<ui::TDBGrid>(f, pai, nome);
    g->SetBounds(8, 8, 500, 262);
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    return g;
}

// Covers both states in which the record holds unsaved input, a new row and a changed one. A
// closed or merely browsed dataset gives false.
bool Editando(db::TDataSet* d)
{
    return d->State() == db::dsEdit || d->State() == db::dsInsert;
}

} // namespace

// Creates the controls, queries and handlers but opens no query: the child queries need the bank's
// code, which FormShow supplies through AbreFilhos. `lista` must not be null and must already have
// its data source, since it is read at once, and it has to outlive this form because lista_ is a
// plain pointer used by nearly every handler.
TF_Banco_Detalhe::TF_Banco_Detalhe(core::TComponent* owner, TF_Banco* lista) : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Banco_Detalhe"));
    SetCaption(QStringLiteral("Detalhes do Banco"));
    SetClientWidth(640);
    SetClientHeight(470);
    // The list's own data source, not a copy: what the user types in the bound fields changes the
    // list's current record, and moving the list to another record changes what this form shows.
    db::TDataSource* fonte = lista->DS_Banco;

    pnlCabecalho = CriaPainel(this, this, QStringLiteral("pnlCabecalho"), ui::alTop, 68);
    DBEdit1 = CampoBanco(this, pnlCabecalho, QStringLiteral("DBEdit1"), QStringLiteral("Banco"), fonte,
                         QStringLiteral("CODIGO_BANCO"), 8, 20, 60);
    DBEdit1->OnExit = ui::Method(this, &TF_Banco_Detalhe::DBEdit1Exit);
    // Remembers the code on entry so that DBEdit1Exit can tell a real change from merely passing
    // through. It is trimmed here and there alike, so added blanks do not count as a change.
    DBEdit1->OnEnter = [this](core::TObject*) { codigoAoEntrar_ = DBEdit1->Text().trimmed(); };
    DBEdit2 = CampoBanco(this, pnlCabecalho, QStringLiteral("DBEdit2"), QStringLiteral("Nome"), fonte,
                         QStringLiteral("NOME"), 76, 20, 300);
    DBEdit3 = CampoBanco(this, pnlCabecalho, QStringLiteral("DBEdit3"), QStringLiteral("Página Web"), fonte,
                         QStringLiteral("HOME_PAGE"), 384, 20, 240);
    DBCheckBox1 = CriaComponente<ui::TDBCheckBox>(this, pnlCabecalho, QStringLiteral("DBCheckBox1"));
    DBCheckBox1->SetCaption(QStringLiteral("Banco Correspondente"));
    DBCheckBox1->SetBounds(8, 46, 200, 17);
    DBCheckBox1->SetDataSource(fonte);
    DBCheckBox1->SetDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
    // The column holds 1 or 0, and these two texts tie the box to those values. Changing them
    // would make the box misread the records already stored.
    DBCheckBox1->SetValueChecked(QStringLiteral("1"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabPagamentoEletronico = CriaAba(this, PageControl1, QStringLiteral("TabPagamentoEletronico"),
                                     QStringLiteral("Pagamento Eletrônico"));
    TabCheque = CriaAba(this, PageControl1, QStringLiteral("TabCheque"), QStringLiteral("Cheque"));
    TabTipoCodBar = CriaAba(this, PageControl1, QStringLiteral("TabTipoCodBar"), QStringLiteral("Tipos de Códigos de Barra"));
    TabExtratoBancario = CriaAba(this, PageControl1, QStringLiteral("TabExtratoBancario"), QStringLiteral("Extrato Bancário"));
    TabProdutoFinanceiro = CriaAba(this, PageControl1, QStringLiteral("TabProdutoFinanceiro"),
                                   QStringLiteral("Produtos Financeiros"));

    // "Pagamento Eletrônico"
    DBEditRemessa = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("DBEditRemessa"), QStringLiteral("Gera Remessa"),
                               fonte, QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO"), 8, 28, 300);
    DBEditRemessa->SetCharCase(ui::ecLowerCase);
    DBEditRetorno = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("DBEditRetorno"),
                               QStringLiteral("Processa Retorno"), fonte, QStringLiteral("RETORNO_PAGAMENTO_ELETRONICO"),
                               8, 72, 300);
    DBEditRetorno->SetCharCase(ui::ecLowerCase);
    CriaLabel(this, TabPagamentoEletronico, QStringLiteral("Lb_DBComboLeiaute"), QStringLiteral("Leiaute"), 320, 12);
    DBComboLeiaute = CriaComponente<ui::TDBComboBox>(this, TabPagamentoEletronico, QStringLiteral("DBComboLeiaute"));
    DBComboLeiaute->SetBounds(320, 28, 120, 21);
    // A drop-down list takes no free typing, so the layout can only be picked from the entries
    // below.
    DBComboLeiaute->SetStyle(ui::csDropDownList);
    for (const char* leiaute : {"CNAB 240", "CNAB 320", "CNAB 400", "CNAB 500", "CNAB 600"})
        DBComboLeiaute->Items()->Add(QLatin1String(leiaute));
    DBComboLeiaute->SetDataSource(fonte);
    DBComboLeiaute->SetDataField(QStringLiteral("LEIAUTE_PAGFOR"));
    edtCodigoISPB = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("edtCodigoISPB"), QStringLiteral("Codigo ISPB"),
                               fonte, QStringLiteral("CODIGO_ISPB"), 320, 72, 120);
    // A key handler receives the character by reference and may change it, so the lambda passes
    // `k` on as a reference; taking it by value would lose the filter's effect.
    edtCodigoISPB->OnKeyPress = [this](core::TObject* s, QChar& k) { edtCodigoISPBKeyPress(s, k); };
    edtCodigoISPB->OnChange = ui::Method(this, &TF_Banco_Detalhe::edtCodigoISPBChange);
    DBEditVersaoLayout = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("DBEditVersaoLayout"),
                                    QStringLiteral("Versão Layout Arquivo"), fonte,
                                    QStringLiteral("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"), 8, 116, 140);
    DBEditVersaoLayout->SetMaxLength(3);
    DBEditDensidade = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("DBEditDensidade"),
                                 QStringLiteral("Densidade Gravação Remessa"), fonte,
                                 QStringLiteral("DENSIDADE_GRAVACAO_PAGFOR"), 164, 116, 160);
    DBEditDensidade->SetMaxLength(5);
    DBEditNumeroInicial = CampoBanco(this, TabPagamentoEletronico, QStringLiteral("DBEditNumeroInicial"),
                                     QStringLiteral("Número Inícial Remessa"), fonte,
                                     QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"), 340, 116, 140);
    DBEditNumeroInicial->SetMaxLength(5);
    DBEditNumeroInicial->SetCharCase(ui::ecUpperCase);

    // "Cheque": the sheet's size, and a cheque drawn with a button where each item prints.
    pnlCheque = CriaPainel(this, TabCheque, QStringLiteral("pnlCheque"), ui::alTop, 50);
    DBEditQuantidadeCheques = CampoBanco(this, pnlCheque, QStringLiteral("DBEditQuantidadeCheques"),
                                         QStringLiteral("Quantidade Cheques"), fonte, QStringLiteral("QUANTIDADE_CHEQUES"),
                                         8, 22, 110);
    DBEditQuantidadeLinhas = CampoBanco(this, pnlCheque, QStringLiteral("DBEditQuantidadeLinhas"),
                                        QStringLiteral("Quantidade Linhas"), fonte, QStringLiteral("QUANTIDADE_LINHAS"),
                                        130, 22, 110);
    DBEditLargura = CampoBanco(this, pnlCheque, QStringLiteral("DBEditLargura"), QStringLiteral("Largura"), fonte,
                               QStringLiteral("LARGURA"), 252, 22, 90);
    DBEditDigitoImpressora = CampoBanco(this, pnlCheque, QStringLiteral("DBEditDigitoImpressora"),
                                        QStringLiteral("Digito Impressora"), fonte,
                                        QStringLiteral("DIGITO_IMPRESSORA_CHEQUE"), 354, 22, 110);
    // Takes what the 50-pixel panel above leaves of the tab. The labels and buttons that follow
    // are placed relative to this panel, which stands for the sheet of paper.
    pnlFolhaCheque = CriaPainel(this, TabCheque, QStringLiteral("pnlFolhaCheque"), ui::alClient);
    pnlFolhaCheque->SetColor(ui::TColor(0xE0F0FF));
    CriaLabel(this, pnlFolhaCheque, QStringLiteral("lblPague"), QStringLiteral("Pague por este cheque"), 12, 44);
    CriaLabel(this, pnlFolhaCheque, QStringLiteral("lblNominal"), QStringLiteral("Nominal a"), 12, 110);
    auto* assinatura = CriaComponente<ui::TBevel>(this, pnlFolhaCheque, QStringLiteral("bvlAssinatura"));
    assinatura->SetBounds(380, 210, 220, 2);
    CriaLabel(this, pnlFolhaCheque, QStringLiteral("lblAssinatura"), QStringLiteral("Assinatura"), 460, 214);
    // Fixes the parent and the height of 22, so each call gives only what differs between the
    // cheque's items.
    const auto item = [&](const QString& nome, const QString& legenda, int left, int top, int width) {
        return CriaSpeedButton(this, pnlFolhaCheque, nome, legenda, left, top, width, 22);
    };
    b_valor = item(QStringLiteral("b_valor"), QStringLiteral("&R$ 1.234,78"), 480, 8, 120);
    // The sample amount is one value shown across three buttons: R$ 1.234,78 in figures, and its
    // words split between this button and the next, breaking after "Setenta e". Change the three
    // captions together or the drawing contradicts itself.
    b_extenso1 = item(QStringLiteral("b_extenso1"),
                      QStringLiteral("(&Hum mil, Duzentos e trinta e quatro reais e Setenta e "), 140, 40, 460);
    // The closing words are followed by 40 asterisks that fill the rest of the line after the
    // amount.
    b_extenso2 = item(QStringLiteral("b_extenso2"), QStringLiteral("&Oito Centavos)") + QString(40, u'*'), 12, 72, 588);
    b_nominal = item(QStringLiteral("b_nominal"), QStringLiteral("No&me da Empresa"), 80, 106, 300);
    b_cidade = item(QStringLiteral("b_cidade"), QStringLiteral("C&idade, Dia de Mês "), 280, 140, 220);
    b_ano = item(QStringLiteral("b_ano"), QStringLiteral("&Ano"), 504, 140, 60);
    btVencimento = item(QStringLiteral("btVencimento"), QStringLiteral("&Vencimento"), 12, 176, 140);
    // Each item of the drawing opens its own dialog type, and the template argument is the only
    // difference between these handlers. All of them work on the bank's data source, see
    // MostraCheque.
    b_valor->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Valores>(); };
    b_extenso1->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Extenso>(); };
    b_extenso2->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Extenso2>(); };
    b_nominal->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Nominal>(); };
    b_cidade->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Data>(); };
    b_ano->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Ano>(); };
    btVencimento->OnClick = [this](core::TObject*) { MostraCheque<TF_Detalhe_Banco_Cheque_Vencimento>(); };

    // "Tipos de Códigos de Barra"
    Q_TipoCodBar = CriaQuery(this, QStringLiteral("Q_TipoCodBar"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ T.ID_TIPO_CODBAR, T.CODIGO_BANCO, T.DESCRICAO, T.CODIGO_BARRA_PADRAO
  FROM NORIX_FIN.TIPO_CODBAR T
 WHERE T.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY T.ID_TIPO_CODBAR)"));
    // With cached updates a post stays in memory until ApplyUpdates runs, which then uses the
    // statements of the update object attached below. Without that object a query row would have
    // no statement to be written with.
    Q_TipoCodBar->CachedUpdates = true;
    Q_TipoCodBar->AfterInsert = [this](db::TDataSet& d) { Q_TipoCodBarAfterInsert(d); };
    Q_TipoCodBar->BeforePost = [this](db::TDataSet& d) { Q_TipoCodBarBeforePost(d); };
    Upd_TipoCodBar = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_TipoCodBar"));
    Upd_TipoCodBar->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.TIPO_CODBAR /*PRG#3467*/ (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)
VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO))"));
    // Parameters starting with OLD_ carry the value the row had when it was fetched. The row is
    // therefore still found if its key was changed in memory: with 5 changed to 7, the statement
    // sets 7 where the key is 5.
    Upd_TipoCodBar->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_FIN.TIPO_CODBAR /*PRG#3467*/ SET ID_TIPO_CODBAR = :ID_TIPO_CODBAR, CODIGO_BANCO = :CODIGO_BANCO,
       DESCRICAO = :DESCRICAO, CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO
 WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR)"));
    Upd_TipoCodBar->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_FIN.TIPO_CODBAR /*PRG#3467*/ WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR)"));
    Q_TipoCodBar->SetUpdateObject(Upd_TipoCodBar);
    DS_TipoCodBar = CriaFonte(this, QStringLiteral("DS_TipoCodBar"), Q_TipoCodBar);
    DBGrid1 = GradeSomenteLeitura(this, TabTipoCodBar, QStringLiteral("DBGrid1"), DS_TipoCodBar);
    CriaColuna(DBGrid1, QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"), 70);
    CriaColuna(DBGrid1, QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 400);
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
    DBGrid1->OnDblClick = [this](core::TObject* s) { bt_ModificaTpCodBarClick(s); };
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OrdenaColuna(DBGrid1, c); };
    // A small blue square that, with the label beside it, serves as the legend for the default
    // barcode type. It is left unaligned so that the bounds set next are kept.
    shpPadrao = CriaPainel(this, TabTipoCodBar, QStringLiteral("shpPadrao"), ui::alNone);
    shpPadrao->SetBounds(8, 278, 14, 14);
    shpPadrao->SetColor(ui::clBlue);
    CriaLabel(this, TabTipoCodBar, QStringLiteral("lblPadrao"), QStringLiteral("Código de Barra Padrão"), 28, 278);
    bt_AdicionaTpCodBar = CriaSpeedButton(this, TabTipoCodBar, QStringLiteral("bt_AdicionaTpCodBar"),
                                          QStringLiteral("Adiciona"), 520, 8, 100);
    bt_ModificaTpCodBar = CriaSpeedButton(this, TabTipoCodBar, QStringLiteral("bt_ModificaTpCodBar"),
                                          QStringLiteral("Modifica"), 520, 38, 100);
    bt_ExcluirTpCodBar = CriaSpeedButton(this, TabTipoCodBar, QStringLiteral("bt_ExcluirTpCodBar"),
                                         QStringLiteral("Exclui"), 520, 68, 100);
    b_copiaTpCodBar = CriaSpeedButton(this, TabTipoCodBar, QStringLiteral("b_copiaTpCodBar"), QStringLiteral("&Copia"),
                                      520, 98, 100);
    bt_AdicionaTpCodBar->OnClick = ui::Method(this, &TF_Banco_Detalhe::bt_AdicionaTpCodBarClick);
    bt_ModificaTpCodBar->OnClick = ui::Method(this, &TF_Banco_Detalhe::bt_ModificaTpCodBarClick);
    bt_ExcluirTpCodBar->OnClick = ui::Method(this, &TF_Banco_Detalhe::bt_ExcluirTpCodBarClick);
    b_copiaTpCodBar->OnClick = ui::Method(this, &TF_Banco_Detalhe::b_copiaTpCodBarClick);
    pmTipoCodBar = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("pmTipoCodBar"));
    // Makes a menu item that presses an existing button, so the menu shares the button's handler
    // and does nothing while the button is disabled. The button pointer is captured by value
    // because the handler lives on after this call; hence the buttons have to be created before
    // their menu items. With a null button the item gets no handler, as the separator needs.
    const auto itemMenu = [this](ui::TPopupMenu* menu, const QString& nome, const QString& legenda,
                                 const QString& atalho, ui::TSpeedButton* botao) {
        ui::TMenuItem* m = CriaItemMenu(this, menu, nome, legenda, atalho);
        if (botao)
            m->OnClick = [botao](core::TObject*) {
                if (botao->Enabled())
                    botao->Click();
            };
        return m;
    };
    itemMenu(pmTipoCodBar, QStringLiteral("AdicionaTpCodBar1"), QStringLiteral("Adiciona"), QStringLiteral("Ins"),
             bt_AdicionaTpCodBar);
    itemMenu(pmTipoCodBar, QStringLiteral("ModificaTpCodBar1"), QStringLiteral("Modifica"), QStringLiteral("Alt+Enter"),
             bt_ModificaTpCodBar);
    itemMenu(pmTipoCodBar, QStringLiteral("ExcluiTpCodBar1"), QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"),
             bt_ExcluirTpCodBar);
    // A caption of "-" is drawn as a separator line, so it gets neither shortcut nor button.
    itemMenu(pmTipoCodBar, QStringLiteral("N2"), QStringLiteral("-"), {}, nullptr);
    itemMenu(pmTipoCodBar, QStringLiteral("CopiaTpCodBar1"), QStringLiteral("Cópia"), {}, b_copiaTpCodBar);
    DBGrid1->SetPopupMenu(pmTipoCodBar);

    // "Extrato Bancário"
    Q_HistConcBanco = CriaQuery(this, QStringLiteral("Q_HistConcBanco"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ H.ID_HISTOR_CONCILIACAO_EXTRATO, H.CODIGO_BANCO, H.HISTORICO_CORRESPONDENTE,
       H.FORMA_BUSCA_HIST_BANCARIO, H.CODIGO_HISTORICO_BANCARIO, H.CODIGO_HISTORICO_BANCARIO_DEB, H.ATUALIZA_EXTRATO,
       C.DESCRICAO DESC_HIST_CRE, D.DESCRICAO DESC_HIST_DEB,
       DECODE(H.FORMA_BUSCA_HIST_BANCARIO, 1, 'Texto Iniciado Por', 'Texto Exato') DESC_FORMA_BUSCA,
       DECODE(H.ATUALIZA_EXTRATO, 1, 'Sim', 'Não') DESC_ATUALIZA_EXTRATO
  FROM NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO H, NORIX_FIN.HISTORICO_BANCARIO C, NORIX_FIN.HISTORICO_BANCARIO D
 WHERE C.CODIGO_HISTORICO_BANCARIO(+) = H.CODIGO_HISTORICO_BANCARIO
   AND D.CODIGO_HISTORICO_BANCARIO(+) = H.CODIGO_HISTORICO_BANCARIO_DEB
   AND H.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY H.HISTORICO_CORRESPONDENTE)"));
    Q_HistConcBanco->CachedUpdates = true;
    Q_HistConcBanco->AfterInsert = [this](db::TDataSet& d) { Q_HistConcBancoAfterInsert(d); };
    Q_HistConcBanco->BeforePost = [this](db::TDataSet& d) { Q_HistConcBancoBeforePost(d); };
    Upd_HistConcBanco = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_HistConcBanco"));
    // The DESC_ columns are left out of these statements because they come from the joins and the
    // DECODE, not from the table. They exist in the cached row only for the grid.
    Upd_HistConcBanco->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO /*PRG#3467*/ (ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_BANCO,
       HISTORICO_CORRESPONDENTE, FORMA_BUSCA_HIST_BANCARIO, CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB,
       ATUALIZA_EXTRATO)
VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE, :FORMA_BUSCA_HIST_BANCARIO,
       :CODIGO_HISTORICO_BANCARIO, :CODIGO_HISTORICO_BANCARIO_DEB, :ATUALIZA_EXTRATO))"));
    Upd_HistConcBanco->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO /*PRG#3467*/
   SET ID_HISTOR_CONCILIACAO_EXTRATO = :ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_BANCO = :CODIGO_BANCO,
       HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE, FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO,
       CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO,
       CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO
 WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO)"));
    Upd_HistConcBanco->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO /*PRG#3467*/
 WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO)"));
    Q_HistConcBanco->SetUpdateObject(Upd_HistConcBanco);
    DS_HistConcBanco = CriaFonte(this, QStringLiteral("DS_HistConcBanco"), Q_HistConcBanco);
    DBGrid3 = GradeSomenteLeitura(this, TabExtratoBancario, QStringLiteral("DBGrid3"), DS_HistConcBanco);
    CriaColuna(DBGrid3, QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("Descrição Extrato"), 130);
    CriaColuna(DBGrid3, QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QStringLiteral("Histórico Crédito"), 60);
    CriaColuna(DBGrid3, QStringLiteral("DESC_HIST_CRE"), QStringLiteral("Descrição"), 90);
    CriaColuna(DBGrid3, QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("Histórico Débito"), 60);
    CriaColuna(DBGrid3, QStringLiteral("DESC_HIST_DEB"), QStringLiteral("Descrição"), 90);
    CriaColuna(DBGrid3, QStringLiteral("DESC_FORMA_BUSCA"), QStringLiteral("Forma Busca"), 70);
    CriaColuna(DBGrid3, QStringLiteral("DESC_ATUALIZA_EXTRATO"), QStringLiteral("Atualiza Extrato"), 60);
    // A double click runs the same handler as the "Modifica" button, so it also saves the bank
    // first and does nothing more when the list is empty.
    DBGrid3->OnDblClick = [this](core::TObject* s) { b_modificaClick(s); };
    DBGrid3->OnTitleClick = [this](ui::TColumn* c) { OrdenaColuna(DBGrid3, c); };
    b_adiciona = CriaSpeedButton(this, TabExtratoBancario, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"),
                                 520, 8, 100);
    b_modifica = CriaSpeedButton(this, TabExtratoBancario, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"),
                                 520, 38, 100);
    b_exclui = CriaSpeedButton(this, TabExtratoBancario, QStringLiteral("b_exclui"), QStringLiteral("&Exclui"), 520, 68,
                               100);
    b_adiciona->OnClick = ui::Method(this, &TF_Banco_Detalhe::b_adicionaClick);
    b_modifica->OnClick = ui::Method(this, &TF_Banco_Detalhe::b_modificaClick);
    b_exclui->OnClick = ui::Method(this, &TF_Banco_Detalhe::b_excluiClick);
    pmExtrato = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("pmExtrato"));
    itemMenu(pmExtrato, QStringLiteral("AdicionaExtrato1"), QStringLiteral("Adiciona"), QStringLiteral("Ins"), b_adiciona);
    itemMenu(pmExtrato, QStringLiteral("ModificaExtrato1"), QStringLiteral("Modifica"), QStringLiteral("Alt+Enter"),
             b_modifica);
    itemMenu(pmExtrato, QStringLiteral("ExcluiExtrato1"), QStringLiteral("Exclui"), QStringLiteral("Ctrl+Del"), b_exclui);
    DBGrid3->SetPopupMenu(pmExtrato);

    // "Produtos Financeiros"
    Q_ProdutoFinanceiro = CriaQuery(this, QStringLiteral("Q_ProdutoFinanceiro"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO
  FROM NORIX_FIN.BANCO_PRODUTO_FINANCEIRO BP, NORIX_FIN.PRODUTO_FINANCEIRO P
 WHERE P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO
   AND BP.CODIGO_BANCO = :CODIGO_BANCO
 ORDER BY BP.ID_PRODUTO_FINANCEIRO)"));
    Q_ProdutoFinanceiro->CachedUpdates = true;
    Q_ProdutoFinanceiro->AfterInsert = [this](db::TDataSet& d) { Q_ProdutoFinanceiroAfterInsert(d); };
    // Posting or deleting a link writes it straight away, so the cache never gathers several
    // changes. This is why the button handlers below end at Post and Delete with no call to apply
    // anything.
    Q_ProdutoFinanceiro->AfterPost = [this](db::TDataSet&) { AplicaJa(Q_ProdutoFinanceiro); };
    Q_ProdutoFinanceiro->AfterDelete = [this](db::TDataSet&) { AplicaJa(Q_ProdutoFinanceiro); };
    Upd_BancoProdutoFinanceiro = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_BancoProdutoFinanceiro"));
    // No update statement is set for this query: a link is inserted or deleted, and a different
    // product means deleting one link and adding another.
    Upd_BancoProdutoFinanceiro->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_FIN.BANCO_PRODUTO_FINANCEIRO /*PRG#3467*/ (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO,
       CODIGO_BANCO)
VALUES (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO))"));
    Upd_BancoProdutoFinanceiro->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_FIN.BANCO_PRODUTO_FINANCEIRO /*PRG#3467*/
 WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO)"));
    Q_ProdutoFinanceiro->SetUpdateObject(Upd_BancoProdutoFinanceiro);
    // The data source is created after the query and before the grid, as each step takes the
    // previous object as an argument.
    DS_ProdutoFinanceiro = CriaFonte(this, QStringLiteral("DS_ProdutoFinanceiro"), Q_ProdutoFinanceiro);
    DBGrid2 = GradeSomenteLeitura(this, TabProdutoFinanceiro, QStringLiteral("DBGrid2"), DS_ProdutoFinanceiro);
    CriaColuna(DBGrid2, QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"), 70);
    CriaColuna(DBGrid2, QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 400);
    SpeedButton2 = CriaSpeedButton(this, TabProdutoFinanceiro, QStringLiteral("SpeedButton2"), QStringLiteral("Adiciona"),
                                   520, 8, 100);
    SpeedButton4 = CriaSpeedButton(this, TabProdutoFinanceiro, QStringLiteral("SpeedButton4"), QStringLiteral("Exclui"),
                                   520, 38, 100);
    SpeedButton2->OnClick = ui::Method(this, &TF_Banco_Detalhe::SpeedButton2Click);
    SpeedButton4->OnClick = ui::Method(this, &TF_Banco_Detalhe::SpeedButton4Click);

    OnDestroy = ui::Method(this, &TF_Banco_Detalhe::FormDestroy);
}

// FirstTabField is set before the inherited FormCreate so that it already has its value while the
// base class runs. The two dialogs are created once here and used again on each click; the mapping
// handlers call theirs without a null test, so they depend on this method having run.
void TF_Banco_Detalhe::FormCreate(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
    F_TipoCodBar = core::Create<TF_TipoCodBar>(this, this);
    F_Banco_Detalhe_Extrato_Bancario = core::Create<TF_Banco_Detalhe_Extrato_Bancario>(this, this);
}

// The null tests cover a form destroyed before FormCreate made the dialogs. Clearing the pointers
// afterwards makes a second run harmless and leaves no pointer to a released dialog.
void TF_Banco_Detalhe::FormDestroy(core::TObject* Sender)
{
    if (F_TipoCodBar)
        F_TipoCodBar->Release();
    if (F_Banco_Detalhe_Extrato_Bancario)
        F_Banco_Detalhe_Extrato_Bancario->Release();
    F_TipoCodBar = nullptr;
    F_Banco_Detalhe_Extrato_Bancario = nullptr;
}

// Reads the list's current record on each call instead of keeping a copy, so a code just typed
// into the record counts even before it is saved. Callers that need a code already stored must
// call GravaBancoMantendoEdicao first, as SpeedButton2Click does.
double TF_Banco_Detalhe::CodigoBanco() const
{
    return lista_->Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat();
}

// Points the three child lists at the current bank. Each query is closed first because a new
// parameter value takes effect only when the query is opened again; setting it on an open query
// would leave the previous bank's rows in the grid.
void TF_Banco_Detalhe::AbreFilhos()
{
    for (db::TQuery* q : {Q_TipoCodBar, Q_ProdutoFinanceiro, Q_HistConcBanco}) {
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetAsFloat(CodigoBanco());
        q->Open();
    }
}

// The list must already stand on the bank to show, or be inserting one, because both the child
// lists and the lock are derived from that record.
void TF_Banco_Detalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    PageControl1->SetActivePage(TabExtratoBancario);
    AbreFilhos();
    // A bank being inserted has no stored accounts, so its identity is left open without asking
    // the database. An existing bank is locked when PossuiBoletoHomologado finds an account. Both
    // outcomes call LiberaEdicaoBanco, so a lock left by an earlier showing is undone.
    if (lista_->Q_Banco->State() == db::dsInsert)
        LiberaEdicaoBanco(true);
    else
        LiberaEdicaoBanco(!PossuiBoletoHomologado(CodigoBanco()));
}

// The first half of the union finds homologated accounts held at the bank's own agencies. The
// second follows SEQ_CONTA_CORRESPONDENTE: if account 10 is homologated and names account 20 as
// its correspondent, the bank of account 20 is found as well. UNION ALL may count one account
// twice, which does not matter because only "more than zero" is asked.
bool TF_Banco_Detalhe::PossuiBoletoHomologado(double CodigoBanco)
{
    // Created without an owner, so the Owned holder is what frees it, on the normal return and
    // when Open throws.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BoletoHomologado"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ COUNT(*) QUANTIDADE
  FROM (SELECT 1
          FROM norix_fin.homologacao_boleto H, NORIX_FIN.CONTA_CORRENTE C, NORIX_FIN.AGENCIA A
         WHERE C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE
           AND A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
           AND A.CODIGO_BANCO = :CODIGO_BANCO
        UNION ALL
        SELECT 1
          FROM norix_fin.homologacao_boleto H, NORIX_FIN.CONTA_CORRENTE CH, NORIX_FIN.CONTA_CORRENTE C,
               NORIX_FIN.AGENCIA A
         WHERE CH.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE
           AND C.SEQUENCIAL_CONTA_CORRENTE = CH.SEQ_CONTA_CORRESPONDENTE
           AND A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
           AND A.CODIGO_BANCO = :CODIGO_BANCO))")));
    // Inside this method CodigoBanco is the argument, which hides the member function of the same
    // name. The bank tested is therefore the one the caller passes, not necessarily the current
    // record.
    q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetAsFloat(CodigoBanco);
    q->Open();
    // COUNT(*) without grouping returns exactly one row, even with no match, so the first field
    // can be read without testing for an empty result.
    return q->Fields(0)->AsInteger() > 0;
}

// The code and name become read-only and take the menu colour, so they can still be selected and
// copied; the check box is disabled instead. The web page, payment and cheque fields are not
// touched and stay editable for a locked bank.
void TF_Banco_Detalhe::LiberaEdicaoBanco(bool Libera)
{
    for (ui::TDBEdit* e : {DBEdit1, DBEdit2}) {
        e->SetReadOnly(!Libera);
        e->SetColor(Libera ? ui::clWindow : ui::clMenu);
    }
    DBCheckBox1->SetEnabled(Libera);
}

// Fills in name and web page for a newly typed code. The codes are compared as text, so going from
// "1" to "01" counts as a change and searches again. Nothing happens unless the bank is being
// inserted or edited, since the fields could not be assigned otherwise.
void TF_Banco_Detalhe::DBEdit1Exit(core::TObject* Sender)
{
    const QString texto = DBEdit1->Text().trimmed();
    // Only a code the user changed brings that bank's name: passing through the field keeps a
    // name typed since.
    if (!Editando(lista_->Q_Banco) || texto == codigoAoEntrar_)
        return;
    // The code just handled becomes the new reference, so leaving the field again with the same
    // text does not search again or overwrite the name.
    codigoAoEntrar_ = texto;
    QVariant nome, pagina;
    bool ok = false;
    const double codigo = texto.toDouble(&ok);
    // When the text is not a number, both values stay invalid and read as empty text. Changing
    // "12" to "12x" therefore clears the name and the web page, so they do not go on describing
    // bank 12.
    if (ok) {
        nome = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                        QStringLiteral("CODIGO_BANCO"), {}, codigo);
        pagina = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("HOME_PAGE"),
                                          QStringLiteral("CODIGO_BANCO"), {}, codigo);
    }
    lista_->Q_Banco->FieldByName(QStringLiteral("NOME"))->SetAsString(nome.toString());
    lista_->Q_Banco->FieldByName(QStringLiteral("HOME_PAGE"))->SetAsString(pagina.toString());
}

// Lets through the digits 0 to 9 and backspace, which arrives as character 8. Any other key is
// replaced by the null character, which tells the control to ignore it: "4" is entered, "a" is
// not.
void TF_Banco_Detalhe::edtCodigoISPBKeyPress(core::TObject* Sender, QChar& Key)
{
    if (!(Key >= u'0' && Key <= u'9') && Key != QChar(8))
        Key = QChar();
}

// The limit of 8 characters is set once the field has some text. An empty field leaves the limit
// as it stands, and since nothing here resets it, it stays at 8 from then on.
void TF_Banco_Detalhe::edtCodigoISPBChange(core::TObject* Sender)
{
    if (!edtCodigoISPB->Text().isEmpty())
        edtCodigoISPB->SetMaxLength(8);
}

// The state is read again after Grava because saving is expected to change it: an inserted or
// edited bank is saved, falls back to browse, and is then reopened for editing. A bank that was
// only being browsed skips the save and goes straight into edit. If Grava throws, the calling
// button handler stops there and no child row is touched.
void TF_Banco_Detalhe::GravaBancoMantendoEdicao()
{
    db::TQuery* banco = lista_->Q_Banco;
    if (Editando(banco))
        Grava();
    if (banco->State() == db::dsBrowse)
        banco->Edit();
}

// CommitUpdates only clears the cache of changes already written, so it comes after the
// transaction. If the write throws, that line is not reached and the change stays pending in the
// query instead of being forgotten. Swapping the two would lose it.
void TF_Banco_Detalhe::AplicaJa(db::TQuery* query)
{
    query->Database()->RunInTransaction([&] { query->ApplyUpdates(); });
    query->CommitUpdates();
}

// The dialog type needs a constructor taking an owner and a data source. It works on the bank's
// own record, and nothing is saved here, so what it changes there is stored along with the rest of
// the bank. The holder frees the dialog once it closes. As the template's body is in this source
// file, it can be used only from here.
template <class Dialogo>
void TF_Banco_Detalhe::MostraCheque()
{
    core::Owned<Dialogo> dialogo(core::Create<Dialogo>(this, lista_->DS_Banco));
    dialogo->ShowModal();
}

// Statement-history mappings: each saved and committed by its dialog, after the bank.

void TF_Banco_Detalhe::b_adicionaClick(core::TObject* Sender)
{
    // The save has to come before the dialog: a mapping carries the bank's code, and for a new
    // bank no stored row would have that code yet. Inserting into the query then runs
    // Q_HistConcBancoAfterInsert, which fills the key, the bank and the defaults.
    GravaBancoMantendoEdicao();
    F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(Q_HistConcBanco);
}

void TF_Banco_Detalhe::b_modificaClick(core::TObject* Sender)
{
    GravaBancoMantendoEdicao();
    // Tested after the save, so the bank is stored and back in edit even when there is no mapping
    // to change.
    if (Q_HistConcBanco->IsEmpty())
        return;
    F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(Q_HistConcBanco);
}

void TF_Banco_Detalhe::b_excluiClick(core::TObject* Sender)
{
    GravaBancoMantendoEdicao();
    // With no rows there is no current mapping for the dialog to remove.
    if (Q_HistConcBanco->IsEmpty())
        return;
    F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(Q_HistConcBanco);
}

// Runs as soon as a row is inserted, before the user fills it in. The key is drawn from the
// sequence at that moment, so a cancelled row leaves a gap in the numbers. Keys must be unique,
// not consecutive.
void TF_Banco_Detalhe::Q_HistConcBancoAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    DataSet.FieldByName(QStringLiteral("CODIGO_BANCO"))
        ->SetAsFloat(F_Banco->Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat());
    // The defaults are 1 and 0, which the grid shows as "Sim" and "Texto Exato" once the row is
    // posted.
    DataSet.FieldByName(QStringLiteral("ATUALIZA_EXTRATO"))->SetAsInteger(1);
    DataSet.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"))->SetAsInteger(0);
}

// Last check before a mapping enters the cache. A description made only of blanks is refused like
// an empty one.
void TF_Banco_Detalhe::Q_HistConcBancoBeforePost(db::TDataSet& DataSet)
{
    if (DataSet.FieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE"))->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Campo descrição precisa ser preenchido."), ui::mtInformation, {ui::mbOK});
        // Abort raises a silent exception: the post is dropped with no second message, and the row
        // stays in edit so the user can fill in the description.
        core::Abort();
    }
    // The grid's words for the two flags, as the list query gives them.
    DataSet.FieldByName(QStringLiteral("DESC_FORMA_BUSCA"))
        ->SetAsString(DataSet.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"))->AsInteger() == 1
                          ? QStringLiteral("Texto Iniciado Por")
                          : QStringLiteral("Texto Exato"));
    // The cached row is not read from the database again, so its display texts have to be set here
    // or the grid would keep the old ones. For example, a flag changed from 1 to 0 changes "Sim"
    // to "Não". The record is still being edited at this point, so its fields can be assigned.
    DataSet.FieldByName(QStringLiteral("DESC_ATUALIZA_EXTRATO"))
        ->SetAsString(DataSet.FieldByName(QStringLiteral("ATUALIZA_EXTRATO"))->AsInteger() == 1 ? QStringLiteral("Sim")
                                                                                                : QStringLiteral("Não"));
}

// Financial products: added from a search of the products the bank lacks, removed on a question;
// each change is written at once.

void TF_Banco_Detalhe::SpeedButton2Click(core::TObject* Sender)
{
    // Comes first because the search and the new link both use the bank's code, and the link is
    // written at once, so it needs a stored bank.
    GravaBancoMantendoEdicao();
    // The bank's code is a number of the record, formatted as a whole number: nothing typed
    // reaches the statement's text as it was typed.
    const QVariant produto = F_PesquisaGlobal5->Open(
        QStringLiteral(R"(SELECT /*PRG#3467*/ P.ID_PRODUTO_FINANCEIRO "Código", P.DESCRICAO "Descrição"
  FROM NORIX_FIN.PRODUTO_FINANCEIRO P
 WHERE NOT EXISTS (SELECT 1 FROM NORIX_FIN.BANCO_PRODUTO_FINANCEIRO BP
                    WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO AND BP.CODIGO_BANCO = %1))")
            .arg(qint64(CodigoBanco())),
        1, 2, 1, pgWordSearch);
    // No product was chosen. The bank has already been saved and stays in edit, but no link is
    // created.
    if (produto.isNull() || !produto.isValid())
        return;
    // The order matters: Insert runs Q_ProdutoFinanceiroAfterInsert, which sets the key and the
    // bank, then the product is added, and Post triggers AplicaJa, which writes the row. The link
    // must be complete before Post.
    Q_ProdutoFinanceiro->Insert();
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO"))->SetValue(produto);
    // The description belongs to the product table and is not part of the insert statement. It is
    // looked up only so that the grid shows it without reopening the query.
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("DESCRICAO"))
        ->SetAsString(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.PRODUTO_FINANCEIRO"), QStringLiteral("DESCRICAO"),
                                               QStringLiteral("ID_PRODUTO_FINANCEIRO"), {}, produto)
                          .toString());
    Q_ProdutoFinanceiro->Post();
}

// Supplies the two values the user never picks, the link's own key and the bank it belongs to. The
// product is left to SpeedButton2Click, which sets it right after Insert returns.
void TF_Banco_Detalhe::Q_ProdutoFinanceiroAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")));
    DataSet.FieldByName(QStringLiteral("CODIGO_BANCO"))
        ->SetAsFloat(F_Banco->Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat());
}

// Unlike the add button, this does not save the bank: an existing link already has a stored bank
// behind it. The bank is only put into edit if it was being browsed.
void TF_Banco_Detalhe::SpeedButton4Click(core::TObject* Sender)
{
    if (lista_->Q_Banco->State() == db::dsBrowse)
        lista_->Q_Banco->Edit();
    if (Q_ProdutoFinanceiro->IsEmpty())
        return;
    // Any answer other than yes, such as closing the question, keeps the link.
    if (ui::MessageDlg(QStringLiteral("Deseja excluir o registro ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // AfterDelete runs AplicaJa, so the link is gone from the database at once. Cancelling the
    // bank's own changes afterwards does not bring it back.
    Q_ProdutoFinanceiro->Delete();
}
