/*
 * Moves shipped boxes from one sales order to another, where each order may live in the local
 * Oracle database or behind the MASTER link. Typing an order checks it and remembers which
 * database holds it; typing an item, or 0 for all, opens the query behind that side's grid. The
 * four arrow buttons then hand the selected or complete rows to TransfereCaixas, which re-parents
 * or copies the boxes, recalculates the items and records the label transfers in one transaction.
 * Callers can also drive the form from code, to transfer everything for an NF-e cancellation or to
 * undo it, and the mode flags decide which checks and questions apply.
 */
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"

#include "customer_returns/ConsultaSimples.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/DisabledControls.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using namespace devolucao_venda;

// Set by the constructor and reset by the destructor, so it is null whenever no form exists.
TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

// Local and Remoto are the values kept in link_PedidoOrigem and link_PedidoDestino and shown in
// the TIPO column; only Link is ever put into SQL. These constants must stay above the texts built
// from them, because globals of one source file are initialised from top to bottom.
const QString Local = QStringLiteral("LOCAL");
const QString Remoto = QStringLiteral("REMOTO");
const QString Link = QStringLiteral("@MASTER");

// Boxes of an order's items, for one product code ('0': all): %1 follows each table of the
// orders' database ("" here, "@MASTER" through the link), %2 is the kind. The SIF stays local.
const QString Q_Pedido = QStringLiteral(
    R"(SELECT /*PRG #6174*/ '%2' tipo, l.id_item_pedido_lote, l.sequencial_item_pedido, l.numero_caixa,
       SUBSTR(LPAD(pl.codigo_produto, 8, '0') || ' - ' || pl.descricao, 1, 250) produto,
       l.sequencial_produto, l.peso, l.data_producao, l.quantidade,
       i.sequencial_produto produto_pedido, l.sequencial_produto produto_expedido,
       (SELECT MAX(NVL(it.sif, le.codigo_sif)) FROM norix_pcp.lote_entrada le
          LEFT JOIN norix_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = le.id_item_tabela_pcp
         WHERE le.numero_caixa = l.numero_caixa) codigo_SIF
  FROM norix_ven.item_pedido_lote%1 l, norix_ven.item_pedido%1 i, norix_ven.produto%1 p, norix_ven.produto%1 pl
 WHERE i.sequencial_item_pedido = l.sequencial_item_pedido
   AND i.sequencial_pedido = :sequencial_pedido
   AND p.sequencial_produto = i.sequencial_produto
   AND pl.sequencial_produto = l.sequencial_produto
   AND p.codigo_produto = decode(:codigo_produto, '0', p.codigo_produto, :codigo_produto)
 ORDER BY l.numero_caixa)");
// Both texts come from one template, so the grids find the same column names whichever database is
// read. In it, decode turns code '0' into a comparison of the product code with itself, which lets
// all items through, while '1234' keeps that product only.
const QString Q_Pedido_Normal = Q_Pedido.arg(QString(), Local);
const QString Q_Pedido_DBLink = Q_Pedido.arg(Link, Remoto);

// The destination items that take a box's product: directly, or through one or two levels of
// composition; %1 as above.
const QString Q_Item_Pedido_Destino_Texto = QStringLiteral(
    R"(SELECT i.sequencial_item_pedido FROM norix_ven.item_pedido%1 i
 WHERE i.sequencial_pedido = :sequencial_pedido AND i.sequencial_produto = :sequencial_produto_expedido
   AND (:sequencial_item_pedido = 0 OR i.sequencial_item_pedido = :sequencial_item_pedido)
UNION
SELECT i.sequencial_item_pedido FROM norix_ven.item_pedido%1 i, norix_ven.composicao%1 c
 WHERE i.sequencial_pedido = :sequencial_pedido AND c.sequencial_produto = i.sequencial_produto
   AND c.sequencial_produto_filho = :sequencial_produto_expedido
   AND (:sequencial_item_pedido = 0 OR i.sequencial_item_pedido = :sequencial_item_pedido)
UNION
SELECT i.sequencial_item_pedido FROM norix_ven.item_pedido%1 i, norix_ven.composicao%1 c1, norix_ven.composicao%1 c2
 WHERE i.sequencial_pedido = :sequencial_pedido AND c1.sequencial_produto = i.sequencial_produto
   AND c2.sequencial_produto = c1.sequencial_produto_filho
   AND c2.sequencial_produto_filho = :sequencial_produto_expedido
   AND (:sequencial_item_pedido = 0 OR i.sequencial_item_pedido = :sequencial_item_pedido)
 ORDER BY 1)");
// Example of the composition branches: if product 10 is made of 20, and 20 is made of 30, a box of
// product 30 fits an item for 30, for 20 or for 10. A third level is not searched. UNION drops
// duplicate ids, and the parameter sequencial_item_pedido narrows the search to one item unless it
// is 0.
const QString Q_Item_Pedido_DestinoLocal = Q_Item_Pedido_Destino_Texto.arg(QString());
const QString Q_Item_Pedido_DestinoRemoto = Q_Item_Pedido_Destino_Texto.arg(Link);

// The columns a box keeps when it moves to the other database.
const QString ColunasCopiadas = QStringLiteral(
    "id_lote, peso, numero_caixa, data_producao, sequencial_produto, quantidade, data_movimentacao, "
    "peso_embalagem, distribuido, id_lote_validade, id_item_prateleira, codigo_almoxarifado");

// Moves one box (:id_item_pedido_lote) to the item :seq_item_pedido_destino of the other database:
// a copy there with that side's next id, the box deleted here, with the replication mode on on
// both sides and off again on every path. %1 follows the source's tables, %2 the target's.
const QString MoveEntreBancos = QStringLiteral(
    R"(BEGIN
  BEGIN
    norix.pkg_rpl.enable_replication_mode;
    norix.pkg_rpl.enable_replication_mode@MASTER;
    INSERT INTO norix_ven.item_pedido_lote%2 (id_item_pedido_lote, sequencial_item_pedido, %3,
           sequencial_conta_corrente, data_devolucao, id_item_recepcao_produto, id_item_saida_produto,
           conta_corrente_cancelada, liberado, usuario_criacao)
    SELECT norix_ven.sq_item_pedido_lote.nextval%2, :seq_item_pedido_destino, %3,
           NULL, NULL, NULL, NULL, NULL, 1, USER
      FROM norix_ven.item_pedido_lote%1 WHERE id_item_pedido_lote = :id_item_pedido_lote;
    DELETE FROM norix_ven.item_pedido_lote%1 WHERE id_item_pedido_lote = :id_item_pedido_lote;
    norix.pkg_rpl.disable_replication_mode;
    norix.pkg_rpl.disable_replication_mode@MASTER;
  EXCEPTION
    WHEN OTHERS THEN
      norix.pkg_rpl.disable_replication_mode;
      norix.pkg_rpl.disable_replication_mode@MASTER;
      RAISE;
  END;
END;)");

