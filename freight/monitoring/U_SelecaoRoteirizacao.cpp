/*
 * Lets the user pick what a Ravex routing run works on, and keeps the choice of orders in the
 * database rather than in the form. The constructor loads the orders and vehicles through abre and
 * fills two visible lists, with pedidos_ and equipamentos_ holding the keys in the same positions.
 * Confirming rewrites key list 1 from the ticks and closes the form with mrOk; the vehicle and
 * freight mode are then read through the two getters while the form still exists.
 */
#include "freight/monitoring/U_SelecaoRoteirizacao.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/TComponent.h"
#include "platform/data/TQuery.h"

#include <QSet>

namespace {

// The delivery customer, when the order has one, takes the place of the buying customer. NVL
// matters on SITUACAO: a null compared with NOT IN is never true in SQL, so orders without a
// status would vanish from the list. The left joins keep orders whose customer or customer type is
// missing.
const QString SqlPedidos = QStringLiteral(R"(SELECT PE.SEQUENCIAL_PEDIDO, C.RAZAO_SOCIAL, TC.DESCRICAO TIPO_CLIENTE
  FROM NORIX_VEN.PEDIDO PE
  LEFT JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = NVL(PE.CODIGO_CLIENTE_REMESSA, PE.CODIGO_CLIENTE))
  LEFT JOIN NORIX_FIN.TIPO_CLIENTE TC ON (TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE)
 WHERE PE.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND PE.SEQUENCIAL_ROMANEIO IS NULL
   AND NVL(PE.SITUACAO, 'X') NOT IN ('C', 'R')
 ORDER BY PE.SEQUENCIAL_PEDIDO)");

const QString SqlMarcados = QStringLiteral("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1");

const QString SqlVeiculos = QStringLiteral(R"(SELECT E.CODIGO_EQUIPAMENTO, E.NUMERO_PLACA, TF.DESCRICAO
  FROM NORIX_FRO.EQUIPAMENTO E
  LEFT JOIN NORIX_FRO.TIPO_FROTA TF ON (TF.CODIGO_TIPO = E.CODIGO_TIPO)
 WHERE E.ATIVO_INATIVO = 'A'
 ORDER BY E.NUMERO_PLACA, E.CODIGO_EQUIPAMENTO)");

// Binds the company only when the SQL names that parameter, so the same helper serves the queries
// without it. The query comes back open and owned by the caller, which in the loops below frees it
// when the loop ends.
core::Owned<db::TQuery> abre(const QString& sql, int empresa = 0)
{
    core::Owned<db::TQuery> q(new db::TQuery);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(sql);
    if (db::TParam* p = q->Params().FindParam(QStringLiteral("CODIGO_EMPRESA")))
        p->SetAsInteger(empresa);
    q->Open();
    return q;
}

} // namespace

