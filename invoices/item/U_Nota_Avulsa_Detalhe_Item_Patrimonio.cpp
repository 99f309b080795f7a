// The item editor's warehouse and its "Patrimônio" page: the stock location the line leaves from,
// the goods (fixed assets) the line carries, written as soon as they change, and the write-off and
// new location of those goods.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TUpdateSQL.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// A code edit with its search button and description, captioned above.
struct Pesquisavel {
    ui::TDBEdit* edit;
    ui::TSpeedButton* botao;
    // Null when the caller names no description field, as with the responsible person, so test it
    // before use.
    ui::TDBText* descricao;
};

// Puts the three controls on one row: the edit at 8, 90 wide, ends at 98, the button stands at 100
// and the description at 128. F3 in the edit presses the button, but the caller still has to give
// the button its OnClick and the edit its OnExit.
Pesquisavel CriaPesquisavel(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& edit,
                            const QString& botao, const QString& texto, const char* campo, const char* descricao,
                            const QString& titulo, int top)
{
    Pesquisavel p;
    p.edit = CriaCampoRotulado<ui::TDBEdit>(owner, parent, edit, titulo, fonte, QLatin1String(campo), 8, top, 90);
    p.botao = CriaBotaoPesquisa(owner, parent, botao, 100, top);
    p.descricao = nullptr;
    if (descricao) {
        p.descricao = CriaComponente<ui::TDBText>(owner, parent, texto);
        p.descricao->SetBounds(128, top + 3, 560, 17);
        p.descricao->SetDataSource(fonte);
        p.descricao->SetDataField(QLatin1String(descricao));
    }
    p.edit->OnKeyDown = ui::ClickOnF3(p.botao, true);
    return p;
}

} // namespace

