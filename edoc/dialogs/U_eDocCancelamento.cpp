/*
 * Collects what a cancellation needs (the justification, the motive and, for notes shipped by
 * reader, a goods reception or a destination order) and hands it to the manager through
 * dadosCancelamento. FormShow clears earlier answers and chooses between edits for one reader note
 * and a grid for several; arrumaMotivo and arrumaTransferencia then fit the controls to the
 * motive. Transfers of shipped boxes are made while the dialog is still open, so oldPedido and
 * transferidoPara_ remember where they went. Changing the order, withdrawing the sale or leaving
 * unconfirmed asks for their undo, and vConfirma marks the point after which closing must leave
 * them in place.
 */
#include "edoc/dialogs/U_eDocCancelamento.h"

#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "edoc/U_eDoc.h"
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

namespace {

// The two motive texts serve both as radio button captions and inside the warnings, so a message
// names the motive just as the user sees it.
const QString kDesistencia = QStringLiteral("Desistência da Venda");
const QString kNovoFaturamento = QStringLiteral("Novo Faturamento");
// The sentence is left open on purpose: callers append the quoted name of the action to click.
const QString kRestaramItens = QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da "
                                              "expedição pra serem transferidos para o Pedido de Destino! Por favor, "
                                              "clique novamente em ");

// Values are bound by name, so their order is free. The query is created with a null owner and the
// returned handle owns it, already open.
core::Owned<db::TQuery> consulta(const QString& sql, const QList<std::pair<const char*, QVariant>>& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CancelamentoConsulta"), sql));
    for (const auto& [nome, valor] : valores)
        q->ParamByName(QLatin1String(nome))->SetValue(valor);
    q->Open();
    return q;
}

// Empty text, text that is not a number and a number beyond the int range, such as "3000000000",
// all give 0, which the callers treat as "not informed".
int inteiro(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

void aviso(const QString& texto)
{
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
}

} // namespace

