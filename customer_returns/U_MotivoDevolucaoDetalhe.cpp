/*
 * Edits a single return reason through controls bound to the list window's data source, so what is
 * typed goes straight into the list's current row. The window's only query of its own supplies the
 * sectors for the lookup combo and is open only while the window is shown. Closing hands control
 * back to the list, which is reloaded. The list window must exist first and outlive this one.
 */
#include "customer_returns/U_MotivoDevolucaoDetalhe.h"

#include "customer_returns/U_MotivoDevolucao.h"
#include "framework/Componentes.h"

TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe = nullptr;

TF_MotivoDevolucaoDetalhe::TF_MotivoDevolucaoDetalhe(core::TComponent* owner, TF_MotivoDevolucao* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_MotivoDevolucaoDetalhe"));
    SetCaption(QStringLiteral("Motivo Devolução Detalhe"));
    SetClientWidth(470);
    SetClientHeight(220);
    db::TDataSource* fonte = lista->DS_MotivoDevolucao;

    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Código"), 12, 48);
    DBText1 = CriaComponente<ui::TDBText>(this, this, QStringLiteral("DBText1"));
    DBText1->SetBounds(12, 64, 80, 17);
    DBText1->SetDataSource(fonte);
    DBText1->SetDataField(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"));
    Label2 = CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Descrição"), 100, 48);
    DBEdit1 = CriaDBEdit(this, this, QStringLiteral("DBEdit1"), fonte, QStringLiteral("DESCRICAO"), 100, 64, 350);
    // Builds a check box that stores 1 or 0 in its field, the same values that the list's ATIVO
    // filter and its DECODE columns test.
    const auto caixa = [&](const QString& nome, const QString& legenda, const char* campo, int top) {
        auto* c = CriaComponente<ui::TDBCheckBox>(this, this, nome);
        c->SetCaption(legenda);
        c->SetBounds(12, top, 300, 17);
        c->SetDataSource(fonte);
        c->SetDataField(QLatin1String(campo));
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        return c;
    };
    ckbQuebraPeso = caixa(QStringLiteral("ckbQuebraPeso"), QStringLiteral("Quebra de Peso"), "QUEBRA_PESO", 96);
    ckbConfirmar = caixa(QStringLiteral("ckbConfirmar"), QStringLiteral("Confirmar Motivo na Recepção Física"),
                         "CONFIRMAR_MOTIVO", 118);

    qrySetorOcorrenciaDevolucao = CriaQuery(this, QStringLiteral("qrySetorOcorrenciaDevolucao"), QStringLiteral(
        R"(SELECT id_setor_ocorrencia_devolucao, descricao
  FROM norix_ven.setor_ocorrencia_devolucao
 ORDER BY descricao)"));
    dsSetorOcorrenciaDevolucao = CriaFonte(this, QStringLiteral("dsSetorOcorrenciaDevolucao"), qrySetorOcorrenciaDevolucao);
    Label3 = CriaLabel(this, this, QStringLiteral("Label3"), QStringLiteral("Setor Ocorrência"), 12, 142);
    // The combo shows DESCRICAO but writes the sector's id into the reason's row.
    cmbSetorOcorrenciaDevolucao = CriaLookupCombo(
        this, this, QStringLiteral("cmbSetorOcorrenciaDevolucao"), 12, 158, 300, fonte,
        QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO"), dsSetorOcorrenciaDevolucao,
        QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO"), QStringLiteral("DESCRICAO"));
    ckbAtivo = caixa(QStringLiteral("ckbAtivo"), QStringLiteral("Ativo"), "ATIVO", 190);
}

void TF_MotivoDevolucaoDetalhe::FormCreate(core::TObject* Sender)
{
    // The field that takes the focus first is set before the base FormCreate runs, so that the
    // base already finds it.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
}

void TF_MotivoDevolucaoDetalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    // A saved weight-break reason stays one.
    db::TQuery* q = lista_->Q_MotivoDevolucao;
    // A new row can be ticked freely, and so can a saved row that holds 0. Once a row saved with 1
    // is shown again, the box is locked. The state is worked out anew at each show, because the
    // same window serves every row.
    ckbQuebraPeso->SetReadOnly(q->State() != db::dsInsert
                               && q->FieldByName(QStringLiteral("QUEBRA_PESO"))->AsInteger() == 1);
    // Closing and reopening picks up sectors added since the last time.
    qrySetorOcorrenciaDevolucao->Close();
    qrySetorOcorrenciaDevolucao->Open();
}

void TF_MotivoDevolucaoDetalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    qrySetorOcorrenciaDevolucao->Close();
    // Reloading applies the ATIVO filter again: a reason just switched to inactive leaves the
    // active list. It comes after the base close handler, so that handler still works on the open
    // query.
    lista_->AbreMotivos();
    if (lista_->DBGrid1->CanFocus())
        lista_->DBGrid1->SetFocus();
}