// The block that moves one box by source and target link; empty for any other pair.
QString BlocoMove(const QString& linkOrigem, const QString& linkDestino)
{
    // Inside one database the box keeps its row and id and only changes its parent item, so no
    // copy is needed. The package call comes after the UPDATE and therefore sees the box under its
    // new item.
    if (linkOrigem == Local && linkDestino == Local)
        return QStringLiteral(
            R"(BEGIN
  UPDATE norix_ven.item_pedido_lote SET sequencial_item_pedido = :seq_item_pedido_destino
   WHERE id_item_pedido_lote = :id_item_pedido_lote;
  norix_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote);
END;)");
    // The first argument is the suffix of the tables read and deleted, the second that of the
    // table inserted into and of the sequence. Here the source has no suffix and the target has
    // @MASTER; the next pair swaps the two.
    if (linkOrigem == Local && linkDestino == Remoto)
        return MoveEntreBancos.arg(QString(), Link, ColunasCopiadas);
    if (linkOrigem == Remoto && linkDestino == Local)
        return MoveEntreBancos.arg(Link, QString(), ColunasCopiadas);
    // As in the local case only the parent changes, but the row is in the master, so the
    // replication mode is switched there alone. The handler turns it off before it raises the
    // error again; otherwise a failed move would leave it on.
    if (linkOrigem == Remoto && linkDestino == Remoto)
        return QStringLiteral(
            R"(BEGIN
  norix.pkg_rpl.enable_replication_mode@MASTER;
  UPDATE norix_ven.item_pedido_lote@MASTER SET sequencial_item_pedido = :seq_item_pedido_destino
   WHERE id_item_pedido_lote = :id_item_pedido_lote;
  norix_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao@MASTER(:id_item_pedido_lote);
  norix.pkg_rpl.disable_replication_mode@MASTER;
EXCEPTION
  WHEN OTHERS THEN
    norix.pkg_rpl.disable_replication_mode@MASTER;
    RAISE;
END;)");
    return QString();
}

// The first row of `sql` (its tables suffixed by %1) in this database, else through the link
// MASTER; `remoto` says that it was not found here. An installation without that link has no
// master database to look in: nothing is found there.
QVariantMap LinhaLocalOuMaster(const QString& sql, Parametros parametros, bool& remoto)
{
    // The local database has priority: a number present in both is taken from here and the master
    // is not asked.
    QVariantMap achado = Linha(sql.arg(QString()), parametros);
    // It becomes true as soon as the local search fails, so it is also true when the master has no
    // row either. Callers must test the returned row for emptiness before they trust this flag.
    remoto = achado.isEmpty();
    if (!remoto)
        return achado;
    try {
        return Linha(sql.arg(Link), parametros);
    } catch (const core::EDatabaseError& e) {
        // 2019 is ORA-02019, Oracle's error for an unknown database link, and it counts as "not
        // found". Any other database error goes on to the caller, so a broken connection is not
        // mistaken for a missing order.
        if (e.oracleCode() != 2019)
            throw;
        return {};
    }
}

// Callers rely on this not returning: the statements after a call to it run only when the check
// passed, with no return or else around them.
[[noreturn]] void Erro(const QString& mensagem)
{
    ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
    core::Abort();
}

// Any answer other than IDYES counts as a refusal.
bool Pergunta(const QString& texto)
{
    return ui::Application->MessageBox(texto, QStringLiteral(".:: Confirmação ::."), ui::MB_YESNO | ui::MB_ICONQUESTION)
           == ui::IDYES;
}

} // namespace