// Builds the controls only; FormShow decides which panels are seen, once the notes can be counted.
// selecao may be null, and the reader query is then not created. gerenciador is used on OK and on
// leaving, so it must be valid and outlive the dialog.
TF_eDocCancelamento::TF_eDocCancelamento(core::TComponent* owner, TF_eDoc* gerenciador, db::TQuery* selecao,
                                         bool notaFaturamento)
    : TF_Single_Form5(owner), gerenciador_(gerenciador), selecao_(selecao), vNotaFaturamento(notaFaturamento)
{
    SetName(QStringLiteral("F_eDocCancelamento"));
    SetCaption(QStringLiteral("Cancelamento"));
    // The newer shell writes white on its toolbar strip; the dialog's own fields write dark.
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(420);
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma os dados"),
                     65, 26);
    B_OK->OnClick = ui::Method(this, &TF_eDocCancelamento::B_OKClick);
    B_Sair->SetHint(QStringLiteral("Fecha a tela"));
    // "&OK" comes first, "&Sair" last on the bar.
    B_Sair->SetParent(nullptr);
    B_Sair->SetParent(ToolBar1);

    // The notes the confirmation cancels, named before the user confirms (a cancellation at the
    // city hall or at SEFAZ is not undone).
    pnlDocumentos = CriaPainel(this, this, QStringLiteral("pnlDocumentos"), ui::alTop, 28);
    lblDocumentos = CriaLabel(this, pnlDocumentos, QStringLiteral("lblDocumentos"), QString(), 8, 7);
    lblDocumentos->Font()->SetStyle(ui::fsBold);
    pnlDocumentos->SetVisible(false);

    // Bottom up, so that the panels stack as the design lists them top down.
    pnlRealizouTransferencia = CriaPainel(this, this, QStringLiteral("pnlRealizouTransferencia"), ui::alBottom, 30);
    ckbRealizaTransferencia = CriaCheckBox(this, pnlRealizouTransferencia, QStringLiteral("ckbRealizaTransferencia"),
                                           QStringLiteral("Realizou Transferência dos Produtos Expedidos"), 8, 6, 330);
    ckbRealizaTransferencia->SetEnabled(false);

    pnlDocumentosItensLeitor = CriaPainel(this, this, QStringLiteral("pnlDocumentosItensLeitor"), ui::alBottom, 150);
    auto* grupo = CriaComponente<ui::TGroupBox>(this, pnlDocumentosItensLeitor, QStringLiteral("GroupBoxDocumentos"));
    grupo->SetCaption(QStringLiteral(" Documentos com Leitor "));
    grupo->SetAlign(ui::alClient);
    // The grid lists only the selected notes shipped by reader: the manager's selection with that
    // condition switched on, answered row by row in its cache.
    if (selecao_) {
        Q_DocumentosComLeitor = CriaQuery(this, QStringLiteral("Q_DocumentosComLeitor"), selecao_->SQL.Text());
        U_NORIX::AtivaBlocosSQL(*Q_DocumentosComLeitor, {QStringLiteral("DOCUMENTOS-LEITOR")}, true);
        // The answers typed per row stay in this query's cache. devolveRespostas later copies them
        // into the manager's selection, which is a separate query.
        Q_DocumentosComLeitor->CachedUpdates = true;
        Q_DocumentosComLeitor->UpdatesStayInMemory = true;
    }
    dtsDocumentosComLeitor = CriaFonte(this, QStringLiteral("dtsDocumentosComLeitor"), Q_DocumentosComLeitor);
    // A refusal here only warns and the value stays in the row; it is the same check in B_OKClick
    // that stops the confirmation. Clearing the field also arrives here, but passes because a
    // missing reception is accepted.
    dtsDocumentosComLeitor->OnDataChange = [this](db::TDataSource&, db::TField* campo) {
        // A reception typed into a row is checked at once while the sale is withdrawn.
        if (campo && campo->FieldName().compare(QLatin1String("ID_RECEPCAO_PRODUTO"), Qt::CaseInsensitive) == 0
            && desistencia() && vVariosDocumentosComLeitor)
            ValidarRecepcaoFisica();
    };
    cxGridDocumentos = CriaComponente<ui::TcxGrid>(this, grupo, QStringLiteral("cxGridDocumentos"));
    cxGridDocumentos->SetAlign(ui::alClient);
    cxGridDocumentosDBTableView = new ui::TcxGridDBTableView(this);
    cxGridDocumentosDBTableView->SetName(QStringLiteral("cxGridDocumentosDBTableView"));
    cxGridDocumentos->AddLevel()->SetGridView(cxGridDocumentosDBTableView);
    cxGridDocumentosDBTableView->DataController()->SetDataSource(dtsDocumentosComLeitor);
    cxGridDocumentosDBTableView->SetEditing(true);
    cxGridDocumentos->OnKeyDown = ui::Method(this, &TF_eDocCancelamento::cxGridDocumentosKeyDown);
    const auto coluna = [this](const char* campo, const QString& titulo, int largura) {
        return CriaColunaVisao(cxGridDocumentosDBTableView, QStringLiteral("col") + QLatin1String(campo),
                               QLatin1String(campo), titulo, largura);
    };
    coluna("NUMERO_DOCUMENTO", QStringLiteral("Documento"), 90)->Editing = false;
    colRecepcao = coluna("ID_RECEPCAO_PRODUTO", QStringLiteral("Recepção Física"), 110);
    colRecepcao->SetButtonEditProperties()->OnButtonClick = [this](ui::TcxGridColumn*, int) { pesquisaRecepcaoLinha(); };
    colPedidoDestino = coluna("SEQUENCIAL_PEDIDO_DESTINO", QStringLiteral("Pedido Destino"), 110);
    colPedidoDestino->SetButtonEditProperties()->OnButtonClick = [this](ui::TcxGridColumn*, int) { pesquisaPedidoLinha(); };
    colTransferencia = coluna("FINALIZADA_TRANFERENCIA_PEDIDO", QStringLiteral("Transferência Expedição"), 130);
    colTransferencia->SetCheckBoxProperties();
    colTransferencia->Editing = false;
    colBotaoTransferencia = coluna("BOTAO_TRANFERENCIA_PEDIDO", QString(), 110);
    ui::TcxButtonEditProperties* botao = colBotaoTransferencia->SetButtonEditProperties();
    botao->Buttons = {ui::TcxEditButton{ui::bkText, QStringLiteral("Transferir Expedição"), 106}};
    botao->OnButtonClick = [this](ui::TcxGridColumn*, int) { transferenciaLinha(); };

    pnlPedidoDestino = CriaPainel(this, this, QStringLiteral("pnlPedidoDestino"), ui::alBottom, 48);
    CriaLabel(this, pnlPedidoDestino, QStringLiteral("LblPedidoDestino"), QStringLiteral("Pedido Destino"), 8, 4);
    edtPedidoDestino = CriaComponente<ui::TEdit>(this, pnlPedidoDestino, QStringLiteral("edtPedidoDestino"));
    edtPedidoDestino->SetBounds(8, 20, 120, 21);
    edtPedidoDestino->OnExit = ui::Method(this, &TF_eDocCancelamento::edtPedidoDestinoExit);
    spBtnPesquisaPedidoDestino = CriaBotaoPesquisa(this, pnlPedidoDestino, QStringLiteral("spBtnPesquisaPedidoDestino"), 130, 20);
    spBtnPesquisaPedidoDestino->OnClick = ui::Method(this, &TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick);
    edtPedidoDestino->OnKeyDown = ui::ClickOnF3(spBtnPesquisaPedidoDestino, true);
    btnTranferenciaExpedicao = CriaComponente<ui::TButton>(this, pnlPedidoDestino, QStringLiteral("btnTranferenciaExpedicao"));
    btnTranferenciaExpedicao->SetCaption(QStringLiteral("Transferir Expedição"));
    btnTranferenciaExpedicao->SetBounds(170, 18, 140, 25);
    btnTranferenciaExpedicao->OnClick = ui::Method(this, &TF_eDocCancelamento::btnTranferenciaExpedicaoClick);

    pnlRecepcaoFisica = CriaPainel(this, this, QStringLiteral("pnlRecepcaoFisica"), ui::alBottom, 48);
    CriaLabel(this, pnlRecepcaoFisica, QStringLiteral("LblRecepcaoFisica"), QStringLiteral("Recepção Física"), 8, 4);
    edtRecepcaoFisica = CriaComponente<ui::TEdit>(this, pnlRecepcaoFisica, QStringLiteral("edtRecepcaoFisica"));
    edtRecepcaoFisica->SetBounds(8, 20, 120, 21);
    edtRecepcaoFisica->OnExit = ui::Method(this, &TF_eDocCancelamento::edtRecepcaoFisicaExit);
    spBtnPesquisaRecepFisica = CriaBotaoPesquisa(this, pnlRecepcaoFisica, QStringLiteral("spBtnPesquisaRecepFisica"), 130, 20);
    spBtnPesquisaRecepFisica->OnClick = ui::Method(this, &TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick);
    edtRecepcaoFisica->OnKeyDown = ui::ClickOnF3(spBtnPesquisaRecepFisica, true);

    pnlMotivoCancelamento = CriaPainel(this, this, QStringLiteral("pnlMotivoCancelamento"), ui::alBottom, 40);
    rdbDesistenciaVenda = CriaComponente<ui::TRadioButton>(this, pnlMotivoCancelamento, QStringLiteral("rdbDesistenciaVenda"));
    rdbDesistenciaVenda->SetText(kDesistencia);
    rdbDesistenciaVenda->SetBounds(8, 10, 170, 20);
    // Checked before the click handlers are attached, so the default motive is set without running
    // code that expects FormShow to have prepared the notes.
    rdbDesistenciaVenda->SetChecked(true);
    rdbNovoFaturamento = CriaComponente<ui::TRadioButton>(this, pnlMotivoCancelamento, QStringLiteral("rdbNovoFaturamento"));
    rdbNovoFaturamento->SetText(kNovoFaturamento);
    rdbNovoFaturamento->SetBounds(190, 10, 170, 20);
    rdbDesistenciaVenda->OnClick = ui::Method(this, &TF_eDocCancelamento::rdbDesistenciaVendaClick);
    rdbNovoFaturamento->OnClick = ui::Method(this, &TF_eDocCancelamento::rdbNovoFaturamentoClick);

    auto* justificativa = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBoxJustificativa"));
    justificativa->SetCaption(QStringLiteral("Justificativa"));
    justificativa->SetAlign(ui::alClient);
    MemoJustificativaCancelamento = CriaComponente<ui::TMemo>(this, justificativa, QStringLiteral("MemoJustificativaCancelamento"));
    MemoJustificativaCancelamento->SetAlign(ui::alClient);
}

