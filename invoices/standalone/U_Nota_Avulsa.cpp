#include "invoices/standalone/U_Nota_Avulsa.h"

#include "framework/Componentes.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

TF_Nota_Avulsa* F_Nota_Avulsa = nullptr;

TF_Nota_Avulsa::TF_Nota_Avulsa(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Avulsa"));
    SetCaption(QStringLiteral("Nota Fiscal Avulsa"));
    SetClientWidth(900);
    SetClientHeight(400);

    Q_Empresa = CriaQueryEmpresas(this);
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    // Callers narrow the list by appending conditions, so the statement ends in its WHERE clause.
    Q_Nota_Saida = CriaQuery(this, QStringLiteral("Q_Nota_Saida"));
    Q_Nota_Saida->SQL.SetText(QStringLiteral(
        "SELECT NOTA_SAIDA.* FROM NORIX_MAT.NOTA_SAIDA NOTA_SAIDA\n"
        " WHERE NOTA_SAIDA.CODIGO_EMPRESA = DECODE(:EMPRESA, 0, NOTA_SAIDA.CODIGO_EMPRESA, :EMPRESA)\n"
        "   AND NOTA_SAIDA.ESPECIE IS NOT NULL"));
    Q_Nota_Saida->CachedUpdates = true;
    Upd_Nota_Saida = new db::TUpdateSQL(this);
    Upd_Nota_Saida->SetName(QStringLiteral("Upd_Nota_Saida"));
    Upd_Nota_Saida->ModifySQL.SetText(QStringLiteral(
        "UPDATE NORIX_MAT.NOTA_SAIDA SET NOTA_SAIDA = :NOTA_SAIDA, SERIE = :SERIE, ESPECIE = :ESPECIE,\n"
        "       DATA_EMISSAO = :DATA_EMISSAO\n"
        " WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA"));
    Q_Nota_Saida->SetUpdateObject(Upd_Nota_Saida);
    DS_Nota_Saida = CriaFonte(this, QStringLiteral("DS_Nota_Saida"), Q_Nota_Saida);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Nota_Saida);
    DBGrid1->OnDblClick = [this](core::TObject*) { B_Altera->Click(); };
}

void TF_Nota_Avulsa::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Nota_Saida;
    F_Nota_Avulsa_Detalhe = core::Create<TF_Nota_Avulsa_Detalhe>(this, DS_Nota_Saida);
}

void TF_Nota_Avulsa::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    core::FreeAndNil(F_Nota_Avulsa_Detalhe);
}

void TF_Nota_Avulsa::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Nota_Saida->IsEmpty())
        return;
    // An issued, cancelled or denied invoice is a fiscal document: it is shown, not edited.
    const QString situacao = Q_Nota_Saida->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    const bool fechada = situacao == QLatin1String("I") || situacao == QLatin1String("C") || situacao == QLatin1String("R");
    if (fechada || NO_Update)
        F_Nota_Avulsa_Detalhe->ConsultaRegistro(Q_Nota_Saida);
    else
        F_Nota_Avulsa_Detalhe->AlteraRegistro(Q_Nota_Saida);
}