// Creates the queries first, then the data sources, then the grids, because each step takes a
// pointer made by the one before. The event handlers are attached last, when the pointers to the
// controls have been filled.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(core::TComponent* owner) : TF_Single_Form(owner)
{
    F_ExportacaoProdutosExpedidos = this;
    SetName(QStringLiteral("F_ExportacaoProdutosExpedidos"));
    SetCaption(QStringLiteral("Exportação de Produtos Expedidos"));
    SetClientWidth(1000);
    SetClientHeight(480);
    OnClose = ui::Method(this, &TF_ExportacaoProdutosExpedidos::FormClose);

    // The queries start with a harmless statement; AbreCaixas puts in the real text before it
    // opens them.
    Q_Origem = CriaQuery(this, QStringLiteral("Q_Origem"), QStringLiteral("SELECT 1 FROM DUAL"));
    Q_Destino = CriaQuery(this, QStringLiteral("Q_Destino"), QStringLiteral("SELECT 1 FROM DUAL"));
    // The buttons depend on the state of both queries, so each of the two reports its own changes
    // to the same method.
    for (db::TQuery* q : {Q_Origem, Q_Destino}) {
        q->AfterOpen = [this](db::TDataSet& d) {
            // FindField is used with a test because a statement without a PESO column, such as the
            // initial one, must also be able to open.
            if (db::TField* f = d.FindField(QStringLiteral("PESO")))
                f->DisplayFormat = QStringLiteral("##,###,##0.0");
            HabilitaBotoesTransferencia();
        };
        q->AfterScroll = [this](db::TDataSet&) { HabilitaBotoesTransferencia(); };
    }
    DS_Origem = CriaFonte(this, QStringLiteral("DS_Origem"), Q_Origem);
    DS_Destino = CriaFonte(this, QStringLiteral("DS_Destino"), Q_Destino);
    // The text given here is only a starting value. TransfereCaixas sets the local or remote one
    // at the start of each run.
    Q_Item_Pedido_Destino = CriaQuery(this, QStringLiteral("Q_Item_Pedido_Destino"), Q_Item_Pedido_DestinoLocal);

    // One side: order, item and the boxes' grid.
    const auto lado = [&](const QString& grupo, const QString& titulo, ui::TAlign align, ui::TCurrencyEdit*& pedido,
                          const QString& nomePedido, ui::TSpeedButton*& pesquisaPedido, const QString& nomePesquisa,
                          ui::TLabel*& cliente, const QString& nomeCliente, ui::TEdit*& item, const QString& nomeItem,
                          ui::TSpeedButton*& pesquisaItem, const QString& nomePesquisaItem, ui::TLabel*& descricao,
                          const QString& nomeDescricao, ui::TcxGrid*& grade, const QString& nomeGrade,
                          ui::TcxGridDBTableView*& visao, db::TDataSource* fonte) {
        // The pointer parameters are references to the form's members, so this one routine lays
        // out both sides and still leaves each control reachable by its own name in the handlers.
        // The form owns the components; the group box is only their visual parent.
        auto* g = CriaComponente<ui::TGroupBox>(this, this, grupo);
        g->SetCaption(titulo);
        g->SetAlign(align);
        g->SetWidth(460);
        CriaLabel(this, g, grupo + QStringLiteral("_Pedido"), QStringLiteral("Pedido"), 8, 18);
        pedido = CriaComponente<ui::TCurrencyEdit>(this, g, nomePedido);
        pedido->SetBounds(8, 34, 90, 21);
        pedido->SetDecimalPlaces(0);
        pedido->SetDisplayFormat(QStringLiteral("0"));
        pesquisaPedido = CriaBotaoPesquisa(this, g, nomePesquisa, 100, 34);
        pesquisaPedido->SetHint(QStringLiteral("Pesquisa assessores"));
        // F3 in the edit presses the search button beside it; the item edit below works the same
        // way.
        pedido->OnKeyDown = ui::ClickOnF3(pesquisaPedido);
        cliente = CriaLabel(this, g, nomeCliente, QStringLiteral("-"), 130, 37);
        CriaLabel(this, g, grupo + QStringLiteral("_Item"), QStringLiteral("Item"), 8, 60);
        item = CriaComponente<ui::TEdit>(this, g, nomeItem);
        item->SetBounds(8, 76, 90, 21);
        pesquisaItem = CriaBotaoPesquisa(this, g, nomePesquisaItem, 100, 76);
        pesquisaItem->SetHint(QStringLiteral("Pesquisa assessores"));
        item->OnKeyDown = ui::ClickOnF3(pesquisaItem);
        descricao = CriaLabel(this, g, nomeDescricao, QStringLiteral("<Todos>"), 130, 79);
        grade = CriaComponente<ui::TcxGrid>(this, g, nomeGrade);
        grade->SetBounds(8, 104, 444, 360);
        visao = new ui::TcxGridDBTableView(this);
        visao->SetName(nomeGrade + QStringLiteral("DBTableView1"));
        grade->AddLevel()->SetGridView(visao);
        visao->DataController()->SetDataSource(fonte);
        // The rows are for choosing only. Multiple selection matters to the transfer, which reads
        // the view's list of selected bookmarks.
        visao->OptionsData.Editing = false;
        visao->OptionsSelection.MultiSelect = true;
        // One pair per column, field name and caption. The field names are plain ASCII, but the
        // captions carry accents and must be read as UTF-8.
        for (auto [campo, legenda] : {std::pair{"NUMERO_CAIXA", "Número Caixa"}, {"PRODUTO", "Produto"},
                                      {"DATA_PRODUCAO", "Data Produção"}, {"PESO", "Peso"}, {"QUANTIDADE", "Qtde"},
                                      {"CODIGO_SIF", "SIF"}, {"ID_ITEM_PEDIDO_LOTE", "Seq Item Lote"}}) {
            ui::TcxGridColumn* c = visao->CreateColumn();
            c->DataBinding()->SetFieldName(QLatin1String(campo));
            c->SetCaption(QString::fromUtf8(legenda));
        }
        return g;
    };
    GroupBox1 = lado(QStringLiteral("GroupBox1"), QStringLiteral(" Origem "), ui::alLeft, nedtPedOrigem,
                     QStringLiteral("nedtPedOrigem"), btnPsqPedOrigem, QStringLiteral("btnPsqPedOrigem"), lblPedidoOrigem,
                     QStringLiteral("lblPedidoOrigem"), Edt_ItemOrigem, QStringLiteral("Edt_ItemOrigem"), b_item_origem,
                     QStringLiteral("b_item_origem"), lb_ItemOrigem, QStringLiteral("lb_ItemOrigem"), cxGridOrigem,
                     QStringLiteral("cxGridOrigem"), cxGridOrigemDBTableView1, DS_Origem);
    GroupBox2 = lado(QStringLiteral("GroupBox2"), QStringLiteral(" Destino "), ui::alRight, nedtPedDestino,
                     QStringLiteral("nedtPedDestino"), btnPsqPedDestino, QStringLiteral("btnPsqPedDestino"),
                     lblPedidoDestino, QStringLiteral("lblPedidoDestino"), Edt_ItemDestino,
                     QStringLiteral("Edt_ItemDestino"), b_item_destino, QStringLiteral("b_item_destino"), Lb_ItemDestino,
                     QStringLiteral("Lb_ItemDestino"), cxGridDestino, QStringLiteral("cxGridDestino"),
                     cxGridDestinoDBTableView1, DS_Destino);

    // Takes the space left between the two groups, which are aligned to the left and right edges.
    Panel5 = CriaPainel(this, this, QStringLiteral("Panel5"), ui::alClient);
    const auto seta = [&](const QString& nome, const QString& legenda, const QString& dica, int top) {
        auto* b = CriaSpeedButton(this, Panel5, nome, legenda, 20, top, 40, 30);
        b->SetHint(dica);
        // The arrows start disabled; HabilitaBotoesTransferencia enables them once both queries
        // are open and there are boxes to move.
        b->SetEnabled(false);
        return b;
    };
    btnOrigemDestino = seta(QStringLiteral("btnOrigemDestino"), QStringLiteral(">"),
                            QStringLiteral("Insere o registro selecionado"), 140);
    btnOrigemDestinoTodos = seta(QStringLiteral("btnOrigemDestinoTodos"), QStringLiteral(">>"),
                                 QStringLiteral("Insere todos registros"), 180);
    btnDestinoOrigem = seta(QStringLiteral("btnDestinoOrigem"), QStringLiteral("<"),
                            QStringLiteral("Retorna o registro selecionado"), 240);
    btnDestinoOrigemTodos = seta(QStringLiteral("btnDestinoOrigemTodos"), QStringLiteral("<<"),
                                 QStringLiteral("Retorna todos registros"), 280);

    using F = TF_ExportacaoProdutosExpedidos;
    // Orders and items are checked when their edit loses the focus. The search buttons reuse those
    // same exit handlers after filling the edit, so a picked value and a typed one pass through
    // the same checks.
    btnPsqPedOrigem->OnClick = ui::Method(this, &F::btnPsqPedOrigemClick);
    btnPsqPedDestino->OnClick = ui::Method(this, &F::btnPsqPedDestinoClick);
    nedtPedOrigem->OnExit = ui::Method(this, &F::nedtPedOrigemExit);
    nedtPedDestino->OnExit = ui::Method(this, &F::nedtPedDestinoExit);
    b_item_origem->OnClick = ui::Method(this, &F::b_item_origemClick);
    b_item_destino->OnClick = ui::Method(this, &F::b_item_destinoClick);
    Edt_ItemOrigem->OnExit = ui::Method(this, &F::Edt_ItemOrigemExit);
    Edt_ItemDestino->OnExit = ui::Method(this, &F::Edt_ItemDestinoExit);
    btnOrigemDestino->OnClick = ui::Method(this, &F::btnOrigemDestinoClick);
    btnOrigemDestinoTodos->OnClick = ui::Method(this, &F::btnOrigemDestinoTodosClick);
    btnDestinoOrigem->OnClick = ui::Method(this, &F::btnDestinoOrigemClick);
    btnDestinoOrigemTodos->OnClick = ui::Method(this, &F::btnDestinoOrigemTodosClick);
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos()
{
    // The pointer is cleared only if it still refers to this form; a newer instance that has taken
    // it over stays reachable.
    if (F_ExportacaoProdutosExpedidos == this)
        F_ExportacaoProdutosExpedidos = nullptr;
}

// Guards the focus changes, since the undo run calls the same handlers without showing the form.
bool TF_ExportacaoProdutosExpedidos::Mostrando() const { return Visible(); }

// Blank text gives 0, the value that stands for all items. A method that must tell "blank" from
// "all" has to test the text itself, as the two item exit handlers do.
double TF_ExportacaoProdutosExpedidos::CodigoItem(ui::TEdit* edit) const
{
    return edit->Text().trimmed().toDouble();
}

// Loads one side's boxes. Code 0 brings the boxes of all the order's items, and the choice of text
// sends the query to the database in which the caller found the order.
void TF_ExportacaoProdutosExpedidos::AbreCaixas(db::TQuery* caixas, double pedido, double codigoProduto, bool remoto)
{
    caixas->Close();
    caixas->SQL.SetText(remoto ? Q_Pedido_DBLink : Q_Pedido_Normal);
    caixas->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedido);
    // The SQL compares the code with the text '0', so it is passed as text. The conversion through
    // qint64 keeps all digits: 12345678 becomes "12345678", whereas QString::number on the double
    // would give "1.23457e+07" and match no product.
    caixas->ParamByName(QStringLiteral("codigo_produto"))->SetAsString(QString::number(qint64(codigoProduto)));
    // Opening fires AfterOpen, which formats the weight and refreshes the arrow buttons.
    caixas->Open();
}