// An empty list hides the strip, so the caption is never seen without numbers.
void TF_eDocCancelamento::mostraDocumentos(const QStringList& numeros)
{
    lblDocumentos->SetCaption(QStringLiteral("Documento(s) a cancelar: ") + numeros.join(QStringLiteral(", ")));
    pnlDocumentos->SetVisible(!numeros.isEmpty());
}

void TF_eDocCancelamento::validaReimpressao(const QString&) {}

// False when there is no reader query or it is closed. The validations that start with this test
// then pass, since there is no note to check.
bool TF_eDocCancelamento::selecaoAberta() const
{
    return Q_DocumentosComLeitor && Q_DocumentosComLeitor->Active();
}

double TF_eDocCancelamento::linha(const char* campo) const
{
    return Q_DocumentosComLeitor->FieldByName(QLatin1String(campo))->AsFloat();
}

// Writes one field of the current row as an edit and post of its own. The change reaches the data
// source's OnDataChange, so storing a reception this way can trigger its validation.
void TF_eDocCancelamento::defineLinha(const char* campo, const QVariant& valor)
{
    Q_DocumentosComLeitor->Edit();
    Q_DocumentosComLeitor->FieldByName(QLatin1String(campo))->SetValue(valor);
    Q_DocumentosComLeitor->Post();
}

