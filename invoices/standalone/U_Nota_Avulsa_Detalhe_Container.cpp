/*
 * Edits one container row of the detail window: two text fields and a type picked from a lookup
 * list. The row comes through the detail window's own data source, read once at construction,
 * while the list of types is a query this window owns and runs again each time it is shown.
 */
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Container.h"

#include "framework/Componentes.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

TF_Nota_Avulsa_Detalhe_Container::TF_Nota_Avulsa_Detalhe_Container(core::TComponent* owner,
                                                                   TF_Nota_Avulsa_Detalhe* detalhe)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_Container"));
    SetCaption(QStringLiteral("Detalhes Container"));
    SetClientWidth(420);
    SetClientHeight(190);
    // The pointer is copied here and handed to the controls, so the detail window must have
    // created DS_Container before it builds this one.
    db::TDataSource* f = detalhe->DS_Container;
    auto* p = CriaPainel(this, this, QStringLiteral("PnlDados"), ui::alClient);
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit1"), QStringLiteral("Número OS"), f,
                                             QStringLiteral("NUMERO_OS"), 12, 28, 180);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit2"), QStringLiteral("Número Container"), f,
                                             QStringLiteral("NUMERO_CONTAINER"), 204, 28, 200);
    Q_TipoContainer = CriaQuery(this, QStringLiteral("Q_TipoContainer"),
                                QStringLiteral("SELECT CODIGO, DESCRICAO FROM NORIX_FIS.V_TIPO_CONTAINER ORDER BY DESCRICAO"));
    DS_TipoContainer = CriaFonte(this, QStringLiteral("DS_TipoContainer"), Q_TipoContainer);
    CriaLabel(this, p, QStringLiteral("Lb_DBLookupComboBox1"), QStringLiteral("Tipo Container"), 12, 60);
    DBLookupComboBox1 = CriaLookupCombo(this, p, QStringLiteral("DBLookupComboBox1"), 12, 76, 392, f,
                                        QStringLiteral("TIPO_CONTAINER"), DS_TipoContainer, QStringLiteral("CODIGO"),
                                        QStringLiteral("DESCRICAO"));
    FirstTabField = DBEdit1;
}

void TF_Nota_Avulsa_Detalhe_Container::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    // Closing before opening makes the SELECT run again, so a type added since the previous show
    // appears in the list.
    Q_TipoContainer->Close();
    Q_TipoContainer->Open();
}