// Tells whether an order has items whose boxes cannot simply be moved all together. The result is
// true for either kind, and composto says which one; when both occur composto is true, so the
// caller's message speaks of the composite products.
bool TF_ExportacaoProdutosExpedidos::PossuiCompostoOuSimilar(double pedido, bool& composto, bool remoto)
{
    const QString link = remoto ? Link : QString();
    composto = Existe(QStringLiteral(
        "SELECT 1 FROM norix_ven.item_pedido%1 i, norix_ven.produto%1 pr WHERE i.sequencial_pedido = :SEQUENCIAL_PEDIDO "
        "   AND pr.sequencial_produto = i.sequencial_produto "
        "   AND (NVL(pr.ROMANEIO_COMPOSICAO, 0) = 1 OR NORIX_MAT.COMPOSICAO_VIRTUAL%1(pr.CODIGO_MATERIAL) = 1)").arg(link),
        {{"SEQUENCIAL_PEDIDO", pedido}});
    // A product counts as similar whether it appears in the group table as the main product or as
    // the one replaced.
    const bool similar = Existe(QStringLiteral(
        "SELECT 1 FROM norix_ven.item_pedido%1 i WHERE i.sequencial_pedido = :SEQUENCIAL_PEDIDO "
        "   AND EXISTS (SELECT 1 FROM NORIX_VEN.GRUPO_PRODUTO%1 g WHERE g.SEQUENCIAL_PRODUTO = i.sequencial_produto "
        "                  OR g.PRODUTO_SUBSTITUIDO = i.sequencial_produto)").arg(link),
        {{"SEQUENCIAL_PEDIDO", pedido}});
    return composto || similar;
}

// --- orders

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(core::TObject* Sender)
{
    // Looks the order up only when the number has changed, then shows its customer and stores the
    // database it was found in. The remembered number is updated at the very end, so after a
    // failed lookup leaving the edit again repeats the search and the message.
    const double pedido = nedtPedOrigem->Value();
    if (pedido == 0) {
        lblPedidoOrigem->SetCaption(QStringLiteral("-"));
    } else if (pedido != pedidoOrigemAntigo) {
        // The old order's boxes and link are dropped before the lookup, so a failure cannot leave
        // them standing beside the new number.
        Q_Origem->Close();
        link_PedidoOrigem.clear();
        QString sql = QStringLiteral(
            "SELECT /*PRG #6174*/ c.razao_social, p.codigo_empresa FROM norix_ven.pedido%1 p, norix_fin.cliente%1 c "
            " WHERE p.codigo_cliente = c.codigo_cliente AND p.sequencial_pedido = :sequencial_pedido");
        // The order a goods return or an NF-e cancellation moves boxes from may be invoiced.
        if (!executandoCancelamentoNFe && !executandoDevolucao)
            sql += QStringLiteral("   AND p.situacao <> 'F' ");
        bool remoto = false;
        const QVariantMap achado = LinhaLocalOuMaster(sql, {{"sequencial_pedido", pedido}}, remoto);
        const QString link = remoto ? Remoto : Local;
        if (achado.isEmpty()) {
            lblPedidoOrigem->SetCaption(QString());
            // The focus is put back only when something other than the edit itself started the
            // check.
            if (Sender != nedtPedOrigem && nedtPedOrigem->CanFocus())
                nedtPedOrigem->SetFocus();
            Erro(QStringLiteral("Pedido Inexistente ou já Faturado!"));
        }
        lblPedidoOrigem->SetCaption(achado.value(QStringLiteral("RAZAO_SOCIAL")).toString());
        // Stored only now that a row is known to exist, because the flag behind it says "remote"
        // for a missing order too.
        link_PedidoOrigem = link;
    }
    // Zero is remembered as well. After 500, 0 and 500 again the stored value is 0, so the second
    // 500 is looked up anew and the customer's name returns.
    pedidoOrigemAntigo = pedido;
}