// Starts over on each showing: edits, transfer records and row answers are cleared so that nothing
// from an earlier showing can be confirmed. Without an open selection only the justification is
// asked for, and the remaining panels are hidden.
void TF_eDocCancelamento::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    oldPedido = newPedido = 0;
    transferidoPara_.clear();
    edtRecepcaoFisica->SetText(QString());
    edtPedidoDestino->SetText(QString());
    ckbRealizaTransferencia->SetChecked(false);
    vExistePedidoItensLeitor = false;
    vQtdNfeSelecComLeitor = 0;
    if (!selecao_ || !selecao_->Active()) {
        for (ui::TPanel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->SetVisible(false);
        arrumaMotivo();
        arrumaTransferencia();
        return;
    }
    // Every selected note is cleared, not just those shipped by reader: devolveRespostas writes
    // only to the reader notes, so old answers on the others would otherwise remain.
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next()) {
        selecao_->Edit();
        selecao_->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->SetValue(QVariant());
        selecao_->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->SetValue(QVariant());
        selecao_->Post();
    }
    selecao_->First();
    // From here on the dialog stands on the notes shipped by reader (the first one in one-note mode).
    Q_DocumentosComLeitor->Close();
    Q_DocumentosComLeitor->Open();
    for (; !Q_DocumentosComLeitor->Eof(); Q_DocumentosComLeitor->Next())
        for (const char* campo : {"ID_RECEPCAO_PRODUTO", "SEQUENCIAL_PEDIDO_DESTINO"})
            defineLinha(campo, QVariant());
    // The one-note edits carry no note of their own: their validations read the note, order and
    // company from the current row, so the query must rest on it.
    Q_DocumentosComLeitor->First();
    vQtdNfeSelecComLeitor = Q_DocumentosComLeitor->RecordCount();
    vExistePedidoItensLeitor = vQtdNfeSelecComLeitor > 0;
    // One company's settings govern the whole dialog: that of the first reader note or, when there
    // is none, that of the first selected note.
    const QVariant empresa = (vExistePedidoItensLeitor ? static_cast<db::TDataSet*>(Q_DocumentosComLeitor) : selecao_)
                                 ->FieldByName(QStringLiteral("CODIGO_EMPRESA"))
                                 ->Value();
    auto p = consulta(QStringLiteral("SELECT EXIGE_RECEPCAO_CANCELAMENTO, REALIZA_RECEPCAO_AUTO FROM NORIX_VEN.PARAMETROS P "
                                     "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                      {{"CODIGO_EMPRESA", empresa}});
    // Without a settings row both rules are off: no reception is demanded and none is automatic.
    vExigeRecepcaoFisicaDesistencia = !p->IsEmpty() && p->FieldByName(QStringLiteral("EXIGE_RECEPCAO_CANCELAMENTO"))->AsInteger() == 1;
    vRecepcaoAutomatica = !p->IsEmpty() && p->FieldByName(QStringLiteral("REALIZA_RECEPCAO_AUTO"))->AsInteger() == 1;
    // One reader note is answered in the edits, several in the grid, and none needs no motive at
    // all. With 1 note umaNota is true; with 0 or 3 it is false. arrumaMotivo adjusts this first
    // choice to the motive.
    const bool umaNota = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
    pnlRecepcaoFisica->SetVisible(vExigeRecepcaoFisicaDesistencia && umaNota);
    pnlPedidoDestino->SetVisible(umaNota);
    pnlMotivoCancelamento->SetVisible(vExistePedidoItensLeitor);
    pnlDocumentosItensLeitor->SetVisible(vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1);
    vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible();
    if (!vNotaFaturamento)
        for (ui::TPanel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->SetVisible(false);
    arrumaMotivo();
    arrumaTransferencia();
}

// Disables the answer controls first and then enables just those the motive asks for, so each path
// only has to name what it opens. It also sets vVariosDocumentosComLeitor, on which the
// validations and undos depend.
void TF_eDocCancelamento::arrumaMotivo()
{
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{edtRecepcaoFisica, spBtnPesquisaRecepFisica,
                                                               edtPedidoDestino, spBtnPesquisaPedidoDestino})
        c->SetEnabled(false);
    if (!vNotaFaturamento || !vExistePedidoItensLeitor)
        return;
    if (vQtdNfeSelecComLeitor == 1) {
        // Changing the motive drops the other motive's answer. The destination is cleared here
        // without any undo, so desfazTransferencias must have run before, as
        // rdbDesistenciaVendaClick makes sure.
        if (desistencia()) {
            if (!edtPedidoDestino->GetText().isEmpty()) {
                edtPedidoDestino->SetText(QString());
                ckbRealizaTransferencia->SetChecked(false);
            }
            // For a withdrawn sale the panel is shown even when the company demands no reception;
            // its edit and search button then stay disabled.
            pnlRecepcaoFisica->SetVisible(true);
            edtRecepcaoFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
            spBtnPesquisaRecepFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
        } else {
            if (!edtRecepcaoFisica->GetText().isEmpty())
                edtRecepcaoFisica->SetText(QString());
            edtPedidoDestino->SetEnabled(true);
            spBtnPesquisaPedidoDestino->SetEnabled(true);
        }
        return;
    }
    // With several notes a new invoicing always needs the grid, because each row names its own
    // destination. A withdrawal needs it only when receptions are demanded or automatic.
    const bool varias = vQtdNfeSelecComLeitor > 1;
    if (desistencia())
        pnlDocumentosItensLeitor->SetVisible((vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica) && varias);
    else
        pnlDocumentosItensLeitor->SetVisible(varias);
    colRecepcao->SetVisible(desistencia());
    // An automatic reception is the system's: its cell is neither typed nor searched.
    colRecepcao->Editing = !vRecepcaoAutomatica;
    colRecepcao->ButtonProperties()->Buttons.clear();
    if (!vRecepcaoAutomatica)
        colRecepcao->ButtonProperties()->Buttons.push_back(ui::TcxEditButton{});
    colPedidoDestino->SetVisible(!desistencia());
    if (!vRecepcaoAutomatica && !vExigeRecepcaoFisicaDesistencia)
        pnlDocumentosItensLeitor->SetVisible(!desistencia() && varias);
    // The flag follows the grid's visibility, not the number of notes. Three notes in a withdrawal
    // that needs no reception give false, and B_OKClick then skips the row checks.
    vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible();
}

// Reads whether the grid is visible, so it must run after arrumaMotivo. With the grid the transfer
// is offered in each row; without it, through the button and check box of the single note.
void TF_eDocCancelamento::arrumaTransferencia()
{
    const bool novo = !desistencia();
    const bool grade = pnlDocumentosItensLeitor->Visible();
    btnTranferenciaExpedicao->SetVisible(!grade && novo);
    pnlRealizouTransferencia->SetVisible(!grade && novo && vNotaFaturamento && vQtdNfeSelecComLeitor == 1);
    colTransferencia->SetVisible(grade && novo);
    colBotaoTransferencia->SetVisible(grade && novo);
}

// The undo comes first because it reads the destination edit and the grid flag, which arrumaMotivo
// clears or changes. When it is refused the boxes are still in the other order, so the motive
// returns to a new invoicing.
void TF_eDocCancelamento::rdbDesistenciaVendaClick(core::TObject*)
{
    if (!desfazTransferencias()) {
        rdbNovoFaturamento->SetChecked(true);
        return;
    }
    arrumaMotivo();
    arrumaTransferencia();
}

// No undo is needed in this direction, since a withdrawn sale moves no boxes.
void TF_eDocCancelamento::rdbNovoFaturamentoClick(core::TObject*)
{
    arrumaMotivo();
    arrumaTransferencia();
}

// Only the answer that fits the motive goes out and the other is 0: a withdrawal with reception
// "123" gives "D", 123 and 0. In grid mode the edits were left empty by FormShow, so both numbers
// are 0 and the real answers travel in the rows.
void TF_eDocCancelamento::calculaRespostas()
{
    vMotivoCancelamento = desistencia() ? QStringLiteral("D") : QStringLiteral("N");
    vRecepcaoFisica = desistencia() ? inteiro(edtRecepcaoFisica->GetText()) : 0;
    vPedidoDestino = desistencia() ? 0 : inteiro(edtPedidoDestino->GetText());
}

// Fourteen characters are refused and fifteen pass. B_OKClick hands in trimmed text, so blanks at
// either end do not help to reach the length.
bool TF_eDocCancelamento::validaJustificativa(const QString& justificativa)
{
    if (justificativa.size() < 15) {
        ui::MessageDlg(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"), ui::mtError, {ui::mbOK});
        return false;
    }
    return true;
}

// Accepts a reception only when it is closed, has at least one item and belongs to the current
// row's note and company, whose order must have an item with MODO_EMBARQUE 'L'. A missing
// reception returns true: whether one is required is decided in B_OKClick.
bool TF_eDocCancelamento::ValidarRecepcaoFisica()
{
    if (!selecaoAberta())
        return true;
    // The edit counts only outside grid mode and when it is filled; otherwise the value comes from
    // the current row.
    const bool edit = !vVariosDocumentosComLeitor && !edtRecepcaoFisica->GetText().trimmed().isEmpty();
    const int id = edit ? inteiro(edtRecepcaoFisica->GetText())
                        : Q_DocumentosComLeitor->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->AsInteger();
    if (id == 0)
        return true;
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_VEN.RECEPCAO_PRODUTO RP, NORIX_MAT.NOTA_SAIDA N
 WHERE RP.TIPO_RECEPCAO = 'N'
   AND RP.DATA_ENCERRAMENTO IS NOT NULL
   AND RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO
   AND N.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA
   AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO P
                WHERE P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND P.MODO_EMBARQUE = 'L')
   AND EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_RECEPCAO_PRODUTO I WHERE I.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO))"),
                      {{"ID_RECEPCAO_PRODUTO", id},
                       {"SEQUENCIAL_NOTA", Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value()},
                       {"CODIGO_EMPRESA", Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0)
        return true;
    const QString resto = QStringLiteral("a Recepção Física informada não foi Encerrado! Por favor, verifique!");
    aviso(vVariosDocumentosComLeitor ? QStringLiteral("Documento Nº ")
                                           + Q_DocumentosComLeitor->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                                           + QStringLiteral(", não será possível cancelar a Nota porque ") + resto
                                     : QStringLiteral("Não é possível cancelar a Nota porque ") + resto);
    return false;
}

// The warning has already been shown, so the exception carries no text. It also stops the code
// that called this handler directly, as the search button does.
void TF_eDocCancelamento::edtRecepcaoFisicaExit(core::TObject*)
{
    if (!ValidarRecepcaoFisica())
        throw core::EAbort();
}