TF_SelecaoRoteirizacao::TF_SelecaoRoteirizacao(core::TComponent* owner, int empresa, double equipamento,
                                               const QString& fretePadrao)
    : ui::TForm(owner)
{
    SetName(QStringLiteral("F_SelecaoRoteirizacao"));
    SetCaption(QStringLiteral("Roteirização Ravex"));
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poOwnerFormCenter);
    SetClientWidth(520);
    SetClientHeight(400);

    CriaLabel(this, this, QStringLiteral("lblPedidos"), QStringLiteral("Pedidos a enviar (cliente e tipo de cliente):"), 12, 10);
    clbPedidos = CriaComponente<ui::TCheckListBox>(this, this, QStringLiteral("clbPedidos"));
    clbPedidos->SetBounds(12, 28, 496, 240);
    CriaLabel(this, this, QStringLiteral("lblVeiculo"), QStringLiteral("Veículo:"), 12, 282);
    cbVeiculo = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cbVeiculo"));
    cbVeiculo->SetStyle(ui::csDropDownList);
    cbVeiculo->SetBounds(12, 300, 300, 21);
    CriaLabel(this, this, QStringLiteral("lblFretePadrao"), QStringLiteral("Modalidade de frete:"), 328, 282);
    edtFretePadrao = CriaComponente<ui::TEdit>(this, this, QStringLiteral("edtFretePadrao"));
    edtFretePadrao->SetBounds(328, 300, 80, 21);
    btnConfirma = CriaComponente<ui::TButton>(this, this, QStringLiteral("btnConfirma"));
    btnConfirma->SetCaption(QStringLiteral("Confirma"));
    btnConfirma->SetBounds(316, 356, 92, 28);
    btnConfirma->SetDefault(true);
    btnConfirma->OnClick = ui::Method(this, &TF_SelecaoRoteirizacao::btnConfirmaClick);
    btnCancela = CriaComponente<ui::TButton>(this, this, QStringLiteral("btnCancela"));
    btnCancela->SetCaption(QStringLiteral("Cancela"));
    btnCancela->SetBounds(416, 356, 92, 28);
    btnCancela->SetCancel(true);
    btnCancela->SetModalResult(ui::mrCancel);

    // Key list 1 still holds the orders of the last confirmation. They are gathered as whole
    // numbers, so a tick depends on an integer match and not on comparing doubles.
    QSet<qint64> marcados;
    for (auto q = abre(SqlMarcados); !q->Eof(); q->Next())
        marcados.insert(qint64(q->Fields(0)->AsFloat()));
    for (auto q = abre(SqlPedidos, empresa); !q->Eof(); q->Next()) {
        const double pedido = q->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat();
        const QString tipo = q->FieldByName(QStringLiteral("TIPO_CLIENTE"))->AsString();
        // Position i in pedidos_ must stay the order shown at position i in clbPedidos, because
        // ticks are read back by index. Sorting or filtering only one of the two would send other
        // orders than those ticked.
        pedidos_ << pedido;
        clbPedidos->Items()->Add(QString::number(qint64(pedido)) + QStringLiteral(" - ")
                                 + q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString()
                                 + (tipo.isEmpty() ? QStringLiteral(" (sem tipo de cliente)") : QStringLiteral(" (") + tipo + u')'));
    }
    // Ticked once every item is in: adding items resets the ticks.
    for (int i = 0; i < pedidos_.size(); ++i)
        clbPedidos->SetChecked(i, marcados.contains(qint64(pedidos_.at(i))));
    for (auto q = abre(SqlVeiculos); !q->Eof(); q->Next()) {
        const double codigo = q->FieldByName(QStringLiteral("CODIGO_EQUIPAMENTO"))->AsFloat();
        const QString tipo = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
        equipamentos_ << codigo;
        cbVeiculo->Items()->Add(q->FieldByName(QStringLiteral("NUMERO_PLACA"))->AsString()
                                + (tipo.isEmpty() ? QString() : QStringLiteral(" - ") + tipo));
    }
    // An unknown vehicle falls back to the first one: indexOf gives -1 and max(0, -1) gives 0.
    // Only an empty list leaves nothing selected, with index -1.
    cbVeiculo->SetItemIndex(equipamentos_.isEmpty() ? -1 : std::max(0, int(equipamentos_.indexOf(equipamento))));
    edtFretePadrao->SetText(fretePadrao);
}

double TF_SelecaoRoteirizacao::codigoEquipamento() const
{
    const int i = cbVeiculo->ItemIndex();
    // The index is checked against the keys, so no selection gives 0, the value callers read as no
    // vehicle.
    return i >= 0 && i < equipamentos_.size() ? equipamentos_.at(i) : 0;
}

QString TF_SelecaoRoteirizacao::fretePadrao() const
{
    return edtFretePadrao->GetText().trimmed();
}

void TF_SelecaoRoteirizacao::btnConfirmaClick(core::TObject*)
{
    // The old keys go first; otherwise orders unticked since the last confirmation would stay in
    // the list and be sent. Confirming with nothing ticked leaves the list empty.
    U_NORIX::LimpaClausulaIn(1);
    for (int i = 0; i < pedidos_.size(); ++i)
        if (clbPedidos->Checked(i))
            U_NORIX::InsereClausulaIn(1, pedidos_.at(i));
    // Set last, so the form reports mrOk only once the key list has been written.
    SetModalResult(ui::mrOk);
}