// Works like the source side but with stricter rules: invoiced ('F') and cancelled ('C') orders
// are refused in every mode, since boxes are about to be added. It also makes sure that the two
// orders differ.
void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(core::TObject* Sender)
{
    const double pedido = nedtPedDestino->Value();
    if (pedido == 0) {
        lblPedidoDestino->SetCaption(QStringLiteral("-"));
    } else if (pedido != pedidoDestinoAntigo) {
        Q_Destino->Close();
        // Emptied first, so that the link never describes an order other than the one last
        // accepted.
        link_PedidoDestino.clear();
        const QString sql = QStringLiteral(
            "SELECT /*PRG #6174*/ c.razao_social, p.codigo_empresa           "
            "  FROM norix_ven.pedido%1 p, norix_fin.cliente%1 c "
            " WHERE p.codigo_cliente = c.codigo_cliente AND p.sequencial_pedido = :sequencial_pedido "
            "   AND p.situacao NOT IN ('F', 'C')");
        bool remoto = false;
        const QVariantMap achado = LinhaLocalOuMaster(sql, {{"sequencial_pedido", pedido}}, remoto);
        const QString link = remoto ? Remoto : Local;
        if (achado.isEmpty()) {
            lblPedidoDestino->SetCaption(QString());
            if (Sender != nedtPedDestino && Mostrando() && nedtPedDestino->CanFocus())
                nedtPedDestino->SetFocus();
            Erro(QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!"));
        }
        lblPedidoDestino->SetCaption(achado.value(QStringLiteral("RAZAO_SOCIAL")).toString());
        link_PedidoDestino = link;
    }
    // Set before the comparison below. Leaving the edit again with the same number skips the
    // lookup, yet the test for equal orders still runs, because it stands outside the branch for
    // changed numbers.
    pedidoDestinoAntigo = pedido;
    if (nedtPedDestino->Value() == nedtPedOrigem->Value()) {
        if (Sender != nedtPedDestino && Mostrando() && nedtPedDestino->CanFocus())
            nedtPedDestino->SetFocus();
        Erro(QStringLiteral("Pedido de Origem e Destino iguais, verifique!"));
    }
}

// The list shows local orders only. An order of the master can still be typed, as the exit handler
// searches there too.
void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(core::TObject* Sender)
{
    if (Mostrando() && nedtPedOrigem->CanFocus())
        nedtPedOrigem->SetFocus();
    QString sql = QStringLiteral(
        R"(SELECT /*PRG #6174*/ p.sequencial_pedido "Pedido", p.numero_pedido "Nr. Pedido",
       p.data_emissao "Data Emissão", c.razao_social "Cliente"
  FROM norix_ven.pedido p, norix_fin.cliente c WHERE p.codigo_cliente = c.codigo_cliente)");
    // During an NF-e cancellation the source order may already be invoiced, so the filter is left
    // out.
    if (!executandoCancelamentoNFe)
        sql += QStringLiteral(" AND p.situacao <> 'F'");
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, 1, 1, 4, pgWordSearch);
    if (Nulo(escolhido))
        return;
    nedtPedOrigem->SetValue(escolhido.toDouble());
    // Called directly so that the chosen order is checked, and its customer shown, at once.
    nedtPedOrigemExit(nedtPedOrigem);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(core::TObject* Sender)
{
    if (Mostrando() && nedtPedDestino->CanFocus())
        nedtPedDestino->SetFocus();
    // This list leaves out only invoiced orders; a cancelled one that is picked here is turned
    // away by the exit handler below.
    const QVariant escolhido = F_PesquisaGlobal2->Open(QStringLiteral(
        R"(SELECT /*PRG #6174*/ p.sequencial_pedido "Pedido", p.data_emissao "Data Emissão", c.razao_social "Cliente"
  FROM norix_ven.pedido p, norix_fin.cliente c WHERE p.codigo_cliente = c.codigo_cliente
   AND p.situacao <> 'F')"), 1, 1, 4, pgWordSearch);
    if (Nulo(escolhido))
        return;
    nedtPedDestino->SetValue(escolhido.toDouble());
    nedtPedDestinoExit(nedtPedDestino);
}

// --- items

// The order's products; the order number is bound, not spliced.
static QVariant PesquisaItem(double pedido)
{
    // The order number is appended to the SQL text as a whole number. Through qint64 1234567 ends
    // the text as "1234567", while the double itself would be written "1.23457e+06". The tables
    // carry no link suffix, so the products offered are those of local orders.
    return F_PesquisaGlobal2->Open(QStringLiteral(
        " SELECT /*PRG #6174*/ p.codigo_produto \"Produto\", p.descricao \"Descrição\" "
        "   FROM norix_ven.item_pedido i, norix_ven.produto p "
        "  WHERE p.sequencial_produto = i.sequencial_produto AND i.sequencial_pedido = ")
                                       + QString::number(qint64(pedido)),
                                   1, 2, 1, pgWordSearch);
}

// Puts the chosen product code into the edit and runs its exit handler, which loads the boxes.
// With no choice the edit and the grid stay as they are.
void TF_ExportacaoProdutosExpedidos::b_item_origemClick(core::TObject* Sender)
{
    if (Mostrando() && Edt_ItemOrigem->CanFocus())
        Edt_ItemOrigem->SetFocus();
    const QVariant escolhido = PesquisaItem(nedtPedOrigem->Value());
    if (Nulo(escolhido))
        return;
    Edt_ItemOrigem->SetText(escolhido.toString());
    Edt_ItemOrigemExit(Edt_ItemOrigem);
}

// Same path as on the source side, with the destination order's products.
void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(core::TObject* Sender)
{
    if (Mostrando() && Edt_ItemDestino->CanFocus())
        Edt_ItemDestino->SetFocus();
    const QVariant escolhido = PesquisaItem(nedtPedDestino->Value());
    if (Nulo(escolhido))
        return;
    Edt_ItemDestino->SetText(escolhido.toString());
    Edt_ItemDestinoExit(Edt_ItemDestino);
}

// Checks that the product belongs to the source order and opens its boxes. It finds out again
// which database holds the order instead of using link_PedidoOrigem, so the boxes are read from
// the database that answered here.
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(core::TObject* Sender)
{
    const double pedido = nedtPedOrigem->Value();
    // Blank is not the same as all: it loads nothing, and the user has to type 0 to see the boxes
    // of all items.
    if (pedido == 0 || Edt_ItemOrigem->Text().trimmed().isEmpty())
        return;
    const double codigo = CodigoItem(Edt_ItemOrigem);
    // The inner joins demand that the product is an item of this order. With code '0' any item
    // satisfies them, so only an order without items fails.
    const QString sql = QStringLiteral(
        "SELECT /*PRG #6174*/ pr.descricao, i.sequencial_item_pedido FROM norix_ven.produto%1 pr, "
        "       norix_ven.item_pedido%1 i, norix_ven.pedido%1 p "
        " WHERE pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, :codigo_produto) "
        "   AND i.sequencial_produto = pr.sequencial_produto AND i.sequencial_pedido = p.sequencial_pedido "
        "   AND p.sequencial_pedido = :sequencial_pedido");
    bool remoto = false;
    const QVariantMap achado = LinhaLocalOuMaster(
        sql, {{"codigo_produto", QString::number(qint64(codigo))}, {"sequencial_pedido", pedido}}, remoto);
    if (achado.isEmpty()) {
        if (Sender != Edt_ItemOrigem && Edt_ItemOrigem->CanFocus())
            Edt_ItemOrigem->SetFocus();
        Erro(QStringLiteral("Item Pedido inexistente!"));
    }
    if (codigo != 0) {
        lb_ItemOrigem->SetCaption(achado.value(QStringLiteral("DESCRICAO")).toString());
        // Kept for the way back: when boxes return to the source order, this is the item they must
        // go to. Zero, set in the other branch, leaves the item to be found from each box's
        // product.
        nSeqItemPedidoOrigem = achado.value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble();
    } else {
        bool composto = false;
        // An order with composite or similar products may not be loaded as a whole, and this stops
        // before any box is opened. FormShow and the undo run therefore test vSimilarComposicao
        // first and do not come here with 0 for such an order.
        if (PossuiCompostoOuSimilar(pedido, composto, remoto)) {
            lb_ItemOrigem->SetCaption(QString());
            if (Sender != Edt_ItemOrigem && Edt_ItemOrigem->CanFocus())
                Edt_ItemOrigem->SetFocus();
            Erro(composto ? QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir "
                                           "item a item!")
                          : QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir "
                                           "item a item!"));
        }
        lb_ItemOrigem->SetCaption(QStringLiteral("<Todos>"));
        nSeqItemPedidoOrigem = 0;
    }
    // Reached only when the checks have passed, so a refused item leaves the earlier boxes in the
    // grid.
    AbreCaixas(Q_Origem, pedido, codigo, remoto);
    // Moved by a click or a search; leaving the edit already moves the focus on.
    if (Sender != Edt_ItemOrigem && Mostrando() && nedtPedDestino->CanFocus())
        nedtPedDestino->SetFocus();
}

// Counterpart of the source handler without the test for composite or similar products, because a
// destination is allowed to take the boxes of several items at once.
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(core::TObject* Sender)
{
    const double pedido = nedtPedDestino->Value();
    if (pedido == 0 || Edt_ItemDestino->Text().trimmed().isEmpty())
        return;
    const double codigo = CodigoItem(Edt_ItemDestino);
    // An order without items still finds the product.
    const QString sql = QStringLiteral(
        "SELECT /*PRG #6174*/ pr.descricao, i.sequencial_item_pedido FROM norix_ven.pedido%1 p "
        "  JOIN norix_ven.produto%1 pr ON pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, :codigo_produto) "
        "  LEFT JOIN norix_ven.item_pedido%1 i ON i.sequencial_pedido = p.sequencial_pedido "
        "                                    AND i.sequencial_produto = pr.sequencial_produto "
        " WHERE p.sequencial_pedido = :sequencial_pedido "
        " ORDER BY i.sequencial_item_pedido");
    // The left join yields a row even for a product that the order does not contain. Oracle sorts
    // NULL last in ascending order, so an existing item comes before a row without one.
    bool remoto = false;
    const QVariantMap achado = LinhaLocalOuMaster(
        sql, {{"codigo_produto", QString::number(qint64(codigo))}, {"sequencial_pedido", pedido}}, remoto);
    if (achado.isEmpty())
        Erro(QStringLiteral("Item Pedido inexistente!"));
    if (codigo != 0) {
        Lb_ItemDestino->SetCaption(achado.value(QStringLiteral("DESCRICAO")).toString());
        // If the order has no item for this product the id is NULL and reads as 0. TransfereCaixas
        // then searches all items of the order, including those that take the box through
        // composition.
        nSeqItemPedidoDestino = achado.value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble();
    } else {
        Lb_ItemDestino->SetCaption(QStringLiteral("<Todos>"));
        nSeqItemPedidoDestino = 0;
    }
    // An empty result is fine here: the destination's query only has to be open for boxes to be
    // sent to it.
    AbreCaixas(Q_Destino, pedido, codigo, remoto);
}