// The destination must differ from the origin and must not hold lots yet. The lot check is skipped
// for an unchanged destination, because its lots may be the boxes moved there from this dialog:
// 500 to 500 runs no query, while 500 to 600 is refused if 600 has any lot.
bool TF_eDocCancelamento::ValidaPedido(double vOldDestino, double vDestino, double vOrigem)
{
    if (vDestino == vOrigem) {
        aviso(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "));
        return false;
    }
    if (vDestino != vOldDestino) {
        auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I
 WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :PEDIDO)"),
                          {{"PEDIDO", vDestino}});
        if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0) {
            aviso(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, "
                                 "verifique!"));
            return false;
        }
    }
    return true;
}

// Checks the destination of the single note or of the current grid row. A missing destination
// returns true, and B_OKClick demands it where needed. On refusal some cases also clear the
// answer, while others leave it for the user to correct.
bool TF_eDocCancelamento::ValidaPedidoDestino()
{
    if (!selecaoAberta())
        return true;
    const bool umaNota = !vVariosDocumentosComLeitor && !edtPedidoDestino->GetText().trimmed().isEmpty();
    const int destino = umaNota ? inteiro(edtPedidoDestino->GetText())
                                : Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->AsInteger();
    if (destino == 0)
        return true;
    // Once the transfer is finished the destination holds the moved boxes and could fail the
    // shipping checks below on their account, so it is accepted as it stands.
    if (!desistencia()
        && (umaNota ? ckbRealizaTransferencia->Checked()
                    : Q_DocumentosComLeitor->FieldByName(QStringLiteral("FINALIZADA_TRANFERENCIA_PEDIDO"))->AsInteger() > 0))
        return true;
    const QVariant empresa = Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // The inner join and the filter on SITUACAO = 'A' make an unknown order, one of another
    // company, one without a romaneio and one not approved all end in the same empty result.
    auto pedido = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT P.SEQUENCIAL_ROMANEIO, NVL(R.EXPEDIDO, 0) EXPEDIDO
  FROM NORIX_VEN.PEDIDO P, NORIX_VEN.ROMANEIO R
 WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
   AND P.SITUACAO = 'A'
   AND P.SEQUENCIAL_PEDIDO = :PEDIDO
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
                           {{"PEDIDO", destino}, {"CODIGO_EMPRESA", empresa}});
    // Despite its name it does not abort: it warns, empties the refused answer and returns false.
    // Raising EAbort is up to the caller.
    const auto limpaEAborta = [&](const QString& texto) {
        aviso(texto);
        if (umaNota && edtPedidoDestino->Visible()) {
            edtPedidoDestino->SetText(QString());
            ckbRealizaTransferencia->SetChecked(false);
        } else {
            defineLinha("SEQUENCIAL_PEDIDO_DESTINO", QVariant());
        }
        return false;
    };
    if (pedido->IsEmpty()) {
        aviso(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou "
                             "não está na situação de Aprovado! Por favor, verifique!"));
        return false;
    }
    // Counts the shipped lots under the given condition. Both parameters are bound on each call,
    // so every condition must mention :PEDIDO and :ROMANEIO.
    const auto lotes = [&](const QString& condicao) {
        return consulta(QStringLiteral("SELECT COUNT(*) QTD FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I, "
                                       "NORIX_VEN.PEDIDO P WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO "
                                       "AND P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO AND ")
                            + condicao,
                        {{"PEDIDO", destino}, {"ROMANEIO", pedido->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value()}})
            ->FieldByName(QStringLiteral("QTD"))
            ->AsInteger();
    };
    // The romaneio's flag alone does not refuse the order; there must be lots too. If romaneio 10
    // holds orders 5 and 6 and the destination is 5, lots in 6 give the first message and lots in
    // 5 the second. With no lots in either, the checks go on.
    if (pedido->FieldByName(QStringLiteral("EXPEDIDO"))->AsInteger() == 1) {
        if (lotes(QStringLiteral("P.SEQUENCIAL_ROMANEIO = :ROMANEIO AND P.SEQUENCIAL_PEDIDO <> :PEDIDO")) > 0)
            return limpaEAborta(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio "
                                               "Expedido! Por favor, verifique!"));
        // The test on :ROMANEIO is true here, since the join above found one; it keeps the
        // parameter in the text for lotes to bind.
        if (lotes(QStringLiteral("P.SEQUENCIAL_PEDIDO = :PEDIDO AND :ROMANEIO IS NOT NULL")) > 0)
            return limpaEAborta(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui "
                                               "expedição! Por favor, verifique!"));
    }
    const QString manual = QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será "
                                          "obrigado a fazer a transferência de produtos Expedidos manualmente!");
    // An item matches when its product appears in GRUPO_PRODUTO either as the member product or as
    // the one replaced.
    auto similar = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD FROM NORIX_VEN.ITEM_PEDIDO I
 WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO
   AND EXISTS (SELECT 1 FROM NORIX_VEN.GRUPO_PRODUTO G
                WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO OR G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO))"),
                            {{"PEDIDO", destino}});
    if (similar->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0) {
        aviso(manual + u' ');
        return false;
    }
    auto composicao = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(PR.ROMANEIO_COMPOSICAO, 0) ROMANEIO_COMPOSICAO, NORIX_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) VIRTUAL
  FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.PRODUTO PR
 WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO
   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 ORDER BY I.SEQUENCIAL_ITEM_PEDIDO)"),
                               {{"PEDIDO", destino}});
    if (!composicao->IsEmpty()
        && (composicao->FieldByName(QStringLiteral("ROMANEIO_COMPOSICAO"))->AsInteger() == 1
            || composicao->FieldByName(QStringLiteral("VIRTUAL"))->AsInteger() == 1)) {
        aviso(manual);
        return false;
    }
    return true;
}

