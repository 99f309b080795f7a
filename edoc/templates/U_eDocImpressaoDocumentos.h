#pragma once
// TF_eDocImpressaoDocumentos ("Impressão de Documentos"): the contracts with a subcontracted
// carrier and the carriers' declarations of the CT-e in key list 16, from their document models.
// A template model gives one document per record of its master queries, made PDF by the office
// suite and opened (preview) or sent to the printer; a report model ("R") is previewed or printed
// by the report engine. The freight letters and the fuelling orders of the CT-e are printed by the
// manager that opened the window.
#include <QStringList>

#include "framework/C_Print_Form5.h"

namespace rpt { class TReport; }

class TF_eDocImpressaoDocumentos : public TF_Print_Form5 {
    NORIX_CLASS(TF_eDocImpressaoDocumentos, TF_Print_Form5)
public:
    explicit TF_eDocImpressaoDocumentos(core::TComponent* owner);
    ~TF_eDocImpressaoDocumentos() override;

    ui::TCheckBox* chkContrato;
    ui::TCheckBox* chkDeclaracao;
    ui::TCheckBox* chkCartaFrete;
    ui::TCheckBox* chkAbastecimento;
    db::TQuery* ppQ_Reports;
    db::TDataSource* ds_Reports;

    // Fills key list 16 with the CT-e and shows the window modally.
    static void Executa(core::TComponent* owner, const QList<double>& idsCTe);

protected:
    void FormShow(core::TObject* Sender) override;
    void B_VisualizaClick(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override { B_VisualizaClick(Sender); }

private:
    QString DiretorioTemp;
    QString Software;
    int cont = 0;
    rpt::TReport* CurrentReport = nullptr;
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;