// --- transfer

void TF_ExportacaoProdutosExpedidos::HabilitaBotoesTransferencia()
{
    // Each direction needs boxes on the side they leave, but only an open query on the side they
    // go to. An open but empty destination thus enables > and >> and leaves < and << disabled.
    const bool origem = Q_Origem->Active() && !Q_Origem->IsEmpty() && Q_Destino->Active();
    const bool destino = Q_Destino->Active() && !Q_Destino->IsEmpty() && Q_Origem->Active();
    btnOrigemDestino->SetEnabled(origem);
    btnOrigemDestinoTodos->SetEnabled(origem);
    btnDestinoOrigem->SetEnabled(destino);
    btnDestinoOrigemTodos->SetEnabled(destino);
}

// Sends the rows selected in the source grid. The item passed is the destination's, because it
// limits where the boxes may land.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick(core::TObject* Sender)
{
    nTodos = 0;
    if (Pergunta(QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
                                "origem/destino ?")))
        TransfereCaixas(cxGridOrigemDBTableView1, cxGridDestinoDBTableView1, nedtPedOrigem->Value(),
                        nedtPedDestino->Value(), nSeqItemPedidoDestino, link_PedidoOrigem, link_PedidoDestino, false);
}

// An NF-e cancellation skips the question, since FormShow calls this handler itself as part of
// opening the form.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick(core::TObject* Sender)
{
    nTodos = 1;
    if (executandoCancelamentoNFe
        || Pergunta(QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                                   "origem/destino ?")))
        TransfereCaixas(cxGridOrigemDBTableView1, cxGridDestinoDBTableView1, nedtPedOrigem->Value(),
                        nedtPedDestino->Value(), nSeqItemPedidoDestino, link_PedidoOrigem, link_PedidoDestino, true);
}

// The same transfer with the roles swapped: grids, orders and links change places, and the
// source's item becomes the target.
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick(core::TObject* Sender)
{
    nTodos = 0;
    if (Pergunta(QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido "
                                "origem/destino ?")))
        TransfereCaixas(cxGridDestinoDBTableView1, cxGridOrigemDBTableView1, nedtPedDestino->Value(),
                        nedtPedOrigem->Value(), nSeqItemPedidoOrigem, link_PedidoDestino, link_PedidoOrigem, false);
}

// Also the last step of the undo run, which sets the cancellation flag and so gets no question.
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick(core::TObject* Sender)
{
    nTodos = 2;
    if (executandoCancelamentoNFe
        || Pergunta(QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
                                   "origem/destino ?")))
        TransfereCaixas(cxGridDestinoDBTableView1, cxGridOrigemDBTableView1, nedtPedDestino->Value(),
                        nedtPedOrigem->Value(), nSeqItemPedidoOrigem, link_PedidoDestino, link_PedidoOrigem, true);
}

// Cancels out a recorded transfer instead of adding a second one. It returns true when it deleted
// a row, and the caller then writes no new one for that box.
bool TF_ExportacaoProdutosExpedidos::ExcluiControleEtiqueta(const QString& numeroCaixa, double origem, double destino)
{
    auto controle = AbreConsulta(QStringLiteral(
        "SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO FROM NORIX_VEN.CONTROLE_ETIQUETA "
        " WHERE NUMERO_CAIXA = :NUMERO_CAIXA ORDER BY ID_CONTROLE_ETIQUETA"),
        {{"NUMERO_CAIXA", numeroCaixa}});
    if (controle->IsEmpty())
        return false;
    const double o = controle->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM"))->AsFloat();
    const double d = controle->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->AsFloat();
    // The direction does not matter. If a box was recorded as going from order 100 to 200 and now
    // goes from 200 to 100, the pair matches crosswise, the row is deleted and the round trip
    // leaves no record.
    if (!((o == origem && d == destino) || (o == destino && d == origem)))
        return false;
    core::Owned<db::TQuery> exclui(CriaQuery(nullptr, QStringLiteral("Query3"), QStringLiteral(
        "DELETE FROM NORIX_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID_CONTROLE_ETIQUETA")));
    exclui->ParamByName(QStringLiteral("ID_CONTROLE_ETIQUETA"))
        ->SetAsFloat(controle->FieldByName(QStringLiteral("ID_CONTROLE_ETIQUETA"))->AsFloat());
    exclui->ExecSQL();
    return true;
}