// oldPedido is the destination accepted last and newPedido the one now in the edit. The new order
// is validated before the old transfer is undone, so an order that cannot be used does not cost
// the user a transfer already made.
void TF_eDocCancelamento::edtPedidoDestinoExit(core::TObject*)
{
    if (!ValidaPedidoDestino())
        throw core::EAbort();
    newPedido = inteiro(edtPedidoDestino->GetText());
    const double origem = Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat();
    // With 500 accepted and 600 typed, a refused 600 puts 500 back, and the comparison below then
    // finds nothing to undo. An emptied edit gives 0 and skips this check, but the boxes in 500
    // are still given back.
    if (newPedido > 0 && !ValidaPedido(oldPedido, newPedido, origem)) {
        newPedido = oldPedido;
        edtPedidoDestino->SetText(oldPedido > 0 ? QString::number(qint64(oldPedido)) : QString());
    }
    if (oldPedido > 0 && oldPedido != newPedido) {
        // The boxes moved into the old destination go back before another one is taken.
        core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
        if (t->DesfazerTransferenciaPedidoOrigemDestino(origem, oldPedido)) {
            ckbRealizaTransferencia->SetChecked(false);
        } else {
            // A refused undo means the boxes are still in the old order, so the edit must go on
            // naming it.
            edtPedidoDestino->SetText(QString::number(qint64(oldPedido)));
            newPedido = oldPedido;
        }
    }
    oldPedido = newPedido;
}

// For a withdrawn sale, or without a destination, calculaRespostas leaves vPedidoDestino at 0 and
// nothing is opened. The inner block destroys the transfer form before the result is announced.
void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(core::TObject*)
{
    calculaRespostas();
    if (vPedidoDestino < 1)
        return;
    {
        core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
        t->SetarPedidoOrigemDestino(Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat(), vPedidoDestino);
        ckbRealizaTransferencia->SetChecked(t->vFinalizadaTransferencia);
    }
    // Recorded even when the transfer was not finished: part of the boxes may have moved, and a
    // later change of order must know where to take them back from.
    oldPedido = vPedidoDestino;
    if (ckbRealizaTransferencia->Checked())
        ui::MessageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, {ui::mbOK});
    else
        aviso(kRestaramItens + QStringLiteral("\"Transferência Expedição\""));
}

// The row's counterpart of btnTranferenciaExpedicaoClick; the transfer runs only after any boxes
// in an earlier destination have been given back and the new one is accepted.
void TF_eDocCancelamento::transferenciaLinha()
{
    if (desistencia())
        return;
    const double destino = linha("SEQUENCIAL_PEDIDO_DESTINO");
    if (destino <= 0)
        return;
    // The order of the tests matters. Undoing an exchanged transfer resets the row's finished
    // flag, without which ValidaPedidoDestino would accept the new order unchecked. ValidaPedido
    // gets 0 as the old destination, so its lot check always runs and a destination that already
    // holds lots is refused.
    if (!desfazTransferenciaTrocada() || !ValidaPedidoDestino()
        || !ValidaPedido(0, destino, linha("SEQUENCIAL_PEDIDO")))
        return;
    bool finalizada = false;
    {
        core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
        t->SetarPedidoOrigemDestino(linha("SEQUENCIAL_PEDIDO"), destino);
        finalizada = t->vFinalizadaTransferencia;
    }
    if (finalizada) {
        // Only a finished transfer is recorded. For an unfinished one desfazTransferencias falls
        // back to the order named in the row.
        transferidoPara_[linha("ID_NOTA_FISCAL")] = destino;
        ui::MessageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, {ui::mbOK});
    }
    defineLinha("FINALIZADA_TRANFERENCIA_PEDIDO", finalizada ? 1 : 0);
}

// The boxes moved into an order that is no longer the row's destination go back to the origin
// first; a refused undo puts that order back into the row. False when refused.
bool TF_eDocCancelamento::desfazTransferenciaTrocada()
{
    // If the boxes went to 500 and the row now names 600, the undo runs for 500. A note without a
    // record reads as 0 and passes, as does a row that still names 500.
    const double id = linha("ID_NOTA_FISCAL");
    const double transferido = transferidoPara_.value(id);
    if (transferido <= 0 || transferido == linha("SEQUENCIAL_PEDIDO_DESTINO") || !vNotaFaturamento || vConfirma)
        return true;
    core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
    if (!t->DesfazerTransferenciaPedidoOrigemDestino(linha("SEQUENCIAL_PEDIDO"), transferido)) {
        defineLinha("SEQUENCIAL_PEDIDO_DESTINO", transferido);
        return false;
    }
    transferidoPara_.remove(id);
    defineLinha("FINALIZADA_TRANFERENCIA_PEDIDO", 0);
    return true;
}

// Enter confirms the cell and moves to the next note, but only if the answer is accepted;
// otherwise the cursor stays on the row for correction.
void TF_eDocCancelamento::cxGridDocumentosKeyDown(core::TObject*, int& Key, ui::TShiftState Shift)
{
    if (Key != ui::VK_RETURN || Shift != 0 || !selecaoAberta())
        return;
    // Only in the column the chosen motive asks for.
    const ui::TcxGridColumn* coluna = desistencia() ? colRecepcao : colPedidoDestino;
    if (cxGridDocumentosDBTableView->FocusedColumn() != coluna->Index())
        return;
    // The key is consumed so that Enter does not also get the grid's own handling.
    Key = 0;
    if (!desistencia() && !desfazTransferenciaTrocada())
        return;
    if (ValidaPedidoDestino())
        Q_DocumentosComLeitor->Next();
}

// Returns true when the boxes are back or there was nothing to undo, and false when an undo was
// refused, in which case the callers keep the motive or the dialog. After the confirmation it does
// nothing, because the boxes must stay in the new order.
bool TF_eDocCancelamento::desfazTransferencias()
{
    if (!vNotaFaturamento || !selecaoAberta() || vConfirma)
        return true;
    if (!vVariosDocumentosComLeitor) {
        calculaRespostas();
        // Read from the edit and not from vPedidoDestino: when the user has just clicked the
        // withdrawal, calculaRespostas has already set that to 0 although the boxes are still in
        // the order.
        const int destino = inteiro(edtPedidoDestino->GetText());
        if (destino <= 0)
            return true;
        core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
        const bool desfeita =
            t->DesfazerTransferenciaPedidoOrigemDestino(Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat(), destino);
        if (desfeita)
            ckbRealizaTransferencia->SetChecked(false);
        return desfeita;
    }
    bool resultado = true;
    // Stops at the first refusal. With rows A, B and C and B refused, A has been given back and
    // its flag cleared, while C is not tried.
    for (Q_DocumentosComLeitor->First(); !Q_DocumentosComLeitor->Eof() && resultado; Q_DocumentosComLeitor->Next()) {
        // The order the boxes went to, even when the row names another one by now.
        const double destino = transferidoPara_.value(linha("ID_NOTA_FISCAL"), linha("SEQUENCIAL_PEDIDO_DESTINO"));
        if (destino <= 0)
            continue;
        core::Owned<TF_ExportacaoProdutosExpedidos> t(new TF_ExportacaoProdutosExpedidos(this));
        resultado = t->DesfazerTransferenciaPedidoOrigemDestino(linha("SEQUENCIAL_PEDIDO"), destino);
        if (resultado) {
            transferidoPara_.remove(linha("ID_NOTA_FISCAL"));
            defineLinha("FINALIZADA_TRANFERENCIA_PEDIDO", 0);
        }
    }
    Q_DocumentosComLeitor->First();
    return resultado;
}