// PanelProduto, PageControl1 and detalhe_ must exist by now, since the new controls sit on the
// first two and bind to the line's data source from the third. ConfiguraPatrimonio and AbreBens
// use what is made here, so they come later.
void TF_Nota_Avulsa_Detalhe_Item::CriaPatrimonio()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    db::TDataSource* f = detalhe_->DS_Item_Servico;

    edtAlmoxarifado = CriaCampoRotulado<ui::TDBEdit>(this, PanelProduto, QStringLiteral("edtAlmoxarifado"),
                                                     QStringLiteral("Almoxarifado"), f, QStringLiteral("CODIGO_ALMOXARIFADO"),
                                                     260, 198, 70);
    btnAlmoxarifadoEstoque = CriaBotaoPesquisa(this, PanelProduto, QStringLiteral("btnAlmoxarifadoEstoque"), 332, 198);
    txtAlmoxarifadoEstoque = CriaComponente<ui::TDBText>(this, PanelProduto, QStringLiteral("txtAlmoxarifadoEstoque"));
    txtAlmoxarifadoEstoque->SetBounds(360, 201, 300, 17);
    txtAlmoxarifadoEstoque->SetDataSource(f);
    txtAlmoxarifadoEstoque->SetDataField(QStringLiteral("DESCRICAO_ALMOXARIFADO"));
    edtAlmoxarifado->OnExit = ui::Method(this, &Self::edtAlmoxarifadoExit);
    edtAlmoxarifado->OnKeyDown = ui::ClickOnF3(btnAlmoxarifadoEstoque, true);
    btnAlmoxarifadoEstoque->OnClick = ui::Method(this, &Self::btnAlmoxarifadoEstoqueClick);

    tsPatrimonio = CriaAba(this, PageControl1, QStringLiteral("tsPatrimonio"), QStringLiteral("Patrimônio"));
    PageControlPatrimonio = CriaPaginas(this, tsPatrimonio, QStringLiteral("PageControlPatrimonio"));
    tbBens = CriaAba(this, PageControlPatrimonio, QStringLiteral("tbBens"), QStringLiteral("Bens"));
    tsBaixa = CriaAba(this, PageControlPatrimonio, QStringLiteral("tsBaixa"), QStringLiteral("Baixa"));
    tsLocalizacao = CriaAba(this, PageControlPatrimonio, QStringLiteral("tsLocalizacao"), QStringLiteral("Localização"));

    // The parameter bears the name of the good's own key but is compared with
    // SEQUENCIAL_ITEM_NOTA_SERVICO, so it takes the key of the invoice line. DESCRICAO and
    // CODIGO_BEM come from the join with BEM and are there for display.
    Q_Bens = CriaQuery(this, QStringLiteral("Q_Bens"), QStringLiteral(R"(SELECT /*PRG# 4489*/ I.ID_ITEM_NOTA_SERVICO_BEM, I.SEQUENCIAL_ITEM_NOTA_SERVICO, I.ID_BEM,
       B.DESCRICAO, B.CODIGO_BEM
  FROM NORIX_MAT.ITEM_NOTA_SERVICO_BEM I
  JOIN NORIX_FIS.BEM B ON B.ID_BEM = I.ID_BEM
 WHERE I.SEQUENCIAL_ITEM_NOTA_SERVICO = :ID_ITEM_NOTA_SERVICO_BEM
 ORDER BY I.ID_ITEM_NOTA_SERVICO_BEM)"));
    // Cached updates hold a Post or Delete in memory until it is applied, which is why this query
    // also needs UPD_Bens and the GravaCadaLinha call below.
    Q_Bens->CachedUpdates = true;
    // Just the table's own columns: adding DESCRICAO or CODIGO_BEM would put columns of BEM into
    // statements on ITEM_NOTA_SERVICO_BEM.
    const std::initializer_list<devolucao_detalhe::Coluna> colunas = {
        {"ID_ITEM_NOTA_SERVICO_BEM"}, {"SEQUENCIAL_ITEM_NOTA_SERVICO"}, {"ID_BEM"}};
    UPD_Bens = devolucao_detalhe::CriaAtualizacao(this, Q_Bens, QStringLiteral("UPD_Bens"),
                                                  QStringLiteral("NORIX_MAT.ITEM_NOTA_SERVICO_BEM"),
                                                  QStringLiteral("ID_ITEM_NOTA_SERVICO_BEM"), colunas, colunas,
                                                  QStringLiteral("/*PRG# 4489*/ "));
    // Goods are written as soon as they change, apart from the line's own save.
    devolucao_detalhe::GravaCadaLinha(Q_Bens);
    // The new row gets its key here, so the add button fills in only the good and the line. The
    // key has to be there before Post, which is when the row is written.
    Q_Bens->AfterInsert = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("ID_ITEM_NOTA_SERVICO_BEM"))
            ->SetValue(ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_ITEM_NOTA_SERVICO_BEM")));
    };
    DS_Bens = CriaFonte(this, QStringLiteral("DS_Bens"), Q_Bens);
    auto* barra = CriaPainel(this, tbBens, QStringLiteral("PanelBens"), ui::alTop, 34);
    B_AdicionaAdiantamento = devolucao_detalhe::CriaBotaoBarra(this, barra, QStringLiteral("B_AdicionaAdiantamento"),
                                                               QStringLiteral("&Adiciona"), 4);
    B_AdicionaAdiantamento->SetHint(QStringLiteral("Inclui Adiantamento"));
    B_ExcluiAdiantamento = devolucao_detalhe::CriaBotaoBarra(this, barra, QStringLiteral("B_ExcluiAdiantamento"),
                                                             QStringLiteral("&Exclui"), 88);
    B_ExcluiAdiantamento->SetHint(QStringLiteral("Exclui Adiantamento"));
    grdAdiantamento = devolucao_detalhe::CriaGrade(this, tbBens, QStringLiteral("grdAdiantamento"), DS_Bens,
                                                   {{"CODIGO_BEM", "Código"}, {"DESCRICAO", "Descrição"}});
    // Goods come and go through the two buttons, where the quantity is checked and the
    // confirmation asked, so typing in the grid is barred.
    grdAdiantamento->SetReadOnly(true);
    B_AdicionaAdiantamento->OnClick = ui::Method(this, &Self::B_AdicionaAdiantamentoClick);
    B_ExcluiAdiantamento->OnClick = ui::Method(this, &Self::B_ExcluiAdiantamentoClick);

    const auto baixa = CriaPesquisavel(this, tsBaixa, f, QStringLiteral("DBEdit26"), QStringLiteral("SpeedButton1"),
                                       QStringLiteral("DBText1"), "ID_TIPO_BAIXA_BEM", "DESC_TIPO_BAIXA",
                                       QStringLiteral("Tipo de Baixa"), 24);
    DBEdit26 = baixa.edit;
    SpeedButton1 = baixa.botao;
    DBText1 = baixa.descricao;
    DBMemo2 = CriaCampoRotulado<ui::TDBMemo>(this, tsBaixa, QStringLiteral("DBMemo2"), QStringLiteral("Observação"), f,
                                             QStringLiteral("OBSERVACAO_BAIXA_BEM"), 8, 66, 700);
    DBMemo2->SetHeight(60);
    const auto objeto = CriaPesquisavel(this, tsLocalizacao, f, QStringLiteral("DBEdit27"), QStringLiteral("SpeedButton5"),
                                        QStringLiteral("DBText4"), "CODIGO_OBJETO_CUSTO_BEM", "DESC_OBJETO_CUSTO",
                                        QStringLiteral("Objeto de Custo"), 24);
    DBEdit27 = objeto.edit;
    SpeedButton5 = objeto.botao;
    DBText4 = objeto.descricao;
    const auto local = CriaPesquisavel(this, tsLocalizacao, f, QStringLiteral("DBEdit28"), QStringLiteral("SpeedButton3"),
                                       QStringLiteral("DBText11"), "ID_LOCAL_BEM", "DESC_LOCAL", QStringLiteral("Local"), 66);
    DBEdit28 = local.edit;
    SpeedButton3 = local.botao;
    DBText11 = local.descricao;
    // The field holds the person's name itself, so there is no description to show beside it and
    // no exit handler to look one up.
    const auto responsavel = CriaPesquisavel(this, tsLocalizacao, f, QStringLiteral("DBEdit8"), QStringLiteral("SpeedButton6"),
                                             QString(), "RESPONSAVEL_BEM", nullptr, QStringLiteral("Responsável"), 108);
    DBEdit8 = responsavel.edit;
    // Widened from 90 to 300 the edit ends at 308, so the button moves from 100 to 310; left where
    // it was, it would lie over the edit.
    DBEdit8->SetWidth(300);
    SpeedButton6 = responsavel.botao;
    SpeedButton6->SetLeft(310);
    DBMemo3 = CriaCampoRotulado<ui::TDBMemo>(this, tsLocalizacao, QStringLiteral("DBMemo3"), QStringLiteral("Observação"), f,
                                             QStringLiteral("OBSERVACAO_LOCAL_BEM"), 8, 150, 700);
    DBMemo3->SetHeight(50);
    SpeedButton1->OnClick = ui::Method(this, &Self::SpeedButton1Click);
    DBEdit26->OnExit = ui::Method(this, &Self::DBEdit26Exit);
    SpeedButton5->OnClick = ui::Method(this, &Self::SpeedButton5Click);
    DBEdit27->OnExit = ui::Method(this, &Self::DBEdit27Exit);
    SpeedButton3->OnClick = ui::Method(this, &Self::SpeedButton3Click);
    DBEdit28->OnExit = ui::Method(this, &Self::DBEdit28Exit);
    SpeedButton6->OnClick = ui::Method(this, &Self::SpeedButton6Click);
}