// Moves the boxes in three stages: the checks, which stop before anything is written; one pass
// over the boxes; then the item totals and label records. pedidoOrigem and pedidoDestino follow
// the direction of the move, so on the way back they are the reverse of the form's two edits. An
// itemDestino of 0 allows any item of the target order.
void TF_ExportacaoProdutosExpedidos::TransfereCaixas(ui::TcxGridDBTableView* origem, ui::TcxGridDBTableView* destino,
                                                     double pedidoOrigem, double pedidoDestino, double itemDestino,
                                                     const QString& linkOrigem, const QString& linkDestino, bool todos)
{
    // List 1 collects the items that boxes leave, list 2 those they enter. Both start empty, as
    // leftovers of an earlier run would be recalculated along with this one.
    U_NORIX::LimpaClausulaIn(1);
    U_NORIX::LimpaClausulaIn(2);
    db::TDataSet* caixas = origem->DataController()->DataSet();
    if (!caixas || !caixas->Active() || caixas->IsEmpty()) {
        // For an undo run an order with nothing to give back is a normal case, so it ends without
        // a message.
        if (vDesfazerTransferenciaPedido)
            return;
        Erro(QStringLiteral("Nenhum Registro encontrado para transferir !"));
    }
    // When a single product was chosen at the source, its target must be named too. With 0 at the
    // source each box finds its item by its own product, so no choice is needed.
    if (CodigoItem(Edt_ItemOrigem) != 0 && CodigoItem(Edt_ItemDestino) == 0)
        Erro(QStringLiteral("Selecione o item de destino!"));
    ui::TBookmarkList& selecionadas = origem->SelectedRows();
    // "All" is turned into a selection of every row, so from here on both kinds of transfer read
    // the same bookmark list.
    if (todos) {
        db::DisabledControls semControles(caixas, db::DisabledControls::LeavePosition);
        for (caixas->First(); !caixas->Eof(); caixas->Next())
            selecionadas.Toggle(caixas->GetBookmark(), true);
    }
    if (selecionadas.Count() == 0)
        Erro(QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"));
    if (pedidoOrigem == 0)
        Erro(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"));
    if (pedidoDestino == 0)
        Erro(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"));
    // Asked again at the moment of transfer, because the order can be invoiced after it was typed.
    // Goods returns and NF-e cancellations are exempt, as in the source order's own check.
    if (!executandoDevolucao && !executandoCancelamentoNFe
        && Existe(QStringLiteral("SELECT /*PRG #6174*/ 1 "
                                 "  FROM NORIX_VEN.PEDIDO P "
                                 " WHERE P.SITUACAO = 'F' "
                                 "   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO_ORIGEM "),
                  {{"SEQUENCIAL_PEDIDO_ORIGEM", pedidoOrigem}}))
        Erro(QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"));

    // The bookmarks are copied first, so the loop does not depend on the grid's selection while it
    // moves the dataset from row to row.
    std::vector<db::TBookmark> marcadas;
    for (int i = 0; i < selecionadas.Count(); ++i)
        marcadas.push_back(selecionadas.Items(i));

    db::DisabledControls semControles(caixas, db::DisabledControls::LeavePosition);
    // Covers all the boxes together: an error at any of them leaves before the Commit. Changes
    // made through the database link belong to the same Oracle transaction.
    db::Transaction transacao(*Q_Origem->Database());
    try {
        // Both links hold for the whole run, so the block is chosen once and only its parameters
        // change from box to box.
        const QString bloco = BlocoMove(linkOrigem, linkDestino);
        core::Owned<db::TQuery> move(CriaQuery(nullptr, QStringLiteral("Query2"), bloco));
        // The candidate items must come from the target's own database, because their ids are
        // written into that side's box rows.
        Q_Item_Pedido_Destino->SQL.SetText(linkDestino == Local ? Q_Item_Pedido_DestinoLocal
                                                                : Q_Item_Pedido_DestinoRemoto);
        // The setting belongs to the category of the order the boxes leave. When it is 1, the
        // reception inconsistencies recorded for each moved box under that order are deleted as
        // well.
        const bool consistencia = Valor(QStringLiteral(
            "SELECT c.gera_consistencia_entrada FROM norix_ven.categoria_pedido c, norix_ven.pedido p "
            " WHERE c.sequencial_categoria_pedido = p.sequencial_categoria_pedido AND p.sequencial_pedido = :PedidoOrigem"),
            {{"PedidoOrigem", pedidoOrigem}}).toInt() == 1;
        QStringList recusados;
        QList<QString> movidas;   // box numbers, in the order they moved
        for (const db::TBookmark& marca : marcadas) {
            // campo reads the current row, so the dataset must stand on this box before any field
            // is used.
            caixas->GotoBookmark(marca);
            const auto campo = [&](const char* c) { return caixas->FieldByName(QLatin1String(c)); };
            Q_Item_Pedido_Destino->Close();
            Q_Item_Pedido_Destino->ParamByName(QStringLiteral("sequencial_produto_expedido"))
                ->SetAsFloat(campo("PRODUTO_EXPEDIDO")->AsFloat());
            Q_Item_Pedido_Destino->ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(pedidoDestino);
            Q_Item_Pedido_Destino->ParamByName(QStringLiteral("sequencial_item_pedido"))->SetAsFloat(itemDestino);
            Q_Item_Pedido_Destino->Open();
            // A box whose product fits no item is skipped, not treated as an error; the others
            // still move and the user is told at the end.
            if (Q_Item_Pedido_Destino->IsEmpty()) {
                const QString produto = campo("PRODUTO")->AsString();
                // Only the last entry is compared, which removes repeats that follow each other.
                // Refused boxes of products A, A, B, A are listed as A, B, A.
                if (recusados.isEmpty() || recusados.last() != produto)
                    recusados << produto;
                continue;
            }
            // The query is ordered by id, so when several items could take the box the one with
            // the lowest id gets it.
            const double novoItem = Q_Item_Pedido_Destino->Fields(0)->AsFloat();
            if (!bloco.isEmpty()) {
                move->ParamByName(QStringLiteral("id_item_pedido_lote"))
                    ->SetAsFloat(campo("ID_ITEM_PEDIDO_LOTE")->AsFloat());
                move->ParamByName(QStringLiteral("seq_item_pedido_destino"))->SetAsFloat(novoItem);
                move->ExecSQL();
            }
            // The dataset has not been reopened since the move, so this field still names the item
            // the box came from.
            U_NORIX::InsereClausulaIn(1, campo("SEQUENCIAL_ITEM_PEDIDO")->AsFloat());
            U_NORIX::InsereClausulaIn(2, novoItem);
            const QString caixa = campo("NUMERO_CAIXA")->AsString();
            if (consistencia) {
                core::Owned<db::TQuery> limpa(CriaQuery(nullptr, QStringLiteral("Q_Consistencia"), QStringLiteral(
                    "DELETE FROM norix_ven.consistencia_item_recepcao WHERE numero_caixa = :numero_caixa "
                    "   AND sequencial_pedido = :pedido")));
                limpa->ParamByName(QStringLiteral("numero_caixa"))->SetAsString(caixa);
                limpa->ParamByName(QStringLiteral("pedido"))->SetAsFloat(pedidoOrigem);
                limpa->ExecSQL();
            }
            movidas << caixa;
        }
        if (!movidas.isEmpty()) {
            // Reads one list completely before the updates start. DISTINCT makes each item appear
            // once: two boxes from item 7 store 7 twice, but it is recalculated a single time.
            const auto itens = [](int chave) {
                QList<double> lista;
                auto q = AbreConsulta(QStringLiteral("SELECT DISTINCT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = :chave"),
                                      {{"chave", chave}});
                for (; !q->Eof(); q->Next())
                    lista << q->Fields(0)->AsFloat();
                return lista;
            };
            const QString atualizaItem = QStringLiteral(
                "BEGIN norix_ven.pkg_item_pedido_lote.atualiza_item_pedido%1(:item); END;");
            core::Owned<db::TQuery> atualiza(CriaQuery(nullptr, QStringLiteral("Q_AtualizaItem"), atualizaItem.arg(QString())));
            // The source's items are recalculated only in the local database, and not for a goods
            // return or an NF-e cancellation. This must run before the query's text is changed to
            // the target's database below.
            if (linkOrigem == Local && !executandoDevolucao && !executandoCancelamentoNFe)
                for (double item : itens(1)) {
                    atualiza->ParamByName(QStringLiteral("item"))->SetAsFloat(item);
                    atualiza->ExecSQL();
                }
            // The target's items, in the target's database.
            const QString link = linkDestino == Local ? QString() : Link;
            atualiza->SQL.SetText(atualizaItem.arg(link));
            core::Owned<db::TQuery> expedido(CriaQuery(nullptr, QStringLiteral("Q_Expedido"), QStringLiteral(
                "UPDATE norix_ven.item_pedido%1 SET expedido = 1 WHERE sequencial_item_pedido = :item").arg(link)));
            // The item is marked as shipped before the package recalculates it, so the procedure
            // already sees the new mark.
            for (double item : itens(2)) {
                expedido->ParamByName(QStringLiteral("item"))->SetAsFloat(item);
                expedido->ExecSQL();
                atualiza->ParamByName(QStringLiteral("item"))->SetAsFloat(item);
                atualiza->ExecSQL();
            }
        }
        // One label-transfer row per moved box, also when other boxes of the run were refused.
        core::Owned<db::TQuery> controle(CriaQuery(nullptr, QStringLiteral("Q_Controle"), QStringLiteral(
            "INSERT INTO NORIX_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, "
            "  SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA) "
            "VALUES (:ID_CONTROLE_ETIQUETA, :NUMERO_CAIXA, :SEQUENCIAL_PEDIDO_ORIGEM, :SEQUENCIAL_PEDIDO_DESTINO, "
            "  :DATA_TRANSFERENCIA, USER)")));
        for (const QString& caixa : movidas) {
            // A transfer that reverses a recorded one has just removed that record, so nothing is
            // inserted for this box.
            if (ExcluiControleEtiqueta(caixa, pedidoOrigem, pedidoDestino))
                continue;
            controle->ParamByName(QStringLiteral("ID_CONTROLE_ETIQUETA"))
                ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_VEN.SQ_CONTROLE_ETIQUETA")));
            controle->ParamByName(QStringLiteral("NUMERO_CAIXA"))->SetAsString(caixa);
            controle->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM"))->SetAsFloat(pedidoOrigem);
            controle->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->SetAsFloat(pedidoDestino);
            controle->ParamByName(QStringLiteral("DATA_TRANSFERENCIA"))->SetAsDateTime(core::Now());
            controle->ExecSQL();
        }
        // Released before the queries are reopened, so that the grids follow the new rows.
        semControles.Restore();
        transacao.Commit();
        // The bookmarks point into the datasets as they were open; after the reload below they
        // would no longer be valid.
        selecionadas.Clear();
        // Reopening with the same text and parameters shows the boxes on their new side, and
        // AfterOpen brings the buttons up to date.
        for (db::TQuery* q : {Q_Origem, Q_Destino})
            if (q->Active()) {
                q->Close();
                q->Open();
            }
        // Shown after the Commit, so the transaction is not held open while the message waits for
        // an answer.
        if (!recusados.isEmpty())
            ui::MessageDlg(QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam "
                                          "ser transferidos.\r")
                               + recusados.join(QLatin1Char('\r')),
                           ui::mtInformation, {ui::mbOK});
    } catch (const core::Exception& e) {
        // Only the message is passed on: code further up sees a plain core::Exception, not a more
        // specific type.
        throw core::Exception(e.message());
    }
}

// --- callers

void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino)
{
    // Without both orders there is nothing to transfer, and the form is not shown.
    if (AOrigem == 0 || ADestino == 0)
        return;
    // This flag changes the whole form: an invoiced source is accepted, "all" asks no question,
    // and FormShow starts the transfer itself. It is set before the form opens because FormShow
    // reads it.
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    nedtPedOrigem->SetValue(AOrigem);
    nedtPedDestino->SetValue(ADestino);
    // The text "0", unlike a blank, makes the exit handlers load the boxes of all items.
    Edt_ItemOrigem->SetText(QStringLiteral("0"));
    Edt_ItemDestino->SetText(QStringLiteral("0"));
    bool composto = false;
    // Found out before the form is shown, since it decides whether FormShow moves everything or
    // leaves the choice to the user. The local tables are the ones examined.
    vSimilarComposicao = PossuiCompostoOuSimilar(AOrigem, composto, false);
    // In an undo run only the values are prepared; the caller goes on from here without a dialog.
    if (!vDesfazerTransferenciaPedido)
        ShowModal();
}

// Sends the boxes of ADestino back to AOrigem without showing the form. False means that boxes
// remain which must be moved by hand first; a missing order number gives true, as there is nothing
// to undo.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return true;
    // Must be set before SetarPedidoOrigemDestino, which would otherwise open the form and wait
    // for the user.
    vDesfazerTransferenciaPedido = true;
    executandoCancelamentoNFe = true;
    vSimilarComposicao = false;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    // Called by hand because the form is not shown. It runs the order checks that fill the two
    // links, and without those the transfer could not choose its SQL block; in undo mode it stops
    // right after them.
    FormShow(this);
    if (vSimilarComposicao) {
        // Orders with composite or similar products cannot be sent back in one go. Here it is only
        // tested whether the destination is already free of boxes; a single one left refuses the
        // cancellation.
        if (Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO_LOTE T, NORIX_VEN.ITEM_PEDIDO I "
                                  " WHERE T.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO "
                                  "   AND I.SEQUENCIAL_PEDIDO = :pedido"),
                   {{"pedido", ADestino}})) {
            ui::MessageDlg(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição "
                                          "pra serem transferidos para o Pedido de Destino! Por favor, clique novamente "
                                          "em \"Transferência Expedição\" de todos os Pedidos de Destino"),
                           ui::mtError, {ui::mbOK});
            return false;
        }
        return true;
    }
    // These open both queries, and the transfer below reads its boxes from the destination's.
    Edt_ItemOrigemExit(Edt_ItemOrigem);
    Edt_ItemDestinoExit(Edt_ItemDestino);
    nTodos = 2;
    btnDestinoOrigemTodosClick(btnDestinoOrigemTodos);
    return true;
}

