#pragma once
// The freight-letter report of the manager window (`ppCartaFrete`): one detail band (a page) per
// letter, holding three copies one under the other, each with the issuer's block and the company
// logo, its notice, the "Sem Valor" stamp of a copy printed again without value, the paying
// customer, the driver, the goods, the vehicles and the freight's composition. A letter with a CIOT
// registration prints as a transport contract. The window binds the letters it prints.
#include <QList>

#include "core/TComponent.h"

namespace rpt {
class TReport;
class TImage;
class TBand;
class TLabel;
class TMemo;
class TPrintable;
} // namespace rpt
namespace db {
class TDataSet;
}

namespace edoc {

class CartaFrete {
public:
    explicit CartaFrete(core::TComponent* owner);

    rpt::TReport* ppCartaFrete;
    rpt::TBand* ppDetailBand7;
    rpt::TImage* ppLogoEmpresa;
    rpt::TImage* ppLogoEmpresa1;
    rpt::TImage* ppLogoEmpresa2;
    // Per copy, first to third.
    rpt::TLabel* ppLabelTitulo[3];
    rpt::TLabel* ppLabelSemValor[3];
    rpt::TMemo* ppMemoAviso[3];
    rpt::TLabel* ppLabelMotorista;       // heads the first copy
    rpt::TLabel* ppLabelAdiantamento;    // heads the second
    rpt::TLabel* ppLabelServico;         // heads the third: "RODOVIÁRIO DE BENS" on a contract

    // The "Sem Valor" stamp on the three copies (a letter printed again without value).
    void SemValor(bool mostra);
    // The company logo into the three copies, once for the window's life: a logo that cannot be
    // read is not tried again.
    void ppDetailBand7BeforePrint();
    // The letter's title, notices and header for the current letter: a CIOT registration makes it
    // a transport contract; a carrier that asks for it shows the issuer's header on contracts only.
    void ppCartaFreteBeforePrint();

private:
    QList<rpt::TPrintable*> cabecalho_;   // the issuer blocks of the three copies
};

} // namespace edoc
