#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

TF_Nota_Avulsa_Detalhe* F_Nota_Avulsa_Detalhe = nullptr;

TF_Nota_Avulsa_Detalhe::TF_Nota_Avulsa_Detalhe(core::TComponent* owner, db::TDataSource* nota)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe"));
    SetCaption(QStringLiteral("Nota Fiscal Avulsa"));
    SetClientWidth(560);
    SetClientHeight(150);
    const auto edit = [&](const QString& name, const QString& field, const QString& caption, int left, int width) {
        auto* l = new ui::TLabel(this);
        l->SetName(QStringLiteral("Lb") + name);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetLeft(left);
        l->SetTop(50);
        auto* e = new ui::TDBEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetBounds(left, 66, width, 21);
        e->SetDataSource(nota);
        e->SetDataField(field);
        return e;
    };
    DBENumero = edit(QStringLiteral("DBENumero"), QStringLiteral("NOTA_SAIDA"), QStringLiteral("Número"), 8, 90);
    DBESerie = edit(QStringLiteral("DBESerie"), QStringLiteral("SERIE"), QStringLiteral("Série"), 104, 40);
    DBEEspecie = edit(QStringLiteral("DBEEspecie"), QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 150, 50);
    DBEEmissao = edit(QStringLiteral("DBEEmissao"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 206, 90);
    DBESituacao = edit(QStringLiteral("DBESituacao"), QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 302, 60);
    DBESituacao->SetReadOnly(true);
    DBEValor = edit(QStringLiteral("DBEValor"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 368, 100);
    DBEValor->SetReadOnly(true);
}