// Checks the orders a caller has filled in and then, only for an NF-e cancellation that is not an
// undo, either transfers everything at once or leaves the form open for an item-by-item choice.
void TF_ExportacaoProdutosExpedidos::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    for (ui::TSpeedButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->SetEnabled(false);
    // A number already present was set by the caller, so after its check it is locked against
    // changes.
    if (nedtPedOrigem->Value() != 0) {
        nedtPedOrigemExit(nedtPedOrigem);
        nedtPedOrigem->SetEnabled(false);
    }
    if (nedtPedDestino->Value() != 0) {
        nedtPedDestinoExit(nedtPedDestino);
        nedtPedDestino->SetEnabled(false);
    }
    if (!executandoCancelamentoNFe || vDesfazerTransferenciaPedido)
        return;
    // The item handlers come first because they open the two queries that the transfer works on.
    // With no boxes at the source the transfer is skipped, which avoids its "nothing found"
    // message.
    if (!vSimilarComposicao) {
        Edt_ItemOrigem->SetEnabled(true);
        Edt_ItemOrigemExit(Edt_ItemOrigem);
        Edt_ItemDestino->SetEnabled(true);
        Edt_ItemDestinoExit(Edt_ItemDestino);
        if (Q_Origem->Active() && !Q_Origem->IsEmpty()) {
            btnOrigemDestinoTodos->SetEnabled(true);
            btnOrigemDestinoTodosClick(btnOrigemDestinoTodos);
        }
    }
    // After the automatic transfer the form is there only to be looked at, so its controls are
    // locked. With composite or similar products the same list is unlocked instead, as the user
    // has to move the items one by one.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino, GroupBox1, GroupBox2, Panel5,
             btnDestinoOrigemTodos, btnDestinoOrigem, btnOrigemDestinoTodos, b_item_origem, b_item_destino})
        c->SetEnabled(vSimilarComposicao);
    // The orders were fixed by the caller, so another one cannot be searched for in either case.
    btnPsqPedOrigem->SetEnabled(false);
    btnPsqPedDestino->SetEnabled(false);
    // The loop above enabled arrows without looking at the data; this sets them again according to
    // the boxes actually loaded.
    if (vSimilarComposicao)
        HabilitaBotoesTransferencia();
}

void TF_ExportacaoProdutosExpedidos::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // Works out the result for the caller of a cancellation: true only if the source order has no
    // boxes left. In other modes, or without an order, it stays false.
    vFinalizadaTransferencia = false;
    if (!executandoCancelamentoNFe || nedtPedOrigem->Value() == 0)
        return;
    const double pedido = nedtPedOrigem->Value();
    // The grid may show just one product after an item-by-item transfer, so the boxes of the whole
    // order are looked up in the tables. The order must also have items, otherwise one without
    // items would count as transferred.
    if (vSimilarComposicao) {
        const bool temItens = Existe(QStringLiteral("SELECT 1 FROM norix_ven.item_pedido WHERE sequencial_pedido = :p"),
                                     {{"p", pedido}});
        vFinalizadaTransferencia = temItens
                                   && !Existe(QStringLiteral("SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO_LOTE T, "
                                                             "NORIX_VEN.ITEM_PEDIDO I WHERE T.SEQUENCIAL_ITEM_PEDIDO = "
                                                             "I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :p"),
                                              {{"p", pedido}});
    } else {
        // Reopened with code 0, so that all items of the order are counted and not only the one
        // last chosen.
        AbreCaixas(Q_Origem, pedido, 0, link_PedidoOrigem == Remoto);
        vFinalizadaTransferencia = Q_Origem->IsEmpty();
    }
}