void TF_Nota_Avulsa_Detalhe_Item::ConfiguraPatrimonio()
{
    tsPatrimonio->SetTabVisible(v_controle_patrimonial == 1);
    // With asset control off the whole page is hidden, and the inner sheets are left as they were.
    if (v_controle_patrimonial != 1)
        return;
    const bool baixa = operacao_controle_patrimonial == QLatin1String("B");
    const bool transferencia = operacao_controle_patrimonial == QLatin1String("T");
    // Operation B shows the write-off without the location, T shows both, and any other value
    // shows the location alone.
    tsBaixa->SetTabVisible(baixa || transferencia);
    tsLocalizacao->SetTabVisible(!baixa);
    PageControlPatrimonio->SetActivePage(tbBens);
}

// Call it when the current line changes; until then Q_Bens keeps the goods of the earlier line,
// and the add button counts those.
void TF_Nota_Avulsa_Detalhe_Item::AbreBens()
{
    // The new parameter takes effect when the query opens, so it is closed first. A line without a
    // key gives no goods, because in SQL nothing equals null.
    Q_Bens->Close();
    Q_Bens->ParamByName(QStringLiteral("ID_ITEM_NOTA_SERVICO_BEM"))->SetValue(Campo("SEQUENCIAL_ITEM_NOTA_SERVICO")->Value());
    Q_Bens->Open();
}

