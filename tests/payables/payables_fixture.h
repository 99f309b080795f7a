#pragma once
// The payable titles windows on the host's demo database (titles 6001 to 6012 of every origin and
// approval state, company 1 the session's) with the shared connection "Data_Base": the list shown
// as a user opens it, the detail reached through its buttons.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "tests/support/TitulosFixture.h"

namespace pagar {

using Rows = support::Rows;
using D = TF_Titulo_Pagar_Detalhe;

inline QString foto(const QString& nome)
{
    return support::pastaFotos(QStringLiteral("norix_payables_pictures"), nome);
}

// A click of the left button at `ponto` of a grid's rows, as the user's mouse makes it.
inline void clicaEm(QAbstractItemView* grade, const QPoint& ponto)
{
    QWidget* alvo = grade->viewport();
    const QPointF global = alvo->mapToGlobal(QPointF(ponto));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(ponto), global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(alvo, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(ponto), global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(alvo, &release);
}
inline void clicaCelula(QAbstractItemView* grade, int linha, int coluna)
{
    clicaEm(grade, grade->visualRect(grade->model()->index(linha, coluna)).center());
}

class TituloPagarTest : public support::TitulosTest<TF_Titulo_Pagar, D> {
protected:
    TituloPagarTest() : TitulosTest(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("TF_Titulo_Pagar_Detalhe")) {}
};

} // namespace pagar