// Lists the closed receptions with items of this note and company. ValidarRecepcaoFisica also
// looks at how the order was shipped, so a picked reception still has to pass it. A null result
// means nothing was chosen.
QVariant TF_eDocCancelamento::pesquisaRecepcao(const QVariant& sequencialNota, const QVariant& empresa)
{
    // Values go into the listing as numbers only: the search dialog runs its SQL as text.
    return F_PesquisaGlobal5->Open(
        QStringLiteral(R"(SELECT RP.ID_RECEPCAO_PRODUTO "Nº Recepção Física", RP.DATA_RECEPCAO "Data Recepção"
  FROM NORIX_VEN.RECEPCAO_PRODUTO RP, NORIX_MAT.NOTA_SAIDA N
 WHERE RP.TIPO_RECEPCAO = 'N'
   AND RP.DATA_ENCERRAMENTO IS NOT NULL
   AND N.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA
   AND N.SEQUENCIAL_NOTA_SAIDA = %1
   AND N.CODIGO_EMPRESA = %2
   AND EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_RECEPCAO_PRODUTO I WHERE I.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)
 ORDER BY RP.ID_RECEPCAO_PRODUTO DESC)")
            .arg(qint64(sequencialNota.toDouble()))
            .arg(qint64(empresa.toDouble())),
        1, 1, 3, pgWordSearch);
}

// Offers approved orders of the company that have a romaneio and no lots; the outer join keeps an
// order whose client has no entity. Other orders of the same romaneio, substitutes and
// compositions are not looked at here, so the choice is validated afterwards.
QVariant TF_eDocCancelamento::pesquisaPedido(const QVariant& empresa)
{
    return F_PesquisaGlobal5->Open(
        QStringLiteral(R"(SELECT P.SEQUENCIAL_PEDIDO "Nº Pedido Destino", P.CODIGO_CLIENTE "Cliente", E.FANTASIA "Nome Fantasia",
       P.DATA_EMISSAO "Data Emissao"
  FROM NORIX_VEN.PEDIDO P, NORIX_VEN.ENTIDADE E
 WHERE E.CODIGO_ENTIDADE(+) = P.CODIGO_CLIENTE
   AND P.SITUACAO = 'A'
   AND P.SEQUENCIAL_ROMANEIO IS NOT NULL
   AND P.CODIGO_EMPRESA = %1
   AND NOT EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_PEDIDO I, NORIX_VEN.ITEM_PEDIDO_LOTE L
                    WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)
 ORDER BY P.SEQUENCIAL_PEDIDO DESC)")
            .arg(qint64(empresa.toDouble())),
        1, 2, 3, pgWordSearch);
}