// Common end of the searches for write-off type, cost object and place. The search has already
// run, as an argument of the call; the choice then goes into campo, and saida, the field's exit
// handler, fills the description as it does after typing. The handler gets a null sender, so one
// passed here must not use it.
void TF_Nota_Avulsa_Detalhe_Item::Escolhe(const char* campo, const QVariant& escolhido,
                                          void (TF_Nota_Avulsa_Detalhe_Item::*saida)(core::TObject*))
{
    // A search closed without a choice leaves the line untouched and does not put it into edit.
    if (Vazio(escolhido))
        return;
    // The exit handlers return at once outside an edit, so without this step the old description
    // would stay beside the new code.
    if (!Editando())
        Linha()->Edit();
    Atribui(campo, escolhido.toString());
    (this->*saida)(nullptr);
}

// --- warehouse

void TF_Nota_Avulsa_Detalhe_Item::ExigeMaterial()
{
    // Abort leaves the calling handler too, so the code after a call can count on CODIGO_MATERIAL
    // being filled. The focus is moved before it, as nothing after it runs.
    if (!Campo("CODIGO_MATERIAL")->IsNull())
        return;
    ui::MessageDlg(QStringLiteral("É Necessário Informar o Produtos!"), ui::mtWarning, {ui::mbOK});
    Foca(DBEdit9);
    core::Abort();
}

namespace {
// The company's warehouses that keep the material.
const char* const AlmoxarifadosDoMaterial = R"(FROM NORIX_MAT.V_ALMOXARIFADO A
 WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM NORIX_MAT.ESTOQUE E
                WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL))";
} // namespace

// The list and the check in edtAlmoxarifadoExit share AlmoxarifadosDoMaterial, so a condition
// added there holds for chosen and typed codes alike.
void TF_Nota_Avulsa_Detalhe_Item::btnAlmoxarifadoEstoqueClick(core::TObject*)
{
    ExigeMaterial();
    // The number after the query is the column handed back, counted from 1, here the code. The
    // true goes with a query that contains :WordSearch, and the function at the end fills the
    // remaining parameters.
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral("SELECT /*PRG# 4489*/ A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" ")
            + QLatin1String(AlmoxarifadosDoMaterial) + QStringLiteral(" AND UPPER(A.NOME) LIKE :WordSearch ORDER BY A.NOME"),
        1, true, [&](db::TQuery& q) {
            q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
            q.ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
        });
    if (Vazio(escolhido))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("CODIGO_ALMOXARIFADO", escolhido);
    Foca(edtAlmoxarifado);
    // Called directly so that the name is looked up now, not when the user leaves the box.
    edtAlmoxarifadoExit(edtAlmoxarifado);
}

