#include "edoc/dialogs/U_eDocCancelamento.h"

#include "edoc/U_eDoc.h"
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "platform/ui/Dialogs.h"

namespace {

const QString kDesistencia = QStringLiteral("Desistência da Venda");

} // namespace

TF_eDocCancelamento::TF_eDocCancelamento(core::TComponent* owner, TF_eDoc* gerenciador, db::TQuery* selecao,
                                         bool notaFaturamento)
    : TF_Single_Form5(owner), gerenciador_(gerenciador), selecao_(selecao), vNotaFaturamento(notaFaturamento)
{
    SetName(QStringLiteral("F_eDocCancelamento"));
    SetCaption(QStringLiteral("Cancelamento"));
    // The newer shell writes white on its toolbar strip; the dialog's own fields write dark.
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(300);
    B_OK = CriaBotao(this, ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma os dados"),
                     65, 26);
    B_OK->OnClick = ui::Method(this, &TF_eDocCancelamento::B_OKClick);
    B_Sair->SetHint(QStringLiteral("Fecha a tela"));

    pnlRecepcaoFisica = CriaPainel(this, this, QStringLiteral("pnlRecepcaoFisica"), ui::alBottom, 48);
    CriaLabel(this, pnlRecepcaoFisica, QStringLiteral("LblRecepcaoFisica"), QStringLiteral("Recepção Física"), 8, 4);
    edtRecepcaoFisica = CriaComponente<ui::TEdit>(this, pnlRecepcaoFisica, QStringLiteral("edtRecepcaoFisica"));
    edtRecepcaoFisica->SetBounds(8, 20, 120, 21);

    pnlMotivoCancelamento = CriaPainel(this, this, QStringLiteral("pnlMotivoCancelamento"), ui::alBottom, 40);
    rdbDesistenciaVenda = CriaComponente<ui::TRadioButton>(this, pnlMotivoCancelamento, QStringLiteral("rdbDesistenciaVenda"));
    rdbDesistenciaVenda->SetText(kDesistencia);
    rdbDesistenciaVenda->SetBounds(8, 10, 170, 20);
    rdbDesistenciaVenda->SetChecked(true);
    rdbNovoFaturamento = CriaComponente<ui::TRadioButton>(this, pnlMotivoCancelamento, QStringLiteral("rdbNovoFaturamento"));
    rdbNovoFaturamento->SetText(QStringLiteral("Novo Faturamento"));
    rdbNovoFaturamento->SetBounds(190, 10, 170, 20);
    rdbDesistenciaVenda->OnClick = ui::Method(this, &TF_eDocCancelamento::motivoClick);
    rdbNovoFaturamento->OnClick = ui::Method(this, &TF_eDocCancelamento::motivoClick);

    auto* grupo = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBoxJustificativa"));
    grupo->SetCaption(QStringLiteral("Justificativa"));
    grupo->SetAlign(ui::alClient);
    MemoJustificativaCancelamento = CriaComponente<ui::TMemo>(this, grupo, QStringLiteral("MemoJustificativaCancelamento"));
    MemoJustificativaCancelamento->SetAlign(ui::alClient);
}

void TF_eDocCancelamento::validaReimpressao(const QString&) {}

void TF_eDocCancelamento::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    edtRecepcaoFisica->SetText(QString());
    vExistePedidoItensLeitor = false;
    vQtdNfeSelecComLeitor = 0;
    QVariant empresa;
    if (selecao_ && selecao_->Active()) {
        for (selecao_->First(); !selecao_->Eof(); selecao_->Next()) {
            if (selecao_->FieldByName(QStringLiteral("QTD_ITENS_LEITOR"))->AsInteger() > 0)
                ++vQtdNfeSelecComLeitor;
            if (empresa.isNull())
                empresa = selecao_->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
        }
        selecao_->First();
        vExistePedidoItensLeitor = vQtdNfeSelecComLeitor > 0;
        core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_ParametrosCancelamento"), QStringLiteral(
            "SELECT EXIGE_RECEPCAO_CANCELAMENTO FROM NORIX_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")));
        p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        p->Open();
        vExigeRecepcaoFisicaDesistencia = !p->IsEmpty() && p->FieldByName(QStringLiteral("EXIGE_RECEPCAO_CANCELAMENTO"))->AsInteger() == 1;
    }
    // Several notes with reader items are answered row by row, which this dialog does not carry:
    // the motive and reception then stay hidden and only the justification is asked.
    const bool umaNota = vNotaFaturamento && vQtdNfeSelecComLeitor == 1;
    pnlMotivoCancelamento->SetVisible(umaNota);
    arrumaMotivo();
}

