#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

TF_Devolucao_Nota_Entrada_Detalhe* F_Devolucao_Nota_Entrada_Detalhe = nullptr;

namespace {

ui::TDBEdit* CriaEdit(TF_Devolucao_Nota_Entrada_Detalhe* form, db::TDataSource* source, const QString& name,
                      const QString& field, const QString& caption, int left, int top, int width)
{
    auto* l = new ui::TLabel(form);
    l->SetName(QStringLiteral("Lb") + name);
    l->SetParent(form);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    auto* e = new ui::TDBEdit(form);
    e->SetName(name);
    e->SetParent(form);
    e->SetBounds(left, top + 16, width, 21);
    e->SetTabStop(true);
    e->SetDataSource(source);
    e->SetDataField(field);
    return e;
}

} // namespace

TF_Devolucao_Nota_Entrada_Detalhe::TF_Devolucao_Nota_Entrada_Detalhe(core::TComponent* owner,
                                                                     db::TDataSource* devolucao)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe"));
    SetCaption(QStringLiteral("Devolução Nota Entrada"));
    SetClientWidth(620);
    SetClientHeight(220);

    DBEdit1 = CriaEdit(this, devolucao, QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_FORNECEDOR"),
                       QStringLiteral("Fornecedor"), 8, 50, 80);
    b_fornecedor = new ui::TSpeedButton(this);
    b_fornecedor->SetName(QStringLiteral("b_fornecedor"));
    b_fornecedor->SetParent(this);
    b_fornecedor->SetBounds(90, 66, 23, 21);
    b_fornecedor->SetCaption(QStringLiteral("..."));
    DBERazaoSocial = CriaEdit(this, devolucao, QStringLiteral("DBERazaoSocial"),
                              QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Razão Social"), 118, 50, 300);
    DBERazaoSocial->SetReadOnly(true);
    DBEEmissao = CriaEdit(this, devolucao, QStringLiteral("DBEEmissao"), QStringLiteral("DATA_EMISSAO"),
                          QStringLiteral("Emissão"), 430, 50, 90);
    DBEdit7 = CriaEdit(this, devolucao, QStringLiteral("DBEdit7"), QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                       QStringLiteral("Categoria"), 8, 96, 80);
    DBEMotivo = CriaEdit(this, devolucao, QStringLiteral("DBEMotivo"), QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"),
                         QStringLiteral("Motivo"), 118, 96, 80);
    DBEFinanceiro = CriaEdit(this, devolucao, QStringLiteral("DBEFinanceiro"),
                             QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"), QStringLiteral("Financeiro"), 230, 96, 60);
    DBETimbrado = CriaEdit(this, devolucao, QStringLiteral("DBETimbrado"), QStringLiteral("ID_CONTROLE_TIMBRADO"),
                           QStringLiteral("Timbrado"), 320, 96, 100);

    Q_Item = new db::TQuery(this);
    Q_Item->SetName(QStringLiteral("Q_Item"));
    Q_Item->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Item->SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 1612*/ I.* FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E\n"
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO\n"
        "   AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"));
    DS_Item = new db::TDataSource(this);
    DS_Item->SetName(QStringLiteral("DS_Item"));
    DS_Item->SetDataSet(Q_Item);
}

void TF_Devolucao_Nota_Entrada_Detalhe::FormCreate(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormCreate(Sender);
}

void TF_Devolucao_Nota_Entrada_Detalhe::RecalculaIcms(bool recalcula)
{
}