void TF_Nota_Avulsa_Detalhe_Item::edtAlmoxarifadoExit(core::TObject*)
{
    if (!Editando())
        return;
    // A code of zero ends here, ahead of ExigeMaterial, so the box can be passed on a line that
    // has no material yet.
    if (Numero("CODIGO_ALMOXARIFADO") == 0) {
        Campo("DESCRICAO_ALMOXARIFADO")->Clear();
        return;
    }
    ExigeMaterial();
    // A warehouse of another company, or one without a stock row for this material, gives no row
    // and counts as not found.
    auto q = Comando(QStringLiteral("SELECT A.NOME ") + QLatin1String(AlmoxarifadosDoMaterial)
                     + QStringLiteral(" AND A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->ParamByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->SetValue(Campo("CODIGO_ALMOXARIFADO")->Value());
    q->Open();
    if (!q->IsEmpty()) {
        Atribui("DESCRICAO_ALMOXARIFADO", q->Fields(0)->Value());
        return;
    }
    ui::Application->MessageBox(QStringLiteral("Almoxarifado não localizado ou inativo!\nVerifique se o código foi digitado "
                                               "corretamente."),
                                QStringLiteral(" Atenção "), ui::MB_OK | ui::MB_ICONWARNING);
    // Unlike ExigeMaterial, this path does not abort: the focus goes back and both fields are
    // cleared, so the refused code does not stay on the line.
    Foca(edtAlmoxarifado);
    Campo("DESCRICAO_ALMOXARIFADO")->Clear();
    Campo("CODIGO_ALMOXARIFADO")->Clear();
}

// --- goods

void TF_Nota_Avulsa_Detalhe_Item::B_AdicionaAdiantamentoClick(core::TObject*)
{
    // The line must exist before a good can refer to it.
    if (Editando()) {
        // Edit follows the save so that the user can go on typing in the line afterwards.
        Grava();
        Linha()->Edit();
    }
    // The test comes before the insert, so equality refuses as well: with a quantity of 3, a line
    // holding 2 goods may take a third, and a line holding 3 is stopped. The count comes from
    // Q_Bens, which must already hold this line's goods.
    if (Q_Bens->RecordCount() >= Numero("QUANTIDADE")) {
        ui::MessageDlg(QStringLiteral("A quantidade de bens não pode ser maior que a quantidade total de itens!"), ui::mtWarning,
                       {ui::mbOK});
        Foca(DBEdit2);
        core::Abort();
    }
    const QVariant item = Campo("SEQUENCIAL_ITEM_NOTA_SERVICO")->Value();
    // Goods written off and goods already on this line are left out; a good that sits on another
    // line is still offered. Column 3, the ID, comes back.
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral(R"(SELECT /*PRG# 4489*/ B.DESCRICAO "Descrição", B.CODIGO_BEM "Código", B.ID_BEM "ID"
  FROM NORIX_FIS.BEM B
 WHERE B.DATA_BAIXA IS NULL
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.ITEM_NOTA_SERVICO_BEM I
                    WHERE I.ID_BEM = B.ID_BEM AND I.SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM)
   AND UPPER(B.DESCRICAO) LIKE :WordSearch
 ORDER BY B.DESCRICAO)"),
        3, true, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("ITEM"))->SetValue(item); });
    if (Vazio(escolhido))
        return;
    // Append fires AfterInsert, which sets the key, and Post writes the row within the
    // transaction. The line's key was read before the search, so the row goes to the line the list
    // was filtered for.
    Q_Bens->Database()->RunInTransaction([&] {
        Q_Bens->Append();
        Q_Bens->FieldByName(QStringLiteral("ID_BEM"))->SetValue(escolhido);
        Q_Bens->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"))->SetValue(item);
        Q_Bens->Post();
    });
    // The insert fills no joined columns, so the goods are read again to bring code and
    // description into the grid.
    AbreBens();
}