// Setting the text from code does not make the user leave the edit, so the exit handler is called
// directly to validate the choice.
void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick(core::TObject*)
{
    const QVariant id = pesquisaRecepcao(Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value(),
                                         Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    if (id.isNull())
        return;
    edtRecepcaoFisica->SetText(QString::number(qint64(id.toDouble())));
    edtRecepcaoFisicaExit(edtRecepcaoFisica);
}

// Passes through the same exit handler as a typed number, so a picked order also undoes a transfer
// made to the previous one.
void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick(core::TObject*)
{
    const QVariant id = pesquisaPedido(Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    if (id.isNull())
        return;
    edtPedidoDestino->SetText(QString::number(qint64(id.toDouble())));
    edtPedidoDestinoExit(edtPedidoDestino);
}

// The button search is closed for automatic receptions, as typing into the column is.
void TF_eDocCancelamento::pesquisaRecepcaoLinha()
{
    if (vRecepcaoAutomatica)
        return;
    const QVariant id = pesquisaRecepcao(Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value(),
                                         Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    if (id.isNull())
        return;
    // The grid's data change checks the reception.
    defineLinha("ID_RECEPCAO_PRODUTO", id);
}

void TF_eDocCancelamento::pesquisaPedidoLinha()
{
    const QVariant id = pesquisaPedido(Q_DocumentosComLeitor->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    if (id.isNull())
        return;
    // The order is stored before it is checked, because both functions below read it from the row.
    // If the old transfer cannot be undone the row gets its former order back and no validation
    // follows.
    defineLinha("SEQUENCIAL_PEDIDO_DESTINO", id);
    if (desfazTransferenciaTrocada())
        ValidaPedidoDestino();
}

// Nothing reaches the manager until the justification, the motive, the answers of the reader notes
// and the transfers have all passed. Each refusal returns with the dialog open; in grid mode the
// query stays on the refused row, since First is called only after the whole loop.
void TF_eDocCancelamento::B_OKClick(core::TObject*)
{
    const QString justificativa = MemoJustificativaCancelamento->GetText().trimmed();
    if (!validaJustificativa(justificativa))
        return;
    if (vNotaFaturamento && !rdbDesistenciaVenda->Checked() && !rdbNovoFaturamento->Checked()) {
        aviso(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
        return;
    }
    if (selecaoAberta() && vNotaFaturamento && vExistePedidoItensLeitor) {
        if (vVariosDocumentosComLeitor) {
            for (Q_DocumentosComLeitor->First(); !Q_DocumentosComLeitor->Eof(); Q_DocumentosComLeitor->Next()) {
                const QString numero = Q_DocumentosComLeitor->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
                // Absence is tested apart and first, because ValidarRecepcaoFisica lets a missing
                // reception pass.
                if (desistencia() && vExigeRecepcaoFisicaDesistencia
                    && Q_DocumentosComLeitor->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->AsInteger() < 1) {
                    aviso(QStringLiteral("ATENÇÃO!\rPara o motivo \"") + kDesistencia
                          + QStringLiteral("\" é obrigatório informar uma Recepção Física encerrada para Documento Nº ")
                          + numero + QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                    return;
                }
                if (desistencia() && !ValidarRecepcaoFisica())
                    return;
                if (!desistencia() && Q_DocumentosComLeitor->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO"))->AsInteger() < 1) {
                    aviso(QStringLiteral("ATENÇÃO!\rPara o motivo \"") + kNovoFaturamento
                          + QStringLiteral("\" é obrigatório informar um Pedido de Destino para Documento Nº ") + numero
                          + QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                    return;
                }
            }
            Q_DocumentosComLeitor->First();
        } else if (vQtdNfeSelecComLeitor == 1) {
            if (desistencia() && vExigeRecepcaoFisicaDesistencia && edtRecepcaoFisica->GetText().trimmed().isEmpty()) {
                aviso(QStringLiteral("ATENÇÃO! Para o motivo \"") + kDesistencia
                      + QStringLiteral("\" é obrigatório informar uma Recepção Física encerrada e a mesma se encontra sem "
                                       "preenchimento! Por favor, verifique!"));
                if (edtRecepcaoFisica->CanFocus())
                    edtRecepcaoFisica->SetFocus();
                return;
            }
            if (desistencia() && !ValidarRecepcaoFisica())
                return;
            if (!desistencia() && edtPedidoDestino->GetText().trimmed().isEmpty()) {
                aviso(QStringLiteral("ATENÇÃO! Para o motivo \"") + kNovoFaturamento
                      + QStringLiteral("\" é obrigatório informar uma Pedido de Destino e o mesmo se encontra sem "
                                       "preenchimento! Por favor, verifique!"));
                if (edtPedidoDestino->CanFocus())
                    edtPedidoDestino->SetFocus();
                return;
            }
        }
        // The shipped boxes must have moved: only a new invoicing moves them, so a sale withdrawn
        // needs no transfer (in either mode).
        bool transferido = true;
        // In grid mode a row flagged as finished still fails if it names order 600 while
        // transferidoPara_ holds 500, and one such row is enough to refuse the confirmation.
        if (!desistencia()) {
            if (pnlRealizouTransferencia->Visible()) {
                transferido = ckbRealizaTransferencia->Checked();
            } else if (vVariosDocumentosComLeitor) {
                // A row counts only when its boxes went to the order it names now.
                for (Q_DocumentosComLeitor->First(); !Q_DocumentosComLeitor->Eof(); Q_DocumentosComLeitor->Next())
                    if (linha("FINALIZADA_TRANFERENCIA_PEDIDO") != 1
                        || transferidoPara_.value(linha("ID_NOTA_FISCAL")) != linha("SEQUENCIAL_PEDIDO_DESTINO"))
                        transferido = false;
                Q_DocumentosComLeitor->First();
            }
        }
        if (!transferido) {
            aviso(QStringLiteral("ATENÇÃO!\r") + kRestaramItens + QStringLiteral("\"Transferência Expedição."));
            return;
        }
    }
    // imprime is forced to 0 only when UTILIZA_NFE is 1; with the parameters closed or empty it
    // goes on with the value it already had.
    if (gerenciador_->Q_ParametrosVenda->Active() && !gerenciador_->Q_ParametrosVenda->IsEmpty()
        && gerenciador_->Q_ParametrosVenda->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() == 1)
        imprime = 0;
    // The row answers must be in the manager's selection before dadosCancelamento is called, so
    // that they are there once the confirmation arrives.
    devolveRespostas();
    calculaRespostas();
    gerenciador_->dadosCancelamento(justificativa, vMotivoCancelamento, imprime, vRecepcaoFisica, vPedidoDestino, true);
    // Set before the modal result, so that FormCloseQuery finds the dialog confirmed and does not
    // send the transferred boxes back.
    vConfirma = true;
    SetModalResult(ui::mrOk);
}

// The answers given row by row go back to the manager's selection of every note, which the
// cancellation walks.
void TF_eDocCancelamento::devolveRespostas()
{
    // Rows are matched by ID_NOTA_FISCAL, and a note not found in the selection is skipped. Both
    // queries end on their first row, so code after this call cannot count on an earlier position.
    if (!selecaoAberta())
        return;
    for (Q_DocumentosComLeitor->First(); !Q_DocumentosComLeitor->Eof(); Q_DocumentosComLeitor->Next()) {
        if (!selecao_->Locate(QStringLiteral("ID_NOTA_FISCAL"), Q_DocumentosComLeitor->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value()))
            continue;
        selecao_->Edit();
        for (const char* campo : {"ID_RECEPCAO_PRODUTO", "SEQUENCIAL_PEDIDO_DESTINO", "FINALIZADA_TRANFERENCIA_PEDIDO"})
            selecao_->FieldByName(QLatin1String(campo))->SetValue(Q_DocumentosComLeitor->FieldByName(QLatin1String(campo))->Value());
        selecao_->Post();
    }
    Q_DocumentosComLeitor->First();
    selecao_->First();
}

void TF_eDocCancelamento::B_SairClick(core::TObject* Sender)
{
    // Leaving without confirming gives the moved boxes back; a refused undo keeps the dialog.
    if (!desfazTransferencias())
        return;
    // The answers are reported on leaving as well, but with false as the last argument, where
    // B_OKClick passes true.
    calculaRespostas();
    gerenciador_->dadosCancelamento(MemoJustificativaCancelamento->GetText().trimmed(), vMotivoCancelamento, 0,
                                    vRecepcaoFisica, vPedidoDestino, false);
    TF_Single_Form5::B_SairClick(Sender);
}

void TF_eDocCancelamento::FormCloseQuery(core::TObject* Sender, bool& CanClose)
{
    // The base class decides first: if it already refuses to close, no transfer is undone. This
    // covers closing by a way other than the Sair button.
    TF_Single_Form5::FormCloseQuery(Sender, CanClose);
    // Leaving without confirming gives the moved boxes back; a refused undo keeps the dialog.
    if (CanClose && !vConfirma && !desfazTransferencias())
        CanClose = false;
}
