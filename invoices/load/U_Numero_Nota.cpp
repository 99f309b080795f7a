/*
 * Asks for the number of the first form and passes it through two fields of the invoice list:
 * v_numero_aux in, v_aux out. Both buttons write v_aux, so the caller has to look at ok to know
 * whether the number was confirmed.
 */
#include "invoices/load/U_Numero_Nota.h"

#include "framework/Componentes.h"
#include "invoices/load/U_nota_faturada.h"

TF_Numero_Nota::TF_Numero_Nota(core::TComponent* owner, TF_Nota_Faturada* lista) : TFilter(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Numero_Nota"));
    SetCaption(QStringLiteral("Formulário Inicial"));
    SetClientWidth(260);
    SetClientHeight(100);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Número do formulário inicial"), 12, 44);
    CurrencyEdit1 = CriaComponente<ui::TCurrencyEdit>(this, this, QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->SetBounds(12, 62, 120, 21);
    CurrencyEdit1->SetDecimalPlaces(0);
    CurrencyEdit1->SetDisplayFormat(QStringLiteral("0"));
    OnShow = ui::Method(this, &TF_Numero_Nota::FormShow);
}

void TF_Numero_Nota::FormShow(core::TObject* Sender)
{
    CurrencyEdit1->SetValue(lista_->v_numero_aux);
    // Cleared at each showing, so that a confirmation from an earlier showing does not count for
    // this one.
    ok = false;
}

void TF_Numero_Nota::B_OKClick(core::TObject* Sender)
{
    TFilter::B_OKClick(Sender);
    // The cast drops any fraction and gives plain digits: 1500 becomes "1500", without separators
    // or exponent.
    lista_->v_aux = QString::number(qint64(CurrencyEdit1->Value()));
    ok = true;
}

void TF_Numero_Nota::B_CancelaClick(core::TObject* Sender)
{
    TFilter::B_CancelaClick(Sender);
    lista_->v_aux = QString::number(qint64(CurrencyEdit1->Value()));
    ok = false;
}