void TF_Nota_Avulsa_Detalhe_Item::B_ExcluiAdiantamentoClick(core::TObject*)
{
    // On an empty list the first half decides, so no question is asked and Delete is not reached.
    if (Q_Bens->IsEmpty()
        || ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The row leaves the table at once; cancelling the line's edit afterwards does not bring it
    // back.
    Q_Bens->Database()->RunInTransaction([&] { Q_Bens->Delete(); });
}

// --- asset data

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton1Click(core::TObject*)
{
    Foca(DBEdit26);
    const bool transferencia = operacao_controle_patrimonial == QLatin1String("T");
    // Under operation T only types of class T are listed; otherwise %1 becomes empty and every
    // type is offered.
    Escolhe("ID_TIPO_BAIXA_BEM",
            PesquisaGlobal(QStringLiteral("SELECT /*PRG# 4489*/ DESCRICAO \"Descrição\", ID_TIPO_BAIXA_BEM \"Código\" "
                                          "FROM NORIX_FIS.TIPO_BAIXA_BEM%1 ORDER BY DESCRICAO")
                               .arg(transferencia ? QStringLiteral(" WHERE CLASSIFICACAO = 'T'") : QString()),
                           2, false),
            &TF_Nota_Avulsa_Detalhe_Item::DBEdit26Exit);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit26Exit(core::TObject*)
{
    // Leaving a box while merely browsing must not write to the line, so outside an edit nothing
    // is looked up.
    if (!Editando())
        return;
    const bool transferencia = operacao_controle_patrimonial == QLatin1String("T");
    // Repeats the restriction of the search under T, so a typed code is sought among the same
    // types the list offers.
    Atribui("DESC_TIPO_BAIXA", BuscaValorCampo(QStringLiteral("NORIX_FIS.TIPO_BAIXA_BEM"), QStringLiteral("Descricao"),
                                               QStringLiteral("ID_TIPO_BAIXA_BEM"),
                                               transferencia ? QStringLiteral("CLASSIFICACAO = 'T'") : QString(),
                                               Campo("ID_TIPO_BAIXA_BEM")->Value()));
}

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton5Click(core::TObject*)
{
    Foca(DBEdit27);
    Escolhe("CODIGO_OBJETO_CUSTO_BEM",
            PesquisaGlobal(QStringLiteral("SELECT /*PRG# 4489*/ DESCRICAO \"Objeto Custo\", CODIGO_OBJETO_CUSTO \"Código\" "
                                          "FROM NORIX_GER.OBJETO_CUSTO WHERE ATIVO = 1 ORDER BY DESCRICAO"),
                           2, false),
            &TF_Nota_Avulsa_Detalhe_Item::DBEdit27Exit);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit27Exit(core::TObject*)
{
    if (!Editando())
        return;
    // ATIVO = 1 matches the filter of the search; change one without the other and typed and
    // listed codes would no longer agree.
    Atribui("DESC_OBJETO_CUSTO", BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                                 QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"),
                                                 Campo("CODIGO_OBJETO_CUSTO_BEM")->Value()));
}

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton3Click(core::TObject*)
{
    Foca(DBEdit28);
    // Places of the chosen cost object are listed together with those tied to none. While no cost
    // object is chosen the comparison is never true, so only the places tied to none appear.
    const QVariant objeto = Campo("CODIGO_OBJETO_CUSTO_BEM")->Value();
    Escolhe("ID_LOCAL_BEM",
            PesquisaGlobal(QStringLiteral("SELECT /*PRG# 4489*/ DESCRICAO \"Local\", ID_LOCAL \"Código\" FROM NORIX_FIS.LOCAL "
                                          "WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO OR CODIGO_OBJETO_CUSTO IS NULL "
                                          "ORDER BY DESCRICAO"),
                           2, false,
                           [&](db::TQuery& q) { q.ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(objeto); }),
            &TF_Nota_Avulsa_Detalhe_Item::DBEdit28Exit);
}

void TF_Nota_Avulsa_Detalhe_Item::DBEdit28Exit(core::TObject*)
{
    if (!Editando())
        return;
    Atribui("DESC_LOCAL", BuscaValorCampo(QStringLiteral("NORIX_FIS.LOCAL"), QStringLiteral("DESCRICAO"),
                                          QStringLiteral("ID_LOCAL"), QString(), Campo("ID_LOCAL_BEM")->Value()));
}

void TF_Nota_Avulsa_Detalhe_Item::SpeedButton6Click(core::TObject*)
{
    Foca(DBEdit8);
    // Column 2, the name, is what comes back and is stored, not the employee's code. Escolhe is
    // not used because this field has no exit handler to run.
    const QVariant nome = PesquisaGlobal(QStringLiteral("SELECT /*PRG# 4489*/ CODIGO_FUNCIONARIO \"Código\", NOME \"Nome\" "
                                                        "FROM NORIX_RH.FUNCIONARIO ORDER BY NOME"),
                                         2, false);
    if (Vazio(nome))
        return;
    if (!Editando())
        Linha()->Edit();
    Atribui("RESPONSAVEL_BEM", nome);
}
