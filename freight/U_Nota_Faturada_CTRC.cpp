#include "freight/U_Nota_Faturada_CTRC.h"

#include "framework/Componentes.h"
#include "platform/core/Exceptions.h"
#include "platform/data/TDatabase.h"

TF_Nota_Faturada_CTRC::TF_Nota_Faturada_CTRC(core::TComponent* owner, const TContextoRomaneio& contexto)
    : TFilter5(owner), contexto_(contexto)
{
    SetName(QStringLiteral("F_Nota_Faturada_CTRC"));
    SetCaption(QStringLiteral("Opções"));
    SetClientWidth(520);
    SetClientHeight(300);
    Q_Frete = CriaQuery(this, QStringLiteral("Q_Frete"), QStringLiteral(
        R"(SELECT F.ID_FRETE_CTRC, F.NUMERO_CTRC, N.NOTA_SAIDA, F.DATA_EMISSAO, F.VALOR_FRETE, F.SITUACAO
  FROM NORIX_PEC.FRETE_CTRC F LEFT JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = F.SEQUENCIAL_NOTA_SAIDA
 WHERE F.SEQUENCIAL_ROMANEIO = :romaneio
 ORDER BY F.NUMERO_CTRC)"));
    DS_Frete = CriaFonte(this, QStringLiteral("DS_Frete"), Q_Frete);
    b_exclui = CriaSpeedButton(this, this, QStringLiteral("b_exclui"), QStringLiteral("&Exclui CTRC"), 8, 40, 100);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 70, 504, 222);
    DBGrid1->SetDataSource(DS_Frete);
    DBGrid1->SetReadOnly(true);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_CTRC"), QStringLiteral("CTRC"), 70);
    CriaColuna(DBGrid1, QStringLiteral("NOTA_SAIDA"), QStringLiteral("Nota Fiscal"), 80);
    CriaColuna(DBGrid1, QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 80);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_FRETE"), QStringLiteral("Valor Frete"), 90);
    CriaColuna(DBGrid1, QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 60);
    b_exclui->OnClick = ui::Method(this, &TF_Nota_Faturada_CTRC::b_excluiClick);
    OnShow = ui::Method(this, &TF_Nota_Faturada_CTRC::FormShow);
}

void TF_Nota_Faturada_CTRC::FormShow(core::TObject* Sender)
{
    Q_Frete->Close();
    Q_Frete->ParamByName(QStringLiteral("romaneio"))->SetValue(contexto_.SequencialRomaneio());
    Q_Frete->Open();
}

void TF_Nota_Faturada_CTRC::b_excluiClick(core::TObject* Sender)
{
    if (Q_Frete->IsEmpty())
        return;
    if (Q_Frete->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("G")) {
        ui::MessageDlg(QStringLiteral("Somente conhecimentos ainda não impressos podem ser excluídos!"), ui::mtWarning,
                       {ui::mbOK});
        core::Abort();
    }
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExcluiFrete"), QStringLiteral(
        "DELETE FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = :id")));
    q->ParamByName(QStringLiteral("id"))->SetValue(Q_Frete->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    FormShow(this);
}