void TF_eDocCancelamento::arrumaMotivo()
{
    const bool umaNota = vNotaFaturamento && vQtdNfeSelecComLeitor == 1;
    const bool recepcao = umaNota && rdbDesistenciaVenda->Checked() && vExigeRecepcaoFisicaDesistencia;
    if (!recepcao)
        edtRecepcaoFisica->SetText(QString());
    pnlRecepcaoFisica->SetVisible(recepcao);
    edtRecepcaoFisica->SetEnabled(recepcao);
}

void TF_eDocCancelamento::motivoClick(core::TObject*)
{
    arrumaMotivo();
}

QString TF_eDocCancelamento::motivo() const
{
    return rdbDesistenciaVenda->Checked() ? QStringLiteral("D") : QStringLiteral("N");
}

int TF_eDocCancelamento::recepcao() const
{
    bool ok = false;
    const int id = edtRecepcaoFisica->GetText().trimmed().toInt(&ok);
    return rdbDesistenciaVenda->Checked() && ok ? id : 0;
}

bool TF_eDocCancelamento::validaJustificativa(const QString& justificativa)
{
    if (justificativa.size() < 15) {
        ui::MessageDlg(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"), ui::mtError, {ui::mbOK});
        return false;
    }
    return true;
}

bool TF_eDocCancelamento::ValidarRecepcaoFisica()
{
    const int id = recepcao();
    if (id == 0 || !selecao_ || !selecao_->Active())
        return true;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RecepcaoFisica"), QStringLiteral(R"(/*PRG# 2101*/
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
   AND EXISTS (SELECT 1 FROM NORIX_VEN.ITEM_RECEPCAO_PRODUTO I WHERE I.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO))")));
    // The note with reader items is the one the reception must belong to.
    for (selecao_->First(); !selecao_->Eof(); selecao_->Next())
        if (selecao_->FieldByName(QStringLiteral("QTD_ITENS_LEITOR"))->AsInteger() > 0)
            break;
    q->ParamByName(QStringLiteral("ID_RECEPCAO_PRODUTO"))->SetValue(id);
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(selecao_->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value());
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(selecao_->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->Open();
    selecao_->First();
    if (q->FieldByName(QStringLiteral("QTD"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi "
                                      "Encerrado! Por favor, verifique!"),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

void TF_eDocCancelamento::B_OKClick(core::TObject*)
{
    const QString justificativa = MemoJustificativaCancelamento->GetText().trimmed();
    if (!validaJustificativa(justificativa))
        return;
    if (pnlRecepcaoFisica->Visible() && edtRecepcaoFisica->GetText().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Para o motivo \"") + kDesistencia
                           + QStringLiteral("\" é obrigatório informar uma Recepção Física encerrada e a mesma se "
                                            "encontra sem preenchimento! Por favor, verifique!"),
                       ui::mtWarning, {ui::mbOK});
        edtRecepcaoFisica->SetFocus();
        return;
    }
    if (!ValidarRecepcaoFisica())
        return;
    gerenciador_->dadosCancelamento(justificativa, motivo(), imprime, recepcao(), 0, true);
    vConfirma = true;
    SetModalResult(ui::mrOk);
}

void TF_eDocCancelamento::B_SairClick(core::TObject* Sender)
{
    gerenciador_->dadosCancelamento(MemoJustificativaCancelamento->GetText().trimmed(), motivo(), 0, recepcao(), 0, false);
    TF_Single_Form5::B_SairClick(Sender);
}
