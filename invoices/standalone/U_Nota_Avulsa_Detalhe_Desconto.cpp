/*
 * Edits one discount line through a radio group for the kind and two fields for percentage and
 * value. The controls are built without a data source; SetDS_Desconto gives the same one to all
 * three and keeps it for the calculation. Leaving the percentage then reads the products total
 * from the detail window's invoice and writes the resulting value into the line.
 */
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Desconto.h"

#include "framework/Componentes.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

TF_Nota_Avulsa_Detalhe_Desconto::TF_Nota_Avulsa_Detalhe_Desconto(core::TComponent* owner, TF_Nota_Avulsa_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe)
{
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_Desconto"));
    SetCaption(QStringLiteral("Detalhes Desconto"));
    SetClientWidth(460);
    SetClientHeight(200);
    auto* p = CriaPainel(this, this, QStringLiteral("PnlDados"), ui::alClient);
    DBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, p, QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Tipo"));
    DBRadioGroup1->SetBounds(12, 8, 436, 44);
    DBRadioGroup1->SetColumns(4);
    // Captions and stored values pair up by position: "Troca", the fourth caption, stores "TR",
    // the fourth value. A new kind needs an entry at the same place in both lists.
    for (const char* t : {"Promocional", "Especial", "Concedido", "Troca"})
        DBRadioGroup1->Items()->Add(QString::fromUtf8(t));
    for (const char* v : {"PR", "ES", "CO", "TR"})
        DBRadioGroup1->Values()->Add(QLatin1String(v));
    DBRadioGroup1->SetDataField(QStringLiteral("TIPO"));
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit1"), QStringLiteral("Percentual"), nullptr,
                                             QStringLiteral("PERCENTUAL"), 12, 84, 100);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit2"), QStringLiteral("Valor"), nullptr,
                                             QStringLiteral("VALOR"), 124, 84, 120);
    DBEdit1->OnExit = ui::Method(this, &TF_Nota_Avulsa_Detalhe_Desconto::DBEdit1Exit);
    FirstTabField = DBRadioGroup1;
}

void TF_Nota_Avulsa_Detalhe_Desconto::SetDS_Desconto(db::TDataSource* fonte)
{
    fonte_ = fonte;
    DBRadioGroup1->SetDataSource(fonte);
    DBEdit1->SetDataSource(fonte);
    DBEdit2->SetDataSource(fonte);
}

void TF_Nota_Avulsa_Detalhe_Desconto::DBEdit1Exit(core::TObject* Sender)
{
    // With no source bound, or a line that is not being edited or inserted, there is nothing to
    // write to and the exit has no effect.
    db::TDataSet* linha = fonte_ ? fonte_->DataSet() : nullptr;
    if (!linha || (linha->State() != db::dsEdit && linha->State() != db::dsInsert))
        return;
    // A percentage of 5 on a products total of 200 gives 5 * 200 / 100 = 10, which replaces
    // whatever value the line held.
    const double total = detalhe_->Nota()->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    linha->FieldByName(QStringLiteral("VALOR"))
        ->SetAsFloat(linha->FieldByName(QStringLiteral("PERCENTUAL"))->AsFloat() * total / 100);
}
